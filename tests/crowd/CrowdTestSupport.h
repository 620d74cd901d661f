#pragma once
// A bare crowd on a headless runner: a game master, the crowd object with its controller and
// movement, and members made of just their flags and a standard collider child. Enough for
// the crowd's own rules without templates, physics or a track.
#include "crowd/AlliesController.h"
#include "crowd/AlliesMovement.h"
#include "crowd/AllyStatus.h"
#include "game/GameMaster.h"
#include "game/Utilities.h"
#include "platform/runner/HeadlessRunner.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/MemoryStore.h"

#include <gtest/gtest.h>

#include <string>

namespace crowdtest {

struct BareCrowd : ::testing::Test {
  pf::MemoryStore store;
  pf::HeadlessRunner runner;
  pf::Scene& scene = runner.scene();
  GameMaster* gm = nullptr;
  AlliesController* crowd = nullptr;
  AlliesMovement* movement = nullptr;

  BareCrowd() { pf::setStore(&store); }
  ~BareCrowd() override { pf::setStore(nullptr); }

  // Builds the objects; the crowd resets to its main character on the first frame.
  void build() {
    pf::GameObject& master = scene.createObject("GameMaster");
    gm = &master.addComponent<GameMaster>();
    pf::GameObject& crowdObj = scene.createObject("AlliesCrowd");
    crowdObj.tag = Utilities::ALLIES_CROWD_TAG;
    crowd = &crowdObj.addComponent<AlliesController>();
    movement = &crowdObj.addComponent<AlliesMovement>();
    gm->alliesController = crowd;
    gm->alliesMovement = movement;
    runner.runFrames(1);
  }

  // A member standing at a world position (joined the way a gathered character joins).
  pf::GameObject& addMember(glm::vec3 at, const std::string& name = "Member") {
    pf::GameObject& m = scene.createObject(name, &crowd->gameObject());
    m.transform().setPosition(at);
    m.addComponent<AllyStatus>();
    pf::GameObject& collider = scene.createObject("StandardCollider", &m);
    collider.tag = Utilities::NEUTRAL_STANDARD_COLLIDER_TAG;
    return m;
  }

  pf::GameObject& mainChar() { return *crowd->MainChar(); }
  void startRun() { gm->ClickToStartGame(); }
};

}  // namespace crowdtest
