#pragma once
// The outfit shop: pages of item tiles swiped sideways (SwipeMenu), tabs over the sections
// (GroupShopTab, ShopTabButton), and the panel that reads ownership from PlayerStats and
// buys, equips and takes off items through it (OutfitPanel, ItemOutfit).
//
// Every purchase and every equip goes through PlayerStats (its one ownership path, "ItemOwned"
// and "CurrentItemOutfit"); the tiles only mirror the store and are rebuilt each time the
// panel opens.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"
#include "platform/scene/Sequence.h"
#include "platform/ui/UIDragHandler.h"

namespace pf {
class GameObject;
}

#include <glm/vec2.hpp>

#include <array>
#include <string>
#include <vector>

class OutfitPanel;

class ItemOutfit : public pf::Component {
public:
  bool isUnlocked = false;   // owned
  bool isOpenned = false;    // revealed
  bool isSelecting = false;  // equipped
  bool isDefault = false;    // revealed from the start, whatever the store says
  pf::ObjectRef itemUnlocked, lockItemObj, selectItemObj;  // icon, lock overlay, equipped frame
  pf::ObjectRef price;                                     // a text; its child 0 is the coin icon
  OutfitPanel* outfitPanel = nullptr;                      // the panel that named it (its parent)
  int priceItem = 0;
  std::string itemName;

  void awake() override;
  void Init(const std::string& _itemName, OutfitPanel* outfit);
  void UpdateStatus(int _price);
  void OpenItem();
  void CloseItem();
  void Unlock();
  void OnPointerClick();
  void SelectItem();
  void DeSelect();
  const std::string& GetItemName() const { return itemName; }

private:
  // Hidden: a dark silhouette under a lock; revealed: the icon with its price; owned: "OWNED";
  // equipped: the green frame as well.
  void showLook();
};

class SwipeMenu : public pf::UIDragHandler {
public:
  glm::vec2 panelLocation{0.0f};  // rest position of holder, canvas units
  float percentThreshold = 0.2f;  // share of the page width a drag must cover to turn the page
  float easing = 0.5f;            // seconds of the page-turn animation
  int totalPages = 1;
  int currentPage = 1;  // from 1
  pf::ObjectRef holder, dots;
  std::array<std::string, 2> dotStatus{"UI/Dot", "UI/DotOn"};  // idle, current
  bool canDrag = false;
  glm::vec2 newLocation{0.0f};
  float screenWidth = 1080.0f;  // canvas units of one page

  void start() override;
  void onEnable() override;
  // Finger positions in canvas units along x.
  void OnDrag(float pressX, float currentX);
  void OnEndDrag(float pressX, float releaseX);
  void RefreshDots();
  bool isTurning() const { return turning_; }

  void drag(const pf::PointerEventData& e) override;
  void endDrag(const pf::PointerEventData& e) override;

private:
  float pixelsPerUnit() const;
  pf::Sequence turnTo(glm::vec2 from, glm::vec2 to);
  bool turning_ = false;
  uint32_t turnGeneration_ = 0;
};

class OutfitPanel : public pf::Component {
public:
  pf::ObjectRef watchAdbutton;  // a button whose child 0 is a text
  pf::ObjectRef holder;         // the pages; each page's children are its items
  pf::ObjectRef swipeObject;    // where the SwipeMenu sits
  SwipeMenu* swipe = nullptr;   // looked up when enabled
  std::vector<std::string> itemsOwned, itemsOpenned;
  bool canClick = true;
  int currentPage = 0, itemCount = 0;

  static constexpr int BASE_PRICE = 1000;
  static constexpr int PRICE_STEP = 250;
  static constexpr float AD_LOCK_SEC = 3.0f;
  // Gold for one watched advertisement at coin-income level L.
  static int adCoins(int level) { return 100 * level + 900; }

  void awake() override;
  void onEnable() override;
  void LoadItem();
  void SelectCurrentOutFit();
  void OnBuyItem();
  void DeSelectsAll();
  void WatchAdToGetCoin();
  void DelayClick() { canClick = true; }
  std::vector<ItemOutfit*> items() const;
  ItemOutfit* item(const std::string& name) const;
  int price() const { return PRICE_STEP * static_cast<int>(itemsOwned.size()) + BASE_PRICE; }

private:
  bool adBound_ = false;
};

class ShopTabButton;

class GroupShopTab : public pf::Component {
public:
  std::vector<pf::ObjectRef> listTabs;   // ShopTabButton objects, in tab order
  std::vector<pf::ObjectRef> pageShops;  // one section per tab, children of one parent
  pf::ObjectRef tabSlide, backBtn;
  static constexpr float REVEAL_SEC = 0.5f;

  void onEnable() override;
  void OnTabSelect(ShopTabButton& button);
  int shownSection() const;
};

class ShopTabButton : public pf::Component {
public:
  pf::ObjectRef tabGroup;         // the GroupShopTab
  pf::ObjectRef imageBackGround;  // its background image
  void awake() override;
};

class UIController;

// The shop screen under the HUD's safe area: the tab strip (outfits, gold), three pages of six
// tiles behind a mask with the page dots, the gold offer and a back button. The first two
// items are on sale from the start. The returned root starts hidden.
pf::GameObject& addOutfitShop(pf::GameObject& safe);
// The shop and the menu's shop button that opens it (in place of the menu); its back button
// returns to the menu.
pf::GameObject& addOutfitShop(pf::GameObject& menu, pf::GameObject& safe, UIController& ui);
