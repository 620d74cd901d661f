#pragma once
// The seam to the sound output: clips loaded by resource path, sources that each own one
// voice (play replaces it) plus any number of overlapping one-shots, and one music track for
// the whole game (starting music on any source ends the music playing on another).
// Main thread only. Volumes are factors 0..1 (clamped).
#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

using AudioClipId = uint32_t;    // 0: no clip
using AudioSourceId = uint32_t;  // 0: no source

struct AudioClipInfo {
  std::string name;  // the file name without extension ("Punch2"), the name sounds are asked by
  std::string path;  // resource path ("Sounds/Punch2")
  float lengthSec = 0.0f;
};

class AudioBackend {
public:
  virtual ~AudioBackend() = default;

  // Loads a clip once; 0 (logged once) when the file is missing, unsafe or undecodable.
  virtual AudioClipId loadClip(std::string_view resourcePath) = 0;
  virtual const AudioClipInfo* clipInfo(AudioClipId clip) const = 0;

  virtual AudioSourceId createSource() = 0;
  virtual void destroySource(AudioSourceId source) = 0;  // stops what it plays

  // Replaces the source's voice. music: play as the game's single music track.
  virtual void play(AudioSourceId source, AudioClipId clip, float volume, bool loop, bool music) = 0;
  // Plays once beside everything else the source plays.
  virtual void playOneShot(AudioSourceId source, AudioClipId clip, float volume) = 0;
  virtual void stop(AudioSourceId source) = 0;  // the voice and the one-shots
  virtual void pause(AudioSourceId source) = 0;
  virtual void resume(AudioSourceId source) = 0;
  virtual void setVolume(AudioSourceId source, float volume) = 0;  // the voice's volume
  // The voice or a one-shot is sounding (a paused source is not playing).
  virtual bool isPlaying(AudioSourceId source) const = 0;

  // Pauses and resumes every sound of the game (app in background, rewarded ads).
  virtual void pauseAll() = 0;
  virtual void resumeAll() = 0;
  virtual bool isPausedAll() const = 0;
};

// The backend sources play through. A NullAudioBackend until the app installs a real one;
// the pointer is not owned. nullptr restores the null backend.
AudioBackend& audio();
void setAudioBackend(AudioBackend* backend);

}  // namespace pf
