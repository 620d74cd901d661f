// `stampede screens --out DIR`: a picture of every screen between runs, reached the way the game
// reaches it (the controller's own openings, a chest tapped as its button does), on a phone in
// every language of the table. Needs a GL context (a display, xvfb or SDL_VIDEODRIVER=offscreen).
// The player's store is never touched.
#include "app/Commands.h"
#include "app/PictureWindow.h"
#include "game/ChestPanel.h"
#include "game/GameMaster.h"
#include "game/GameScene.h"
#include "game/UIController.h"
#include "game/content/ContentComponents.h"
#include "platform/render/Renderer.h"
#include "platform/resource/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/sdl/WindowRunner.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"
#include "progression/Language.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace app {

namespace {

struct View {
  const char* name;
  // Puts the game where the picture is taken; returns the frames to run before it.
  std::function<int(GameSceneParts&)> reach;
};

ChestPanelController* room(GameSceneParts& g) {
  pf::GameObject* o = g.scene->get(g.ui->chestRewardPanel);
  return o ? o->getComponent<ChestPanelController>() : nullptr;
}

const View kViews[] = {
    {"menu", [](GameSceneParts&) { return 30; }},
    {"result-win",
     [](GameSceneParts& g) {
       g.ui->OpenBattleUI();
       g.ui->OpenEndGamePanel(true, false);
       return 220;  // counted up, the skip button out
     }},
    {"result-lost",
     [](GameSceneParts& g) {
       g.ui->OpenEndGamePanel(false, false);
       return 220;
     }},
    {"lose",
     [](GameSceneParts& g) {
       g.gameMaster->ClickToStartGame();
       g.gameMaster->OnGameOver();
       return 60 + 150;  // the death's wait, then the fade
     }},
    {"gift",
     [](GameSceneParts& g) {
       PlayerPrefsUtil::ProcessGiftBonus(25);
       g.ui->OpenBonusGift();
       return 120;
     }},
    {"gift-full",
     [](GameSceneParts& g) {
       PlayerPrefsUtil::ProcessGiftBonus(75);
       PlayerPrefsUtil::CurrentBonusGift(5);
       g.ui->OpenBonusGift();
       return 120;
     }},
    {"surprise",
     [](GameSceneParts& g) {
       if (PlayerStats::Instance) PlayerStats::Instance->currentSurpriseGift = 1;
       g.ui->OpenChestRewardUI();
       return 150;
     }},
    {"chests",
     [](GameSceneParts& g) {
       PlayerPrefsUtil::CurrentKeyPlayer(3);
       g.ui->OpenChestRewardUI();
       return 90;
     }},
    {"chests-opened",
     [](GameSceneParts& g) {
       PlayerPrefsUtil::CurrentKeyPlayer(3);
       g.ui->OpenChestRewardUI();
       return 90;
     }},
};

int renderScreens(const std::string& outDir) {
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  registerContentComponents();
  pf::Resources resources(pf::defaultAssetsRoot());
  struct StoreReset {
    ~StoreReset() { pf::setStore(nullptr); }
  } reset;
  int written = 0;
  for (const std::string& code : languages().codes()) {
    for (const View& view : kViews) {
      pf::MemoryStore store;  // a new player for every picture; outlives the scene below
      pf::setStore(&store);
      languages().setLanguage(code);
      GameRes::Level(5);
      GameRes::Gold(1250);
      PlayerPrefsUtil::CurrentKeyPlayer(2);
      pf::WindowRunnerDef def = pictureWindow(resources, 540, 960);
      auto runner = std::make_unique<pf::WindowRunner>();
      if (!runner->open(def)) {
        std::fprintf(stderr, "stampede: %s; cannot render the screens\n", runner->lastError().c_str());
        return 1;
      }
      const std::unique_ptr<GameSceneParts> game = buildGameScene(runner->scene());
      runner->run(3);
      if (!game->ui || !game->gameMaster) return 1;
      runner->run(view.reach(*game));
      if (std::string(view.name) == "chests-opened")
        if (ChestPanelController* r = room(*game)) {
          // Three chests tapped, as their buttons do, then the prizes revealed.
          for (int i : {0, 4, 8})
            if (ChestController* c = r->chestAt(i)) c->OnPointerClick();
          runner->run(60);
        }
      pf::PixelBuffer image;
      const std::string file = outDir + "/" + view.name + "-" + code + ".png";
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

CommandRun addScreensCommand(CLI::App& root) {
  auto out = std::make_shared<std::string>("screens");
  CLI::App* cmd = root.add_subcommand("screens", "render every screen between runs through the game's flow, every language");
  cmd->add_option("--out", *out, "folder for the PNG files")->capture_default_str();
  auto shop = std::make_shared<bool>(false);
  cmd->add_flag("--shop", *shop, "also the outfit shop's pages and the settings panel (shop-*.png)");
  return [out, shop] {
    const DisplaySession display;
    if (int rc = renderScreens(*out)) return rc;
    return *shop ? renderShopScreens(*out) : 0;
  };
}

}  // namespace app
