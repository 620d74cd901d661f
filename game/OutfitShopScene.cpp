// The shop screen's widgets (see addOutfitShop in OutfitShop.h).
#include "game/ButtonController.h"
#include "game/HudStyle.h"
#include "game/LocalizedText.h"
#include "game/OutfitShop.h"
#include "game/GameMaster.h"
#include "game/UIController.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILayoutGroup.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progression/LanguageKeys.h"

namespace {

// Three pages of six make 18 tiles, numbered from 1 to 18 by addTile's callers. kDefaultItems is
// compared with that number, so tiles 1 and 2 are the ones on sale from the start.
constexpr int kPages = 3, kPerPage = 6, kDefaultItems = 2;

pf::GameObject& box(pf::GameObject& parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
  return pf::addUIRect(parent, name, anchor, pos, size).gameObject();
}

// Writes a fixed string, so the result does not follow a language change; texts that must do so
// get a LocalizedText instead.
pf::UIText& text(pf::GameObject& o, const char* s, float size, glm::vec4 color = glm::vec4(1.0f)) {
  pf::UIText& t = hud::addText(o, size, color);
  t.text = s;
  return t;
}

// Builds one tile and hands its parts to the ItemOutfit by ref. The icon gets no picture and the
// item no name here: the same blank tile is made for each k, and k itself only decides isDefault.
void addTile(pf::GameObject& page, int k) {
  pf::GameObject& tile = hud::addButton(page, {.name = "Item", .size = {300, 380}, .color = hud::ButtonColor::Blue});
  auto& item = tile.addComponent<ItemOutfit>();
  // k counts from 1, so <= yields exactly two default items; with a count from 0 the same test
  // would let in three.
  item.isDefault = k <= kDefaultItems;
  pf::GameObject& icon = box(tile, "Icon", {0.5f, 0.5f}, {0, 40}, {250, 250});
  icon.addComponent<pf::UIImage>();
  item.itemUnlocked = icon.ref();
  pf::GameObject& lock = box(tile, "Lock", {0.5f, 0.5f}, {0, 40}, {130, 130});
  lock.addComponent<pf::UIImage>().sprite = "UI/Lock";
  item.lockItemObj = lock.ref();
  pf::GameObject& frame = box(tile, "Selected", {0.5f, 0.5f}, {0, 0}, {330, 410});
  frame.addComponent<pf::UIImage>().sprite = "UI/Frame";
  item.selectItemObj = frame.ref();
  pf::GameObject& price = box(tile, "Price", {0.5f, 0.0f}, {20, 62}, {200, 70});
  // The starting text equals OutfitPanel::price() with nothing owned: 250 * 0 + 1000.
  text(price, "1000", 54, {1.0f, 0.95f, 0.6f, 1.0f});
  // ItemOutfit expects the coin to be child 0 of the price text, so it has to stay the first
  // object added under it.
  box(price, "Coin", {0.0f, 0.5f}, {-40, 0}, {62, 62}).addComponent<pf::UIImage>().sprite = "UI/Coin";
  item.price = price.ref();
}

}  // namespace

