// The screen widgets' rules, headless: one tap is one action, a swipe is never a tap, sliders,
// layout groups, masks, canvas groups, code-filled meshes and the widget animations.
#include "platform/render/UiLayout.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIAnimations.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UICanvasGroup.h"
#include "platform/ui/UIDragHandler.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIMeshGraphic.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIScrollRect.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 540x960 screen with a canvas authored at 1080x1920: one canvas pixel is half a screen
// pixel, so a widget at canvas (x, y) from the centre sits at screen (270 + x/2, 480 + y/2).
class UiToolkitTest : public ::testing::Test {
protected:
  UiToolkitTest() : runner({.screenWidth = 540, .screenHeight = 960}) {
    canvas = &scene().createObject("Canvas");
    canvas->addComponent<pf::UICanvas>();
  }
  pf::Scene& scene() { return runner.scene(); }

  pf::UIRect& widget(const char* name, pf::GameObject* parent, glm::vec2 pos, glm::vec2 size) {
    return pf::addUIRect(parent ? *parent : *canvas, name, {0.5f, 0.5f}, pos, size);
  }
  pf::UIButton& button(const char* name, pf::GameObject* parent, glm::vec2 pos, glm::vec2 size, int& clicks) {
    auto& b = widget(name, parent, pos, size).gameObject().addComponent<pf::UIButton>();
    b.addListener([&clicks] { ++clicks; });
    return b;
  }
  const pf::UiNode& node(const pf::GameObject& o) {
    pf::layoutUi(scene(), nodes);
    for (auto& n : nodes)
      if (n.object == &o) return n;
    ADD_FAILURE() << "no node for " << o.name;
    return nodes.front();
  }
  // A touch from `from` to `to`, moving in `steps` frames, starting on the next frame.
  void swipe(glm::vec2 from, glm::vec2 to, int steps) {
    const int64_t f = runner.frame() + 1;
    runner.pressAt(f, from);
    for (int i = 1; i <= steps; ++i) runner.moveAt(f + i, from + (to - from) * (static_cast<float>(i) / steps));
    runner.releaseAt(f + steps + 1, to);
    runner.runFrames(steps + 3);
  }

  pf::HeadlessRunner runner;
  pf::TweenSystem tweens{runner.scene()};
  pf::UIEventSystem events{runner.scene()};
  pf::GameObject* canvas = nullptr;
  std::vector<pf::UiNode> nodes;
};

// Screen points of the two buttons below: A centred at (220, 480), B at (320, 480).
constexpr glm::vec2 kOnA{220, 480}, kOnB{320, 480}, kOff{270, 800};

// One tap is one action: the press only animates; the action runs once, on release over the
// same button. Everything else a finger can do clicks nothing.
TEST_F(UiToolkitTest, OneTapIsOneActionOnReleaseOverTheSameButton) {
  struct Case {
    const char* name;
    std::vector<pf::PointerAction> touch;
    int clicksA, clicksB;
  } cases[] = {
      {"tap", {{pf::PointerAction::Kind::Press, kOnA}, {pf::PointerAction::Kind::Release, kOnA}}, 1, 0},
      {"released off", {{pf::PointerAction::Kind::Press, kOnA}, {pf::PointerAction::Kind::Release, kOff}}, 0, 0},
      {"released on another button",
       {{pf::PointerAction::Kind::Press, kOnA}, {pf::PointerAction::Kind::Release, kOnB}}, 0, 0},
      {"pressed elsewhere, released on it",
       {{pf::PointerAction::Kind::Press, kOff}, {pf::PointerAction::Kind::Release, kOnA}}, 0, 0},
      {"wanders off and back (no drag handler)",
       {{pf::PointerAction::Kind::Press, kOnA},
        {pf::PointerAction::Kind::Move, kOff},
        {pf::PointerAction::Kind::Move, kOnA},
        {pf::PointerAction::Kind::Release, kOnA}},
       1, 0},
  };
  int clicksA = 0, clicksB = 0, downsA = 0;
  pf::UIButton& a = button("A", nullptr, {-100, 0}, {160, 160}, clicksA);
  button("B", nullptr, {100, 0}, {160, 160}, clicksB);
  a.onPointerDown = [&] { ++downsA; };
  for (const Case& c : cases) {
    clicksA = clicksB = downsA = 0;
    int64_t f = runner.frame() + 1;
    for (const auto& act : c.touch) {
      if (act.kind == pf::PointerAction::Kind::Press) runner.pressAt(f, act.position);
      if (act.kind == pf::PointerAction::Kind::Move) runner.moveAt(f, act.position);
      if (act.kind == pf::PointerAction::Kind::Release) runner.releaseAt(f, act.position);
      // Held for a few frames between steps: holding must not repeat anything.
      f += 5;
    }
    runner.runFrames(static_cast<int64_t>(c.touch.size()) * 5 + 2);
    EXPECT_EQ(clicksA, c.clicksA) << c.name;
    EXPECT_EQ(clicksB, c.clicksB) << c.name;
    EXPECT_FALSE(a.isPressed()) << c.name;
    EXPECT_EQ(downsA, c.touch.front().position == kOnA ? 1 : 0) << c.name << ": the press animates once";
  }
}

