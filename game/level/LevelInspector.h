#pragma once
// The level inspector behind `stampede level`: builds a level exactly as the game would when it
// is the level to play next, on a private copy of a store, without a window, and describes
// what was built (modules, map string, length, pickups, army) as JSON.
#include "platform/store/KeyValueStore.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

struct LevelInspectOptions {
  int level = 1;
  // Seeds the clock the per-operation generators read and the shared generator. Unset: the
  // wall clock now (the seed used is reported, so the build can be repeated).
  std::optional<uint32_t> seed;
  // Build the bonus level as if one were due.
  bool bonus = false;
};

// base is only read. The process's store, clock and shared generator are restored afterwards.
// Fields: level (the level built: stored numbers below 1 build level 1), kind, trackSource, seed, mapString, mapLength, totalAllyInMap, modules
// [{code, name, length, z}], pickups [{type, z}], armySource, army.
nlohmann::ordered_json inspectLevel(const pf::KeyValueStore& base, const LevelInspectOptions& options);

// A few lines for people. Army strengths are shown to one decimal, as numbers on screen are
// (the JSON keeps the saved form).
std::string describeLevel(const nlohmann::ordered_json& level);

// The seed of level `level` in a run of several levels seeded with runSeed: neighbouring levels
// and levels of one difficulty band get different seeds, and the same run seed gives the same
// seeds again.
uint32_t levelSeed(uint32_t runSeed, int level);

// One line of JSON; bytes that are not UTF-8 (stored strings may hold any) become U+FFFD.
std::string dumpJson(const nlohmann::ordered_json& doc);
