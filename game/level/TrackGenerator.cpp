/*
 * Chooses the modules of the level to play next and leaves them in listCurr, in track order, with
 * source telling where they came from. LoadMapifHasGen is the entry for normal levels: it takes a
 * hand-made track, restores the saved map string, or hands over to GenStartLevel or
 * GenSecondLevel. Those two settle the end module first, let GenListMapCurr fill the track in
 * front of it, then save the result, so a reload gets the same track. Pity counters, the replay
 * flag and the bonus index live in the player store and carry over between builds. GenBonusMap
 * works apart from this and picks one whole track.
 */
#include "game/level/TrackGenerator.h"

#include "game/level/MapString.h"
#include "game/level/NumberFormat.h"
#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/store/KeyValueStore.h"
#include "progression/PlayerPrefsUtil.h"

#include <cmath>
#include <numbers>

using P = PlayerPrefsUtil;

namespace {

const char* boolText(bool b) { return b ? "True" : "False"; }

// One uniform draw over several lists laid end to end.
const ItemMapRecord* drawFromUnion(pf::Rng& rng, std::initializer_list<const std::vector<ItemMapRecord>*> lists) {
  // A list's chance is proportional to its size. With sizes 3, 0 and 5, a draw of 4 passes the
  // first list (4 - 3 = 1), passes the empty one, and gives entry 1 of the third.
  int total = 0;
  for (auto* l : lists) total += static_cast<int>(l->size());
  if (total == 0) return nullptr;
  int d = rng.rangeInt(0, total);
  for (auto* l : lists) {
    if (d < static_cast<int>(l->size())) return &(*l)[d];
    d -= static_cast<int>(l->size());
  }
  return nullptr;
}

const ItemMapRecord* drawFrom(pf::Rng& rng, const std::vector<ItemMapRecord>& list) {
  // Checked first because the draw needs a non-empty range; callers treat nullptr as a missing
  // class and fall back.
  if (list.empty()) return nullptr;
  return &list[rng.rangeInt(0, static_cast<int>(list.size()))];
}

// Compares kind and list position rather than addresses, since the difficulty lists hold copies of
// the records. It relies on buildDifficultyLists having written both fields.
bool sameModule(const ItemMapRecord& a, const ItemMapRecord& b) {
  return a.type == b.type && a.idxinList == b.idxinList;
}

}  // namespace

const char* toString(TrackSource s) {
  switch (s) {
    case TrackSource::None: return "none";
    case TrackSource::HandMade: return "handmade";
    case TrackSource::Saved: return "saved";
    case TrackSource::Config: return "config";
    case TrackSource::Generated: return "generated";
    case TrackSource::Bonus: return "bonus";
  }
  return "none";
}

// Every operation seeds its own generator, so draws made inside a nested call such as
// GetNumitemMap do not advance the caller's sequence.
pf::Rng TrackGenerator::operationRng() {
  return pf::Rng(pf::operationSeed());
}

// Appends to listCurr without clearing it, so callers that want only this track clear first. An
// ignored text leaves the list as it was, and a code without a module is skipped while the rest
// are kept; callers therefore test listCurr for emptiness to learn whether it worked.
void TrackGenerator::addMappFromString(const std::string& mapdata) {
  const MapStringParse parsed = parseMapString(mapdata);
  if (parsed.ignored) {
    if (!parsed.why.empty()) pf::log::info("checkplay: ignored map string ({}): {}", parsed.why, mapdata.substr(0, 200));
    return;
  }
  for (int code : parsed.codes)
    if (const ItemMapRecord* m = catalog_->moduleForCode(code)) listCurr.push_back(*m);
}

void TrackGenerator::SaveListCurr() {
  // An empty list keeps the previously saved map and castle index.
  if (listCurr.empty()) return;
  std::vector<int> codes;
  codes.reserve(listCurr.size());
  for (const ItemMapRecord& m : listCurr) codes.push_back(moduleCode(m));
  const std::string s = joinMapString(codes);
  P::MemMapgen(s);
  P::memCastleCurr(idxCastleCurr);
  pf::log::info("checkplay: save map={}, catle={}", pf::log::head(s), idxCastleCurr);
}

