#pragma once
// Sound through SDL2_mixer: WAV/OGG clips decoded into chunks, effects on free mixer channels
// (so they overlap), the music track on the mixer's music stream. Main thread only; no mixer
// callbacks are used, so nothing runs on the audio thread but the mixer itself.
#include "platform/audio/AudioBackend.h"

#include <map>
#include <string>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace pf {

class Resources;

// Where sound could come out on Linux: an ALSA playback or OSS device under devDir ("/dev"),
// a PulseAudio or PipeWire socket under runtimeDir ($XDG_RUNTIME_DIR), or a named PulseAudio
// server. With none of them no audio device can open, and SDL's audio start-up and shutdown
// (which waits on its device-watch thread) are skipped.
struct SoundOutputPlaces {
  std::string devDir = "/dev";
  std::string systemRunDir = "/run";  // a system-wide PulseAudio daemon's socket
  std::string runtimeDir;   // empty: none
  std::string pulseServer;  // $PULSE_SERVER; empty: none
  std::string audioDriver;  // $SDL_AUDIODRIVER: a driver asked for by name is always tried
};
SoundOutputPlaces soundOutputPlacesFromEnvironment();
bool soundOutputLikely(const SoundOutputPlaces& places);

class SdlAudioBackend final : public AudioBackend {
public:
  explicit SdlAudioBackend(Resources& resources) : resources_(resources) {}
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  // Opens the audio device; false (logged) when there is none: the game then runs silent.
  bool open(int frequency = 44100, int channels = 32);
  void close();
  bool isOpen() const { return open_; }

  AudioClipId loadClip(std::string_view resourcePath) override;
  const AudioClipInfo* clipInfo(AudioClipId clip) const override;
  AudioSourceId createSource() override;
  void destroySource(AudioSourceId source) override;
  void play(AudioSourceId source, AudioClipId clip, float volume, bool loop, bool music) override;
  void playOneShot(AudioSourceId source, AudioClipId clip, float volume) override;
  void stop(AudioSourceId source) override;
  void pause(AudioSourceId source) override;
  void resume(AudioSourceId source) override;
  void setVolume(AudioSourceId source, float volume) override;
  bool isPlaying(AudioSourceId source) const override;
  void pauseAll() override;
  void resumeAll() override;
  bool isPausedAll() const override { return pausedAll_; }

private:
  struct Clip {
    AudioClipInfo info;
    std::string file;
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;  // loaded when first played as music
  };
  struct Play {
    int channel = -1;
    uint64_t serial = 0;  // the channel's play serial when this source started it
  };
  struct Source {
    Play voice;
    std::vector<Play> oneShots;
    bool hasMusic = false;
    bool paused = false;
  };
  int startOnChannel(AudioClipId clip, float volume, bool loop);
  bool owns(const Play& p) const;
  void halt(Play& p);
  void stopMusicOf(Source& s);

  Resources& resources_;
  bool open_ = false;
  std::vector<Clip> clips_;
  std::map<std::string, AudioClipId, std::less<>> clipIds_;
  std::map<std::string, bool, std::less<>> failed_;
  std::map<AudioSourceId, Source> sources_;
  AudioSourceId nextSource_ = 1;
  AudioSourceId musicOwner_ = 0;
  std::vector<uint64_t> channelSerial_;
  uint64_t nextSerial_ = 1;
  bool pausedAll_ = false;
  bool warnedNoChannel_ = false;
};

}  // namespace pf
