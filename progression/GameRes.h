#pragma once
// GameRes: the player's resources (level to play next, gold, crystal) and the play-time
// bookkeeping of the current level. Balances are not cached: every read goes to the store,
// every write goes straight to it. Main loop only.
//
// Services that GameRes reports to are reached through Hooks, each a no-op until the
// services layer installs it (the ad-tracking check, the backend resource log, the
// main-thread dispatcher for delayed changes).
#include "platform/core/AtomicSharedPtr.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Raised before each gold change with (old balance, new balance, 0). Subscribing and
// unsubscribing swap the handler list with a compare-and-swap loop, so a handler may
// (un)subscribe while the event is being raised; that raise still sees the old list.
class AddGoldEvent {
public:
  using Handler = std::function<void(int oldBalance, int newBalance, float extra)>;
  using Token = uint64_t;

  AddGoldEvent();
  Token subscribe(Handler h);
  void unsubscribe(Token t);
  void raise(int oldBalance, int newBalance, float extra) const;
  void clear();
  size_t handlerCount() const;

private:
  struct Entry {
    Token token;
    Handler handler;
  };
  using List = std::vector<Entry>;
  pf::AtomicSharedPtr<const List> list_;
  std::atomic<Token> next_{1};
};

// One record of the backend resource log, fields in the order the log sends them.
struct ResourceLogRecord {
  int level = 0;
  std::string flowType;  // "source" (change >= 1) or "sink"
  std::string itemType;  // "gold" / "crystal"
  int itemId = 0;        // 1 gold, 2 crystal
  std::string currency;  // same as itemType
  int amount = 0;        // the signed change
  int64_t valueBefore = 0;
  int64_t valueAfter = 0;  // before + amount as computed, even when the change then fails
  std::string des;         // where the change comes from ("UpgradeATK", "AdsInShop", ...)
};

class GameRes {
public:
  struct Hooks {
    // The services layer's ad-tracking permission check, run after each Level write.
    std::function<void()> requestIDFA;
    // The backend resource log.
    std::function<void(const ResourceLogRecord&)> logResource;
    // Runs change after delaySec seconds of game time on the main loop (the main-thread
    // dispatcher's timed sequence). Unset: delayed changes apply at once, with a log line,
    // rather than being lost.
    std::function<void(float delaySec, std::function<void()> change)> runDelayed;
  };
  static inline Hooks hooks;

  // "game_res_level": the level to play next, from 1. Writing it runs hooks.requestIDFA.
  // Read within [1, MAX_LEVEL]: a stored number outside (a damaged or edited store) is read as
  // the nearest level, so everything reports and logs the level actually built, and the level
  // arithmetic (level + 5, 36 * level, the next level) cannot overflow.
  static constexpr int MAX_LEVEL = 1'000'000;
  static int Level();
  static void Level(int v);
  // "game_res_gold", "game_res_crystal". A stored negative balance reads as 0 (the game never
  // writes one); writes are plain.
  static int Gold();
  static void Gold(int v);
  static int Crystal();
  static void Crystal(int v);

  // True when adding gold (negative to spend) keeps the balance at zero or above.
  static bool isAddGold(int gold);
  static bool isAddCrystal(int crystal);

  // Applies a signed change. A change that would drive the balance below zero empties it and
  // returns false. With isLog the change is reported to the backend first. With
  // delayTime > 0 (seconds) the change is queued and true is returned at once, whatever the
  // later outcome. Gains saturate at the largest balance instead of wrapping negative.
  static bool AddGold(int gold, const std::string& desUpdate, bool isLog, float delayTime);
  static bool AddCrystal(int crystal, const std::string& desUpdate, bool isLog, float delayTime);

  // Play time of the current level, read by the backend level log. In memory only.
  static inline int64_t timeStartGame = 0;  // ms since the epoch; 0: no level running
  static inline int64_t timeEndGame = 0;    // ms since the epoch; 0: not recorded
  static inline float duarationPlayLv = 0;  // seconds, advanced by the services root
  static void startLevel();
  static void endLevel();

  static inline AddGoldEvent OnAddGold;

private:
  static bool changeGold(int gold, const std::string& desUpdate, bool isLog);
  static bool changeCrystal(int crystal, const std::string& desUpdate, bool isLog);
};
