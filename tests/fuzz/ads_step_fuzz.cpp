// Step lists: any text leaves two lists of ids that write back to a text reading the same,
// and a part that names a list decides it whole.
#include "ads/AdsStepText.h"
#include "fuzz/FuzzCheck.h"
#include "platform/core/Log.h"

#include <cstdint>
#include <string>

int fuzzAdsStep(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<int> circle{1, 2}, re{3};
  const bool changed = applyStepText(text, circle, re);
  FUZZ_CHECK(changed == !text.empty());
  const std::string back = formatStepText(circle, re);
  std::vector<int> c2, r2;
  applyStepText(back, c2, r2);
  FUZZ_CHECK(c2 == circle);
  FUZZ_CHECK(r2 == re);
  return 0;
}

#ifndef LEVEL_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (pf::log::setConsoleLevel(spdlog::level::off), true);
  (void)quiet;
  return fuzzAdsStep(data, size);
}
#endif
