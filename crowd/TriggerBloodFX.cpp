/*
 * Turns a tagged collision into a themed splash that is placed, recoloured, played and later
 * destroyed.
 */
#include "crowd/TriggerBloodFX.h"

#include "crowd/ThemeColours.h"
#include "platform/physics/Collision.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"

void TriggerBloodFX::onCollisionEnter(const pf::Collision& collision) {
  if (!canPlay || !collision.otherObject || !collision.otherObject->compareTag("BloodCollision")) return;
  canPlay = false;
  // The cooldown starts before the template check, so a hit without a template uses it up too.
  invoke("canPlay", kCooldownSec, [this] { canPlay = true; });
  if (!bloodFxTemplate) return;
  // A collision that reports no contact points puts the splash at this object's own position.
  const glm::vec3 at = collision.contacts.empty() ? transform().position() : collision.contacts.front().point;
  pf::GameObject& fx = pf::instantiate(scene(), *bloodFxTemplate.resolved,
                                       {.position = at, .rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)});
  themeColours::paintEnemySplash(scene(), fx);
  // Holds references, not pointers, because the splash is destroyed while this list stays until
  // the next one.
  subDeathFX.clear();
  if (pf::GameObject* decal = fx.child(0)) {
    subDeathFX.push_back(decal->ref());
    if (pf::GameObject* inner = decal->child(0)) subDeathFX.push_back(inner->ref());
  }
  themeColours::playEffects(fx);
  scene().destroy(fx, kLingerSec);
}
