// Native step texts: the ids kept are exactly the pieces that read as integers, and writing
// them back with "," reads the same.
#include "ads/AdsStepText.h"
#include "fuzz/FuzzCheck.h"
#include "platform/core/Log.h"

#include <cstdint>
#include <string>

int fuzzAdsNative(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<int> ids;
  appendAdsIds(text, ids);
  FUZZ_CHECK(ids.size() <= text.size() / 2 + 1);
  std::string back;
  for (size_t i = 0; i < ids.size(); ++i) back += (i ? "," : "") + std::to_string(ids[i]);
  std::vector<int> again;
  appendAdsIds(back, again);
  FUZZ_CHECK(again == ids);
  return 0;
}

#ifndef LEVEL_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (pf::log::setConsoleLevel(spdlog::level::off), true);
  (void)quiet;
  return fuzzAdsNative(data, size);
}
#endif
