/*
 * Ends the battle as a win once a boss has rested on this plane for REST_SEC. Init() supplies the
 * battle; enter events record the boss colliders, stay events add up the time, and the last exit
 * resets it. The battle's isFinish flag is shared, so the first plane to close it stops the
 * others.
 */
#include "crowd/PlaneScore.h"

#include "crowd/BossController.h"
#include "crowd/EndGameBattle.h"
#include "crowd/Haptics.h"
#include "platform/core/Log.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Text3D.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

#include <fmt/format.h>

#include <algorithm>

void PlaneScore::awake() {
  // Kept so that SetScore() can undo the touch and win colours.
  if (pf::MeshRenderer* m = meshRenderer.get()) firstColor = m->color();
}

void PlaneScore::onDisable() {
  // A plane back in the pool starts its next battle untouched.
  touching_.clear();
  time = 0.0f;
  lastStep_ = -1.0;
}

void PlaneScore::SetScore(float s) {
  score = s;
  if (pf::Text3D* t = text.get()) t->text = fmt::format("{:.1f}", s);
  if (pf::MeshRenderer* m = meshRenderer.get()) m->setColor(firstColor);
}

void PlaneScore::Init(EndGameBattle& battle, glm::vec4 color) {
  batlleEndGame = &battle;
  nextColor = color;
}

BossController* PlaneScore::bossOf(const pf::Collider& c) const {
  return c.gameObject().getComponentInParent<BossController>();
}

bool PlaneScore::battleFinished() const {
  const EndGameBattle* b = batlleEndGame.get();
  // A plane without a battle counts as finished, so it neither lights up nor wins.
  return !b || b->isFinish;
}

void PlaneScore::onTriggerEnter(pf::Collider& other) {
  BossController* boss = bossOf(other);
  if (!boss) return;
  boss->Land();
  // Kept once per collider and only compared, not dereferenced.
  if (std::find(touching_.begin(), touching_.end(), &other) == touching_.end()) touching_.push_back(&other);
  if (!battleFinished())
    if (pf::MeshRenderer* m = meshRenderer.get()) m->setColor(nextColor);
}

void PlaneScore::onTriggerStay(pf::Collider& other) {
  if (!bossOf(other)) return;
  // Every boss collider on the plane reports this step; the step counts once.
  const double step = scene().time().fixedTime;
  // With three colliders and a 0.02 s step, time grows by 0.02, not 0.06.
  if (step == lastStep_) return;
  lastStep_ = step;
  time += scene().time().fixedDeltaTime;
  if (time >= REST_SEC && !battleFinished()) CloseAsWin();
}

void PlaneScore::onTriggerExit(pf::Collider& other) {
  touching_.erase(std::remove(touching_.begin(), touching_.end(), &other), touching_.end());
  // Lifting one limb keeps the count; only leaving entirely restarts it.
  if (touching_.empty()) time = 0.0f;
}

void PlaneScore::CloseAsWin() {
  EndGameBattle* b = batlleEndGame.get();
  if (!b || b->isFinish) return;
  haptics::Vibrate(VibrateKind::Vib_Max);
  // Set before EndGame() so that no other plane can win meanwhile.
  b->isFinish = true;
  b->restedPlane = index;
  if (pf::MeshRenderer* m = meshRenderer.get()) m->setColor(WIN_COLOUR);
  for (auto& c : confeti)
    if (pf::ParticleSystem* fx = c.get()) fx->play();
  pf::log::info("mylog: boss rests on plane {} ({:.1f})", index, score);
  b->EndGame(true);
}
