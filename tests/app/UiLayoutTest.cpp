// Screen widgets: where they land on screen, what they draw, and which one takes the pointer.
#include "platform/render/UiLayout.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UICanvasGroup.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"

#include <gtest/gtest.h>

namespace {

// A 540x960 screen with a canvas authored at 1080x1920: one canvas pixel is half a screen pixel.
class UiLayoutTest : public ::testing::Test {
protected:
  UiLayoutTest() : runner({.screenWidth = 540, .screenHeight = 960}) {
    canvas = &scene().createObject("Canvas");
    canvas->addComponent<pf::UICanvas>();
  }
  pf::Scene& scene() { return runner.scene(); }

  // Both anchors are one point, so sizeDelta is the widget's whole size in canvas pixels. A null
  // parent puts it straight on the canvas. The component belongs to its scene object; the
  // reference is only borrowed.
  pf::UIRect& widget(const char* name, pf::GameObject* parent, glm::vec2 anchor, glm::vec2 pivot,
                     glm::vec2 pos, glm::vec2 size) {
    pf::GameObject& o = scene().createObject(name, parent ? parent : canvas);
    auto& r = o.addComponent<pf::UIRect>();
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return r;
  }
  // Lays the whole scene out again on each call, so changes made since the last one show up. The
  // reference points into the shared nodes vector, which the next call refills: copy the node when
  // two are compared.
  const pf::UiNode& node(const pf::GameObject& o) {
    pf::layoutUi(scene(), nodes);
    for (auto& n : nodes)
      if (n.object == &o) return n;
    ADD_FAILURE() << "no node for " << o.name;
    return nodes.front();
  }

  // Members are built in the order declared, and events takes its scene from runner, so runner
  // must stay above it.
  pf::HeadlessRunner runner;
  pf::UIEventSystem events{runner.scene()};
  pf::GameObject* canvas = nullptr;
  std::vector<pf::UiNode> nodes;
};

TEST_F(UiLayoutTest, AnchorsPivotAndScaleGiveTheScreenRectangle) {
  // A 400x100 bar hanging 50 below the top edge, centred.
  auto& bar = widget("Bar", nullptr, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -50}, {400, 100});
  // At half scale the bar is 200x50 on screen. Centred on x = 270 it spans 170 to 370; its top is
  // 960 - 25 = 935 and its bottom 885, with y growing upward.
  const pf::UiNode& n = node(bar.gameObject());
  EXPECT_FLOAT_EQ(n.min.x, 170.0f);
  EXPECT_FLOAT_EQ(n.max.x, 370.0f);
  EXPECT_FLOAT_EQ(n.max.y, 935.0f);
  EXPECT_FLOAT_EQ(n.min.y, 885.0f);