void TrackGenerator::LoadMapifHasGen(int level) {
  pf::log::info("checkplay: fun load map if has 0");
  if (level < 1) level = 1;
  const auto& mapStart = catalog_->mapStart;
  // The hand-made track is used only on a first play. With 5 entries in mapStart, level 5 takes
  // entry 4, while level 6, or a replay of level 5, goes through the saved map or the generators.
  if (mapStart.size() < static_cast<size_t>(level) || P::IsSecondPlay() != 0) {
    const std::string mem = P::MemMapgen();
    bool restored = false;
    if (mem.size() > 3) {
      pf::log::info("checkplay: load mem map={}", pf::log::head(mem));
      listCurr.clear();
      addMappFromString(mem);
      restored = !listCurr.empty();
      if (restored) source = TrackSource::Saved;
      else pf::log::info("checkplay: saved map gave no module, generating: {}", mem.substr(0, 200));
    }
    // Also reached when a saved text was present but none of its codes gave a module, so a stale
    // save leads to a new track instead of an empty one.
    if (!restored) {
      if (P::IsSecondPlay() == 1) GenSecondLevel(level);
      else GenStartLevel(level);
    }
  } else {
    listCurr = {mapStart[level - 1]};
    source = TrackSource::HandMade;
  }
  // Must follow the generators: SaveListCurr writes idxCastleCurr to the store, and this reads the
  // stored value back.
  idxCastleCurr = P::memCastleCurr();
  GenCastle();
}

void TrackGenerator::GenStartLevel(int level) {
  pf::Rng rng = operationRng();
  const auto& cat = *catalog_;
  if (cat.mapStart.size() >= static_cast<size_t>(level) && level >= 1) {
    pf::log::info("checkplay: gen start map start");
    listCurr = {cat.mapStart[level - 1]};
    source = TrackSource::HandMade;
    SaveListCurr();
    return;
  }
  listCurr.clear();
  // A configured map string takes precedence over drawing. Once accepted it is saved like a
  // generated track, so later loads restore it from the save.
  const std::string cf =
      pf::store().getString(std::string("cf_map_level_") + std::to_string(level), "");
  pf::log::info("checkplay: load from cf={}", pf::log::head(cf));
  addMappFromString(cf);
  if (!listCurr.empty()) {
    source = TrackSource::Config;
    SaveListCurr();
    return;
  }
  pf::log::info("checkplay: gen start ran");
  listCurr.clear();

  ItemMapRecord end;
  int count = 0;
  bool speed = true;
  // Levels 11 to 15 use the class 3 pity counter inside genItemMapEnd4StartLevel, levels 16 to 20
  // use the same counter through pityEnd, and from 21 on the class 4 counter applies.
  if (level < 16) {
    auto drawn = genItemMapEnd4StartLevel(true, level);
    end = drawn ? *drawn : fallbackEnd(rng, "no end module qualifies for an early level");
    count = GetNumitemMap(level);
    if (level <= 8) {
      if (end.type == Map_item_type::Jumping || end.type == Map_item_type::Speed)
        if (const ItemMapRecord* r = drawFrom(rng, cat.listEndHard1)) end = *r;
      // Up to level 8 no speed pad is placed; GenSecondLevel keeps the same limit with level > 8.
      speed = false;
    }
  } else {
    end = pityEnd(rng, /*class4=*/level >= 21);
    count = GetNumitemMap(level);
  }
  GenListMapCurr(level, count, end, speed);
  source = TrackSource::Generated;
  SaveListCurr();
}

void TrackGenerator::GenSecondLevel(int level) {
  pf::Rng rng = operationRng();
  pf::log::info("checkplay: gen second 0");
  listCurr.clear();
  std::optional<ItemMapRecord> end;
  if (level <= 15) {
    end = genItemMapEnd4StartLevel(false, level);
  } else if (const ItemMapRecord* m = drawFrom(rng, level <= 30 ? catalog_->listEndHard1 : catalog_->listEndHard2)) {
    end = *m;
  }
  if (!end) end = fallbackEnd(rng, "no end module for a replay");
  GenListMapCurr(level, GetNumitemMap(level), *end, level > 8);
  source = TrackSource::Generated;
  SaveListCurr();
}

// Draws an end module with a chance of a hard one that grows with each miss. For class 4 the
// chances are 20, 40, 60 and 80 percent, for class 3 they are 18, 36, 54 and 72, and after four
// misses in a row the hit is certain. The raised counter is stored before the draw, so a miss is
// remembered for the next build.
ItemMapRecord TrackGenerator::pityEnd(pf::Rng& rng, bool class4) {
  const auto& cat = *catalog_;
  const int factor = class4 ? 20 : 18;
  int counter = class4 ? P::Count4Hard4() : P::Count4Hard3();
  auto setCounter = [class4](int v) { class4 ? P::Count4Hard4(v) : P::Count4Hard3(v); };
  bool hit = false;
  if (counter > 3) {
    hit = true;
  } else {
    counter += 1;
    setCounter(counter);
    const int r = rng.rangeInt(0, 100);
    hit = r < factor * counter;
  }
  const ItemMapRecord* m = nullptr;
  if (hit) {
    // The counter restarts even if the hard list turns out empty; the module then comes from the
    // easier classes below.
    setCounter(0);
    m = drawFrom(rng, class4 ? cat.listEndHard4 : cat.listEndHard3);
    if (!m) pf::log::warn("checkplay: no class-{} module for a hard ending", class4 ? 4 : 3);
  }
  if (!m) {
    m = class4 ? drawFromUnion(rng, {&cat.listEndHard1, &cat.listEndHard2, &cat.listEndHard3})
               : drawFromUnion(rng, {&cat.listEndHard1, &cat.listEndHard2});
  }
  return m ? *m : fallbackEnd(rng, "no module in the easier classes");
}

