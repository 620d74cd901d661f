#pragma once
// What winning, losing the end battle and finishing a bonus level do to the level bookkeeping:
// the level counter, the saved track and army, the bonus schedule and the enemy difficulty
// levels that catch up with the player's upgrades. Each outcome's writes are one store
// transaction; a caller that adds its own writes (gold, keys) opens a PlayerPrefsUtil::
// Transaction around both, and this one joins it.
#include <functional>
#include <string>

class TrackGenerator;

namespace LevelOutcomes {

// Won end battle: next level, saved track and army cleared, a bonus level after every third
// win, enemy health and attack levels raised toward the player's DEF and ATK levels, and the
// end panel's gold owed (rewards::oweEndPanel).
void OnWinning(TrackGenerator& track);
// Lost end battle: the replay gets a new track against the same army.
void OnFightingLose(TrackGenerator& track);
// Bonus payout started: back to normal levels. logEvent receives the analytics event name.
void FinishBonus(TrackGenerator& track, const std::function<void(const std::string&)>& logEvent);

// One catch-up step of an enemy level toward the player's upgrade level (level and delta are
// updated in place).
void catchUp(int& level, int& delta, int playerLevel);

}  // namespace LevelOutcomes
