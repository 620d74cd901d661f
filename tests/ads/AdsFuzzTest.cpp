// The placement rules' parsers under the same fuzz entry points that scripts/fuzz.sh builds
// with libFuzzer, for a fixed number of inputs.
#define LEVEL_FUZZ_NO_ENTRY
#include "fuzz/ads_interval_fuzz.cpp"
#include "fuzz/ads_native_fuzz.cpp"
#include "fuzz/ads_step_fuzz.cpp"
#include "fuzz/FuzzDrive.h"

TEST(AdsFuzz, StepList) { fuzzdrive::drive("ads_step", fuzzAdsStep); }
TEST(AdsFuzz, Intervals) { fuzzdrive::drive("ads_interval", fuzzAdsInterval); }
TEST(AdsFuzz, NativeSteps) { fuzzdrive::drive("ads_native", fuzzAdsNative); }
