#pragma once
// Shared set-up for the level tests: a private store, a fixed clock (the per-operation seed)
// and the shared generator reseeded, all restored afterwards; and small hand-made catalogs.
#include "game/level/LevelCatalog.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/store/MemoryStore.h"

#include <gtest/gtest.h>

#include <string>

class LevelEnv : public ::testing::Test {
protected:
  void SetUp() override {
    pf::setStore(&store);
    pf::setClock(&clock);
    pf::seedSharedRandom(1);
    pf::log::setConsoleLevel(spdlog::level::warn);  // thousands of builds; the capture keeps them
  }
  void TearDown() override {
    pf::setStore(nullptr);
    pf::setClock(nullptr);
    pf::log::setConsoleLevel(spdlog::level::info);
  }
  // Per-operation generators read the clock: one seed per build.
  void seed(uint32_t s) {
    clock.set(static_cast<int64_t>(s));
    pf::seedSharedRandom(s);
  }

  pf::MemoryStore store;
  pf::ManualClock clock{0};
  pf::log::LogCapture log;
};

inline ItemMapRecord mod(Map_item_type type, float length, int hard, bool early, const std::string& name,
                         bool overBegin = false, bool emptyEnd = true) {
  ItemMapRecord m;
  m.type = type;
  m.length = length;
  m.hardlevel = hard;
  m.isUse4StartLevel = early;
  m.isOverBegin = overBegin;
  m.isEmptyEnd = emptyEnd;
  m.pathRes = name;
  return m;
}

// A catalog shaped like the game's: every class a level range draws from is present, early
// modules in every class, two speed pads, three bonus tracks, three hand-made levels.
inline LevelCatalog sampleCatalog() {
  using T = Map_item_type;
  LevelCatalog c;
  c.startPieceTemplate = mod(T::Module_empty2, 12.5f, 1, true, "Start");
  for (int i = 0; i < 3; ++i) c.mapStart.push_back(mod(T::Module_empty2, 100.0f, 1, true, "Hand" + std::to_string(i)));
  c.mapItemJump = {mod(T::Jumping, 25, 1, true, "J0"), mod(T::Jumping, 31.25f, 2, true, "J1"),
                   mod(T::Jumping, 37.5f, 3, true, "J2"), mod(T::Jumping, 31.25f, 4, false, "J3")};
  c.mapItemModule = {mod(T::Module, 25, 1, true, "M0"),      mod(T::Module, 31.25f, 1, true, "M1"),
                     mod(T::Module, 25, 2, true, "M2"),      mod(T::Module, 37.5f, 2, false, "M3"),
                     mod(T::Module, 37.5f, 3, true, "M4"),   mod(T::Module, 43.75f, 3, false, "M5"),
                     mod(T::Module, 37.5f, 4, false, "M6"),  mod(T::Module, 25, 1, true, "M7"),
                     mod(T::Module, 50, 1, false, "M8"),     mod(T::Module, 25, 2, true, "M9"),
                     mod(T::Module, 31.25f, 1, true, "M10"), mod(T::Module, 31.25f, 2, false, "M11")};
  c.mapItemSpeed = {mod(T::Speed, 25, 1, true, "S0"), mod(T::Speed, 31.25f, 2, true, "S1")};
  c.mapItemBonus = {mod(T::Module_empty2, 75, 1, true, "B0"), mod(T::Module_empty2, 80, 1, true, "B1"),
                    mod(T::Module_empty2, 90, 1, true, "B2")};
  c.buildDifficultyLists();
  return c;
}
