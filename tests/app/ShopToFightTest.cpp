// From the shop to the arena: an outfit bought and worn on the menu is on the lead during the
// run and on the fighter in the end battle, played headless by the automatic player.
#include "app/LevelSession.h"
#include "crowd/AlliesController.h"
#include "crowd/BaseEnemyObj.h"
#include "crowd/EndGameBattle.h"
#include "game/ButtonController.h"
#include "game/GameScene.h"
#include "game/OutfitShop.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/GameObject.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/MemoryStore.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Looks depth first and checks the object itself before its children, so of several objects with
// one name the first in child order is returned. Null means nothing in this subtree carries the
// name.
pf::GameObject* findNamed(pf::GameObject& o, const std::string& name) {
  if (o.name == name) return &o;
  for (size_t i = 0; i < o.childCount(); ++i)
    if (pf::GameObject* f = findNamed(*o.child(i), name)) return f;
  return nullptr;
}

pf::GameObject* findNamed(pf::Scene& s, const std::string& name) {
  for (pf::GameObject* r : s.roots())
    if (pf::GameObject* f = findNamed(*r, name)) return f;
  return nullptr;
}

// A missing object ends only this helper, since ASSERT_NE returns from the function it stands in;
// the test records the failure and goes on. The object must carry a ButtonController, whose
// handler is called directly, with no pointer event.
void tap(pf::Scene& s, const std::string& name) {
  pf::GameObject* o = findNamed(s, name);
  ASSERT_NE(o, nullptr) << name;
  o->getComponent<ButtonController>()->CallFunc();
}

// Reads the outfit as the name of the first child on the head anchor. No character, no anchor and
// a bare anchor all give "", so a failed comparison does not tell which one it was.
std::string worn(pf::Scene& s, BaseEnemyObj* who) {
  pf::GameObject* anchor = who ? s.get(who->headAnchor) : nullptr;
  return anchor && anchor->childCount() ? anchor->child(0)->name : "";
}

TEST(ShopToFight, TheBoughtOutfitIsOnTheLeadAndOnTheFighter) {
  pf::MemoryStore store;
  pf::setStore(&store);
  // The purse is filled after setStore, so that the gold lands in this test's store. The 1500 pays
  // for head2 at 1000 and leaves the 500 checked below.
  GameRes::Gold(1500);
  {
    // The inner scope destroys the session, then the scene parts, then the runner while the store
    // is still set; setStore(nullptr) comes only after them.
    pf::HeadlessRunner runner(pf::HeadlessRunnerDef{.stepSec = 1.0f / 60.0f, .seed = 5});
    std::unique_ptr<GameSceneParts> game = buildGameScene(runner.scene());
    app::LevelSession session(runner, *game);
    pf::Scene& s = runner.scene();
    runner.runFrames(2);
    tap(s, "ShopButton");
    runner.runFrames(40);
    OutfitPanel* shop = findNamed(s, "OutfitShop")->getComponent<OutfitPanel>();
    shop->item("head2")->OnPointerClick();  // a default item: on sale from the start
    EXPECT_EQ(GameRes::Gold(), 500);
    tap(s, "Back");
    runner.runFrames(2);
    EXPECT_EQ(worn(s, game->crowd->MainChar()->getComponent<BaseEnemyObj>()), "PartyHat");

    ASSERT_TRUE(session.runUntilFight());
    ASSERT_NE(session.battle(), nullptr);
    EXPECT_EQ(worn(s, session.battle()->player.get()), "PartyHat");
    // Winning or losing both pass: the test asks only that the level ends by itself with the
    // outfit on.
    const app::LevelRecord r = session.finishLevel();
    EXPECT_NE(r.result, app::LevelResult::CutOff) << r.error;
  }
  EXPECT_EQ(PlayerPrefsUtil::CurrentItemOutfit(), "head2");
  EXPECT_EQ(PlayerPrefsUtil::ItemOwned(), "head2+");
  pf::setStore(nullptr);
}

}  // namespace
