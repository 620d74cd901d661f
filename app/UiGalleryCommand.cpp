// `stampede ui-gallery --out DIR`: pictures of the HUD (menu, settings, lose panel) and of every widget of the UI toolkit on
// a phone (9:16), a tablet (3:4) and a tall phone (9:21) screen, in every language of the
// table, so a designer sees at once whether a text spills out of its box. Needs a GL context
// (a display, xvfb or SDL_VIDEODRIVER=offscreen). The player's store is never touched.
#include "ads/AdsSetup.h"
#include "app/Commands.h"
#include "app/PictureWindow.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/HudStyle.h"
#include "game/LocalizedText.h"
#include "game/ParticlesRenderer.h"
#include "game/UIController.h"
#include "game/content/ContentComponents.h"
#include "platform/core/Log.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/resource/Resources.h"
#include "platform/sdl/WindowRunner.h"
#include "platform/template/Instantiate.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/UIAnimations.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIText.h"
#include "progression/Language.h"
#include "progression/LanguageKeys.h"
#include "progression/StoreKeys.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace app {

namespace {

// One screen to picture: the name becomes part of the file name, and width and height are what
// pictureWindow() is asked for.
struct Shot {
  const char* name;
  int width, height;
};
// In lowest terms 540x960 is 9:16, 720x960 is 3:4 and 420x980 is 3:7, the same as 9:21.
constexpr Shot kScreens[] = {{"phone", 540, 960}, {"tablet", 720, 960}, {"tall", 420, 980}};

pf::GameObject& rect(pf::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  return pf::addUIRect(parent, name, anchor, pos, size).gameObject();
}

// Takes a LangText and not a plain string, so the words follow the language renderAll() has set.
// Returns the object so the caller can restyle its text, as the title does with its colour.
pf::GameObject& label(pf::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size,
                      const LangText& text, float fontSize) {
  pf::GameObject& o = rect(parent, name, anchor, pos, size);
  hud::addText(o, fontSize);
  o.addComponent<LocalizedText>().set(text);
  return o;
}

// One panel with every kind of widget: title, the longest labels on large buttons, a gold
// count-up, a slider, a masked grid of chests and confetti drawn by the UI particle renderer.
void buildGallery(pf::Scene& scene) {
  pf::GameObject& canvas = scene.createObject("GalleryCanvas");
  auto& c = canvas.addComponent<pf::UICanvas>();
  c.sortOrder = 10;
  c.screenMatchMode = pf::ScreenMatchMode::Expand;
  pf::GameObject& dim = rect(canvas, "Dim", {0.5f, 0.5f}, {0, 0}, {0, 0});
  dim.getComponent<pf::UIRect>()->stretch();
  dim.addComponent<pf::UIImage>().color = {0.05f, 0.08f, 0.2f, 0.55f};
  pf::GameObject& panel = rect(canvas, "Panel", {0.5f, 0.5f}, {0, 0}, {960, 1500});
  hud::addSliced(panel, "UI/Panel", 100.0f);
  pf::ui::scaleIn(panel, 0.4f);
  label(panel, "Title", {0.5f, 1.0f}, {0, -110}, {820, 120}, LangKeys::levelComplete, 86)
      .getComponent<pf::UIText>()
      ->color = {1.0f, 0.8f, 0.2f, 1.0f};

  pf::GameObject& reward = rect(panel, "Reward", {0.5f, 1.0f}, {0, -260}, {560, 130});
  hud::addSliced(reward, "UI/PanelDark", 60.0f);
  rect(reward, "Coin", {0.0f, 0.5f}, {70, 0}, {120, 120}).addComponent<pf::UIImage>().sprite = "UI/Coin";
  pf::GameObject& amount = rect(reward, "Amount", {0.5f, 0.5f}, {50, 0}, {360, 110});
  pf::ui::countUp(hud::addText(amount, 78, {1.0f, 0.93f, 0.55f, 1.0f}), 0, 1040, 0.8f);

  pf::GameObject& grid = rect(panel, "Chests", {0.5f, 1.0f}, {0, -570}, {820, 380});
  grid.addComponent<pf::UIMask>();
  auto& g = grid.addComponent<pf::UIGridLayoutGroup>();
  g.cellSize = {250, 175};
  g.spacing = {22, 22};
  g.constraintCount = 3;
  g.childAlignment = {0.5f, 1.0f};
  const char* icons[] = {"UI/Gift", "UI/Coin", "UI/Key", "UI/Coin", "UI/Gift", "UI/Key", "UI/Coin", "UI/Gift", "UI/Coin"};
  for (const char* icon : icons) {
    pf::GameObject& cell = rect(grid, "Chest", {0.5f, 0.5f}, {0, 0}, {10, 10});
    hud::addSliced(cell, "UI/Button_Blue", 50.0f);
    pf::GameObject& pic = rect(cell, "Icon", {0.5f, 0.5f}, {0, 8}, {130, 130});
    pic.addComponent<pf::UIImage>().sprite = icon;
  }

  pf::GameObject& track = rect(panel, "Volume", {0.5f, 0.0f}, {0, 640}, {700, 56});
  hud::addSliced(track, "UI/BarBack", 28.0f);
  pf::GameObject& fill = rect(track, "Fill", {0.5f, 0.5f}, {0, 0}, {0, 0});
  fill.getComponent<pf::UIRect>()->stretch();
  fill.getComponent<pf::UIRect>()->sizeDelta = {-14, -14};
  hud::addSliced(fill, "UI/BarFill", 21.0f);
  pf::GameObject& handle = rect(track, "Handle", {0.5f, 0.5f}, {0, 0}, {100, 100});
  handle.addComponent<pf::UIImage>().sprite = "UI/Badge";
  auto& slider = track.addComponent<pf::UISlider>();
  slider.fill = fill.ref();
  slider.handle = handle.ref();
  slider.setValue(0.7f);
  label(panel, "Music", {0.5f, 0.0f}, {0, 705}, {700, 70}, LangKeys::music, 56);

  hud::addButton(panel, {.name = "Watch", .anchor = {0.5f, 0.0f}, .position = {0, 470}, .size = {620, 170},
                         .color = hud::ButtonColor::Purple, .label = LangKeys::getMoreKeys, .icon = "UI/Video"});
  // The long prompt gets a row of its own, as wide as the game gives it; a half row shrank
  // the Spanish one past reading.
  hud::addButton(panel, {.name = "Start", .anchor = {0.5f, 0.0f}, .position = {0, 270}, .size = {620, 160},
                         .color = hud::ButtonColor::Green, .label = LangKeys::holdToRun, .fontSize = 60});
  hud::addButton(panel, {.name = "Skip", .anchor = {0.5f, 0.0f}, .position = {-215, 90}, .size = {400, 150},
                         .color = hud::ButtonColor::Grey, .label = LangKeys::nothanks});
  hud::addButton(panel, {.name = "Continue", .anchor = {0.5f, 0.0f}, .position = {215, 90}, .size = {400, 150},
                         .color = hud::ButtonColor::Orange, .label = LangKeys::continueText});

  // Sparkles behind the reward, confetti over everything: the authored UI effects.
  pf::InstantiateOptions at;
  at.parent = &reward;
  pf::instantiate(scene, "Effects/UISparkles", at);
  at.parent = &canvas;
  pf::instantiate(scene, "Effects/UIConfetti", at);
}

int renderAll(const std::string& outDir) {
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  registerContentComponents();
  pf::Resources resources(pf::defaultAssetsRoot());
  pf::MemoryStore store;
  pf::setStore(&store);
  struct StoreReset {
    ~StoreReset() { pf::setStore(nullptr); }
  } reset;
  int written = 0;
  for (const std::string& code : languages().codes()) {
    languages().setLanguage(code);
    for (const Shot& screen : kScreens)
      for (const char* view : {"menu", "settings", "lose", "gallery"}) {
        pf::WindowRunnerDef def = pictureWindow(resources, screen.width, screen.height);
        auto networks = AdNetworks::create({});  // outlives the window's scene
        auto runner = std::make_unique<pf::WindowRunner>();
        if (!runner->open(def)) {
          std::fprintf(stderr, "stampede: %s; cannot render the gallery\n", runner->lastError().c_str());
          return 1;
        }
        // The game's screens with the top banner a player sees three seconds in; the widget
        // gallery alone.
        const bool gameScreen = std::string(view) != "gallery";
        if (gameScreen) addAdsObjects(runner->scene(), *networks);
        const std::unique_ptr<GameSceneParts> game = buildGameScene(runner->scene());
        runner->run(gameScreen ? 250 : 3);
        if (std::string(view) == "lose" && game->ui) {
          if (game->gameMaster) game->gameMaster->ClickToStartGame();
          game->ui->OnGameOver();
        }
        if (std::string(view) == "gallery") buildGallery(runner->scene());
        if (std::string(view) == "settings" && game->ui) game->ui->OpenSettingOptions();
        runner->run(std::string(view) == "lose" ? 200 : 60);  // the lose panel fades in and counts
        pf::PixelBuffer image;
        const std::string file =
            outDir + "/" + view + "-" + code + "-" + screen.name + ".png";
        if (!runner->readFrame(image) || !pf::writePng(image, file)) {
          std::fprintf(stderr, "stampede: %s could not be written\n", file.c_str());
          return 1;
        }
        ++written;
      }
  }
  std::printf("wrote %d pictures to %s\n", written, outDir.c_str());
  return 0;
}

}  // namespace

CommandRun addUiGalleryCommand(CLI::App& root) {
  auto out = std::make_shared<std::string>("ui-gallery");
  CLI::App* cmd = root.add_subcommand("ui-gallery", "render the HUD and the UI widgets on three screens, every language");
  cmd->add_option("--out", *out, "folder for the PNG files")->capture_default_str();
  return [out] {
    const DisplaySession display;  // one display connection for every picture's window
    return renderAll(*out);
  };
}

}  // namespace app
