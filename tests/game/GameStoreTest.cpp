// The game on its real store file: frames read nothing from the file, an outcome is one
// commit, and a store that cannot save is said on screen.
#include "game/GameScene.h"
#include "game/UIController.h"
#include "game/level/LevelCatalog.h"
#include "game/level/LevelController.h"
#include "game/level/LevelOutcomes.h"
#include "game/level/TrackGenerator.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/scene/Scene.h"
#include "platform/store/SqliteStore.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;
using P = PlayerPrefsUtil;

// Owns a fresh folder for one test and deletes it with everything in it when the test ends, so no
// run sees another's store file.
class TempFolder {
public:
  TempFolder() {
    std::string t = (fs::temp_directory_path() / "stampede-game-XXXXXX").string();
    // mkdtemp replaces the six X's in place, which is why it gets the string's own buffer; if it
    // fails, path stays empty.
    if (mkdtemp(t.data())) path = t;
  }
  ~TempFolder() {
    // The error_code overload reports a failed removal here instead of throwing out of a
    // destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// Members are destroyed in reverse order, so dir comes first: its folder must outlive the store
// that keeps a file open in it.
struct GameOnFile {
  TempFolder dir;
  pf::SqliteStore store;
  pf::NullAudioBackend audio;
  std::optional<pf::HeadlessRunner> runner;
  std::unique_ptr<GameSceneParts> game;

  explicit GameOnFile(const fs::path& file = {}) {
    pf::setAudioBackend(&audio);
    store.open(file.empty() ? dir.path / "store.db" : file);
    pf::setStore(&store);
  }
  // The game's parts go before the runner whose scene they were built in, and both go while the
  // global store and audio pointers are still set.
  ~GameOnFile() {
    game.reset();
    runner.reset();
    pf::setStore(nullptr);
    pf::setAudioBackend(nullptr);
  }
  // Kept apart from the constructor so a test can write its stored level before the scene is
  // built.
  void play() {
    runner.emplace();
    game = buildGameScene(runner->scene());
  }
  bool shown(const char* name) {
    pf::GameObject* o = runner->scene().findObject(name);
    return o && o->activeInHierarchy();
  }
};

TEST(GameStore, FramesOfARunReadNothingFromTheFile) {
  GameOnFile g;
  GameRes::Level(12);
  g.play();
  g.runner->runFrames(2);  // the level is laid and saved
  // Counted only after the level is laid, so reads made while loading don't matter.
  const pf::SqliteStore::IoCounts before = g.store.ioCounts();
  // Hold and steer: the movement reads its stored settings every frame.
  g.runner->pressAt(3, {270.0f, 600.0f});
  g.runner->dragAt(4, 300, [](float t) { return glm::vec2{270.0f + 120.0f * std::sin(t * 9.0f), 600.0f}; });
  g.runner->runFrames(300);
  EXPECT_EQ(g.store.ioCounts().reads, before.reads);
}

TEST(GameStore, AWinIsOneCommit) {
  GameOnFile g;
  GameRes::Level(6);
  P::MemMapgen("2000,2001,2002");
  P::memdataenemy("{\"enemys\":[]}");
  P::memCastleCurr(2);
  LevelCatalog catalog;
  TrackGenerator track{catalog};
  const uint64_t before = g.store.ioCounts().commits;
  LevelOutcomes::OnWinning(track);
  EXPECT_EQ(g.store.ioCounts().commits, before + 1);
  EXPECT_EQ(GameRes::Level(), 7);
  g.store.close();
  ASSERT_TRUE(g.store.open(g.dir.path / "store.db"));
  EXPECT_EQ(g.store.getInt("game_res_level", 1), 7);
  EXPECT_EQ(g.store.getString("mem_map_genlv", "?"), "");
  EXPECT_EQ(g.store.getString("mem_data_enemylv", "?"), "");
  // What the end panel will pay is in the same commit: level 7's win panel at coin level 1.
  const UIController::Reward r = UIController::endGameReward(true, false, 7, Stats::at(StatKind::CoinHavest, 1).value);
  EXPECT_EQ(g.store.getInt("pending_end_reward", 0), r.bonus + r.havest);
}

TEST(GameStore, TheScreenSaysWhenProgressCannotBeSaved) {
  {
    // Scoped so this game is torn down first: its destructor clears the global store, which would
    // unset the second game's.
    GameOnFile g;
    g.play();
    g.runner->runFrames(3);
    EXPECT_FALSE(g.shown("SaveWarning"));
  }
  TempFolder other;
  pf::log::LogCapture logs;
  GameOnFile g(other.path);  // a folder where the file should be: nothing can be saved
  ASSERT_FALSE(g.store.canSave());
  g.play();
  g.runner->runFrames(3);
  EXPECT_TRUE(g.shown("SaveWarning"));
}

}  // namespace
