#pragma once
// Calls from the crowd into game pieces that are built elsewhere: pressure buttons, the end
// battle and the final bonus. Each hook is a no-op until its piece exists; the crowd's
// rules that lead to them (which contact presses a button, which animation event hits) are in
// place, so wiring a piece in is a change to its hook alone.
namespace pf {
class GameObject;
class Component;
}  // namespace pf

namespace trackHooks {
// A character's collider overlaps a "TriggerButton" collider; buttonRoot is that collider's
// parent, which carries the pressure button (the button fires once by itself).
void pressButton(pf::GameObject& buttonRoot);
}  // namespace trackHooks

// Defined with the end battle (EndGameBattle.cpp).
namespace battleHooks {
// The fighter's punch lands (animation events "Hit" and "LastHit").
void SendDamageToEnemy(pf::GameObject& battle);
// The last hit's slow motion (animation event "DoSlow").
void DoSlowMotion(pf::GameObject& battle);
}  // namespace battleHooks

// Defined with the final bonus (FinalBonusCtr.cpp).
namespace bonusHooks {
// The fighter's blow bursts the final-bonus chest (animation event "ExplosionChest"); the
// chest sequence runs on the component that received the event.
void DestroyChest(pf::Component& runner);
}  // namespace bonusHooks
