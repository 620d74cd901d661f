// Track assembly: turns listCurr into scene objects under the level root.
#include "crowd/AllyStatus.h"
#include "game/level/KeyGiftRule.h"
#include "game/level/LevelController.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/resource/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"
#include "progression/GameRes.h"
#include "progression/PlayerPrefsUtil.h"

using P = PlayerPrefsUtil;

namespace {

constexpr const char* BATTLE_END_GAME = "BattleEndGame";
// Added to mapLength once per build, after the last module.
constexpr float RUN_OUT_LENGTH = 20.0f;

// Neutral characters are the active AllyStatus components on the new piece.
int countNeutrals(pf::GameObject& piece) {
  return static_cast<int>(piece.getComponentsInChildren<AllyStatus>(/*includeInactive=*/false).size());
}

glm::quat yaw(float degrees) { return pf::Transform::fromEulerDegrees({0.0f, degrees, 0.0f}); }

}  // namespace

// With ten entries in mapStart, levels 1 to 10 use a hand-made track and level 11 onward a
// generated one. A non-zero IsSecondPlay makes it generated at any level.
bool LevelController::isGeneratedTrack() const {
  return GameRes::Level() > static_cast<int>(catalog.mapStart.size()) || P::IsSecondPlay() != 0;
}

// Does not return null, so callers use the piece without a check. Templates are looked up in
// dicMaps first and loaded only on a miss.
pf::GameObject* LevelController::InstantiateItemMap(const std::string& pathRes, glm::vec3 position,
                                                    glm::quat rotation, pf::GameObject* parent) {
  // One line per piece, with the level flow's prefix, so logs stay greppable line by line.
  pf::log::info("checkplay: MAP GEN TESTING: Ran InstantiateItemMap {} Pos: ({:.1f}, {:.1f}, {:.1f})", pathRes,
                position.x, position.y, position.z);
  const pf::Template* tmpl = nullptr;
  if (auto it = dicMaps.find(pathRes); it != dicMaps.end()) {
    tmpl = it->second;
  } else {
    tmpl = pf::resources().loadTemplate(pathRes);
    // Only successful loads are remembered, so a path that failed is tried again the next time it
    // is asked for.
    if (tmpl) dicMaps.emplace(pathRes, tmpl);
  }
  if (!tmpl) {
    // A data error (the validator names it); an empty stand-in keeps the track's layout.
    pf::log::error("checkplay: no template '{}', placing an empty piece", pathRes);
    pf::GameObject& stub = scene().createObject(pathRes, parent);
    stub.transform().setPosition(position);
    stub.transform().setRotation(rotation);
    return &stub;
  }
  pf::InstantiateOptions opt;
  opt.parent = parent;
  opt.position = position;
  opt.rotation = rotation;
  return &pf::instantiate(scene(), *tmpl, opt);
}

// The pickup hangs under the level root like the track pieces, so the next InstantiateMap destroys
// it together with them.
pf::GameObject* LevelController::placePickup(const pf::TemplateRef& tmpl, glm::vec3 at, const char* type) {
  placedPickups.push_back({type, at});
  return InstantiateItemMap(tmpl.path, at, glm::quat(1, 0, 0, 0), &gameObject());
}

