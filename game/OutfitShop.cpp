/*
 * Keeps the shop's tiles, swiped pages and section tabs in step with the player's store.
 * OutfitPanel::awake names the tiles and ties them to itself; each onEnable then reads the owned
 * and opened lists, marks the tiles, frames the worn one and writes prices. A click runs a tile's
 * OnPointerClick, which changes the store through PlayerStats and, after a purchase, calls back
 * into the panel to reprice the tiles. SwipeMenu moves the pages' holder and GroupShopTab shows
 * one section at a time; neither touches ownership.
 */
#include "game/OutfitShop.h"

#include "ads/AdsHelper.h"
#include "game/ButtonController.h"
#include "platform/core/Log.h"
#include "platform/resource/ResourcePath.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/PlayerStats.h"
#include "services/FIRhelper.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

void setShown(pf::Scene& s, pf::ObjectRef r, bool on) {
  if (pf::GameObject* o = s.get(r)) o->setActive(on);
}

pf::UIText* textOf(pf::GameObject* o) { return o ? o->getComponent<pf::UIText>() : nullptr; }

glm::vec2 localPosition(pf::GameObject* o) {
  const pf::UIRect* r = o ? o->getComponent<pf::UIRect>() : nullptr;
  return r ? r->anchoredPosition : glm::vec2(0.0f);
}

