// Every state the game commits must be one a kill may leave: the saved army and track belong to
// the stored level, the boss's strength is saved as a pair, a bonus chest's gold comes with the
// bonus end, and a won level comes with its end panel's gold owed. Played on the real store file
// (its transactions are real), watched at each commit before COMMIT runs. The kill test
// (scripts/kill-test.sh) checks the same on a killed process; this finds a split outcome
// without needing a kill to land inside it.
#include "app/LevelSession.h"
#include "crowd/FinalBonusCtr.h"
#include "game/GameScene.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/store/SqliteStore.h"
#include "progression/StoreKeys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

std::string text(const pf::KeyValueStore& s, std::string_view key) { return s.getString(key, ""); }

TEST(CommittedStates, EveryCommitOfWinsBonusLevelsAndLossesIsAWholeState) {
  std::random_device rd;
  const auto dir = std::filesystem::temp_directory_path() / ("stampede_commits_" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  {
    pf::SqliteStore store;
    ASSERT_TRUE(store.open(dir / "store.db"));
    pf::setStore(&store);
    // Strong enough to win, so wins, a bonus level with its chest, and the next boss all come.
    store.setInt(StoreKeys::ATK_Level, 60);
    store.setInt(StoreKeys::DEF_Level, 60);

    std::map<std::string, std::string> last;  // the saved army and track at the commit before
    int lastLevel = 1;
    std::vector<std::string> faults;
    int commits = 0;
    int goldBeforeBonus = 0;
    store.setCommitHook([&](pf::SqliteStore::CommitStage stage, uint64_t n) {
      if (stage != pf::SqliteStore::CommitStage::Inside) return;
      ++commits;
      // A saved army or track is cleared when the level changes: one carried unchanged into
      // another level is the old level's. (Two levels can build the same list of modules, so
      // a text alone does not name its level.)
      const int level = store.getInt(StoreKeys::game_res_level, 1);
      for (std::string_view key : {StoreKeys::mem_data_enemylv, StoreKeys::mem_map_genlv}) {
        const std::string t = text(store, key);
        std::string& before = last[std::string(key)];
        if (!t.empty() && t == before && lastLevel != level)
          faults.push_back("commit " + std::to_string(n) + ": " + std::string(key) + " of level " +
                           std::to_string(lastLevel) + " kept with level " + std::to_string(level));
        before = t;
      }
      // Level and gold together: the end panel pays seconds after the win, so the win owes it.
      if (level > lastLevel && store.getInt(StoreKeys::pending_end_reward, 0) <= 0)
        faults.push_back("commit " + std::to_string(n) + ": level " + std::to_string(level) +
                         " won with its end panel's gold neither paid nor owed");
      lastLevel = level;
      // A bonus level's road pays a few coins; the chest's 300 belong with the bonus end.
      const int gold = store.getInt(StoreKeys::game_res_gold, 0);
      if (store.getInt(StoreKeys::play_level_bonus, -2) < 0) goldBeforeBonus = gold;
      else if (gold - goldBeforeBonus >= FinalBonusCtr::BONUS_GOLD)
        faults.push_back("commit " + std::to_string(n) + ": the chest's gold (" + std::to_string(gold - goldBeforeBonus) +
                         ") with the bonus level unfinished");
      const int d = store.getInt(StoreKeys::max_enemy_damage, -1), h = store.getInt(StoreKeys::max_enemy_health, -1);
      if ((d > 0) != (h > 0))
        faults.push_back("commit " + std::to_string(n) + ": boss damage " + std::to_string(d) + " with health " +
                         std::to_string(h));
    });
    {
      pf::HeadlessRunner runner({.stepSec = 1.0f / 60.0f, .seed = 5});
      const std::unique_ptr<GameSceneParts> game = buildGameScene(runner.scene());
      app::LevelSession session(runner, *game);
      bool bonus = false;
      for (int i = 0; i < 6; ++i) bonus |= session.playLevel().kind == app::LevelKind::Bonus;
      EXPECT_TRUE(bonus) << "the run should pass a bonus level";
    }
    store.setCommitHook({});
    pf::setStore(nullptr);
    EXPECT_GT(commits, 6);
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults.front()) << " (and " << faults.size() - 1 << " more)";
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
