#pragma once
// A silent backend for tests and headless runs. It records every play request and estimates
// what is still sounding from each clip's length (read from the WAV header; 1 s for other
// formats) and the injectable wall clock (platform/core/Clock.h), which the headless runner
// advances with its frames. Each request reads the clock once. The record keeps the latest
// requests only (at least kPlayRecordsKept), so a long run does not grow it without bound.
#include "platform/audio/AudioBackend.h"
#include "platform/core/Clock.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pf {

class Resources;

struct AudioPlayRecord {
  std::string clip;  // clip name ("Punch2")
  AudioSourceId source = 0;
  float volume = 1.0f;
  bool loop = false;
  bool oneShot = false;
  bool music = false;
  int64_t timeMs = 0;  // wall clock at the request
};

class NullAudioBackend final : public AudioBackend {
public:
  // resources: where clips are located; nullptr uses the process's resources().
  explicit NullAudioBackend(Resources* resources = nullptr) : resources_(resources) {}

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

  static constexpr size_t kPlayRecordsKept = 2048;
  // The latest requests, oldest first: every request when there were no more than
  // kPlayRecordsKept, else at least that many of the latest.
  const std::vector<AudioPlayRecord>& plays() const { return plays_; }
  // Every request since construction or clearPlays(), counted also when its record was dropped.
  uint64_t playCount() const { return playCount_; }
  void clearPlays() {
    plays_.clear();
    playCount_ = 0;
  }
  // The source's voice clip name while it sounds, nullopt otherwise.
  std::optional<std::string> voiceClip(AudioSourceId source) const;
  float voiceVolume(AudioSourceId source) const;
  // The source that holds the music track now (0: none).
  AudioSourceId musicSource() const;

private:
  struct Voice {
    AudioClipId clip = 0;
    float volume = 1.0f;
    bool loop = false;
    double startedAudioMs = 0.0;  // on the audio clock, which stops while everything is paused
    double pausedAtAudioMs = -1.0;  // >= 0 while this voice is paused
    double pausedTotalMs = 0.0;
  };
  struct Source {
    std::optional<Voice> voice;
    bool voiceIsMusic = false;
    std::vector<Voice> oneShots;
    bool paused = false;
  };
  double audioNowMs() const { return audioMsAt(clock().nowMs()); }
  // The audio clock at the given wall-clock reading.
  double audioMsAt(int64_t wallMs) const;
  bool sounding(const Voice& v) const { return sounding(v, audioNowMs()); }
  bool sounding(const Voice& v, double audioNowMs) const;
  void record(AudioPlayRecord r);
  void pauseVoice(Voice& v, double audioNowMs);
  void resumeVoice(Voice& v, double audioNowMs);

  Resources* resources_;
  std::vector<AudioClipInfo> clips_;  // id - 1
  std::map<std::string, AudioClipId, std::less<>> clipIds_;
  std::map<std::string, bool, std::less<>> failed_;
  std::map<AudioSourceId, Source> sources_;
  AudioSourceId nextSource_ = 1;
  std::vector<AudioPlayRecord> plays_;
  uint64_t playCount_ = 0;
  bool pausedAll_ = false;
  double pausedAllSinceMs_ = 0.0, pausedAllTotalMs_ = 0.0;
};

// Length in seconds of a RIFF/WAVE file from its header; nullopt when it is not one.
std::optional<float> wavLengthSec(const std::string& file);

}  // namespace pf