// Expects the catalog to be built and track.listCurr to be filled. It removes the old pieces, lays
// the start area, then the modules from front to back with their pickups, and last the end piece,
// adding up mapLength on the way.
void LevelController::InstantiateMap() {
  auto& rnd = pf::sharedRandom();
  const int level = GameRes::Level();
  // Draws 0 to 49 give path type 0 and 50 to 99 give 1. The draw is made even on levels up to 9,
  // where the next line overrides it, so the shared generator advances equally on every level.
  P::RunningPathType(rnd.rangeInt(0, 100) > 49 ? 1 : 0);
  if (level <= 9) P::RunningPathType(0);

  // Clear the previous track: every child but the first (the level's own surface) goes; the
  // first is re-enabled so its enable-time behaviour sees the new surface variant.
  pf::GameObject& root = gameObject();
  // A copy of the child list, so that destroying objects cannot disturb the loop over it.
  const std::vector<pf::Transform*> children = root.transform().children();
  for (size_t i = 1; i < children.size(); ++i) scene().destroy(children[i]->gameObject());
  pf::GameObject* first = root.child(0);
  if (first) {
    first->setActive(false);
    first->setActive(true);
  }

  mapLength = 0.0f;
  tempoForwardDirection = {0.0f, 0.0f, 1.0f};
  tempoDirectionAngle = 0.0f;
  placedModules.clear();
  placedPickups.clear();
  // The same limit as in TryLevel: -1 and above mean a bonus track, anything lower an ordinary
  // level.
  const bool bonus = P::memIdxbonusMap() >= -1;
  lastKind = bonus ? LevelKind::Bonus : isGeneratedTrack() ? LevelKind::Generated : LevelKind::HandMade;

  const auto& list = track.listCurr;
  // The old track is already gone here, and the environment hook is still called, with length 0.
  if (list.empty()) {
    // Nothing to lay (no bonus track in the data): an empty level rather than a broken one.
    pf::log::error("checkplay: no module to lay for level {}", level);
    lastKind = LevelKind::None;
    if (hooks.displayEnvironment) hooks.displayEnvironment(mapLength);
    return;
  }

  const glm::vec3 forward = tempoForwardDirection;
  const float box = catalog.boxLength;
  // The start area is s boxes long and each start piece covers two of them, placed by its centre.
  // With box 6.25 and s 4, the pieces sit at z 6.25 and 18.75 and add 25 to mapLength.
  const int s = list.front().posStart;
  if (s >= 2)
    for (int i = 0; i < s / 2; ++i) {
      InstantiateItemMap(catalog.startPieceTemplate.pathRes, {0.0f, 0.0f, box + 2.0f * box * static_cast<float>(i)},
                         glm::quat(1, 0, 0, 0), &root);
      mapLength += 2.0f * box;
    }

  auto countAllies = [](pf::GameObject& piece) {
    return hooks.countNeutralAllies ? hooks.countNeutralAllies(piece) : countNeutrals(piece);
  };
  // Tests the level alone, so a generated track played on a level within the hand-made range gets
  // no pickups.
  const bool pickupsAllowed = level > static_cast<int>(catalog.mapStart.size());
  // Only generated tracks record module codes; hand-made and bonus pieces are recorded without
  // one.
  const bool addressable = !bonus && isGeneratedTrack();
  KeyGiftRule pickups;
  int allies = 0;
  glm::vec3 p{0.0f};
  for (size_t i = 0; i < list.size(); ++i) {
    // A reference into the track, because the anchor found on the placed piece is written back to
    // this entry below.
    ItemMapRecord& e = track.listCurr[i];
    const bool turning = e.type == Map_item_type::Turning;
    glm::vec3 offset{0.0f};
    if (i == 0) {
      // p is the centre of a module, so the first one lies half its length past the start area:
      // with s 4, box 6.25 and length 30, at 25 + 15 = 40.
      offset = forward * (box * static_cast<float>(s) + e.length / 2.0f);
    } else {
      const ItemMapRecord& prev = list[i - 1];
      if (turning) offset = glm::vec3(0.0f);
      else if (prev.type == Map_item_type::Turning) offset = forward * (e.length / 2.0f);
      else offset = forward * ((prev.length + e.length) / 2.0f);
    }
    mapLength += e.length;
    p += offset;
    if (pf::GameObject* f = root.child(0); f && !f->activeSelf()) f->setActive(true);

    pf::GameObject* piece =
        InstantiateItemMap(e.pathRes, p, turning ? glm::quat(1, 0, 0, 0) : yaw(tempoDirectionAngle), &root);
    allies += countAllies(*piece);
    auto* model = piece->getComponent<ItemMapModel>();
    // Replaces the template's anchor with the one on this instance, which the scene can resolve to
    // a position. A piece without the component gets an empty reference, so no anchor of an
    // earlier build is used.
    e.itemAnchor = model ? model->itemAnchor : pf::ObjectRef{};
    placedModules.push_back({addressable ? std::optional<int>(moduleCode(e)) : std::nullopt, e.pathRes, e.length, p.z});

    pf::GameObject* anchor = e.itemAnchor.isNull() ? nullptr : scene().get(e.itemAnchor);
    // Modules skipped here make no draw, so they change neither the pickup odds nor the random
    // sequence.
    if (!anchor || !pickupsAllowed) continue;
    const glm::vec3 at = anchor->transform().position();
    switch (pickups.next(rnd)) {
      case KeyGiftRule::Pick::Key: placePickup(keyItemTemplate, at, "key"); break;
      case KeyGiftRule::Pick::Gift: placePickup(giftItemTemplate, at, "gift"); break;
      case KeyGiftRule::Pick::None: break;
    }
  }
  mapLength += RUN_OUT_LENGTH;
  // Must follow the last module, since it raises the stored count only if no key or gift was
  // placed in the whole loop.
  pickups.finish();

  // The far edge of the last module: centre 40 and length 30 put the end piece at z 55.
  const glm::vec3 endAt = p + forward * (list.back().length / 2.0f);
  if (bonus) {
    InstantiateItemMap(mapItemFinalBonus.path, endAt, glm::quat(1, 0, 0, 0), &root);
  } else {
    // Set for ordinary levels only; a bonus build leaves the earlier total in place.
    totalAllyInMap = static_cast<float>(allies);
    InstantiateItemMap(BATTLE_END_GAME, endAt, yaw(tempoDirectionAngle), &root);
  }
  if (hooks.displayEnvironment) hooks.displayEnvironment(mapLength);
}
