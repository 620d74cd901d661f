#pragma once
// BaseEnemyObj: one fighting unit (blood, power, armor, kind) with its outfit anchor. A crowd
// character carries one; the army lists hold the same record as plain values (ArmyUnit).
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <string>
#include <vector>

namespace pf {
class Rigidbody;
}

class BaseEnemyObj : public pf::Component {
public:
  int typeEnemy = 0;  // 0 army soldier, 1 boss
  float blood = 0.0f;
  float power = 0.0f;
  float armor = 0.0f;
  int healthToMinus = 0;  // set by SetHealthToMinus, read by nothing
  float originBlood = 0.0f;
  pf::ObjectRef headAnchor;                 // where the outfit is attached; scene-set
  std::vector<pf::Rigidbody*> rigidbodies;  // the ragdoll, collected (and made kinematic) on the first frame

  void SetHealthToMinus(int damage) { healthToMinus = damage; }
  // {"typeEnemy":0,"blood":12.5,"power":10,"armor":2,"originBlood":12.5}: no spaces, keys in
  // this order, floats in the short form the army-list reader takes back.
  std::string toString() const;
  void copyData(const BaseEnemyObj& other);
  // Replaces the head item by the outfit template "Skin/" + itemName. An empty name changes
  // nothing; a name that is not an outfit item, or has no template, leaves the anchor empty.
  void EquipSkin(const std::string& itemName);

  void start() override;
};