// Builds the whole tree first and joins its parts by ObjectRef: GroupShopTab and OutfitPanel sit
// on the root, SwipeMenu on the masked view. The back button gets no action here; the overload
// that also takes the menu gives it one.
pf::GameObject& addOutfitShop(pf::GameObject& safe) {
  pf::Scene& scene = safe.scene();
  pf::GameObject& root = scene.createObject("OutfitShop", &safe);
  root.addComponent<pf::UIRect>().stretch();
  root.addComponent<pf::UIImage>().color = {0.02f, 0.04f, 0.12f, 0.55f};  // the game under it dimmed
  pf::GameObject& panel = box(root, "Panel", {0.5f, 0.5f}, {0, 0}, {1040, 1600});
  hud::addSliced(panel, "UI/Panel", 90.0f);
  panel.getComponent<pf::UIRect>()->raycastTarget = true;  // a tap on the panel is not a start

  // Tabs: outfits, gold.
  auto& group = root.addComponent<GroupShopTab>();
  pf::GameObject& strip = box(panel, "Tabs", {0.5f, 1.0f}, {0, -110}, {900, 130});
  group.tabSlide = strip.ref();
  pf::GameObject& sections = box(panel, "Sections", {0.5f, 0.5f}, {0, -40}, {1000, 1300});
  const char* tabNames[] = {"OUTFITS", "GOLD"};
  for (int i = 0; i < 2; ++i) {
    // The centres come out at -225 and 225; with tabs 420 wide that leaves a gap of 30 between
    // them.
    pf::GameObject& tab = hud::addButton(strip, {.name = tabNames[i], .position = {-225.0f + 450.0f * i, 0},
                                                 .size = {420, 120}, .color = hud::ButtonColor::Purple});
    text(box(tab, "Label", {0.5f, 0.5f}, {0, 0}, {400, 100}), tabNames[i], 56);
    pf::GameObject& bg = box(tab, "Underline", {0.5f, 0.5f}, {0, -70}, {300, 12});
    bg.addComponent<pf::UIImage>().sprite = "UI/BarFill";
    auto& b = tab.addComponent<ShopTabButton>();
    // The group component is on the root, not on the strip that holds the tabs, so the root's ref
    // is stored.
    b.tabGroup = root.ref();
    b.imageBackGround = bg.ref();
    // Tab and section are pushed in the same pass, which keeps listTabs[i] and pageShops[i] a
    // pair. All sections share one parent, as GroupShopTab requires.
    group.listTabs.push_back(tab.ref());
    group.pageShops.push_back(box(sections, tabNames[i], {0.5f, 0.5f}, {0, 0}, {1000, 1300}).ref());
  }

  // Outfits: pages of tiles inside a masked view, swiped by the SwipeMenu on the view.
  pf::GameObject& outfits = *scene.get(group.pageShops[0]);
  pf::GameObject& view = box(outfits, "View", {0.5f, 0.5f}, {0, 60}, {1000, 860});
  view.addComponent<pf::UIMask>();
  view.getComponent<pf::UIRect>()->raycastTarget = true;  // a swipe between tiles still turns
  pf::GameObject& holder = box(view, "Holder", {0.5f, 0.5f}, {0, 0}, {1000, 860});
  int k = 0;
  for (int p = 0; p < kPages; ++p) {
    pf::GameObject& page = box(holder, "Page", {0.5f, 0.5f}, {0, 0}, {1000, 860});
    auto& grid = page.addComponent<pf::UIGridLayoutGroup>();
    grid.cellSize = {300, 380};
    grid.spacing = {24, 40};
    // Three columns take 3 * 300 + 2 * 24 = 948 of the 1000 width, and six tiles make two rows of
    // 2 * 380 + 40 = 800 in the 860 height. Larger cells or more tiles per page would be cut by
    // the mask.
    grid.constraintCount = 3;
    grid.childAlignment = {0.5f, 0.5f};
    // k is not reset between pages, so page two starts at tile 7 and only the first page holds
    // default items.
    for (int i = 0; i < kPerPage; ++i) addTile(page, ++k);
  }
  auto& swipe = view.addComponent<SwipeMenu>();
  swipe.holder = holder.ref();
  // Has to equal the number of pages under the holder and of dots below, so all three use kPages.
  swipe.totalPages = kPages;
  pf::GameObject& dots = box(outfits, "Dots", {0.5f, 0.5f}, {0, -430}, {300, 60});
  auto& row = dots.addComponent<pf::UIHorizontalLayoutGroup>();
  row.spacing = 20;
  row.childAlignment = {0.5f, 0.5f};
  for (int p = 0; p < kPages; ++p) box(dots, "Dot", {0.5f, 0.5f}, {0, 0}, {56, 56}).addComponent<pf::UIImage>().sprite = "UI/Dot";
  swipe.dots = dots.ref();

  auto& shop = root.addComponent<OutfitPanel>();
  shop.holder = holder.ref();
  // OutfitPanel looks up its SwipeMenu on this object, so it must be the view and not the holder
  // that moves inside it.
  shop.swipeObject = view.ref();

  // Gold: an offer card, the advertisement button (its amount on child 0) at its foot.
  pf::GameObject& gold = *scene.get(group.pageShops[1]);
  pf::GameObject& offer = box(gold, "OfferCard", {0.5f, 0.5f}, {0, 40}, {760, 900});
  hud::addSliced(offer, "UI/PanelDark", 80.0f);
  pf::GameObject& heading = box(offer, "Title", {0.5f, 1.0f}, {0, -90}, {680, 110});
  hud::addText(heading, 84, {1.0f, 0.86f, 0.25f, 1.0f});
  heading.addComponent<LocalizedText>().set(LangKeys::freeGold);
  hud::addPicture(offer, "Glow", {0.5f, 0.5f}, {0, 90}, {480, 480}, "UI/Sparkle");
  hud::addPicture(offer, "CoinL", {0.5f, 0.5f}, {-110, 50}, {190, 190}, "UI/Coin");
  hud::addPicture(offer, "CoinR", {0.5f, 0.5f}, {110, 50}, {190, 190}, "UI/Coin");
  hud::addPicture(offer, "CoinTop", {0.5f, 0.5f}, {0, 140}, {230, 230}, "UI/Coin");
  // Made without label or icon, with Amount added ahead of Video, because OutfitPanel expects a
  // text as the button's child 0.
  pf::GameObject& ad = hud::addButton(offer, {.name = "WatchAd", .anchor = {0.5f, 0.0f}, .position = {0, 150},
                                              .size = {620, 200}, .color = hud::ButtonColor::Green});
  pf::GameObject& amount = box(ad, "Amount", {0.5f, 0.5f}, {60, 0}, {420, 150});
  // Matches OutfitPanel::adCoins(1) = 100 * 1 + 900.
  text(amount, "+1000", 90, {1.0f, 0.95f, 0.6f, 1.0f});
  box(ad, "Video", {0.0f, 0.5f}, {110, 0}, {130, 130}).addComponent<pf::UIImage>().sprite = "UI/Video";
  if (auto* b = ad.getComponent<ButtonController>()) b->buttonType = ButtonType::ADs;
  shop.watchAdbutton = ad.ref();

  // The balance on every page, between the tabs and the page. Coins fly to the menu's counter.
  pf::GameObject& balance = hud::addCoinCounter(panel, {0.5f, 1.0f}, {0, -265});
  // ItemToUI finds its target by the tag "Pos_Coin" when no posInUI is set; with another tag this
  // coin cannot be picked as that target.
  if (pf::GameObject* coin = balance.find("Coin")) coin->tag = "Untagged";

  group.backBtn = hud::addButton(panel, {.name = "Back", .anchor = {0.5f, 0.0f}, .position = {0, 110},
                                         .size = {420, 140}, .color = hud::ButtonColor::Grey, .label = LangKeys::continueText})
                      .ref();
  root.setActive(false);
  return root;
}

