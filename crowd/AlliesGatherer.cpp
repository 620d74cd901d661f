/*
 * Turns a neutral character into a crowd member on first touch. It works from the hierarchy: the
 * touching collider leads up to the crowd, this trigger's parent is the character, and once that
 * is re-parented the controller rebuilds its lists.
 */
#include "crowd/AlliesGatherer.h"

#include "crowd/AlliesController.h"
#include "crowd/AudioManager.h"
#include "crowd/Haptics.h"
#include "game/Utilities.h"
#include "platform/core/Random.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/template/Layers.h"

#include <string>

void AlliesGatherer::onTriggerEnter(pf::Collider& other) {
  // Two members touching it in one step: the first one gathers it.
  if (gathered_) return;
  pf::Transform* member = other.transform().parent();
  pf::Transform* crowdT = member ? member->parent() : nullptr;
  AlliesController* crowd = crowdT ? crowdT->gameObject().getComponent<AlliesController>() : nullptr;
  pf::Transform* character = transform().parent();
  // Returns with gathered_ still false, so a touch that led to no crowd does not use the trigger
  // up.
  if (!crowd || !character) return;
  gathered_ = true;
  alliesController = crowd;

  if (pf::GameObject* collider = scene().get(selfStandardCollider))
    collider->layer = pf::layerIndex(Utilities::ALLY_CHARACTER_LAYER).value_or(collider->layer);
  AudioManager::PlayOneShotIfAny("GatheringSound" + std::to_string(pf::sharedRandom().rangeInt(1, 3)), 0.6f);
  haptics::Vibrate(VibrateKind::Vib_Light);

  character->setParent(&crowd->transform(), true);
  // The rebuild reads the crowd's children, so it has to follow the setParent.
  crowd->OnCrowdGrowth();
  AudioManager::PlayOneShotIfAny("ConnectAllies", 0.7f);

  if (pf::ParticleSystem* bubble = emote.get(); bubble && !emoteMats.empty()) {
    // With three materials k must be 0 to 2; the index relies on the upper bound being exclusive.
    const int k = pf::sharedRandom().rangeInt(0, static_cast<int>(emoteMats.size()));
    bubble->edit().material = emoteMats[static_cast<size_t>(k)];
  }
  for (auto& fx : gathererFxs)
    if (pf::ParticleSystem* ps = fx.get()) ps->play();
  gameObject().setActive(false);
}
