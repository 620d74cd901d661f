#pragma once
// AlliesController: owns the player's crowd. The crowd is the object this component sits on;
// its direct children are the members. This is the part the game flow needs: the reset to a
// single main character and the member list with its centre character. Gathering, deaths
// and the outermost members grow here with the crowd's own work.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"
#include "platform/template/TemplateRef.h"

#include <vector>

namespace pf {
class GameObject;
}
class GameMaster;
class AllyStatus;

class AlliesController : public pf::Component {
public:
  static inline AlliesController* Instance = nullptr;

  pf::Ref<GameMaster> gameMaster;  // scene-set; falls back to GameMaster::Instance
  pf::ObjectRef deadCharsContainer;
  pf::TemplateRef heroTemplate;    // the main character; scene-set

  // Removes every member and creates the main character "MainChar" at the world origin.
  // Called on the crowd's first frame and by the game master's reset.
  void Reset();
  // Rebuilds the member list from the crowd object's children, in child order.
  void UpdateCrowdMembers();
  // A listed member is being freed: drop it from the lists so nothing points at it.
  void forgetMember(AllyStatus& member);

  // Living members, in child order. Resolved each call; members that died since the last
  // rebuild are skipped.
  std::vector<pf::GameObject*> AlliesCrowd() const;
  size_t memberCount() const { return alliesCrowd_.size(); }
  // The member the camera follows; nullptr while the crowd is empty.
  pf::GameObject* CenterChar() const;
  pf::GameObject* MainChar() const;

  void awake() override;
  void start() override;
  void onDestroy() override;

private:
  pf::GameObject& createMainChar();

  std::vector<pf::ObjectRef> alliesCrowd_;
  pf::ObjectRef centerChar_;
  pf::ObjectRef mainChar_;
};