// Adds the way in and the way out. The controller argument is not used: the back action asks
// UIController::Instance at the time of the tap.
pf::GameObject& addOutfitShop(pf::GameObject& menu, pf::GameObject& safe, UIController& /*ui*/) {
  pf::GameObject& shop = addOutfitShop(safe);
  pf::GameObject& open = hud::addButton(menu, {.name = "ShopButton", .anchor = {1.0f, 1.0f}, .position = {-100, -250},
                                               .size = {140, 140}, .color = hud::ButtonColor::Orange, .icon = "Skin/Icon/head1"});
  // The actions run long after this function returns, so they keep refs and look the objects up
  // again at each tap; one that no longer exists is skipped.
  const pf::ObjectRef shopRef = shop.ref(), menuRef = menu.ref();
  pf::Scene* scene = &safe.scene();
  if (auto* b = open.getComponent<ButtonController>())
    b->CallFunc = [scene, shopRef, menuRef] {
      // The state is put to MENU before the menu is hidden, so opening the shop leaves the game in
      // the menu state although the menu is not on screen.
      if (GameMaster* gm = GameMaster::Instance) gm->gameStates = GAME_STATES::MENU;
      if (pf::GameObject* m = scene->get(menuRef)) m->setActive(false);
      if (pf::GameObject* s = scene->get(shopRef)) s->setActive(true);
    };
  if (auto* group = shop.getComponent<GroupShopTab>())
    if (pf::GameObject* back = scene->get(group->backBtn))
      if (auto* b = back->getComponent<ButtonController>())
        b->CallFunc = [scene, shopRef] {
          // The shop is hidden before the controller brings the menu back, so the two are not
          // shown together.
          if (pf::GameObject* s = scene->get(shopRef)) s->setActive(false);
          if (UIController* u = UIController::Instance) u->BackToMenuUI();
        };
  return shop;
}