// The fault this rule exists for: a listener that spends gold runs once per tap, and nothing
// runs while the finger is only down.
TEST_F(UiToolkitTest, APressAloneRunsNoActionAndATapSpendsOnce) {
  int gold = 1000, clicks = 0;
  pf::UIButton& buy = button("Buy", nullptr, {-100, 0}, {160, 160}, clicks);
  buy.addListener([&] { gold -= 200; });
  buy.onPointerDown = [&] { pf::ui::punchScale(buy.gameObject()); };
  runner.pressAt(runner.frame() + 1, kOnA);
  runner.runFrames(10);
  EXPECT_EQ(gold, 1000);
  EXPECT_TRUE(buy.isPressed());
  EXPECT_NE(buy.transform().localScale.x, 1.0f) << "the press animates";
  runner.releaseAt(runner.frame() + 1, kOnA);
  runner.runFrames(40);
  EXPECT_EQ(gold, 800);
  EXPECT_FLOAT_EQ(buy.transform().localScale.x, 1.0f) << "the bounce ends where it began";

  // A quick tap whose press and release reach the same frame is still one tap.
  runner.pressAt(runner.frame() + 1, kOnA);
  runner.releaseAt(runner.frame() + 1, kOnA);
  runner.runFrames(3);
  EXPECT_EQ(gold, 600);
}

// Tiles on a swiped page: a swipe goes to the page's drag handler and never taps the tile the
// finger started on; a finger that jitters less than the threshold still taps.
TEST_F(UiToolkitTest, ASwipeDragsThePageAndNeverTapsTheTileUnderTheFinger) {
  auto& page = widget("Page", nullptr, {0, 0}, {1080, 800});
  auto& drag = page.gameObject().addComponent<pf::UIDragHandler>();
  int begins = 0, drags = 0, ends = 0;
  glm::vec2 endDelta{0.0f};
  drag.onBeginDrag = [&](const pf::PointerEventData&) { ++begins; };
  drag.onDrag = [&](const pf::PointerEventData&) { ++drags; };
  drag.onEndDrag = [&](const pf::PointerEventData& e) {
    ++ends;
    endDelta = e.position - e.pressPosition;
  };
  int tileClicks = 0;
  button("Tile", &page.gameObject(), {-100, 0}, {160, 160}, tileClicks);

  swipe(kOnA, kOnA + glm::vec2(-150, 0), 6);
  EXPECT_EQ(tileClicks, 0);
  EXPECT_EQ(begins, 1);
  EXPECT_GE(drags, 4);
  EXPECT_EQ(ends, 1);
  EXPECT_FLOAT_EQ(endDelta.x, -150.0f);

  // Swiping away and back onto the tile is still a swipe.
  swipe(kOnA, kOnA + glm::vec2(-100, 0), 3);
  swipe(kOnA + glm::vec2(-100, 0), kOnA, 3);
  EXPECT_EQ(tileClicks, 0);

  begins = 0;
  swipe(kOnA, kOnA + glm::vec2(4, 3), 2);  // 5 px: a shaky tap
  EXPECT_EQ(tileClicks, 1);
  EXPECT_EQ(begins, 0);

  // The threshold grows with the pixel density: 2 % of the shorter side on a sharp phone.
  EXPECT_FLOAT_EQ(events.dragThreshold(scene()), 12.0f);
  scene().screen().resize(1080, 2400);
  EXPECT_FLOAT_EQ(events.dragThreshold(scene()), 21.6f);
  scene().screen().resize(540, 960);

  // A press on the page itself, off every tile, also drags it.
  swipe({270, 300}, {100, 300}, 4);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(tileClicks, 1);
}