// Last resort that always yields a module: any difficulty class, or the plain start piece when all
// four lists are empty. GenListMapCurr can thus count on having an end.
ItemMapRecord TrackGenerator::fallbackEnd(pf::Rng& rng, const char* why) {
  const auto& cat = *catalog_;
  const ItemMapRecord* m = drawFromUnion(rng, {&cat.listEndHard1, &cat.listEndHard2, &cat.listEndHard3, &cat.listEndHard4});
  pf::log::warn("checkplay: {}; ending on {}", why, m ? m->pathRes : cat.startPieceTemplate.pathRes);
  return m ? *m : cat.startPieceTemplate;
}

std::optional<ItemMapRecord> TrackGenerator::genItemMapEnd4StartLevel(bool isGenStart, int level) {
  pf::Rng rng = operationRng();
  const auto& cat = *catalog_;
  pf::log::info("checkplay: genItemMapEnd4StartLevel isGenStart={}, level={}", boolText(isGenStart), level);
  const std::vector<ItemMapRecord>* source = &cat.listEndHard1;
  if (isGenStart && level > 10) {
    int counter = P::Count4Hard3();
    bool hit = false;
    if (counter > 3) {
      hit = true;
    } else {
      counter += 1;
      P::Count4Hard3(counter);
      hit = rng.rangeInt(0, 100) < 18 * counter;
    }
    if (hit) {
      P::Count4Hard3(0);
      source = &cat.listEndHard3;
    } else {
      const int n1 = static_cast<int>(cat.listEndHard1.size());
      const int d = rng.rangeInt(0, n1 + static_cast<int>(cat.listEndHard2.size()));
      source = d < n1 ? &cat.listEndHard1 : &cat.listEndHard2;
    }
  }
  // Draws without replacement: a rejected candidate is removed and another is drawn, so qualifying
  // modules stay equally likely and the loop ends even when none qualifies. Replays up to level 8
  // also reject speed modules.
  std::vector<int> candidates(source->size());
  for (size_t i = 0; i < candidates.size(); ++i) candidates[i] = static_cast<int>(i);
  while (!candidates.empty()) {
    const int pick = rng.rangeInt(0, static_cast<int>(candidates.size()));
    const ItemMapRecord& m = (*source)[candidates[pick]];
    if (m.isUse4StartLevel && (level > 8 || isGenStart)) return m;
    if (m.isUse4StartLevel && level <= 8 && !isGenStart && m.type != Map_item_type::Speed) return m;
    candidates.erase(candidates.begin() + pick);
  }
  return std::nullopt;
}

// The count includes the end module. The upper bound of rangeInt is exclusive, so levels 40 to 59
// give 4 or 5, levels 60 to 79 give 5, and from 80 on it is 5 to 7.
int TrackGenerator::GetNumitemMap(int level) {
  pf::Rng rng = operationRng();
  if (level < 40) return 4;
  if (level < 60) return rng.rangeInt(4, 6);
  if (level < 80) return rng.rangeInt(5, 6);
  return rng.rangeInt(5, 8);
}

// Minimum track length in multiples of boxLength: at level 25, 28 units of 6.25 make 175 world
// units.
int TrackGenerator::minTrackUnits(int level) {
  if (level <= 10) return 22;
  if (level <= 20) return 24;
  if (level <= 30) return 28;
  if (level <= 40) return 34;
  return 40;
}

// Percent chance of a speed pad, in a wave that repeats every five levels. Level 10 gives 0
// degrees and 25; level 12 gives 72 degrees and about 48.8. A replay adds 15.
float TrackGenerator::speedPadThreshold(int level, bool secondPlay) {
  const float deg = static_cast<float>((36 * level) % 180);
  return std::sin(deg * std::numbers::pi_v<float> / 180.0f) * 25.0f + (secondPlay ? 40.0f : 25.0f);
}