  // A stretched child fills it; scaling the bar by 2 about its pivot (top centre) grows both.
  auto& fill = widget("Fill", &bar.gameObject(), {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  fill.stretch();
  bar.transform().localScale = {2, 2, 1};
  // Copies, because the second call to node() refills the vector. The doubled bar is 400x100 on
  // screen: 270 - 200 = 70 to 470 across, while the top stays at 935, where the pivot is, and the
  // bottom drops to 835.
  const pf::UiNode b = node(bar.gameObject());
  const pf::UiNode f = node(fill.gameObject());
  EXPECT_FLOAT_EQ(b.min.x, 70.0f);
  EXPECT_FLOAT_EQ(b.max.x, 470.0f);
  EXPECT_FLOAT_EQ(b.max.y, 935.0f);
  EXPECT_FLOAT_EQ(b.min.y, 835.0f);
  EXPECT_EQ(f.min, b.min);
  EXPECT_EQ(f.max, b.max);
}

TEST_F(UiLayoutTest, SafeAreaRectFollowsTheScreen) {
  scene().screen().safeY = 40;
  scene().screen().safeH = 880;
  auto& safe = widget("Safe", nullptr, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  safe.fitSafeArea = true;
  auto& top = widget("TopBar", &safe.gameObject(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0, 0}, {200, 100});
  // The safe area starts at 40 and is 880 high, so its top is 920. The bar hangs from that edge
  // with no offset, which shows that children follow the fitted rectangle and not the full screen.
  EXPECT_FLOAT_EQ(node(safe.gameObject()).min.y, 40.0f);
  EXPECT_FLOAT_EQ(node(top.gameObject()).max.y, 920.0f);
}

TEST_F(UiLayoutTest, DrawListCarriesFillTextAndGroupAlpha) {
  auto& panel = widget("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 600});
  panel.gameObject().addComponent<pf::UICanvasGroup>().alpha = 0.5f;
  auto& bar = widget("Progress", &panel.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 40});
  auto& img = bar.gameObject().addComponent<pf::UIImage>();
  img.color = {1, 1, 0, 1};
  img.setFillAmount(0.25f);
  auto& label = widget("Label", &panel.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {400, 80});
  auto& text = label.gameObject().addComponent<pf::UIText>();
  text.text = "Level 7";
  text.fontSize = 60;
  auto& hidden = widget("Hidden", &panel.gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 10});
  hidden.gameObject().addComponent<pf::UIImage>();
  hidden.gameObject().setActive(false);

  pf::UiDrawList list;
  pf::buildUiDrawList(scene(), list);
  // Four widgets give two elements: the panel has only a group and nothing to draw, and the hidden
  // image is inactive. The bar comes before the label, in the order they were created.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].kind, pf::UiElement::Kind::Rect);
  EXPECT_FLOAT_EQ(list[0].fill, 0.25f);
  // The image's own alpha of 1 times the 0.5 of the group on its parent; the label below gets the
  // same.
  EXPECT_FLOAT_EQ(list[0].color.a, 0.5f);
  EXPECT_EQ(list[1].kind, pf::UiElement::Kind::Text);
  EXPECT_EQ(list[1].text, "Level 7");
  EXPECT_FLOAT_EQ(list[1].fontPx, 30.0f);  // canvas pixels to screen pixels
  EXPECT_FLOAT_EQ(list[1].color.a, 0.5f);
}

// Press and release on the button clicks it once; releasing elsewhere does not; a panel on
// top, or a canvas group that forbids input, takes the button out of reach.
TEST_F(UiLayoutTest, ButtonsClickOnReleaseOverThemAndOnlyWhenReachable) {
  auto& rect = widget("Attack", nullptr, {0.5f, 0.0f}, {0.5f, 0.0f}, {0, 100}, {300, 200});
  auto& button = rect.gameObject().addComponent<pf::UIButton>();
  int clicks = 0, downs = 0;
  button.addListener([&] { ++clicks; });
  button.onPointerDown = [&] { ++downs; };
  // On screen the button covers x 195 to 345 and y 50 to 150, so the first point is its centre and
  // the second lies well above it.
  const glm::vec2 on{270, 100}, off{270, 500};
  EXPECT_TRUE(pf::isPointOverUI(scene(), on));
  EXPECT_FALSE(pf::isPointOverUI(scene(), off));

  runner.pressAt(2, on);
  runner.releaseAt(4, on);
  runner.runFrames(3);
  // Three frames take in the press at 2 but not the release at 4, so the button is still held; the
  // click is counted only after the next two.
  EXPECT_TRUE(button.isPressed());
  runner.runFrames(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, 1);
  EXPECT_FALSE(button.isPressed());

  runner.pressAt(7, on);
  runner.releaseAt(8, off);
  runner.runFrames(4);
  EXPECT_EQ(clicks, 1);

  auto& cover = widget("Popup", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1080, 1920});
  // The popup has no image or button, so this flag is what makes it take the pointer. At 1080x1920
  // canvas pixels it covers the whole screen, the button included.
  cover.raycastTarget = true;
  EXPECT_EQ(pf::topmostInputAt(scene(), on), &cover.gameObject());
  runner.pressAt(12, on);
  runner.releaseAt(13, on);
  runner.runFrames(3);
  EXPECT_EQ(clicks, 1);

  // The popup goes first: while it is up the point is over the popup, and the check would say
  // nothing about the group.
  cover.gameObject().setActive(false);
  rect.gameObject().addComponent<pf::UICanvasGroup>().interactable = false;
  EXPECT_FALSE(pf::isPointOverUI(scene(), on));
  runner.pressAt(15, on);
  runner.releaseAt(16, on);
  runner.runFrames(3);
  EXPECT_EQ(clicks, 1);
}

TEST(UICanvasTest, ScaleFactorBlendsWidthAndHeight) {
  pf::UICanvas c;
  c.referenceResolution = {1080, 1920};
  c.match = 0.0f;
  EXPECT_FLOAT_EQ(c.scaleFactor({540, 1920}), 0.5f);
  c.match = 1.0f;
  EXPECT_FLOAT_EQ(c.scaleFactor({540, 1920}), 1.0f);
  c.match = 0.5f;
  // Width gives 540/1080 = 0.5 and height 1920/1920 = 1. Halfway between is their geometric mean,
  // sqrt(0.5 * 1) = 0.7071; a plain average would give 0.75.
  EXPECT_NEAR(c.scaleFactor({540, 1920}), 0.70710678f, 1e-5f);
  // A screen without size falls back to 1 instead of a scale of 0.
  EXPECT_FLOAT_EQ(c.scaleFactor({0, 0}), 1.0f);
}

}  // namespace