// A slider keeps its finger: dragging it sets the value and never swipes the page under it.
TEST_F(UiToolkitTest, SlidersFollowTheFingerClampAndNotifyOncePerChange) {
  auto& page = widget("Page", nullptr, {0, 0}, {1080, 800});
  int begins = 0;
  page.gameObject().addComponent<pf::UIDragHandler>().onBeginDrag = [&](const pf::PointerEventData&) { ++begins; };
  // Track from screen x 170 to 370 at y 480.
  auto& track = widget("Volume", &page.gameObject(), {0, 0}, {400, 60});
  auto& fill = widget("Fill", &track.gameObject(), {0, 0}, {400, 60});
  fill.gameObject().addComponent<pf::UIImage>();
  auto& handle = widget("Handle", &track.gameObject(), {0, 0}, {40, 40});
  auto& slider = track.gameObject().addComponent<pf::UISlider>();
  slider.minValue = 0;
  slider.maxValue = 10;
  slider.wholeNumbers = true;
  slider.fill = fill.gameObject().ref();
  slider.handle = handle.gameObject().ref();
  std::vector<float> changes;
  slider.onValueChanged = [&](float v) { changes.push_back(v); };

  swipe({220, 480}, {420, 480}, 4);  // from a quarter of the track past its right end
  EXPECT_EQ(begins, 0);
  EXPECT_FLOAT_EQ(slider.value(), 10.0f);
  ASSERT_FALSE(changes.empty());
  EXPECT_FLOAT_EQ(changes.front(), 3.0f) << "2.5 rounds to a whole number on the press";
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_NE(changes[i], changes[i - 1]) << "no repeated notices";
  EXPECT_FLOAT_EQ(fill.gameObject().getComponent<pf::UIImage>()->fillAmount(), 1.0f);
  EXPECT_FLOAT_EQ(handle.anchorMin.x, 1.0f);

  changes.clear();
  slider.setValue(-5.0f);
  slider.setValue(0.0f);
  EXPECT_EQ(changes, std::vector<float>{0.0f}) << "clamped to the minimum, then no change";
}

// The pointer counts as over the UI for the whole of a touch that began on a button, so the
// game never steers with a finger that pressed one; a touch on empty screen is the game's.
TEST_F(UiToolkitTest, ATouchThatBeganOnTheUiStaysTheUis) {
  int clicks = 0;
  button("A", nullptr, {-100, 0}, {160, 160}, clicks);
  std::vector<bool> over;
  runner.pressAt(1, kOnA);
  runner.moveAt(3, kOff);
  runner.releaseAt(5, kOff);
  runner.pressAt(7, kOff);
  runner.moveAt(8, kOnA);
  for (int i = 0; i < 8; ++i) {
    runner.runFrames(1);
    over.push_back(scene().input().pointer().overUI);
  }
  EXPECT_EQ(over, (std::vector<bool>{true, true, true, true, true, false, false, true}));
}

