// Interval texts: every kept entry is a real range with N >= 0, and the written form reads back
// to the same entries.
#include "ads/AdsStepText.h"
#include "fuzz/FuzzCheck.h"
#include "platform/core/Log.h"

#include <cstdint>
#include <string>

int fuzzAdsInterval(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto list = parseIntervalText(text);
  for (const IntervalLevelShowfull& it : list) {
    FUZZ_CHECK(it.deltal4Show >= 0);
    FUZZ_CHECK(it.startlevel < it.endLevel);
  }
  FUZZ_CHECK(parseIntervalText(formatIntervalText(list)) == list);
  return 0;
}

#ifndef LEVEL_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (pf::log::setConsoleLevel(spdlog::level::off), true);
  (void)quiet;
  return fuzzAdsInterval(data, size);
}
#endif
