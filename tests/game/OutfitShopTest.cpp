// The outfit shop on the real HUD: prices, buying, wearing and taking off through the stats'
// one ownership path, the gold offer, the page swipe, and stored lists that are not what the
// game wrote.
#include "GameSceneFixture.h"

#include "crowd/BaseEnemyObj.h"
#include "game/ButtonController.h"
#include "game/OutfitShop.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"

#include <gtest/gtest.h>

namespace {

pf::GameObject* findNamed(pf::GameObject& o, const std::string& name) {
  if (o.name == name) return &o;
  for (size_t i = 0; i < o.childCount(); ++i)
    if (pf::GameObject* f = findNamed(*o.child(i), name)) return f;
  return nullptr;
}

// A rewarded ad that always starts and leaves the result to the test.
class GiftAds : public ScriptedAds {
public:
  int gifts = 0;
  AdCallBack pendingGift;
  int showGift(const std::string& where, AdCallBack cb) override {
    ++gifts;
    EXPECT_EQ(where, "InShop");
    pendingGift = std::move(cb);
    return 0;
  }
};

struct Stored {
  int gold = 0;
  std::string owned{}, openned{}, worn{};
  int coinLevel = 1;
};

// The game scene on a store that already holds the player's lists when the scene opens, as
// after a restart of the app.
class OutfitShop : public ::testing::Test {
protected:
  ~OutfitShop() override {
    game.reset();
    runner.reset();
    pf::setStore(nullptr);
  }
  void open(const Stored& st, bool giftAds = false) {
    pf::setStore(&store);
    FIRhelper::listWaitLog.clear();
    GameRes::Gold(st.gold);
    PlayerPrefsUtil::ItemOwned(st.owned);
    PlayerPrefsUtil::ItemOpenned(st.openned);
    PlayerPrefsUtil::CurrentItemOutfit(st.worn);
    PlayerPrefsUtil::CoinHavestLevel(st.coinLevel);
    runner = std::make_unique<pf::HeadlessRunner>(pf::HeadlessRunnerDef{.stepSec = 1.0f / 60.0f, .seed = 3});
    if (giftAds) gifts = &runner->scene().createObject("Ads").addComponent<GiftAds>();
    game = buildGameScene(runner->scene(), {.buildLevel = false});
    runner->runFrames(2);
    tapButton("ShopButton");
    runner->runFrames(40);  // the sections show half a second after the tabs
    shop = root()->getComponent<OutfitPanel>();
    ASSERT_NE(shop, nullptr);
  }
  pf::GameObject* obj(pf::ObjectRef r) { return runner->scene().get(r); }
  bool shown(pf::ObjectRef r) {
    pf::GameObject* o = obj(r);
    return o && o->activeInHierarchy();
  }
  pf::GameObject* root() {
    for (pf::GameObject* r : runner->scene().roots())
      if (pf::GameObject* f = findNamed(*r, "OutfitShop")) return f;
    return nullptr;
  }
  void tapButton(const std::string& name) {
    for (pf::GameObject* r : runner->scene().roots())
      if (pf::GameObject* f = findNamed(*r, name))
        if (auto* b = f->getComponent<ButtonController>(); b && b->CallFunc) return b->CallFunc();
    ADD_FAILURE() << "no button " << name;
  }
  void reopen() {
    tapButton("Back");
    runner->runFrames(2);
    tapButton("ShopButton");
    runner->runFrames(40);
  }
  ItemOutfit& item(int n) { return *shop->item("head" + std::to_string(n)); }
  std::string priceText(int n) { return obj(item(n).price)->getComponent<pf::UIText>()->text; }
  pf::GameObject* leadHead() {
    auto* record = game->crowd->MainChar()->getComponent<BaseEnemyObj>();
    pf::GameObject* anchor = obj(record->headAnchor);
    return anchor && anchor->childCount() ? anchor->child(0) : nullptr;
  }
  size_t events(const std::string& name) const {
    size_t n = 0;
    for (const QueueLogFir& e : FIRhelper::listWaitLog) n += e.nameevent == name ? 1 : 0;
    return n;
  }

