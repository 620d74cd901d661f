/*
 * Decides both sides of a level's battle. Loading tries the saved army, then the store's entry for
 * the level, then the level's text resource, and generates an army when none of them is long
 * enough and readable. An army from any source but the saved one is rounded and written back, so a
 * later load finds the same numbers. The enemy list, the allies' values and the source are shared
 * by all these steps.
 */
#include "game/level/ArmyBook.h"

#include "game/level/NumberFormat.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/resource/Resources.h"
#include "platform/store/KeyValueStore.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"

#include <algorithm>

using P = PlayerPrefsUtil;

namespace {

std::string num(float v) { return formatNumberG7(v); }

}  // namespace

const char* toString(ArmySource s) {
  switch (s) {
    case ArmySource::None: return "none";
    case ArmySource::Saved: return "saved";
    case ArmySource::Config: return "config";
    case ArmySource::Resource: return "resource";
    case ArmySource::Generated: return "generated";
  }
  return "none";
}

// The saved text is tried first and level plays no part in reading it, so a readable saved army
// wins whatever level is asked for. That branch returns without saving, as the text is already in
// the store.
void ArmyBook::LoadArmyIfHasGen(int level) {
  pf::log::info("checkplay: load enemy if has0");
  ListEnemys.clear();
  std::string why;

  const std::string mem = P::memdataenemy();
  if (mem.size() >= ARMY_TEXT_MIN_CHARS) {
    pf::log::info("checkplay: load enemy mem={}", pf::log::head(mem));
    if (readSavedArmy(mem, ListEnemys, alliesInfo, why)) {
      source = ArmySource::Saved;
      return;
    }
    pf::log::info("checkplay: ignored saved army ({})", why);
  }

  const std::string cf = pf::store().getString("cf_army_level_" + std::to_string(level), "");
  if (cf.size() >= ARMY_TEXT_MIN_CHARS) {
    pf::log::info("checkplay: load enemy from config={}", pf::log::head(cf));
    if (readArmyDescription(cf, ListEnemys, alliesInfo, why)) {
      source = ArmySource::Config;
      SaveListInfo4Battle();
      return;
    }
    pf::log::info("checkplay: ignored configured army of level {} ({})", level, why);
  }

  const std::string path = "LevelConfig/Level" + std::to_string(level);
  // Most levels have no resource: look before loading so that is not reported as an error.
  const std::string* text = loadText                            ? loadText(path)
                            : pf::resources().exists(path, ".txt") ? pf::resources().loadText(path)
                                                                  : nullptr;
  bool fromResource = false;
  if (text && text->size() >= ARMY_TEXT_MIN_CHARS) {
    pf::log::info("checkplay: load enemy from resource");
    fromResource = readArmyDescription(*text, ListEnemys, alliesInfo, why);
    if (!fromResource) pf::log::info("checkplay: ignored army resource {} ({})", path, why);
  }
  if (fromResource) source = ArmySource::Resource;
  else GenEnemy(level);
  SaveListInfo4Battle();
}

// Piecewise integer formula whose pieces meet without a jump back: level 30 gives 24, 31 gives 24,
// 50 gives 33, 51 gives 34, 80 gives 42 and 81 gives 43. Divisions truncate, so above 80 the
// result rises once every four levels.
int ArmyBook::getRequireLvPlayer(int level) {
  if (level <= 30) return static_cast<int>(static_cast<float>(level) / 1.25f);
  if (level <= 50) return (9 * level - 279) / 19 + 24;
  if (level <= 80) return (8 * level - 408) / 29 + 34;
  return (level - 80) / 4 + 43;
}

