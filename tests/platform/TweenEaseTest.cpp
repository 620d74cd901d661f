#include "platform/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(TweenEase, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
  for (int i = 0; i < pf::kEaseCount; ++i) {
    const auto e = static_cast<pf::Ease>(i);
    SCOPED_TRACE(std::string(pf::easeName(e)));
    EXPECT_EQ(pf::evaluateEase(e, 0.0f), 0.0f);
    EXPECT_EQ(pf::evaluateEase(e, 1.0f), 1.0f);
    // Clamped outside the unit range, so a late frame never runs a curve past its end.
    EXPECT_EQ(pf::evaluateEase(e, -0.5f), 0.0f);
    EXPECT_EQ(pf::evaluateEase(e, 1.5f), 1.0f);
    // Close to the ends the curves are close to their end values (no jump at the finish).
    EXPECT_NEAR(pf::evaluateEase(e, 0.99999f), 1.0f, 0.01f);
    EXPECT_NEAR(pf::evaluateEase(e, 0.00001f), 0.0f, 0.01f);
  }
}

TEST(TweenEase, CurvesHaveTheirShapes) {
  struct Case {
    pf::Ease ease;
    float t;
    float expected;
  };
  const Case cases[] = {
      {pf::Ease::Linear, 0.25f, 0.25f},
      {pf::Ease::InQuad, 0.5f, 0.25f},
      {pf::Ease::OutQuad, 0.5f, 0.75f},
      {pf::Ease::InOutQuad, 0.25f, 0.125f},
      {pf::Ease::InCubic, 0.5f, 0.125f},
      {pf::Ease::OutCubic, 0.5f, 0.875f},
      {pf::Ease::InOutCubic, 0.5f, 0.5f},
      {pf::Ease::InQuart, 0.5f, 0.0625f},
      {pf::Ease::InQuint, 0.5f, 0.03125f},
      {pf::Ease::InSine, 0.5f, 1.0f - std::cos(0.25f * 3.14159265f)},
      {pf::Ease::OutSine, 0.5f, std::sin(0.25f * 3.14159265f)},
      {pf::Ease::InOutSine, 0.5f, 0.5f},
      {pf::Ease::InExpo, 0.5f, std::pow(2.0f, -5.0f)},
      {pf::Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
      {pf::Ease::OutBounce, 1.0f / 2.75f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(pf::easeName(c.ease)));
    EXPECT_NEAR(pf::evaluateEase(c.ease, c.t), c.expected, 1e-5f);
  }
  // Back overshoots below zero early (In) and above one late (Out); elastic rings past one.
  EXPECT_LT(pf::evaluateEase(pf::Ease::InBack, 0.2f), 0.0f);
  EXPECT_GT(pf::evaluateEase(pf::Ease::OutBack, 0.8f), 1.0f);
  EXPECT_GT(pf::evaluateEase(pf::Ease::OutElastic, 0.1f), 1.0f);
}

TEST(TweenEase, NamesRoundTripAndUnknownNamesAreRejected) {
  for (int i = 0; i < pf::kEaseCount; ++i) {
    const auto e = static_cast<pf::Ease>(i);
    EXPECT_EQ(pf::easeFromName(pf::easeName(e)), e);
  }
  EXPECT_EQ(pf::easeFromName("InOutCubic"), pf::Ease::InOutCubic);
  EXPECT_FALSE(pf::easeFromName("inoutcubic").has_value());
  EXPECT_FALSE(pf::easeFromName("").has_value());
  EXPECT_EQ(pf::kDefaultEase, pf::Ease::OutQuad);
}

}  // namespace
