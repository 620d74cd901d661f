// `stampede shop-screens --out DIR` (also `stampede screens --shop`): the outfit shop as a player
// meets it, on a phone screen:
// the first page (items for sale, one owned and worn, the rest hidden), the next page after a
// swipe, the page after a purchase (prices up by 250), the gold tab, and the settings panel.
// Needs a GL context (a display, xvfb or SDL_VIDEODRIVER=offscreen); the store is in memory.
#include "ads/AdsSetup.h"
#include "app/Commands.h"
#include "app/PictureWindow.h"
#include "game/ButtonController.h"
#include "game/GameScene.h"
#include "game/OutfitShop.h"
#include "game/UIController.h"
#include "game/content/ContentComponents.h"
#include "platform/render/Renderer.h"
#include "platform/resource/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/sdl/WindowRunner.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace app {

namespace {

pf::GameObject* findNamed(pf::GameObject& o, const std::string& name) {
  if (o.name == name) return &o;
  for (size_t i = 0; i < o.childCount(); ++i)
    if (pf::GameObject* f = findNamed(*o.child(i), name)) return f;
  return nullptr;
}

pf::GameObject* findNamed(pf::Scene& scene, const std::string& name) {
  for (pf::GameObject* r : scene.roots())
    if (pf::GameObject* f = findNamed(*r, name)) return f;
  return nullptr;
}

void tap(pf::Scene& scene, const std::string& name) {
  if (pf::GameObject* o = findNamed(scene, name))
    if (auto* b = o->getComponent<ButtonController>(); b && b->CallFunc) b->CallFunc();
}

struct Step {
  const char* file;
  std::function<void(pf::Scene&)> act;
};

}  // namespace

int renderShopScreens(const std::string& outDir) {
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  registerContentComponents();
  pf::Resources resources(pf::defaultAssetsRoot());
  pf::MemoryStore store;
  pf::setStore(&store);
  struct StoreReset {
    ~StoreReset() { pf::setStore(nullptr); }
  } reset;
  GameRes::Gold(2600);
  PlayerPrefsUtil::ItemOwned(PlayerPrefsUtil::packItem("", "head3"));
  PlayerPrefsUtil::ItemOpenned(PlayerPrefsUtil::packItem("", "head8"));
  PlayerPrefsUtil::CurrentItemOutfit("head3");
  PlayerPrefsUtil::CoinHavestLevel(3);

  pf::WindowRunnerDef def = pictureWindow(resources, 540, 960);
  auto networks = AdNetworks::create({});  // outlives the window's scene
  auto runner = std::make_unique<pf::WindowRunner>();
  if (!runner->open(def)) {
    std::fprintf(stderr, "stampede: %s; cannot render the shop\n", runner->lastError().c_str());
    return 1;
  }
  addAdsObjects(runner->scene(), *networks);
  const std::unique_ptr<GameSceneParts> game = buildGameScene(runner->scene());
  runner->run(250);  // the top banner up, as a player sees the menu three seconds in
  auto swipeBy = [](pf::Scene& s, float dx) {
    if (pf::GameObject* v = findNamed(s, "View"))
      if (auto* sw = v->getComponent<SwipeMenu>()) {
        sw->OnDrag(600, 600 + dx);
        sw->OnEndDrag(600, 600 + dx);
      }
  };
  const Step steps[] = {
      {"shop-menu", [](pf::Scene&) {}},
      {"shop-page1", [](pf::Scene& s) { tap(s, "ShopButton"); }},
      {"shop-page2", [&](pf::Scene& s) { swipeBy(s, -400); }},
      {"shop-bought", [](pf::Scene& s) {
         // The revealed head8 on the second page, bought: the prices left rise by 250.
         if (pf::GameObject* o = findNamed(s, "OutfitShop"))
           if (auto* panel = o->getComponent<OutfitPanel>())
             if (ItemOutfit* it = panel->item("head8")) it->OnPointerClick();
       }},
      {"shop-gold", [](pf::Scene& s) { tap(s, "GOLD"); }},
      {"shop-settings", [](pf::Scene& s) {
         tap(s, "Back");
         if (UIController* ui = UIController::Instance) ui->OpenSettingOptions();
       }},
  };
  int written = 0;
  for (const Step& step : steps) {
    step.act(runner->scene());
    runner->run(45);
    pf::PixelBuffer image;
    const std::string file = outDir + "/" + step.file + ".png";
    if (!runner->readFrame(image) || !pf::writePng(image, file)) {
      std::fprintf(stderr, "stampede: %s could not be written\n", file.c_str());
      return 1;
    }
    ++written;
  }
  std::printf("wrote %d pictures to %s\n", written, outDir.c_str());
  return 0;
}

CommandRun addShopScreensCommand(CLI::App& root) {
  auto out = std::make_shared<std::string>("shop-screens");
  CLI::App* cmd = root.add_subcommand("shop-screens", "render the outfit shop's pages and the settings panel");
  cmd->add_option("--out", *out, "folder for the PNG files")->capture_default_str();
  return [out] { return renderShopScreens(*out); };
}

}  // namespace app
