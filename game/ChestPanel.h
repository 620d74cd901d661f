#pragma once
// The chest room: nine chests, three keys per batch. One chest may hold an outfit item (the
// room's advertised best prize), the others gold; a rewarded advertisement ("GetMoreKey")
// refills the keys so the room can be emptied in three batches.
#include "game/ButtonController.h"
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <memory>
#include <string>

class ChestPanelController;

// One chest. Children: 0 the chest picture, 1 the opening burst; `reward` (child 1 a gold text)
// and `item` (child 0 an item image) show the prize once it opens.
class ChestController : public pf::Component {
public:
  bool canOpen = false;
  float scaleTime = 0.4f, rotateTime = 1.0f, distance = 10.0f;
  pf::ObjectRef OpenEffect, chest, reward, item;
  int coinReward = 0;
  std::string itemName;  // empty for a gold chest
  bool opened = false;

  static constexpr float OPEN_SEC = 0.45f;

  // A tap on the chest (its button's action).
  void OnPointerClick();
  // The opening has ended: the prize is shown.
  void OpenReward();

  void awake() override;
  void onEnable() override;
  void onDisable() override;

private:
  pf::Sequence appear();
  pf::Sequence opening();
  ChestPanelController* panel() const;
};

class ChestPanelController : public pf::Component {
public:
  pf::ObjectRef keysDisplay, skipButton, getMoreKeysButton, continueButton, bestReward;
  pf::ObjectRef chests;  // the chests are this object's children
  std::string coinSpr = "UI/Coin";
  int countCheck = 0;  // item draws during the app's run
  float time = 0.0f;
  bool end = false;
  int currentkey = 0, currentChest = 0, itemPosition = -1;
  std::string itemReward;
  bool canClick = true;

  static constexpr int DRAW_BUDGET = 30;
  static constexpr int KEYS_PER_BATCH = 3;

  void DisplayCurrentKey();
  void UpdateDisplayPanelChest();
  // Pays a chest's prize; a key of the player's own goes out of the store with it.
  void TotalReward(int coinReward, const std::string& modelName);
  void WatchAdToGetMoreKeys();
  void ResetClick() { canClick = true; }
  // Spends a key on chest c; false when the tap is not allowed (no key, chest not ready).
  bool spendKeyOn(ChestController& c);
  int chestCount() const;
  ChestController* chestAt(int i) const;

  void awake() override;
  void onEnable() override;
  void onDestroy() override { *alive_ = false; }

private:
  pf::Sequence reveal(int i, float after);
  int storedKeys_ = 0;  // the player's keys this room has not turned yet (the first batch)
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
