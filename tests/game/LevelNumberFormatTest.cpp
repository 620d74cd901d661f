// The general decimal form of numbers in saved army texts.
#include "game/level/NumberFormat.h"
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

TEST(LevelNumberFormat, GeneralFormWithSevenDigits) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {
      {12.0f, "12"},          {0.0f, "0"},          {-0.0f, "0"},         {1.5f, "1.5"},
      {70.4f, "70.4"},        {-3.25f, "-3.25"},    {15.0f / 1.4f, "10.71429"},
      {9999999.0f, "9999999"}, {10000000.0f, "1E+07"}, {12345678.0f, "1.234568E+07"},
      {0.0001f, "0.0001"},    {0.00001f, "1E-05"},  {0.1f, "0.1"},        {1.0f / 3.0f, "0.3333333"},
      {std::numeric_limits<float>::infinity(), "0"}, {std::numeric_limits<float>::quiet_NaN(), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatNumberG7(c.v), c.text) << c.v;
}

TEST(LevelNumberFormat, ReadingBackGivesTheWrittenValue) {
  pf::Rng rng(7);
  for (int i = 0; i < 20000; ++i) {
    // Magnitudes from 1e-6 to 1e9, both signs, and whole numbers.
    float v = std::ldexp(rng.rangeFloat(0.5f, 1.0f), rng.rangeInt(-20, 30));
    if (i % 3 == 0) v = std::floor(v);
    if (i % 2) v = -v;
    const std::string once = formatNumberG7(v);
    float back = 0.0f;
    ASSERT_EQ(std::from_chars(once.data(), once.data() + once.size(), back).ec, std::errc()) << once;
    // The text is stable under a second round, and the in-memory rounding is the read-back.
    EXPECT_EQ(formatNumberG7(back), once);
    const float rounded = roundToG7(v);
    EXPECT_EQ(std::memcmp(&back, &rounded, sizeof(float)), 0) << once;
    // Whole numbers below 10^7 are exact.
    if (v == std::floor(v) && std::fabs(v) < 1e7f) {
      EXPECT_EQ(back, v) << once;
      EXPECT_EQ(once.find('.'), std::string::npos) << once;
    }
  }
}
