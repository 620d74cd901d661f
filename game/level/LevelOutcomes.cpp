#include "game/level/LevelOutcomes.h"

#include "game/RewardPanels.h"
#include "game/level/TrackGenerator.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"

#include <cstdio>

using P = PlayerPrefsUtil;

namespace LevelOutcomes {

// From level 4, delta 0 and playerLevel 10, the first call only sets delta to 3; the next two give
// level 7, then 10, where delta returns to 0.
void catchUp(int& level, int& delta, int playerLevel) {
  if (delta >= 1) {
    level += delta;
    if (level >= playerLevel) {
      level = playerLevel;
      delta = 0;
    }
  } else if (level < playerLevel) {
    // The step is applied from the next win on.
    delta = playerLevel / 3;
    // Player levels 1 and 2 divide to 0, and a zero delta would never start the climb.
    if (delta <= 1) delta = 1;
  }
}

void OnWinning(TrackGenerator& track) {
  P::Transaction tx;  // the next level and its cleared track and army land together
  GameRes::Level(GameRes::Level() + 1);
  P::memdataenemy("");
  P::MemMapgen("");
  P::memCastleCurr(-1);
  track.idxCastleCurr = -1;
  P::IsSecondPlay(0);
  P::currentBossHeadSkin(P::currentBossHeadSkin() + 1);
  P::memGunBoss(-1);
  track.listCurr.clear();
  P::maxCurrentDamageEnemy(-1);
  P::maxCurrentHealthEnemy(-1);

  const int N = GameRes::Level();
  if (N >= 2 && N % 3 == 1) P::memIdxbonusMap(-1);
  // Strength levels are brought into range first: a stored INT_MAX must not overflow the sums.
  const auto strength = P::strengthLevel;
  int h = strength(P::EnemyLevelHealth()), hd = strength(P::EnemyLevelHealthDelta());
  int a = strength(P::EnemyLevelAttack()), ad = strength(P::EnemyLevelAttackDelta());
  if (N % 3 == 0) {
    ++h;
    ++a;
  }
  catchUp(h, hd, strength(P::DEFLevel()));
  P::EnemyLevelHealth(h);
  P::EnemyLevelHealthDelta(hd);

  catchUp(a, ad, strength(P::ATKLevel()));
  P::EnemyLevelAttack(a);
  P::EnemyLevelAttackDelta(ad);
  // The end panel pays seconds later (after the celebration and an interstitial): owed from now.
  rewards::oweEndPanel(false);
}

void OnFightingLose(TrackGenerator& track) {
  P::Transaction tx;
  // memdataenemy is left alone here, which keeps the army for the replay.
  P::MemMapgen("");
  P::IsSecondPlay(1);
  track.listCurr.clear();
}

void FinishBonus(TrackGenerator& track, const std::function<void(const std::string&)>& logEvent) {
  P::Transaction tx;
  P::memIdxbonusMap(-2);
  P::memdataenemy("");
  P::MemMapgen("");
  P::memCastleCurr(-1);
  track.idxCastleCurr = -1;
  P::IsSecondPlay(0);
  track.listCurr.clear();
  char name[48];
  // The counter already stands at the next level: a stored 4 is reported as level_003_bonus_win.
  std::snprintf(name, sizeof name, "level_%03d_bonus_win", GameRes::Level() - 1);
  if (logEvent) logEvent(name);
}

}  // namespace LevelOutcomes