  pf::MemoryStore store;
  std::unique_ptr<pf::HeadlessRunner> runner;
  std::unique_ptr<GameSceneParts> game;
  OutfitPanel* shop = nullptr;
  GiftAds* gifts = nullptr;
};

TEST_F(OutfitShop, PricesStartAt1000AndRiseBy250WithEveryItemBought) {
  open({.gold = 3000});
  EXPECT_EQ(priceText(1), "1000");
  EXPECT_EQ(priceText(2), "1000");
  item(1).OnPointerClick();
  EXPECT_EQ(GameRes::Gold(), 2000);
  EXPECT_EQ(PlayerPrefsUtil::ItemOwned(), "head1+");
  EXPECT_EQ(PlayerPrefsUtil::CurrentItemOutfit(), "head1");
  EXPECT_TRUE(item(1).isSelecting);
  EXPECT_EQ(priceText(1), "OWNED");
  EXPECT_EQ(priceText(2), "1250");  // at once, not only after reopening
  EXPECT_EQ(item(2).priceItem, 1250);
  reopen();
  EXPECT_EQ(priceText(2), "1250");
  item(2).OnPointerClick();
  EXPECT_EQ(GameRes::Gold(), 750);
  EXPECT_EQ(priceText(5), "1500");
  // Too little gold for the next: nothing at all happens.
  PlayerStats::Instance->OpenSkin("head5");
  reopen();
  item(5).OnPointerClick();
  EXPECT_EQ(GameRes::Gold(), 750);
  EXPECT_FALSE(item(5).isUnlocked);
  EXPECT_EQ(PlayerPrefsUtil::CurrentItemOutfit(), "head2");
}

// Gold equal to the price buys the item and leaves nothing; one coin short buys nothing.
TEST_F(OutfitShop, ExactlyThePriceBuysAndOneCoinShortDoesNot) {
  struct Case {
    int gold;
    bool bought;
    int left;
  } cases[] = {{1000, true, 0}, {999, false, 999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gold);
    open({.gold = c.gold});
    item(1).OnPointerClick();
    EXPECT_EQ(GameRes::Gold(), c.left);
    EXPECT_EQ(item(1).isUnlocked, c.bought);
    EXPECT_EQ(PlayerPrefsUtil::ItemOwned(), c.bought ? "head1+" : "");
    game.reset();
    runner.reset();
  }
}

TEST_F(OutfitShop, TheStatesLookDifferentAndHiddenItemsIgnoreTaps) {
  open({.gold = 5000, .owned = "head3+head4+", .openned = "head9+", .worn = "head4"});
  struct Case {
    int n;
    bool lock, frame, priceShown;
    const char* price;
  };
  const Case cases[] = {
      {1, false, false, true, "1500"},   // default: for sale
      {9, false, false, true, "1500"},   // revealed by a gift not taken
      {3, false, false, true, "OWNED"},  // owned
      {4, false, true, true, "OWNED"},   // owned and worn
      {7, true, false, false, nullptr},  // hidden
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(shown(item(c.n).lockItemObj), c.lock);
    EXPECT_EQ(shown(item(c.n).selectItemObj), c.frame);
    EXPECT_EQ(shown(item(c.n).price), c.priceShown);
    if (c.price) {
      EXPECT_EQ(priceText(c.n), c.price);
    }
  }
  item(7).OnPointerClick();
  EXPECT_EQ(GameRes::Gold(), 5000);
  EXPECT_EQ(PlayerPrefsUtil::ItemOwned(), "head3+head4+");
}

TEST_F(OutfitShop, TappingTheWornItemTakesItOffAndTappingAgainPutsItBackOn) {
  open({.owned = "head3+head6+", .worn = "head3"});
  ASSERT_NE(leadHead(), nullptr);
  item(3).OnPointerClick();
  EXPECT_EQ(PlayerPrefsUtil::CurrentItemOutfit(), "head0");
  EXPECT_FALSE(item(3).isSelecting);
  EXPECT_EQ(leadHead(), nullptr);
  item(3).OnPointerClick();
  EXPECT_EQ(PlayerPrefsUtil::CurrentItemOutfit(), "head3");
  ASSERT_NE(leadHead(), nullptr);
  EXPECT_EQ(leadHead()->name, "Crown");
  item(6).OnPointerClick();  // another owned item: one frame only
  EXPECT_FALSE(item(3).isSelecting);
  EXPECT_TRUE(item(6).isSelecting);
  EXPECT_EQ(leadHead()->name, "BunnyEars");
}

TEST_F(OutfitShop, ADoubleTapBuysOnceAndAChestPrizeShowsOnTheNextOpening) {
  open({.gold = 1500});
  item(2).OnPointerClick();
  item(2).OnPointerClick();  // the second tap meets an owned, worn item: it takes it off
  EXPECT_EQ(GameRes::Gold(), 500);
  EXPECT_EQ(PlayerPrefsUtil::ItemOwned(), "head2+");
  // A key chest gives an item behind the shop's back: the tiles follow the store, not the
  // lists the shop read the last time.
  PlayerStats::Instance->CostumeUnlock("head11");
  reopen();
  EXPECT_TRUE(item(11).isUnlocked);
  EXPECT_TRUE(item(11).isSelecting);
  EXPECT_EQ(priceText(1), "1500");
}

TEST_F(OutfitShop, StoredListsThatTheGameDidNotWriteAreReadSafely) {
  pf::log::LogCapture log;
  // Duplicates, a name that is no item, one with a path in it, and a broken last field.
  open({.gold = 0, .owned = "head5+head5+../../+hat+++head5+hea", .openned = "head99head12", .worn = "head8"});
  EXPECT_TRUE(item(5).isUnlocked);
  EXPECT_EQ(priceText(1), "1250");  // one item owned, however often it is written
  EXPECT_TRUE(item(12).isOpenned);
  EXPECT_TRUE(item(1).isOpenned);  // default items are never locked
  // head8 is not owned: nothing is worn and no tile is framed.
  EXPECT_EQ(PlayerPrefsUtil::CurrentItemOutfit(), "head0");
  for (ItemOutfit* it : shop->items()) EXPECT_FALSE(it->isSelecting) << it->itemName;
  EXPECT_EQ(leadHead(), nullptr);
  EXPECT_TRUE(log.contains("not outfit items"));
  EXPECT_FALSE(log.contains("Skin/.."));
}

TEST_F(OutfitShop, TheGoldOfferPaysOncePerAdAtTheIncomeLevelAndNothingWithoutAReward) {
  open({.coinLevel = 3}, true);
  pf::GameObject* ad = obj(shop->watchAdbutton);
  EXPECT_EQ(ad->child(0)->getComponent<pf::UIText>()->text, "+1200");
  shop->WatchAdToGetCoin();
  ASSERT_EQ(gifts->gifts, 1);
  shop->WatchAdToGetCoin();  // locked for a moment after a request
  EXPECT_EQ(gifts->gifts, 1);
  gifts->pendingGift(AD_REWARD_OK);
  gifts->pendingGift(AD_REWARD_OK);  // a network that reports twice
  EXPECT_EQ(GameRes::Gold(), 1200);
  runner->runFrames(190);  // 3 s at 60 Hz
  shop->WatchAdToGetCoin();
  ASSERT_EQ(gifts->gifts, 2);
  gifts->pendingGift(AD_REWARD_FAIL);
  gifts->pendingGift(AD_CLOSE);
  EXPECT_EQ(GameRes::Gold(), 1200);
  EXPECT_EQ(events("watch_ad_to_get_coin"), 2u);
}

// The balance stays in sight on both tabs and follows a payment made while the shop is open.
TEST_F(OutfitShop, TheGoldBalanceShowsOnEveryPageAndFollowsThePayout) {
  open({.gold = 1500, .coinLevel = 3}, true);
  pf::GameObject* counter = findNamed(*root(), "CoinText");
  ASSERT_NE(counter, nullptr);
  const auto balance = [&] { return counter->getComponent<pf::UIText>()->text; };
  EXPECT_TRUE(counter->activeInHierarchy());
  EXPECT_EQ(balance(), "1500");
  tapButton("GOLD");
  runner->runFrames(40);
  EXPECT_TRUE(counter->activeInHierarchy()) << "the gold page shows it too";
  shop->WatchAdToGetCoin();
  gifts->pendingGift(AD_REWARD_OK);
  runner->runFrames(2);
  EXPECT_EQ(balance(), "2700");
  tapButton("OUTFITS");
  runner->runFrames(40);
  EXPECT_TRUE(counter->activeInHierarchy());
}

TEST(OutfitShopNoAds, WithoutAnAdTheOfferPaysNothingAndStaysAvailable) {
  GameScene g({.buildLevel = false});
  g.runner.runFrames(2);
  OutfitPanel* shop = nullptr;
  for (pf::GameObject* r : g.runner.scene().roots())
    if (pf::GameObject* f = findNamed(*r, "OutfitShop")) shop = f->getComponent<OutfitPanel>();
  ASSERT_NE(shop, nullptr);
  shop->WatchAdToGetCoin();
  EXPECT_EQ(GameRes::Gold(), 0);
  EXPECT_TRUE(shop->canClick);
}

TEST_F(OutfitShop, ASwipePastTheThresholdTurnsThePageAndAShortOneStaysWhereItWasLeft) {
  open({});
  pf::GameObject* view = nullptr;
  view = findNamed(*root(), "View");
  SwipeMenu& swipe = *view->getComponent<SwipeMenu>();
  pf::UIRect& holder = *obj(swipe.holder)->getComponent<pf::UIRect>();
  swipe.percentThreshold = 0.2f;
  auto dotOn = [&](int i) {
    return obj(swipe.dots)->child(static_cast<size_t>(i))->getComponent<pf::UIImage>()->sprite == "UI/DotOn";
  };
  // 150 of 1080 is under the threshold: the page stays where the finger left it.
  swipe.OnDrag(600, 450);
  swipe.OnEndDrag(600, 450);
  runner->runFrames(40);
  EXPECT_FLOAT_EQ(holder.anchoredPosition.x, -150.0f);
  EXPECT_EQ(swipe.currentPage, 1);
  // The next drag starts from the rest position, and an accepted one snaps the page in.
  swipe.OnDrag(600, 300);
  EXPECT_FLOAT_EQ(holder.anchoredPosition.x, -300.0f);
  swipe.OnEndDrag(600, 300);
  runner->runFrames(3);
  EXPECT_GT(holder.anchoredPosition.x, -1080.0f);  // eased, not jumped
  runner->runFrames(40);
  EXPECT_FLOAT_EQ(holder.anchoredPosition.x, -1080.0f);
  EXPECT_EQ(swipe.currentPage, 2);
  EXPECT_TRUE(dotOn(1));
  EXPECT_FALSE(dotOn(0));
  // The third page holds only hidden items and still turns to and back.
  for (int i = 0; i < 2; ++i) {
    swipe.OnDrag(600, 100);
    swipe.OnEndDrag(600, 100);
    runner->runFrames(40);
  }
  EXPECT_EQ(swipe.currentPage, 3);  // no page past the last
  EXPECT_FLOAT_EQ(holder.anchoredPosition.x, -2160.0f);
  swipe.OnDrag(100, 600);
  swipe.OnEndDrag(100, 600);
  runner->runFrames(40);
  EXPECT_EQ(swipe.currentPage, 2);
  EXPECT_FLOAT_EQ(holder.anchoredPosition.x, -1080.0f);
}

TEST_F(OutfitShop, AFingerSwipeOverATileTurnsThePageWithoutBuyingIt) {
  open({.gold = 5000});
  SwipeMenu& swipe = *findNamed(*root(), "View")->getComponent<SwipeMenu>();
  // The first tile of the first page sits left of the centre, above it, on a 540x960 screen.
  const glm::vec2 from{110.0f, 600.0f};
  const int64_t f = runner->frame() + 1;
  runner->dragAt(f, f + 12, [from](float t) { return from + glm::vec2(-300.0f * t, 0.0f); });
  runner->releaseAt(f + 13, from + glm::vec2(-300.0f, 0.0f));
  int begins = 0;
  swipe.onBeginDrag = [&](const pf::PointerEventData&) { ++begins; };
  runner->runFrames(60);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(swipe.currentPage, 2);
  EXPECT_EQ(GameRes::Gold(), 5000);
  EXPECT_FALSE(item(1).isUnlocked);
}

}  // namespace