TEST_F(UiToolkitTest, LayoutGroupsPlaceActiveChildrenInRowsAndCells) {
  // A row 800 wide with 20 padding each side; children 100, 200 and (inactive) 300 wide,
  // 40 apart, centred: the block is 340 wide.
  auto& row = widget("Keys", nullptr, {0, 0}, {800, 200});
  auto& h = row.gameObject().addComponent<pf::UIHorizontalLayoutGroup>();
  h.padding = {.left = 20, .right = 20};
  h.spacing = 40;
  auto& k1 = widget("K1", &row.gameObject(), {999, 999}, {100, 100});
  auto& k2 = widget("K2", &row.gameObject(), {0, 0}, {200, 50});
  widget("K3", &row.gameObject(), {0, 0}, {300, 100}).gameObject().setActive(false);
  // Canvas x of the block's left edge: -170; screen = 270 + x/2.
  EXPECT_FLOAT_EQ(node(k1.gameObject()).min.x, 270.0f - 85.0f);
  EXPECT_FLOAT_EQ(node(k2.gameObject()).min.x, 270.0f - 85.0f + 70.0f);
  EXPECT_FLOAT_EQ(node(k2.gameObject()).min.y, 480.0f - 12.5f) << "vertically centred";
  h.childAlignment.x = 0.0f;
  EXPECT_FLOAT_EQ(node(k1.gameObject()).min.x, 270.0f - 200.0f + 10.0f) << "left aligned after the padding";

  // A 2-column grid of 5 cells 200x100 with 20 gaps, top-centred in a 600x600 box.
  auto& grid = widget("Chests", nullptr, {0, 0}, {600, 600});
  auto& g = grid.gameObject().addComponent<pf::UIGridLayoutGroup>();
  g.cellSize = {200, 100};
  g.spacing = {20, 20};
  g.constraintCount = 2;
  std::vector<pf::GameObject*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(&widget("Cell", &grid.gameObject(), {0, 0}, {10, 10}).gameObject());
  const pf::UiNode c0 = node(*cells[0]), c1 = node(*cells[1]), c4 = node(*cells[4]);
  EXPECT_FLOAT_EQ(c0.max.x - c0.min.x, 100.0f) << "cells take the cell size";
  EXPECT_FLOAT_EQ(c0.min.x, 270.0f - 105.0f);  // block 420 wide, centred
  EXPECT_FLOAT_EQ(c1.min.x, c0.max.x + 10.0f);
  EXPECT_FLOAT_EQ(c0.max.y, 480.0f + 150.0f) << "first row at the top";
  EXPECT_FLOAT_EQ(c4.max.y, c0.max.y - 2 * 60.0f) << "fifth cell on the third row";
  EXPECT_FLOAT_EQ(c4.min.x, c0.min.x);

  // Without a column count the grid fits as many as the width holds: (600 + 20) / 220 = 2.
  g.constraintCount = 0;
  g.cellSize = {180, 100};  // (600 + 20) / 200 = 3
  EXPECT_FLOAT_EQ(node(*cells[3]).max.y, node(*cells[0]).max.y - 60.0f);
  // A child's own scale still applies about its pivot (a pulse on a grid cell).
  cells[0]->transform().localScale = {2, 2, 1};
  const pf::UiNode big = node(*cells[0]);
  EXPECT_FLOAT_EQ(big.max.x - big.min.x, 180.0f);
}

// A mask clips what lies below it, both in the picture and for the finger.
TEST_F(UiToolkitTest, MasksClipDrawingAndInput) {
  auto& view = widget("Scroll", nullptr, {0, 0}, {400, 400});  // screen 170..370 x 380..580
  view.gameObject().addComponent<pf::UIImage>();
  view.gameObject().addComponent<pf::UIMask>().showMaskGraphic = false;
  int inside = 0, halfOut = 0, farOut = 0;
  button("Inside", &view.gameObject(), {0, 0}, {100, 100}, inside).gameObject().addComponent<pf::UIImage>();
  button("HalfOut", &view.gameObject(), {200, 0}, {200, 200}, halfOut).gameObject().addComponent<pf::UIImage>();
  button("FarOut", &view.gameObject(), {900, 0}, {100, 100}, farOut).gameObject().addComponent<pf::UIImage>();

  pf::UiDrawList list;
  pf::buildUiDrawList(scene(), list);
  ASSERT_EQ(list.size(), 2u) << "the mask's own picture is hidden and the far button is clipped away";
  for (const pf::UiElement& e : list) {
    EXPECT_TRUE(e.isClipped());
    EXPECT_FLOAT_EQ(e.clipMin.x, 170.0f);
    EXPECT_FLOAT_EQ(e.clipMax.x, 370.0f);
  }
  // The half-out button (screen x 320..420) takes the finger inside the mask only.
  swipe({340, 480}, {340, 480}, 1);
  swipe({400, 480}, {400, 480}, 1);
  EXPECT_EQ(halfOut, 1);
  EXPECT_EQ(farOut, 0);
}

