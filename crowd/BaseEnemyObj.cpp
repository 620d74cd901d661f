#include "crowd/BaseEnemyObj.h"

#include "game/level/NumberFormat.h"
#include "platform/core/Log.h"
#include "platform/physics/Physics.h"
#include "platform/resource/ResourcePath.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"

#include <fmt/format.h>

void BaseEnemyObj::start() {
  rigidbodies = gameObject().getComponentsInChildren<pf::Rigidbody>(true);
  // The ragdoll stays off until the end battle releases it.
  for (pf::Rigidbody* body : rigidbodies) body->setKinematic(true);
}

std::string BaseEnemyObj::toString() const {
  // The record's own placeholders, wrapped in braces.
  return "{" +
         fmt::format(R"("typeEnemy":{0},"blood":{1},"power":{2},"armor":{3},"originBlood":{4})", typeEnemy,
                     formatNumberG7(blood), formatNumberG7(power), formatNumberG7(armor),
                     formatNumberG7(originBlood)) +
         "}";
}

void BaseEnemyObj::copyData(const BaseEnemyObj& other) {
  typeEnemy = other.typeEnemy;
  blood = other.blood;
  power = other.power;
  armor = other.armor;
  originBlood = other.originBlood;
}

void BaseEnemyObj::EquipSkin(const std::string& itemName) {
  if (itemName.empty()) return;
  pf::GameObject* anchor = scene().get(headAnchor);
  if (!anchor) return;
  for (size_t i = anchor->childCount(); i-- > 0;) {
    pf::GameObject& old = *anchor->child(i);
    old.transform().setParent(nullptr);
    scene().destroy(old);
  }
  pf::log::info("EquipSkin {}", itemName);
  if (itemName == "head0") return;  // the stored "no outfit"
  // The name comes from the store (and so from remote data): only an outfit item name may
  // become a resource path.
  const auto path = pf::outfitModelPath(itemName);
  if (!path) return;
  pf::InstantiateOptions options;
  options.parent = anchor;
  if (!pf::instantiate(scene(), *path, options))
    pf::log::info("EquipSkin: no outfit template {}", *path);
}
