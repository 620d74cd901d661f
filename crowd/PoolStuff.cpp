/*
 * Keeps score planes ready for reuse and hands them out hidden. start() and SpawnPlane() both go
 * through fill(), whose flag makes the batch once, so it does not matter which runs first.
 * SpawnPlane() moves a plane from the free list to the in-use list, and DeSpawn() hides it and
 * moves it back.
 */
#include "crowd/PoolStuff.h"

#include "crowd/PlaneScore.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"


#include <algorithm>

void PoolStuff::awake() { pf::claimInstance(Instance, this); }

void PoolStuff::onDestroy() { pf::releaseInstance(Instance, this); }

void PoolStuff::start() { fill(); }

PlaneScore* PoolStuff::make() {
  if (!planeTemplate.resolved) return nullptr;
  pf::InstantiateOptions o;
  o.parent = &gameObject();
  o.inactive = true;  // nothing wakes until the battle shows it
  pf::GameObject& root = pf::instantiate(scene(), *planeTemplate.resolved, o);
  PlaneScore* p = root.getComponent<PlaneScore>();
  if (!p) {
    pf::log::error("mylog: plane template {} has no PlaneScore", planeTemplate.path);
    scene().destroy(root);
  }
  return p;
}

void PoolStuff::fill() {
  if (filled_) return;
  // Set before the template check, so a missing template is logged here once and not again on each
  // request.
  filled_ = true;
  if (!planeTemplate.resolved) {
    pf::log::error("mylog: score-plane pool has no template ({})", planeTemplate.path);
    return;
  }
  planeFree.reserve(PREMADE);
  for (int i = 0; i < PREMADE; ++i)
    if (PlaneScore* p = make()) {
      p->gameObject().setActive(false);
      planeFree.push_back(p);
    }
}

PlaneScore* PoolStuff::SpawnPlane(glm::vec3 pos, glm::vec3 rot) {
  fill();
  PlaneScore* p = nullptr;
  if (planeFree.empty()) {
    p = make();
    // This plane is in neither list until DeSpawn() adds it to planeFree, which is how the pool
    // grows.
    if (p) p->gameObject().setActive(false);
  } else {
    p = planeFree.front();
    planeFree.erase(planeFree.begin());
    planeUse.push_back(p);
  }
  if (!p) return nullptr;
  p->transform().setPosition(pos);
  p->transform().setEulerAngles(rot);
  return p;
}

void PoolStuff::DeSpawn(PlaneScore& plane) {
  plane.gameObject().setActive(false);
  // The search keeps a plane returned twice from being listed twice and then handed to two
  // callers.
  if (std::find(planeFree.begin(), planeFree.end(), &plane) == planeFree.end()) planeFree.push_back(&plane);
  planeUse.erase(std::remove(planeUse.begin(), planeUse.end(), &plane), planeUse.end());
}