TEST_F(UiToolkitTest, CanvasGroupsFadeAndLockEverythingBelow) {
  auto& panel = widget("Panel", nullptr, {0, 0}, {800, 800});
  auto& outer = panel.gameObject().addComponent<pf::UICanvasGroup>();
  outer.alpha = 0.5f;
  auto& inner = widget("Inner", &panel.gameObject(), {0, 0}, {600, 600});
  inner.gameObject().addComponent<pf::UICanvasGroup>().alpha = 0.5f;
  int clicks = 0;
  auto& b = button("A", &inner.gameObject(), {-100, 0}, {160, 160}, clicks);
  b.gameObject().addComponent<pf::UIImage>();
  pf::UiDrawList list;
  pf::buildUiDrawList(scene(), list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FLOAT_EQ(list[0].color.a, 0.25f);

  outer.interactable = false;
  swipe(kOnA, kOnA, 1);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(pf::isPointOverUI(scene(), kOnA));
  outer.interactable = true;
  outer.blocksRaycasts = false;
  EXPECT_FALSE(pf::isPointOverUI(scene(), kOnA)) << "a toast that lets the game see the finger";
  outer.blocksRaycasts = true;
  swipe(kOnA, kOnA, 1);
  EXPECT_EQ(clicks, 1);
  outer.alpha = 0.0f;
  pf::buildUiDrawList(scene(), list);
  EXPECT_TRUE(list.empty());
}

// A graphic whose quads the code fills: rebuilt only when marked dirty, drawn in canvas
// pixels around its pivot.
class TwoQuads : public pf::UIMeshGraphic {
public:
  int builds = 0;

protected:
  void populateMesh(pf::UIMesh& mesh) override {
    ++builds;
    mesh.clear();
    for (float x : {-50.0f, 50.0f})
      mesh.addQuad({{{{x - 10, -10}, glm::vec4(1), {0, 0}},
                     {{x - 10, 10}, glm::vec4(1), {0, 1}},
                     {{x + 10, 10}, glm::vec4(1), {1, 1}},
                     {{x + 10, -10}, glm::vec4(1), {1, 0}}}});
  }
};

TEST_F(UiToolkitTest, MeshGraphicsAreFilledWhenDirtyAndDrawnAroundThePivot) {
  auto& rect = widget("Fx", nullptr, {200, 0}, {100, 100});  // pivot at screen (370, 480)
  auto& fx = rect.gameObject().addComponent<TwoQuads>();
  fx.texture = "UI/Star";
  fx.color = {1, 1, 1, 0.5f};
  pf::UiDrawList list;
  pf::buildUiDrawList(scene(), list);
  pf::buildUiDrawList(scene(), list);
  EXPECT_EQ(fx.builds, 1);
  ASSERT_EQ(list.size(), 1u);
  const pf::UiElement& e = list[0];
  EXPECT_EQ(e.kind, pf::UiElement::Kind::Mesh);
  EXPECT_EQ(e.sprite, "UI/Star");
  ASSERT_EQ(e.mesh.size(), 8u);
  EXPECT_EQ(e.mesh[0].position, glm::vec2(370 - 30, 480 - 5));
  EXPECT_EQ(e.mesh[6].position, glm::vec2(370 + 30, 480 + 5));
  EXPECT_FLOAT_EQ(e.mesh[0].color.a, 0.5f);
  fx.setVerticesDirty();
  pf::buildUiDrawList(scene(), list);
  EXPECT_EQ(fx.builds, 2);
}

// Panel animations run on real time: a panel over a paused game still pops in and counts.
TEST_F(UiToolkitTest, WidgetAnimationsRunOnRealTimeAndLandOnTheirEnds) {
  scene().time().timeScale = 0.0f;
  auto& panel = widget("Panel", nullptr, {0, 0}, {400, 400});
  auto& group = panel.gameObject().addComponent<pf::UICanvasGroup>();
  auto& label = panel.gameObject().addComponent<pf::UIText>();
  pf::ui::scaleIn(panel.gameObject(), 0.5f);
  EXPECT_FLOAT_EQ(panel.transform().localScale.x, 0.0f);
  group.alpha = 0.0f;
  pf::ui::fade(group, 1.0f, 0.5f);
  pf::ui::countUp(label, 0, 260, 1.0f);
  EXPECT_EQ(label.text, "+0");
  runner.runFrames(30);
  EXPECT_GT(std::stoi(label.text.substr(1)), 0);
  EXPECT_LT(std::stoi(label.text.substr(1)), 260);
  runner.runFrames(40);
  EXPECT_FLOAT_EQ(panel.transform().localScale.x, 1.0f);
  EXPECT_FLOAT_EQ(group.alpha, 1.0f);
  EXPECT_EQ(label.text, "+260");

  pf::ui::pulse(panel.gameObject(), 1.1f, 0.5f);
  float most = 0.0f;
  for (int i = 0; i < 120; ++i) {
    runner.runFrames(1);
    most = std::max(most, panel.transform().localScale.x);
  }
  EXPECT_NEAR(most, 1.1f, 1e-3f);
  EXPECT_EQ(tweens.countFor(panel.gameObject().ref()), 1u) << "a pulse goes on";
  scene().time().timeScale = 1.0f;
}

}  // namespace

