/*
 * Reads and writes the player's level, gold and crystal in the key-value store, and stamps the
 * start and end of a level. Both currencies share one path: a change goes through applyChange at
 * once or is handed to runLater, and gold alone first raises OnAddGold. The balance is read when
 * the change is applied, so a delayed change works on what the player holds by then. Subscriber
 * lists are immutable snapshots, replaced whole.
 */
#include "progression/GameRes.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "progression/StoreKeys.h"

#include <algorithm>
#include <limits>

// --- AddGoldEvent ---

AddGoldEvent::AddGoldEvent() : list_(std::make_shared<const List>()) {}

// The token is drawn once, before the loop, so a retry keeps it. When another writer swaps the
// list first, the exchange fails and the copy is rebuilt from the newer list, losing neither
// entry. The handler is copied, not moved, because a retry needs it again.
AddGoldEvent::Token AddGoldEvent::subscribe(Handler h) {
  Token t = next_.fetch_add(1);
  std::shared_ptr<const List> cur = list_.load();
  std::shared_ptr<const List> next;
  do {
    auto copy = std::make_shared<List>(*cur);
    copy->push_back({t, h});
    next = std::move(copy);
  } while (!list_.compare_exchange_weak(cur, next));
  return t;
}

// An unknown or already removed token just swaps in an equal list.
void AddGoldEvent::unsubscribe(Token t) {
  std::shared_ptr<const List> cur = list_.load();
  std::shared_ptr<const List> next;
  do {
    auto copy = std::make_shared<List>(*cur);
    std::erase_if(*copy, [t](const Entry& e) { return e.token == t; });
    next = std::move(copy);
  } while (!list_.compare_exchange_weak(cur, next));
}

void AddGoldEvent::raise(int oldBalance, int newBalance, float extra) const {
  std::shared_ptr<const List> cur = list_.load();
  // The local pointer owns this snapshot, so the entries stay alive even if a handler replaces or
  // clears the list.
  for (const Entry& e : *cur)
    if (e.handler) e.handler(oldBalance, newBalance, extra);
}

void AddGoldEvent::clear() { list_.store(std::make_shared<const List>()); }

size_t AddGoldEvent::handlerCount() const { return list_.load()->size(); }

// --- GameRes ---

namespace {

constexpr int kDefaultLevel = 1;

int saturate(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

struct Currency {
  std::string_view key;
  const char* name;
  int itemId;
};
constexpr Currency kGold{StoreKeys::game_res_gold, "gold", 1};
constexpr Currency kCrystal{StoreKeys::game_res_crystal, "crystal", 2};

// A balance as the game may show and spend it: the game never stores a negative one, so a
// stored debt (a damaged or edited store) reads as empty, said once per odd value.
int balanceOf(const Currency& c) {
  const int stored = pf::store().getInt(c.key, 0);
  if (stored >= 0) return stored;
  // Indexed by itemId - 1, so the ids must stay 1 and 2 unless this array changes with them.
  static int logged[2] = {0, 0};
  if (logged[c.itemId - 1] != stored) {
    logged[c.itemId - 1] = stored;
    pf::log::warn("checkplay: stored {} balance {} is negative; read as 0", c.name, stored);
  }
  return 0;
}

// Steps 2 to 4 of a change: log, then apply or empty. 64-bit sums so that neither a huge
// spend nor a huge gain overflows.
bool applyChange(const Currency& c, int amount, const std::string& des, bool isLog) {
  int before = balanceOf(c);
  int64_t after = int64_t{before} + amount;
  // Reported before the store is written, so a hook that reads the balance still gets the old one.
  // An amount of 0 counts as "sink".
  if (isLog && GameRes::hooks.logResource) {
    GameRes::hooks.logResource({.level = GameRes::Level(),
                                .flowType = amount >= 1 ? "source" : "sink",
                                .itemType = c.name,
                                .itemId = c.itemId,
                                .currency = c.name,
                                .amount = amount,
                                .valueBefore = before,
                                .valueAfter = after,
                                .des = des});
  }
  // With 30 held, a change of -50 gives -20: the store is set to 0 and the caller gets false.
  if (after < 0) {
    pf::store().setInt(c.key, 0);
    return false;
  }
  if (after > std::numeric_limits<int>::max())
    pf::log::warn("checkplay: {} balance capped at {} ({} + {})", c.name,
                  std::numeric_limits<int>::max(), before, amount);
  // Only the upper bound can bite here, as negative sums have already returned.
  pf::store().setInt(c.key, saturate(after));
  return true;
}

bool runLater(float delaySec, std::function<void()> change) {
  if (GameRes::hooks.runDelayed) {
    GameRes::hooks.runDelayed(delaySec, std::move(change));
  } else {
    pf::log::warn("checkplay: no dispatcher for a delayed resource change; applied now");
    change();
  }
  return true;
}

}  // namespace

int GameRes::Level() {
  const int stored = pf::store().getInt(StoreKeys::game_res_level, kDefaultLevel);
  const int level = std::clamp(stored, kDefaultLevel, MAX_LEVEL);
  // Starts at a valid level, so the first odd value is always logged.
  static int logged = kDefaultLevel;  // one line per odd stored value, not one per read
  if (level != stored && logged != stored) {
    logged = stored;
    pf::log::warn("checkplay: stored level {} is not a level number; playing level {}", stored, level);
  }
  return level;
}
void GameRes::Level(int v) {
  pf::store().setInt(StoreKeys::game_res_level, v);
  if (hooks.requestIDFA) hooks.requestIDFA();
}
int GameRes::Gold() { return balanceOf(kGold); }
void GameRes::Gold(int v) { pf::store().setInt(StoreKeys::game_res_gold, v); }
int GameRes::Crystal() { return balanceOf(kCrystal); }
void GameRes::Crystal(int v) { pf::store().setInt(StoreKeys::game_res_crystal, v); }

bool GameRes::isAddGold(int gold) { return int64_t{Gold()} + gold >= 0; }
bool GameRes::isAddCrystal(int crystal) { return int64_t{Crystal()} + crystal >= 0; }

bool GameRes::changeGold(int gold, const std::string& desUpdate, bool isLog) {
  int before = Gold();
  // Handlers run before the write, so Gold() still returns the old balance inside them. The new
  // balance passed is the plain sum, negative for an overspend.
  OnAddGold.raise(before, saturate(int64_t{before} + gold), 0.0f);
  return applyChange(kGold, gold, desUpdate, isLog);
}

bool GameRes::changeCrystal(int crystal, const std::string& desUpdate, bool isLog) {
  return applyChange(kCrystal, crystal, desUpdate, isLog);
}

bool GameRes::AddGold(int gold, const std::string& desUpdate, bool isLog, float delayTime) {
  // Captures by value, since the description reference may be gone when the change runs.
  if (delayTime > 0)
    return runLater(delayTime, [=] { changeGold(gold, desUpdate, isLog); });
  return changeGold(gold, desUpdate, isLog);
}

bool GameRes::AddCrystal(int crystal, const std::string& desUpdate, bool isLog, float delayTime) {
  if (delayTime > 0)
    return runLater(delayTime, [=] { changeCrystal(crystal, desUpdate, isLog); });
  return changeCrystal(crystal, desUpdate, isLog);
}

void GameRes::startLevel() {
  timeStartGame = pf::clock().nowMs();
  timeEndGame = 0;
  duarationPlayLv = 0;
}

// Without a started level the end stays 0, meaning not recorded.
void GameRes::endLevel() { timeEndGame = timeStartGame < 1 ? 0 : pf::clock().nowMs(); }
