// `stampede screens --out DIR`: a picture of every screen a player meets, reached the way the
// game reaches it (the controller's own openings, the automatic player's finger, a chest
// tapped as its button does), on a phone in every language of the table, with the top banner
// showing as it does three seconds after start; the main screens also on a tall phone and a
// small one. DIR/layout.json lists, for every picture, the banner's rectangle and every widget
// a player can see or touch, in the picture's pixels, from the UI's own layout. Needs a GL
// context (a display, xvfb or SDL_VIDEODRIVER=offscreen). The player's store is never touched.
#include "ads/AdsOverlay.h"
#include "ads/AdsSetup.h"
#include "app/Bot.h"
#include "app/Commands.h"
#include "app/PictureWindow.h"
#include "game/ChestPanel.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/UIController.h"
#include "game/content/ContentComponents.h"
#include "platform/render/Renderer.h"
#include "platform/render/UiLayout.h"
#include "platform/resource/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/sdl/WindowRunner.h"
#include "platform/store/MemoryStore.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UISlider.h"
#include "platform/ui/UIText.h"
#include "progression/GameRes.h"
#include "progression/Language.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace app {

namespace {

// Frames before the view is reached: the banner is asked for at 3 s and loads within a second.
constexpr int kBannerFrames = 250;
constexpr int kFightLimitFrames = 3000;

struct View {
  const char* name;
  // Puts the game where the picture is taken; returns the frames to run before it.
  std::function<int(GameSceneParts&, pf::WindowRunner&)> reach;
  bool everyShape = false;  // also on the tall and the small phone (first language only)
  bool shortTrack = false;  // a one-module level, so the automatic player reaches the arena soon
};

ChestPanelController* room(GameSceneParts& g) {
  pf::GameObject* o = g.scene->get(g.ui->chestRewardPanel);
  return o ? o->getComponent<ChestPanelController>() : nullptr;
}

void addBot(pf::Scene& scene) {
  BotDef& bot = scene.createObject("Bot").addComponent<BotDriver>().def;
  bot.startFrame = 1;
  bot.holdFrames = 1 << 30;
  bot.steer = true;
  bot.playOn = false;
}

const View kViews[] = {
    {"menu", [](GameSceneParts&, pf::WindowRunner&) { return 30; }, true},
    {"run",
     [](GameSceneParts& g, pf::WindowRunner& r) {
       gatherCrowdOf(g, 12);
       addBot(r.scene());
       return 150;
     },
     true, true},
    {"battle",
     [](GameSceneParts& g, pf::WindowRunner& r) {
       gatherCrowdOf(g, 30);
       addBot(r.scene());
       for (int i = 0; i < kFightLimitFrames; ++i) {
         pf::GameObject* panel = g.scene->get(g.ui->battleUI);
         if (panel && panel->activeInHierarchy()) break;
         r.run(1);
       }
       return 240;  // the fighter formed, the bell rung, the first punches
     },
     true, true},
    {"pause",
     [](GameSceneParts& g, pf::WindowRunner& r) {
       gatherCrowdOf(g, 12);
       addBot(r.scene());
       r.run(120);
       r.scene().setPaused(true);  // what Escape and a window left behind do
       return 40;
     },
     false, true},
    {"result-win",
     [](GameSceneParts& g, pf::WindowRunner&) {
       g.ui->OpenBattleUI();
       g.ui->OpenEndGamePanel(true, false);
       return 220;  // counted up, the skip button out
     },
     true},
    {"result-bonus",
     [](GameSceneParts& g, pf::WindowRunner&) {
       g.ui->OpenEndGamePanel(true, true);
       return 220;
     }},
    {"result-lost",
     [](GameSceneParts& g, pf::WindowRunner&) {
       g.ui->OpenEndGamePanel(false, false);
       return 220;
     }},
    {"lose",
     [](GameSceneParts& g, pf::WindowRunner&) {
       g.gameMaster->ClickToStartGame();
       g.gameMaster->OnGameOver();
       return 60 + 360 + 150;  // the death's wait, the interstitial's countdown, then the fade
     }},
    {"gift",
     [](GameSceneParts& g, pf::WindowRunner&) {
       PlayerPrefsUtil::ProcessGiftBonus(25);
       g.ui->OpenBonusGift();
       return 120;
     }},
    {"gift-full",
     [](GameSceneParts& g, pf::WindowRunner&) {
       PlayerPrefsUtil::ProcessGiftBonus(75);
       PlayerPrefsUtil::CurrentBonusGift(5);
       g.ui->OpenBonusGift();
       return 120;
     }},
    {"surprise",
     [](GameSceneParts& g, pf::WindowRunner&) {
       if (PlayerStats::Instance) PlayerStats::Instance->currentSurpriseGift = 1;
       g.ui->OpenChestRewardUI();
       return 150;
     }},
    {"chests",
     [](GameSceneParts& g, pf::WindowRunner&) {
       PlayerPrefsUtil::CurrentKeyPlayer(3);
       g.ui->OpenChestRewardUI();
       return 90;
     },
     true},
    {"chests-opened",
     [](GameSceneParts& g, pf::WindowRunner& r) {
       PlayerPrefsUtil::CurrentKeyPlayer(3);
       g.ui->OpenChestRewardUI();
       r.run(90);
       if (ChestPanelController* c = room(g))
         for (int i : {0, 4, 8})  // three chests tapped, as their buttons do, then the prizes revealed
           if (ChestController* chest = c->chestAt(i)) chest->OnPointerClick();
       return 60;
     }},
};

// [x, y, w, h] in the picture's pixels (top-left origin) from a layout rectangle.
nlohmann::ordered_json pictureRect(const pf::UiNode& n, int height) {
  return {std::lround(n.min.x), std::lround(static_cast<float>(height) - n.max.y), std::lround(n.max.x - n.min.x),
          std::lround(n.max.y - n.min.y)};
}

// The banner and every widget a player can see or touch, as the UI's layout placed them.
nlohmann::ordered_json describe(const pf::Scene& scene, const std::string& file, int width, int height) {
  std::vector<pf::UiNode> nodes;
  pf::layoutUi(scene, nodes);
  nlohmann::ordered_json banner = nullptr;
  nlohmann::ordered_json widgets = nlohmann::ordered_json::array();
  const pf::GameObject* bannerObject = nullptr;
  for (const pf::UiNode& n : nodes) {
    const pf::GameObject& o = *n.object;
    if (n.alpha <= 0.0f || n.max.x <= n.min.x || n.max.y <= n.min.y) continue;
    if (o.name == "AdBanner") {
      banner = pictureRect(n, height);
      bannerObject = &o;
      continue;
    }
    // The banner's own pictures and texts are the banner, not widgets of the game.
    bool inBanner = false;
    for (const pf::Transform* t = o.transform().parent(); t && bannerObject && !inBanner; t = t->parent())
      inBanner = &t->gameObject() == bannerObject;
    if (inBanner) continue;
    const bool interactive = (o.getComponent<pf::UIButton>() && o.getComponent<pf::UIButton>()->interactable) ||
                             o.getComponent<pf::UISlider>() != nullptr;
    const auto* text = o.getComponent<pf::UIText>();
    const auto* image = o.getComponent<pf::UIImage>();
    const bool small = (n.max.x - n.min.x) * (n.max.y - n.min.y) < 0.5f * static_cast<float>(width * height);
    const bool shown = (text && text->visible && !text->text.empty()) || (image && image->visible && small);
    if (!interactive && !shown) continue;
    widgets.push_back({{"name", o.name}, {"rect", pictureRect(n, height)}, {"interactive", interactive && n.interactable}});
  }
  return {{"file", file}, {"banner", banner}, {"widgets", widgets}};
}

struct Shape {
  int width, height;
  const char* suffix;
};

int renderScreens(const std::string& outDir) {
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  registerContentComponents();
  pf::Resources resources(pf::defaultAssetsRoot());
  struct StoreReset {
    ~StoreReset() { pf::setStore(nullptr); }
  } reset;
  const Shape phone{540, 960, ""};
  const Shape others[] = {{390, 844, "-390x844"}, {320, 480, "-320x480"}};
  nlohmann::ordered_json layout = nlohmann::ordered_json::array();
  const std::vector<std::string> codes = languages().codes();
  auto render = [&](const View& view, const std::string& code, const Shape& shape) -> bool {
    pf::MemoryStore store;  // a new player for every picture; outlives the scene below
    pf::setStore(&store);
    languages().setLanguage(code);
    GameRes::Level(5);
    GameRes::Gold(1250);
    PlayerPrefsUtil::CurrentKeyPlayer(2);
    pf::WindowRunnerDef def = pictureWindow(resources, shape.width, shape.height);
    auto networks = AdNetworks::create({});  // outlives the window's scene
    auto runner = std::make_unique<pf::WindowRunner>();
    if (!runner->open(def)) {
      std::fprintf(stderr, "stampede: %s; cannot render the screens\n", runner->lastError().c_str());
      return false;
    }
    // The interstitial a death or a battle asks for is closed at once: the pictures are of
    // the panels behind it.
    addAdsObjects(runner->scene(), *networks).overlay->viewer = AdsOverlay::Viewer::CloseAtOnce;
    const std::unique_ptr<GameSceneParts> game = buildGameScene(runner->scene());
    if (view.shortTrack) useTestTrack(*game, {"Modules/Jump_01"});
    runner->run(kBannerFrames);
    if (!game->ui || !game->gameMaster) return false;
    runner->run(view.reach(*game, *runner));
    pf::PixelBuffer image;
    const std::string name = std::string(view.name) + "-" + code + shape.suffix + ".png";
    const std::string file = outDir + "/" + name;
    if (!runner->readFrame(image) || !pf::writePng(image, file)) {
      std::fprintf(stderr, "stampede: %s could not be written\n", file.c_str());
      return false;
    }
    layout.push_back(describe(runner->scene(), name, image.width, image.height));
    return true;
  };
  for (const std::string& code : codes)
    for (const View& view : kViews)
      if (!render(view, code, phone)) return 1;
  for (const View& view : kViews)
    if (view.everyShape)
      for (const Shape& shape : others)
        if (!render(view, codes.front(), shape)) return 1;
  std::ofstream(outDir + "/layout.json") << layout.dump(1) << "\n";
  std::printf("wrote %zu pictures and layout.json to %s\n", layout.size(), outDir.c_str());
  return 0;
}

}  // namespace

CommandRun addScreensCommand(CLI::App& root) {
  auto out = std::make_shared<std::string>("screens");
  CLI::App* cmd = root.add_subcommand(
      "screens", "render every screen a player meets through the game's flow, every language, with layout.json");
  cmd->add_option("--out", *out, "folder for the PNG files and layout.json")->capture_default_str();
  auto shop = std::make_shared<bool>(false);
  cmd->add_flag("--shop", *shop, "also the outfit shop's pages and the settings panel (shop-*.png)");
  return [out, shop] {
    const DisplaySession display;
    if (int rc = renderScreens(*out)) return rc;
    return *shop ? renderShopScreens(*out) : 0;
  };
}

}  // namespace app
