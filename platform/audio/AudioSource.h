#pragma once
// A sound emitter on a scene object: one clip on its own voice (play replaces it) plus
// overlapping one-shots. A source marked music plays its clip as the game's one music track.
// Sounds are not positional. Disabling or destroying the source stops it.
#include "platform/audio/AudioBackend.h"
#include "platform/scene/Component.h"

#include <string>
#include <string_view>

namespace pf {

class AudioSource : public Component {
public:
  std::string clip;  // resource path ("Sounds/BattleCrowd")
  float volume = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  bool music = false;
  bool mute = false;  // requests are dropped while muted

  void play();
  void stop();
  void pause();
  void unPause();
  // Plays clipPath once at volume x volumeScale, overlapping whatever this source plays.
  void playOneShot(std::string_view clipPath, float volumeScale = 1.0f);
  bool isPlaying() const;
  // Changes the volume, also of the clip playing now.
  void setVolume(float v);

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

private:
  AudioSourceId ensureSource();
  AudioBackend* backend_ = nullptr;  // the one the source was created on
  AudioSourceId id_ = 0;
};

// Declares "AudioSource" to the template registry: clip, volume, loop, playOnAwake, music.
class ComponentRegistry;
void registerAudioComponents(ComponentRegistry& registry);

}  // namespace pf