void setLocalPosition(pf::GameObject* o, glm::vec2 p) {
  if (pf::UIRect* r = o ? o->getComponent<pf::UIRect>() : nullptr) r->anchoredPosition = p;
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// ---- ItemOutfit ----

void ItemOutfit::awake() {
  if (auto* b = gameObject().getComponent<ButtonController>()) b->CallFunc = [this] { OnPointerClick(); };
}

// A name without an icon path leaves the picture as it was. A default tile is marked revealed
// here, and CloseItem refuses to undo that.
void ItemOutfit::Init(const std::string& _itemName, OutfitPanel* outfit) {
  itemName = _itemName;
  outfitPanel = outfit;
  if (pf::GameObject* icon = scene().get(itemUnlocked))
    if (auto* img = icon->getComponent<pf::UIImage>())
      if (auto path = pf::outfitIconPath(itemName)) img->sprite = *path;
  if (isDefault) isOpenned = true;
  showLook();
}

// Chooses the label by isUnlocked, so ownership must be settled first. For an unowned tile it also
// stores priceItem, the sum a later click charges.
void ItemOutfit::UpdateStatus(int _price) {
  pf::GameObject* p = scene().get(price);
  if (isUnlocked) {
    if (auto* t = textOf(p)) t->text = "OWNED";
    if (p && p->childCount() > 0) p->child(0)->setActive(false);
  } else {
    priceItem = _price;
    if (auto* t = textOf(p)) t->text = std::to_string(_price);
    if (p && p->childCount() > 0) p->child(0)->setActive(true);
  }
  showLook();
}

void ItemOutfit::OpenItem() {
  isOpenned = true;
  showLook();
}

void ItemOutfit::CloseItem() {
  if (isDefault) return;
  isOpenned = false;
  showLook();
}

void ItemOutfit::Unlock() {
  isUnlocked = isOpenned = true;
  showLook();
}

void ItemOutfit::SelectItem() {
  isSelecting = true;
  showLook();
}

void ItemOutfit::DeSelect() {
  isSelecting = false;
  showLook();
}

void ItemOutfit::showLook() {
  pf::Scene& s = scene();
  const bool hidden = !isOpenned && !isUnlocked;
  setShown(s, lockItemObj, hidden);
  setShown(s, selectItemObj, isSelecting);
  setShown(s, price, !hidden);
  if (pf::GameObject* icon = s.get(itemUnlocked))
    if (auto* img = icon->getComponent<pf::UIImage>())
      img->color = hidden ? glm::vec4(0.05f, 0.07f, 0.15f, 0.55f) : glm::vec4(1.0f);
  // The tile itself: grey while hidden, blue for sale, green once owned.
  if (auto* b = gameObject().getComponent<pf::UIImage>())
    b->sprite = hidden ? "UI/Button_Grey" : isUnlocked ? "UI/Button_Green" : "UI/Button_Blue";
}

// The tile's state decides the click: hidden ignores it, owned toggles between worn and taken off,
// and revealed but unowned is bought and worn if the gold suffices.
void ItemOutfit::OnPointerClick() {
  if (!isOpenned && !isUnlocked) return;  // hidden
  PlayerStats* stats = PlayerStats::Instance;
  if (!stats || !outfitPanel) return;
  if (isUnlocked) {
    // Read before DeSelectsAll, which clears isSelecting on this tile too; read after it, a worn
    // item could never be taken off.
    const bool wasOn = isSelecting;
    outfitPanel->DeSelectsAll();
    if (wasOn) {
      stats->EquipCostume("");
    } else {
      stats->EquipCostume(itemName);
      SelectItem();
    }
    return;
  }
  // One store transaction: the gold, the owned list and the equipped item land together.
  PlayerPrefsUtil::Transaction tx;
  if (GameRes::Gold() < priceItem) return;  // too little gold: nothing happens
  if (!stats->SpendCoins(priceItem, "shopskin", true)) return;
  Unlock();
  // Packed onto "ItemOwned" exactly as a chest prize is, and worn at once.
  stats->CostumeUnlock(itemName);
  stats->EquipCostume(itemName);
  // Runs last, when the item is stored and isUnlocked is set: the panel rereads the owned list for
  // the new price and frames only unlocked tiles.
  outfitPanel->OnBuyItem();
}

// ---- SwipeMenu ----

void SwipeMenu::start() {
  // Pages are laid out a canvas reference width apart; a wider screen shows more canvas.
  screenWidth = 1080.0f;
}

void SwipeMenu::onEnable() {
  panelLocation = localPosition(scene().get(holder));
  RefreshDots();
}

// Climbs to the nearest UICanvas for its scale, or gives 1 when there is none. At a scale of 2, a
// 400 pixel move counts as 200 canvas units.
float SwipeMenu::pixelsPerUnit() const {
  for (pf::GameObject* o = &gameObject(); o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
    if (auto* c = o->getComponent<pf::UICanvas>()) {
      const pf::Screen& sc = const_cast<pf::Scene&>(scene()).screen();
      return c->scaleFactor({static_cast<float>(sc.width), static_cast<float>(sc.height)});
    }
  return 1.0f;
}

void SwipeMenu::drag(const pf::PointerEventData& e) {
  const float k = pixelsPerUnit();
  OnDrag(e.pressPosition.x / k, e.position.x / k);
  UIDragHandler::drag(e);
}

void SwipeMenu::endDrag(const pf::PointerEventData& e) {
  const float k = pixelsPerUnit();
  OnEndDrag(e.pressPosition.x / k, e.position.x / k);
  UIDragHandler::endDrag(e);
}

// Places the holder relative to the rest position, not its last place, so repeated events don't
// add up. Press at 600, finger at 500: the page sits 100 units left of rest.
void SwipeMenu::OnDrag(float pressX, float currentX) {
  canDrag = true;
  ++turnGeneration_;  // the finger takes the page from a running turn
  turning_ = false;
  setLocalPosition(scene().get(holder), panelLocation - glm::vec2(pressX - currentX, 0.0f));
}

// With the default threshold of 0.2 and pages of 1080, a turn needs 216 units. A press at 800
// released at 500 gives d of about 0.28, so the target moves one page left. A swipe past the first
// or last page keeps newLocation at panelLocation, and the holder glides back.
void SwipeMenu::OnEndDrag(float pressX, float releaseX) {
  canDrag = false;
  const float d = (pressX - releaseX) / screenWidth;
  if (std::abs(d) >= percentThreshold) {
    newLocation = panelLocation;
    if (d > 0 && currentPage < totalPages) {
      ++currentPage;
      newLocation.x -= screenWidth;
    } else if (d < 0 && currentPage > 1) {
      --currentPage;
      newLocation.x += screenWidth;
    }
    startSequence(turnTo(localPosition(scene().get(holder)), newLocation));
    // Set at once, not when the glide ends: a drag that interrupts the turn must measure from the
    // page it was heading for.
    panelLocation = newLocation;
  }
  RefreshDots();
}

pf::Sequence SwipeMenu::turnTo(glm::vec2 from, glm::vec2 to) {
  // Each turn owns a number. A newer turn or a drag raises the counter, so an older sequence quits
  // at its next step and leaves turning_ to its successor.
  const uint32_t mine = ++turnGeneration_;
  turning_ = true;
  float t = 0.0f;
  while (t <= 1.0f) {
    if (mine != turnGeneration_) co_return;
    t += scene().time().unscaledDeltaTime / std::max(easing, 1e-3f);
    const float k = std::clamp(t, 0.0f, 1.0f);
    // Smoothstep: k = 0.25 gives 0.0625 * 2.5 = 0.156, a slow start and end. The step that carries
    // t past 1 clamps k to 1, so the holder lands exactly on the target.
    const float smooth = k * k * (3.0f - 2.0f * k);
    setLocalPosition(scene().get(holder), from + (to - from) * smooth);
    co_await pf::nextFrame();
  }
  turning_ = false;
}

void SwipeMenu::RefreshDots() {
  pf::GameObject* d = scene().get(dots);
  if (!d) return;
  for (size_t i = 0; i < d->childCount(); ++i)
    if (auto* img = d->child(i)->getComponent<pf::UIImage>())
      img->sprite = dotStatus[static_cast<int>(i) == currentPage - 1 ? 1 : 0];
}

// ---- OutfitPanel ----

void OutfitPanel::awake() {
  // Numbering runs on across pages: with six tiles a page, page 1 starts at head7. The names are
  // matched against the stored lists, so reordering tiles moves ownership between them. The 1080
  // step must equal SwipeMenu's screenWidth for a turn to land on a page.
  pf::GameObject* h = scene().get(holder);
  if (!h) {
    pf::log::warn("checkplay: outfit panel: no holder");
    return;
  }
  int k = 0;
  for (size_t p = 0; p < h->childCount(); ++p) {
    pf::GameObject& page = *h->child(p);
    for (size_t i = 0; i < page.childCount(); ++i)
      if (auto* it = page.child(i)->getComponent<ItemOutfit>()) it->Init("head" + std::to_string(++k), this);
    // Pages side by side, one page width apart.
    setLocalPosition(&page, {1080.0f * static_cast<float>(p), localPosition(&page).y});
  }
}

void OutfitPanel::onEnable() {
  pf::Scene& s = scene();
  if (pf::GameObject* ad = s.get(watchAdbutton)) {
    ad->setActive(true);
    if (ad->childCount() > 0)
      if (auto* t = textOf(ad->child(0))) t->text = "+" + std::to_string(adCoins(PlayerPrefsUtil::CoinHavestLevel()));
    // adBound_ limits the binding to the first enable that finds a ButtonController, while the
    // amount above is rewritten on each opening to follow the income level.
    if (!adBound_)
      if (auto* b = ad->getComponent<ButtonController>()) {
        b->CallFunc = [this] { WatchAdToGetCoin(); };
        adBound_ = true;
      }
  }
  pf::GameObject* so = s.get(swipeObject);
  swipe = so ? so->getComponent<SwipeMenu>() : nullptr;
  canClick = true;
  // LoadItem goes first because SelectCurrentOutFit frames only tiles it has marked unlocked.
  LoadItem();
  SelectCurrentOutFit();
  OnBuyItem();
}

std::vector<ItemOutfit*> OutfitPanel::items() const {
  std::vector<ItemOutfit*> out;
  if (pf::GameObject* h = const_cast<pf::Scene&>(scene()).get(holder))
    for (size_t p = 0; p < h->childCount(); ++p)
      for (size_t i = 0; i < h->child(p)->childCount(); ++i)
        if (auto* it = h->child(p)->child(i)->getComponent<ItemOutfit>()) out.push_back(it);
  return out;
}

ItemOutfit* OutfitPanel::item(const std::string& name) const {
  for (ItemOutfit* it : items())
    if (it->itemName == name) return it;
  return nullptr;
}

void OutfitPanel::LoadItem() {
  PlayerStats* stats = PlayerStats::Instance;
  if (!stats) return;
  // Both lists come cleaned by PlayerStats: outfit names only, each once; a name with no tile
  // here (a later item) simply matches nothing.
  itemsOwned = stats->LoadItemOwned();
  itemsOpenned = stats->LoadItemOpen();
  const std::vector<ItemOutfit*> all = items();
  // The first pass wipes what the last opening left, though CloseItem spares default tiles. The
  // second applies ownership before the label, as UpdateStatus depends on it.
  for (ItemOutfit* it : all) {
    it->isUnlocked = false;
    it->CloseItem();
    if (contains(itemsOpenned, it->itemName)) it->OpenItem();
  }
  for (ItemOutfit* it : all) {
    if (contains(itemsOwned, it->itemName)) it->Unlock();
    it->UpdateStatus(price());
  }
}

void OutfitPanel::DeSelectsAll() {
  for (ItemOutfit* it : items()) it->DeSelect();
}

void OutfitPanel::SelectCurrentOutFit() {
  DeSelectsAll();
  if (ItemOutfit* it = item(PlayerPrefsUtil::CurrentItemOutfit()); it && it->isUnlocked) it->SelectItem();
}

// Also run by onEnable. Each owned item adds 250 to the one price all unowned tiles share: 1500
// with two owned, 1750 after a third.
void OutfitPanel::OnBuyItem() {
  // The list is read again so the prices rise with the purchase itself, not only when the
  // shop is next opened (until then a second item would sell at the old price).
  if (PlayerStats* stats = PlayerStats::Instance) itemsOwned = stats->LoadItemOwned();
  SelectCurrentOutFit();
  for (ItemOutfit* it : items()) it->UpdateStatus(price());
}

void OutfitPanel::WatchAdToGetCoin() {
  if (!canClick) return;
  FIRhelper::logEvent("watch_ad_to_get_coin");
  AdsHelper* ads = AdsHelper::Instance;
  if (!ads) {
    pf::log::info("mylog: shop: no ad facade; no gold offer");
    return;
  }
  // Shared because the callback may outlive this call. It captures no panel pointer, so paying
  // does not depend on the shop still existing.
  auto paid = std::make_shared<bool>(false);
  const int result = ads->showGift("InShop", [paid](AD_State st) {
    if (st != AD_REWARD_OK || *paid) return;
    *paid = true;  // one payment per advertisement, however often the network reports it
    if (PlayerStats* stats = PlayerStats::Instance)
      stats->AddCoins(adCoins(PlayerPrefsUtil::CoinHavestLevel()), "AdsInShop", true);
  });
  // A result of 0 blocks further clicks for 3 unscaled seconds; any other result leaves the button
  // usable at once.
  if (result == 0) {
    canClick = false;
    // The panel is passed as a parameter, which the coroutine frame copies; a capture would live
    // in the temporary lambda and dangle after the first suspension.
    startSequence([](OutfitPanel* self) -> pf::Sequence {
      co_await pf::waitUnscaledSeconds(AD_LOCK_SEC);
      self->DelayClick();
    }(this));
  } else {
    pf::log::info("mylog: shop: no advertisement for InShop ({})", result);
  }
}

// ---- Tabs ----

namespace {
void tint(pf::Scene& s, pf::ObjectRef tab, float alpha) {
  pf::GameObject* o = s.get(tab);
  auto* b = o ? o->getComponent<ShopTabButton>() : nullptr;
  pf::GameObject* bg = b ? s.get(b->imageBackGround) : nullptr;
  if (auto* img = bg ? bg->getComponent<pf::UIImage>() : nullptr) img->color = {1.0f, 1.0f, 1.0f, alpha};
}
}  // namespace

// Resets to the first tab on each opening. The section is chosen while its parent is hidden;
// parent and back button appear together after REVEAL_SEC.
void GroupShopTab::onEnable() {
  pf::Scene& s = scene();
  for (pf::ObjectRef t : listTabs) tint(s, t, 0.0f);
  for (pf::ObjectRef p : pageShops) setShown(s, p, false);
  pf::GameObject* first = pageShops.empty() ? nullptr : s.get(pageShops[0]);
  pf::Transform* parentT = first ? first->transform().parent() : nullptr;
  pf::GameObject* sections = parentT ? &parentT->gameObject() : nullptr;
  if (sections) sections->setActive(false);
  setShown(s, backBtn, false);
  setShown(s, tabSlide, true);
  if (!listTabs.empty()) tint(s, listTabs[0], 1.0f);
  if (first) first->setActive(true);
  const pf::ObjectRef sectionsRef = sections ? sections->ref() : pf::ObjectRef{};
  startSequence([](GroupShopTab* self, pf::ObjectRef sectionsRef) -> pf::Sequence {
    co_await pf::waitUnscaledSeconds(REVEAL_SEC);
    setShown(self->scene(), self->backBtn, true);
    setShown(self->scene(), sectionsRef, true);
  }(this, sectionsRef));
}

void GroupShopTab::OnTabSelect(ShopTabButton& button) {
  pf::Scene& s = scene();
  for (pf::ObjectRef t : listTabs) tint(s, t, 0.0f);
  if (pf::GameObject* bg = s.get(button.imageBackGround))
    if (auto* img = bg->getComponent<pf::UIImage>()) img->color = {1.0f, 1.0f, 1.0f, 1.0f};
  // A tab's index is its place among its siblings.
  int index = 0;
  // The strip's child order must match pageShops: the second tab, child 1, shows pageShops[1]. A
  // button without a parent falls back to 0.
  if (pf::Transform* p = button.gameObject().transform().parent())
    for (size_t i = 0; i < p->gameObject().childCount(); ++i)
      if (p->gameObject().child(i) == &button.gameObject()) index = static_cast<int>(i);
  for (size_t i = 0; i < pageShops.size(); ++i) setShown(s, pageShops[i], static_cast<int>(i) == index);
}

// Reads activeSelf, so during the reveal delay it already reports section 0 though the parent is
// still hidden.
int GroupShopTab::shownSection() const {
  for (size_t i = 0; i < pageShops.size(); ++i)
    if (pf::GameObject* o = const_cast<pf::Scene&>(scene()).get(pageShops[i]); o && o->activeSelf()) return static_cast<int>(i);
  return -1;
}

void ShopTabButton::awake() {
  if (auto* b = gameObject().getComponent<ButtonController>())
    b->CallFunc = [this] {
      if (pf::GameObject* g = scene().get(tabGroup))
        if (auto* group = g->getComponent<GroupShopTab>()) group->OnTabSelect(*this);
    };
}