void ArmyBook::GenEnemy(int level) {
  // Level numbers start at 1; anything lower would divide by an empty army.
  const int L = std::max(level, 1);
  const int b = L / 10;
  const int c = 2 * b + 10;
  const int lvP = P::strengthLevel(P::enemyLvPower());
  const int lvA = P::strengthLevel(P::enemyLvArmor());
  const bool weakBoss = P::TypeBattleFight() != 1;
  auto& rnd = pf::sharedRandom();

  ListEnemys.clear();
  pf::log::info("checkplay: gen enemy lvp={}, lvAr={}", lvP, lvA);

  float TB = 0.0f, TP = 0.0f;
  int n = 0;
  const bool boss = L % 3 == 0;
  if (!boss) {
    int n0 = L + 5, d = 0;
    // From level 36 the head count is rolled and d holds the units left out, whose strength is
    // spread over the others. At level 60 with n0 = 40, d is 25 and each unit gets X + 25X/40 =
    // 1.625X, which totals 65X, the same as 65 plain units. A two-thirds cut below lowers n but
    // not d, so the total then drops.
    if (L >= 36) {
      n0 = rnd.rangeInt(35, 42);
      d = (L + 5) - n0;
    }
    n = n0;
    if (L >= 25) {
      if (rnd.rangeInt(0, 100) <= 29) n = (2 * n0) / 3;
    } else if (L >= 15) {
      if (rnd.rangeInt(0, 100) <= 19) n = (2 * n0) / 3;
    }
    const float X = static_cast<float>(lvA + c);
    const float Y = static_cast<float>(lvP + c);
    const float fd = static_cast<float>(d), fn = static_cast<float>(n);
    ArmyUnit u;
    u.typeEnemy = ARMY_KIND_ENEMY;
    u.blood = X + fd * X / fn;
    u.power = Y + fd * Y / fn;
    u.armor = static_cast<float>(lvA + b);
    u.originBlood = u.blood;
    ListEnemys.assign(static_cast<size_t>(n), u);
    for (const ArmyUnit& e : ListEnemys) {
      TB += e.blood;
      TP += e.power;
    }
    pf::log::info("checkplay: gen enemy num={}, b={}, p={}, a={}, top={}, tob={}", n, num(u.blood), num(u.power),
                  num(u.armor), num(TP), num(TB));
  } else {
    ArmyUnit u;
    u.typeEnemy = ARMY_KIND_BOSS;
    // A boss level has one unit, so its blood and power are multiplied by the L + 5 units a plain
    // army would have. At level 30, c is 16, and with lvA = 4 the blood is 20 * 35 = 700.
    u.blood = static_cast<float>(lvA + c) * static_cast<float>(L + 5);
    u.power = static_cast<float>(lvP + c) * static_cast<float>(L + 5);
    if (weakBoss) u.power *= 0.8f;
    u.armor = static_cast<float>(lvA + b) * 1.5f;
    u.originBlood = u.blood;
    ListEnemys.push_back(u);
    TB = u.blood;
    TP = u.power;
    pf::log::info("checkplay: gen boss b={},p={},a={}, lvP={}, lvAr={}", num(u.blood), num(u.power), num(u.armor), lvP,
                  lvA);
  }

  ArmyUnit& a = alliesInfo;
  if (L <= 15) {
    a.blood = a.power = static_cast<float>(c);
    a.armor = static_cast<float>(b + 1);
  } else if (GameRes::Level() < 10) {
    a.blood = a.power = static_cast<float>(c) * 0.9f;
    a.armor = static_cast<float>(b + 1) * 0.9f;
  } else {
    // Allies are derived from the enemy totals, less e, shared over at most 35. At level 20 with
    // 25 enemies of 20 blood and power each, e is 160, so blood is 345 / 25 = 13.8 and power 340 /
    // 25 = 13.6. With capGap set, 20 / 13.6 exceeds 1.4, so power is raised to 20 / 1.4, about
    // 14.3, and blood likewise.
    const float e = 10.0f * static_cast<float>(getRequireLvPlayer(L));
    const float m = L < 25 ? 1.4f : 1.65f;
    const bool capGap = P::IsUpInfoAlly() == 1;
    if (!boss) {
      const ArmyUnit& first = ListEnemys.front();
      const float k = static_cast<float>(std::min(n, 35));
      a.blood = (TB - e + 5.0f) / k;
      a.power = (TP - e) / k;
      a.armor = first.armor;
      if (capGap) {
        if (first.power / a.power > m) a.power = first.power / m;
        if (first.blood / a.blood > m) a.blood = first.blood / m;
      }
    } else {
      const float k = static_cast<float>(std::min(L + 5, 35));
      a.blood = (TB - e + 5.0f) / k;
      // TP already includes the 0.8 factor of a weak boss; 1.25 is its inverse, so the reduction
      // does not carry over to the allies.
      a.power = weakBoss ? (TP - e) * 1.25f / k : (TP - e) / k;
      a.armor = static_cast<float>(lvA + b);
      if (capGap) {
        if ((TP / k) / a.power > m) a.power = (TP / k) / m;
        if ((TB / k) / a.blood > m) a.blood = (TB / k) / m;
      }
    }
  }
  // Taken after the gap adjustments so that it matches the final blood.
  a.originBlood = a.blood;
  source = ArmySource::Generated;
  pf::log::info("checkplay: gen ally b={},p={},a={}", num(a.blood), num(a.power), num(a.armor));
}

void ArmyBook::SaveListInfo4Battle() {
  // Keep in memory exactly what the saved text says, so a rebuild from the store fights the
  // same numbers as the first build.
  for (ArmyUnit& u : ListEnemys) {
    u.blood = roundToG7(u.blood);
    u.power = roundToG7(u.power);
    u.armor = roundToG7(u.armor);
    u.originBlood = roundToG7(u.originBlood);
  }
  alliesInfo.blood = roundToG7(alliesInfo.blood);
  alliesInfo.power = roundToG7(alliesInfo.power);
  alliesInfo.armor = roundToG7(alliesInfo.armor);
  alliesInfo.originBlood = roundToG7(alliesInfo.originBlood);
  const std::string line = writeSavedArmy(ListEnemys, alliesInfo);
  // With an argument this stores the text; LoadArmyIfHasGen() reads it back through the overload
  // without one.
  P::memdataenemy(line);
  // A stored army may hold hundreds of thousands of units: the log gets its head only.
  pf::log::info("checkplay: save list enemy={}", pf::log::head(line));
}
