#pragma once
// AudioManager: plays every sound of the game by name. Effects go through one channel and may
// overlap; tracks go through a second channel, one at a time. Everything is silent while the
// game master's music setting is off.
//
// The effect gate: a request is accepted while at most 20 effects are in flight (accepted and
// not yet 0.25 s old), or while another accepted effect has not started yet (the 0.05 s between
// acceptance and start), so a burst within one frame is never cut short.
#include "platform/scene/Component.h"
#include "platform/scene/ObjectRef.h"

#include <string>
#include <vector>

namespace pf {
class AudioSource;
}


class AudioManager : public pf::Component {
public:
  static inline AudioManager* Instance = nullptr;
  static constexpr int kMaxInFlight = 20;
  static constexpr float kStartDelaySec = 0.05f;
  static constexpr float kHoldSec = 0.2f;

  // Clip names, looked up by name in list order; each plays the file "Sounds/<name>".
  std::vector<std::string> soundsFX;  // effects; scene-set
  std::vector<std::string> musics;    // tracks; scene-set
  // The two channels; created on this object when the scene sets none.
  pf::Ref<pf::AudioSource> soundSource;
  pf::Ref<pf::AudioSource> musicSource;
  int playing = 0;          // effects accepted and not yet finished with
  bool canPlay = true;      // false from an effect's acceptance until it starts
  bool canPlaymanyFx = true;
  int count4PlayFireEndgame = 0;
  int count4MaxPlaySametime = 0;

  // Plays an effect once at volume (0..1), if the gate accepts it.
  void PlayOneShot(const std::string& name, float volume);
  // The same through Instance; nothing when there is no sound player.
  static void PlayOneShotIfAny(const std::string& name, float volume);
  // Starts the named track on the music channel, replacing the current one.
  void Play(const std::string& name, bool isloop);
  // Stops the music channel, whatever it plays (the name is not compared).
  void Stop(const std::string& name);
  void SetVolume(float volume);
  void PauseAudio();
  void ResumeAudio();
  void StopAllSound() {}
  void waitPlayMenyEffect();

  bool soundOn() const;

  void awake() override;
  void onDestroy() override;

private:
  pf::Sequence playEffect(std::string name, float volume);
  pf::Sequence resetManyEffects();
  static bool listed(const std::vector<std::string>& clips, const std::string& name);
};
