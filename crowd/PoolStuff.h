#pragma once
// PoolStuff: the pool of score planes. The battle takes 200 at each start and gives them back
// when its arena goes; 250 are made up front (on the first frame, or on the first request if
// that comes sooner) and the pool grows when it runs dry.
#include "platform/scene/Component.h"
#include "platform/template/TemplateRef.h"

#include <glm/vec3.hpp>

#include <vector>

class PlaneScore;

class PoolStuff : public pf::Component {
public:
  static inline PoolStuff* Instance = nullptr;
  static constexpr int PREMADE = 250;

  pf::TemplateRef planeTemplate;  // "ScorePlane"
  std::vector<PlaneScore*> planeUse;
  std::vector<PlaneScore*> planeFree;

  // A plane placed at pos with Euler rotation rot (degrees); hidden, for the caller to show.
  // One made because the pool was empty is not tracked in planeUse. Null when the template
  // cannot make a plane.
  PlaneScore* SpawnPlane(glm::vec3 pos, glm::vec3 rot);
  void DeSpawn(PlaneScore& plane);

  void awake() override;
  void start() override;
  void onDestroy() override;

private:
  void fill();
  PlaneScore* make();
  bool filled_ = false;
};