void TrackGenerator::GenListMapCurr(int level, int numitemmap, const ItemMapRecord& itemend, bool hasSpeed) {
  pf::Rng rng = operationRng();
  const auto& cat = *catalog_;
  pf::log::info("checkplay: gen GenListMapCurr num={}, speed={}", numitemmap, boolText(hasSpeed));

  // Holds one number per drawable module: values below jumpCount index mapItemJump, the rest
  // mapItemModule after subtracting jumpCount. With 12 jump modules, 15 means mapItemModule[3].
  // The end module is left out so that it cannot appear twice.
  std::vector<int> pool;
  const int jumpCount = static_cast<int>(cat.mapItemJump.size());
  auto consider = [&](const ItemMapRecord& m, int value) {
    if (sameModule(m, itemend)) return;
    if (m.hardlevel <= 3 && (level > 15 || m.isUse4StartLevel)) pool.push_back(value);
  };
  for (int i = 0; i < jumpCount; ++i) consider(cat.mapItemJump[i], i);
  for (int i = 0; i < static_cast<int>(cat.mapItemModule.size()); ++i) consider(cat.mapItemModule[i], jumpCount + i);

  bool pad = false;
  int padIndex = 0, padSlot = 0;
  if (hasSpeed && !cat.mapItemSpeed.empty() && itemend.type != Map_item_type::Speed) {
    const int r = rng.rangeInt(0, 100);
    if (level == 9 || speedPadThreshold(level, P::IsSecondPlay() == 1) > static_cast<float>(r)) {
      pad = true;
      padIndex = rng.rangeInt(0, static_cast<int>(cat.mapItemSpeed.size()));
      // With 4 modules this is 0 or 1, while the loop below fills slots 2 to 0, so the pad never
      // lands directly before the end module.
      padSlot = rng.rangeInt(0, numitemmap - 2);
    }
  }

  bool poolEmptyLogged = false;
  auto drawPool = [&](ItemMapRecord& out) {
    if (pool.empty()) {
      if (!poolEmptyLogged) pf::log::warn("checkplay: no more modules to draw at level {}", level);
      poolEmptyLogged = true;
      return false;
    }
    const int at = rng.rangeInt(0, static_cast<int>(pool.size()));
    const int p = pool[at];
    // Erasing the drawn entry keeps a module from repeating within one track.
    pool.erase(pool.begin() + at);
    out = p < jumpCount ? cat.mapItemJump[p] : cat.mapItemModule[p - jumpCount];
    return true;
  };

  listCurr = {itemend};
  float total = itemend.length / cat.boxLength;
  // Builds from the end backwards, each module going in at the front. An empty pool skips a slot
  // instead of stopping, so a planned pad is still placed. Spacer pieces do not count towards
  // total.
  for (int k = numitemmap - 2; k >= 0; --k) {
    ItemMapRecord m;
    if (pad && k == padSlot) m = cat.mapItemSpeed[padIndex];
    else if (!drawPool(m)) continue;
    if (k != 0 && listCurr.back().isOverBegin && !m.isEmptyEnd) listCurr.insert(listCurr.begin(), cat.startPieceTemplate);
    listCurr.insert(listCurr.begin(), m);
    total += m.length / cat.boxLength;
  }

  const int minimum = minTrackUnits(level);
  if (total < static_cast<float>(minimum)) {
    pf::log::info("checkplay: tolen={}, minlen={}", formatNumberG7(total), minimum);
    // Lengthens a short track at its front. At level 5, a total of 16 units with 4-unit modules
    // grows to 20, then 24, and stops past the minimum of 22. Ten additions or an empty pool end
    // it earlier, so the minimum is not guaranteed.
    for (int added = 1;; ++added) {
      ItemMapRecord m;
      if (!drawPool(m)) break;
      listCurr.insert(listCurr.begin(), m);
      if (added == 10) break;
      total += m.length / cat.boxLength;
      if (total >= static_cast<float>(minimum)) break;
    }
  }
}

void TrackGenerator::GenBonusMap() {
  pf::Rng rng = operationRng();
  listCurr.clear();
  const int size = static_cast<int>(catalog_->mapItemBonus.size());
  if (size == 0) {
    pf::log::error("checkplay: no bonus track to play");
    source = TrackSource::None;
    return;
  }
  int idx = P::memIdxbonusMap();
  if (idx >= size) {
    // Saved by a build with more bonus tracks: draw again rather than index past the list.
    pf::log::info("checkplay: saved bonus index {} beyond {} bonus tracks, drawing again", idx, size);
    idx = -1;
  }
  // A negative index means no track is chosen yet. The choice is stored, so the same bonus track
  // returns until LevelOutcomes resets the index. The counter makes draws alternate: one from the
  // earlier tracks, then the last in the list.
  if (idx < 0) {
    if (P::NormalLevelBonusCount() <= 0) {
      idx = rng.rangeInt(0, size - 2);
      P::NormalLevelBonusCount(P::NormalLevelBonusCount() + 1);
    } else {
      P::NormalLevelBonusCount(0);
      idx = size - 1;
    }
    P::memIdxbonusMap(idx);
  }
  listCurr = {catalog_->mapItemBonus[idx]};
  source = TrackSource::Bonus;
}

// Only logs the index, which LoadMapifHasGen has to set beforehand.
void TrackGenerator::GenCastle() { pf::log::info("checkplay: catle={}", idxCastleCurr); }
