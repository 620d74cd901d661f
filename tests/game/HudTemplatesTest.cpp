// Panels authored as templates: the screen widgets and the HUD's components read their fields.
#include "game/ButtonController.h"
#include "game/LocalizedText.h"
#include "game/ParticlesRenderer.h"
#include "game/content/ContentComponents.h"
#include "platform/render/UiLayout.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/Instantiate.h"
#include "platform/template/Template.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Builds small UI trees from templates under a canvas and checks what arrives in the live
// components. The helper parses JSON text, registers the content components and instantiates the
// result, returning null when parsing gives no template. Parse errors are checked inside the
// helper, while problems met during instantiation go to the caller's report, which the first two
// tests inspect. The last test loads shipped effects by path instead, runs frames and counts the
// quads they draw.
pf::GameObject* instantiatePanel(pf::Scene& scene, pf::GameObject& parent, const char* text, pf::TemplateReport& report) {
  std::vector<std::string> errors;
  auto tmpl = pf::parseTemplate(nlohmann::json::parse(text), "UI/TestPanel", "UI/TestPanel.json", errors);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
  if (!tmpl) return nullptr;
  registerContentComponents();
  pf::InstantiateOptions options;
  options.parent = &parent;
  options.report = &report;
  return &pf::instantiate(scene, *tmpl, options);
}

TEST(HudTemplates, APanelTemplateBuildsItsWidgetsWithTheirFields) {
  pf::HeadlessRunner runner;
  pf::GameObject& canvas = runner.scene().createObject("Canvas");
  canvas.addComponent<pf::UICanvas>();
  pf::TemplateReport report;
  // The tree mixes the forms a field can take: vectors, a nested object with only one member set
  // (padding), an enum given as a number (buttonType) and one given by name (mode). Some
  // components have no fields at all and keep their defaults.
  pf::GameObject* panel = instantiatePanel(runner.scene(), canvas, R"({
    "name": "RewardPanel",
    "components": [
      {"type": "UIRect", "fields": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [900, 1200]}},
      {"type": "UIImage", "fields": {"sprite": "UI/Panel", "sliceFraction": 0.375, "sliceCanvasPx": 90}}
    ],
    "children": [
      {"name": "Title", "components": [
        {"type": "UIRect", "fields": {"sizeDelta": [700, 120]}},
        {"type": "UIText", "fields": {"fontSize": 80}},
        {"type": "LocalizedText", "fields": {"key": "_no_such_key", "stateCap": 3, "defaulttxt": "well done"}}]},
      {"name": "Grid", "components": [
        {"type": "UIRect", "fields": {"sizeDelta": [800, 400]}},
        {"type": "UIGridLayoutGroup", "fields": {"cellSize": [250, 175], "spacing": [20, 20], "constraintCount": 3,
                                                  "padding": {"top": 10}}}],
       "children": [
        {"name": "Watch", "components": [{"type": "UIRect"}, {"type": "UIImage"},
                                          {"type": "ButtonController", "fields": {"buttonType": 1}}]}]},
      {"name": "Sparkles", "components": [
        {"type": "UIRect"},
        {"type": "ParticleSystem", "fields": {"playOnAwake": false, "randomSeed": 7,
                                              "textureSheet": {"tilesX": 4, "tilesY": 2, "mode": "SingleRow"}}},
        {"type": "ParticlesRenderer", "fields": {"particleTexture": "UI/Sparkle"}}]}
    ]})", report);
  // Stops here on null, because the checks below dereference the panel.
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(report.ok()) << (report.errors.empty() ? "" : report.errors.front());
  EXPECT_TRUE(report.warnings.empty()) << (report.warnings.empty() ? "" : report.warnings.front());
  EXPECT_FLOAT_EQ(panel->getComponent<pf::UIImage>()->sliceCanvasPx, 90.0f);
  EXPECT_EQ(panel->getComponent<pf::UIRect>()->sizeDelta, glm::vec2(900, 1200));
  // The key has no entry, so defaulttxt is used, and with stateCap 3 "well done" becomes "WELL
  // DONE". No frame has run yet, so the text must already be set when instantiation returns.
  EXPECT_EQ(panel->find("Title")->getComponent<pf::UIText>()->text, "WELL DONE") << "fallback, in capitals";
  auto* grid = panel->find("Grid")->getComponent<pf::UIGridLayoutGroup>();
  EXPECT_EQ(grid->cellSize, glm::vec2(250, 175));
  EXPECT_FLOAT_EQ(grid->padding.top, 10.0f);
  EXPECT_EQ(panel->find("Grid/Watch")->getComponent<ButtonController>()->buttonType, ButtonType::ADs);
  auto* sparkles = panel->find("Sparkles")->getComponent<ParticlesRenderer>();
  EXPECT_TRUE(sparkles->enabled()) << "it found the particle system beside it";
  EXPECT_EQ(sparkles->mainTexture(), "UI/Sparkle");
  // 4 x 2 tiles give 8: the count covers the whole sheet, even though the mode is SingleRow.
  EXPECT_EQ(sparkles->textureSheetAnimationFrames(), 8) << "the sheet reached the renderer";
  EXPECT_EQ(panel->find("Sparkles")->getComponent<pf::ParticleSystem>()->settings().textureSheet.mode,
            pf::TextureSheet::Mode::SingleRow);
}

// Three numbers for the two-component sizeDelta are still valid JSON, so the helper's parse check
// passes and the error has to appear in the report. The returned object is not needed.
TEST(HudTemplates, AMalformedWidgetFieldIsReportedByName) {
  pf::HeadlessRunner runner;
  pf::GameObject& canvas = runner.scene().createObject("Canvas");
  canvas.addComponent<pf::UICanvas>();
  pf::TemplateReport report;
  instantiatePanel(runner.scene(), canvas, R"({"name": "P", "components": [
      {"type": "UIRect", "fields": {"sizeDelta": [1, 2, 3]}}]})", report);
  // Must stop the test on failure, since front() on an empty error list is undefined.
  ASSERT_FALSE(report.ok());
  EXPECT_NE(report.errors.front().find("sizeDelta"), std::string::npos) << report.errors.front();
}

}  // namespace

namespace {

// The shipped panel effects load, find their particle system and draw quads within a few
// frames, also over a paused game.
TEST(HudTemplates, TheShippedUiEffectsPlayOverAPausedGame) {
  // This test does not use the helper, so it registers the components itself and can run alone or
  // in any order.
  registerContentComponents();
  for (const char* path : {"Effects/UIConfetti", "Effects/UISparkles"}) {
    // A fresh scene for each effect, so quads from one cannot count for the other.
    pf::HeadlessRunner runner;
    pf::GameObject& canvas = runner.scene().createObject("Canvas");
    canvas.addComponent<pf::UICanvas>();
    pf::InstantiateOptions at;
    at.parent = &canvas;
    pf::GameObject* fx = pf::instantiate(runner.scene(), path, at);
    ASSERT_NE(fx, nullptr) << path;
    // Set before any frame runs, so scaled time stands still for all 20 frames and the effect must
    // advance without it.
    runner.scene().time().timeScale = 0.0f;
    runner.runFrames(20);
    pf::UiDrawList list;
    pf::buildUiDrawList(runner.scene(), list);
    size_t quads = 0;
    // A quad has four vertices, so a mesh of 80 vertices adds 20; other element kinds are left
    // out.
    for (const auto& e : list)
      if (e.kind == pf::UiElement::Kind::Mesh) quads += e.mesh.size() / 4;
    EXPECT_GT(quads, 0u) << path;
  }
}

}  // namespace
