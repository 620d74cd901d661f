/*
 * Keeps a fixed stock of scenery pieces and lays them out anew for each track. Piece references
 * move between two lists: placing one takes it from free to use, and DisplayEnvironment starts by
 * handing everything in use back to free. The stock is filled on the first enable, so a display
 * call before that has nothing to place.
 */
#include "game/EnviromentController.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Instance.h"
#include "platform/template/Instantiate.h"
#include "progression/PlayerPrefsUtil.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

void EnviromentController::awake() { pf::claimInstance(Instance, this); }

void EnviromentController::onDestroy() { pf::releaseInstance(Instance, this); }

// The pool is built once; later enables (the level root toggling it) reuse it.
void EnviromentController::onEnable() {
  if (!filled_) fillPool();
}

void EnviromentController::fillPool() {
  // Set before the loop, so a template skipped here is not tried again on a later enable.
  filled_ = true;
  for (const pf::TemplateRef& t : pieceTemplates) {
    if (!t.resolved) {
      pf::log::warn("checkplay: scenery piece '{}' not loaded, skipped", t.path);
      continue;
    }
    for (int i = 0; i < kCopiesPerTemplate; ++i) {
      pf::InstantiateOptions o;
      o.parent = &gameObject();
      pf::GameObject& piece = pf::instantiate(scene(), *t.resolved, o);
      piece.setActive(false);
      free.push_back(piece.ref());
    }
  }
}

bool EnviromentController::placeRandomPiece(float z, float yawDeg) {
  if (free.empty()) return false;
  // k indexes free directly, so this relies on the upper bound being exclusive.
  const int k = pf::sharedRandom().rangeInt(0, static_cast<int>(free.size()));
  const pf::ObjectRef ref = free[static_cast<size_t>(k)];
  free.erase(free.begin() + k);
  use.push_back(ref);
  if (pf::GameObject* piece = scene().get(ref)) {
    piece->transform().setPosition({0.0f, 0.0f, z});
    piece->transform().setRotation(glm::quat(glm::radians(glm::vec3(0.0f, yawDeg, 0.0f))));
    piece->setActive(true);
  }
  return true;
}

void EnviromentController::DisplayEnvironment(float mapLength) {
  for (const pf::ObjectRef& ref : use) {
    if (pf::GameObject* piece = scene().get(ref)) piece->setActive(false);
    free.push_back(ref);
  }
  use.clear();

  const int variant = PlayerPrefsUtil::RunningPathType();
  for (const pf::ObjectRef& ref : enviromentType)
    if (pf::GameObject* o = scene().get(ref)) o->setActive(false);
  if (variant >= 0 && static_cast<size_t>(variant) < enviromentType.size())
    if (pf::GameObject* o = scene().get(enviromentType[static_cast<size_t>(variant)])) o->setActive(true);

  if (variant != 1) {
    for (const pf::ObjectRef& ref : free)
      if (pf::GameObject* piece = scene().get(ref)) piece->setActive(false);
    return;
  }
  // n stays fractional, so a partial stretch still gets its pair: 60 units give 2.4, hence k = 0,
  // 1, 2 and z = 0, 25, 50.
  const float n = mapLength / kPieceSpacing;
  if (n <= 0.0f) return;
  int shown = 0, wanted = 0;
  // One side is finished before the other starts, so a shortage falls on the turned side: 10 free
  // pieces on 200 units give 8 facing forward and 2 turned.
  for (int side = 0; side < 2; ++side)
    for (int k = 0; static_cast<float>(k) < n; ++k) {
      ++wanted;
      shown += placeRandomPiece(kPieceSpacing * static_cast<float>(k), side == 0 ? 0.0f : 180.0f) ? 1 : 0;
    }
  if (shown < wanted)
    pf::log::warn("checkplay: scenery pool holds {} pieces, a track of {:.0f} units wants {}", shown, mapLength, wanted);
}
