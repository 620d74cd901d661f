#pragma once
// Moves the simulated networks' clocks to the game's wall clock once per frame. With settle
// on, the frame waits until each network has sent what is due, so the frame in which an
// answer reaches the game is the same on every run with the same clock and seed; off, answers
// arrive whenever the network's thread gets to them (as on a phone).
//
// A full-screen ad covers the app as on a phone, where the game is paused underneath: game time
// stands still (time scale 0, restored afterwards) and every sound pauses until it is gone.
#include "platform/ads/SimAdNetwork.h"
#include "platform/scene/Component.h"

#include <vector>

namespace pf {

class SimAdNetworkDriver : public Component {
public:
  std::vector<SimAdNetwork*> networks;  // not owned; they outlive the scene
  bool settle = true;

  uint32_t ticks() const override { return TickUpdate; }
  void awake() override;
  void update() override;
  void onDestroy() override;

  bool pausingGame() const { return pausing_; }

private:
  bool pausing_ = false;
  float savedTimeScale_ = 1.0f;
};

}  // namespace pf