namespace {

// Expand keeps the whole 1080x1920 layout on screen whatever its shape; matching by width and
// height halfway pushes a full-width row off a tall phone.
TEST(UiCanvasScale, ExpandFitsTheReferenceLayoutOnEveryScreenShape) {
  struct Case {
    glm::vec2 screen;
    float expand;
  } cases[] = {{{540, 960}, 0.5f}, {{720, 960}, 0.5f}, {{420, 980}, 420.0f / 1080.0f}, {{1080, 2520}, 1.0f}};
  pf::UICanvas canvas;
  for (const Case& c : cases) {
    canvas.screenMatchMode = pf::ScreenMatchMode::Expand;
    const float k = canvas.scaleFactor(c.screen);
    EXPECT_FLOAT_EQ(k, c.expand) << c.screen.x << "x" << c.screen.y;
    EXPECT_LE(1080.0f * k, c.screen.x + 1e-3f);
    EXPECT_LE(1920.0f * k, c.screen.y + 1e-3f);
  }
  canvas.screenMatchMode = pf::ScreenMatchMode::MatchWidthOrHeight;
  EXPECT_GT(1080.0f * canvas.scaleFactor({420, 980}), 420.0f) << "the fault Expand avoids";
}

}  // namespace

namespace {

// A masked list taller than its panel: a swipe scrolls it (and taps nothing), the content
// stops where its end meets the panel's edge, and a tap on a row that scrolled into view
// clicks that row.
TEST_F(UiToolkitTest, AScrollingListFollowsTheFingerWithinItsEnds) {
  // View 400x400 canvas px = screen 170..370 x 380..580; list 400x1200, top-aligned.
  auto& view = widget("List", nullptr, {0, 0}, {400, 400});
  view.gameObject().addComponent<pf::UIMask>();
  auto& list = pf::addUIRect(view.gameObject(), "Content", {0.5f, 1.0f}, {0, 0}, {400, 1200});
  list.pivot = {0.5f, 1.0f};
  auto& scroll = view.gameObject().addComponent<pf::UIScrollRect>();
  scroll.content = list.gameObject().ref();
  std::vector<int> clicks(6, 0);
  for (int i = 0; i < 6; ++i) {
    auto& row = pf::addUIRect(list.gameObject(), "Row", {0.5f, 1.0f}, {0, -100.0f - 200.0f * i}, {380, 180});
    row.gameObject().addComponent<pf::UIButton>().addListener([&clicks, i] { ++clicks[i]; });
  }
  // Row 0 spans screen y 535..525 +-45 around 530; swipe it up by 100 screen px.
  swipe({270, 530}, {270, 630}, 5);
  EXPECT_EQ(clicks, std::vector<int>(6, 0)) << "a swipe taps nothing";
  EXPECT_FLOAT_EQ(list.anchoredPosition.y, 200.0f) << "100 screen px are 200 canvas px";
  // Row 2 is now at screen y 530 - 200 + 100 = 430: a tap there clicks it.
  swipe({270, 430}, {270, 430}, 1);
  EXPECT_EQ(clicks[2], 1);
  // Far past the end: the list stops with its bottom on the panel's bottom (800 canvas px up),
  // and it cannot be pulled down past its top either.
  swipe({270, 400}, {270, 950}, 5);
  EXPECT_FLOAT_EQ(list.anchoredPosition.y, 800.0f);
  swipe({270, 560}, {270, 0}, 5);
  EXPECT_FLOAT_EQ(list.anchoredPosition.y, 0.0f);
  EXPECT_FLOAT_EQ(list.anchoredPosition.x, 0.0f) << "horizontal scrolling is off";
}

}  // namespace
