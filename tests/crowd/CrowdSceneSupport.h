#pragma once
// The game scene without a level: its physics, tweens and sound player, the crowd reset to the
// main character at the origin, and helpers that put characters and hazards around it from the
// real templates.
#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "crowd/AllyStatus.h"
#include "game/GameScene.h"
#include "game/Utilities.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Collider.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/store/MemoryStore.h"
#include "platform/template/Instantiate.h"
#include "platform/template/Layers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace crowdtest {

struct CrowdScene : ::testing::Test {
  pf::MemoryStore store;
  pf::NullAudioBackend audio;
  pf::HeadlessRunner runner;
  std::unique_ptr<GameSceneParts> game;
  pf::Scene& scene = runner.scene();

  CrowdScene() {
    pf::setStore(&store);
    pf::setAudioBackend(&audio);
    game = buildGameScene(scene, {.buildLevel = false});
    runner.runFrames(1);  // the crowd resets to its main character at the origin
  }
  ~CrowdScene() override {
    game.reset();
    pf::setAudioBackend(nullptr);
    pf::setStore(nullptr);
  }

  AlliesController& crowd() { return *game->crowd; }
  pf::GameObject& hero() { return *crowd().MainChar(); }
  AllyStatus& status(pf::GameObject& m) { return *m.getComponent<AllyStatus>(); }

  // A neutral character from its template, standing at `at`; joined to the crowd if asked.
  pf::GameObject& character(glm::vec3 at, bool member) {
    pf::InstantiateOptions o;
    o.position = at;
    if (member) o.parent = &crowd().gameObject();
    pf::GameObject& c = *pf::instantiate(scene, "Characters/NeutralChar", o);
    if (member) {
      // As if it had been gathered: a member's collider layer, its gatherer spent.
      c.child(0)->layer = *pf::layerIndex(Utilities::ALLY_CHARACTER_LAYER);
      c.find("Gatherer")->setActive(false);
      crowd().OnCrowdGrowth();
    }
    return c;
  }
  // A deadly or fragile box volume (no parent, or under a plain root).
  pf::GameObject& volume(glm::vec3 at, const char* tag) {
    pf::GameObject& root = scene.createObject("Hazard");
    root.transform().setPosition(at);
    pf::GameObject& col = scene.createObject("Collider", &root);
    col.tag = tag;
    auto& box = col.addComponent<pf::BoxCollider>();
    box.size = {2.0f, 2.0f, 2.0f};
    box.isTrigger = true;
    return root;
  }
  pf::GameObject& destroyable(glm::vec3 at, bool markers) {
    if (markers) {
      pf::InstantiateOptions o;
      o.position = at;
      return *pf::instantiate(scene, "Obstacles/DestroyableBox", o);
    }
    pf::GameObject& root = volume(at, Utilities::OBSTACLE_STANDARD_COLLIDER_TAG);
    root.tag = Utilities::DESTROYABLE_OBSTACLE_TAG;
    return root;
  }
  int named(const std::string& name) const {
    int n = 0;
    for (pf::GameObject* r : scene.roots()) n += (r->name == name && !r->isPendingDestroy()) ? 1 : 0;
    return n;
  }
  int heard(const std::string& clip) const {
    int n = 0;
    for (const auto& p : audio.plays()) n += p.clip == clip ? 1 : 0;
    return n;
  }
  // Enough frames for a few physics steps and the effects' sounds.
  void step() { runner.runFrames(6); }
};

}  // namespace crowdtest
