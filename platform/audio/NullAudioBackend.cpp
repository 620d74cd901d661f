/*
 * Simulates playback with arithmetic on timestamps instead of producing sound. Loading a clip
 * stores its length, playing stores a start time, and whether something sounds is worked out on
 * demand from the two, so nothing has to be ticked. Times are on an audio clock that stands still
 * during a global pause, while each voice also tracks its own pauses. The end of the code holds
 * the process-wide choice of backend, with an instance of this one as the fallback.
 */
#include "platform/audio/NullAudioBackend.h"

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/resource/Resources.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace pf {

// Walks the chunks until "data" and divides its size by the byte rate from "fmt ", which must
// therefore come first. With 176400 bytes per second, 352800 bytes of data give 2 s. The walk
// gives up after 64 chunks.
std::optional<float> wavLengthSec(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  char riff[12];
  if (!in.read(riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
    return std::nullopt;
  uint32_t byteRate = 0;
  for (int guard = 0; guard < 64; ++guard) {
    char id[4];
    uint32_t size = 0;
    if (!in.read(id, 4) || !in.read(reinterpret_cast<char*>(&size), 4)) return std::nullopt;
    if (std::memcmp(id, "fmt ", 4) == 0 && size >= 16) {
      char fmt[16];
      if (!in.read(fmt, 16)) return std::nullopt;
      std::memcpy(&byteRate, fmt + 8, 4);
      // 16 bytes of the chunk are already read; skip the rest, plus the pad byte that follows a
      // chunk of odd size.
      in.seekg(size - 16 + (size & 1), std::ios::cur);
    } else if (std::memcmp(id, "data", 4) == 0) {
      if (byteRate == 0) return std::nullopt;
      return static_cast<float>(size) / static_cast<float>(byteRate);
    } else {
      in.seekg(size + (size & 1), std::ios::cur);
    }
  }
  return std::nullopt;
}

AudioClipId NullAudioBackend::loadClip(std::string_view path) {
  if (auto it = clipIds_.find(path); it != clipIds_.end()) return it->second;
  // A failed path is remembered, so it is neither looked up nor logged again, even if the file
  // appears later.
  if (failed_.count(path)) return 0;
  Resources& res = resources_ ? *resources_ : resources();
  auto file = res.soundFile(path);
  if (!file) {
    failed_.emplace(std::string(path), true);
    log::warn("audio: no sound clip '{}'", path);
    return 0;
  }
  AudioClipInfo info;
  info.path = std::string(path);
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path becomes the name.
  info.name = info.path.substr(info.path.rfind('/') + 1);
  info.lengthSec = wavLengthSec(file->string()).value_or(1.0f);
  clips_.push_back(std::move(info));
  // Taken after the push, so the id is the index plus one and 0 stays free for "no clip".
  auto id = static_cast<AudioClipId>(clips_.size());
  clipIds_.emplace(std::string(path), id);
  return id;
}

const AudioClipInfo* NullAudioBackend::clipInfo(AudioClipId clip) const {
  return clip >= 1 && clip <= clips_.size() ? &clips_[clip - 1] : nullptr;
}

AudioSourceId NullAudioBackend::createSource() {
  AudioSourceId id = nextSource_++;
  sources_[id];
  return id;
}

void NullAudioBackend::destroySource(AudioSourceId source) { sources_.erase(source); }

// Wall time minus all global pauses, including one still running. Paused at 1000 with no earlier
// pauses, a reading at 1500 gives 1500 - 500 = 1000; resumed at 3000, a reading at 3500 gives 3500
// - 2000 = 1500.
double NullAudioBackend::audioMsAt(int64_t wallMs) const {
  const double now = static_cast<double>(wallMs);
  const double paused = pausedAllTotalMs_ + (pausedAll_ ? now - pausedAllSinceMs_ : 0.0);
  return now - paused;
}

// A paused voice is judged at the moment it was paused, so it does not run out meanwhile. A 2 s
// clip started at 1000 and paused from 1500 to 4500 ends at 6000, since 6000 - 1000 - 3000 reaches
// 2000. A looping voice never ends by itself.
bool NullAudioBackend::sounding(const Voice& v, double audioNowMs) const {
  if (v.loop) return true;
  const AudioClipInfo* info = clipInfo(v.clip);
  const double at = v.pausedAtAudioMs >= 0.0 ? v.pausedAtAudioMs : audioNowMs;
  return info && at - v.startedAudioMs - v.pausedTotalMs < info->lengthSec * 1000.0;
}

void NullAudioBackend::record(AudioPlayRecord r) {
  ++playCount_;
  // Dropping the older half at twice the kept size keeps appends amortised O(1).
  if (plays_.size() >= 2 * kPlayRecordsKept)
    plays_.erase(plays_.begin(), plays_.begin() + static_cast<std::ptrdiff_t>(plays_.size() - kPlayRecordsKept));
  plays_.push_back(std::move(r));
}

void NullAudioBackend::play(AudioSourceId source, AudioClipId clip, float volume, bool loop, bool music) {
  auto it = sources_.find(source);
  const AudioClipInfo* info = clipInfo(clip);
  if (it == sources_.end() || !info) return;
  // Only the voice of the other source ends; its one-shots go on.
  if (music)  // one music track for the game
    for (auto& [id, s] : sources_)
      if (s.voiceIsMusic && id != source) s.voice.reset();
  const int64_t wallMs = clock().nowMs();
  Voice v;
  v.clip = clip;
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.loop = loop;
  v.startedAudioMs = audioMsAt(wallMs);
  it->second.voice = v;
  it->second.voiceIsMusic = music;
  it->second.paused = false;
  record({info->name, source, v.volume, loop, false, music, wallMs});
}

void NullAudioBackend::playOneShot(AudioSourceId source, AudioClipId clip, float volume) {
  auto it = sources_.find(source);
  const AudioClipInfo* info = clipInfo(clip);
  if (it == sources_.end() || !info) return;
  const int64_t wallMs = clock().nowMs();
  const double now = audioMsAt(wallMs);
  auto& shots = it->second.oneShots;
  // Finished one-shots are dropped here, so a source that keeps firing them does not collect dead
  // voices.
  shots.erase(std::remove_if(shots.begin(), shots.end(), [&](const Voice& v) { return !sounding(v, now); }),
              shots.end());
  Voice v;
  v.clip = clip;
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.startedAudioMs = now;
  shots.push_back(v);
  record({info->name, source, v.volume, false, true, false, wallMs});
}

void NullAudioBackend::stop(AudioSourceId source) {
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  it->second.voice.reset();
  it->second.oneShots.clear();
  it->second.paused = false;
}

void NullAudioBackend::pauseVoice(Voice& v, double audioNowMs) {
  // A voice already paused keeps its first pause time; moving it would count the time in between
  // as played.
  if (v.pausedAtAudioMs < 0.0) v.pausedAtAudioMs = audioNowMs;
}

// Adds the finished pause to the voice's total and goes back to the negative "not paused" mark. A
// voice that was not paused is left alone.
void NullAudioBackend::resumeVoice(Voice& v, double audioNowMs) {
  if (v.pausedAtAudioMs < 0.0) return;
  v.pausedTotalMs += audioNowMs - v.pausedAtAudioMs;
  v.pausedAtAudioMs = -1.0;
}

void NullAudioBackend::pause(AudioSourceId source) {
  auto it = sources_.find(source);
  if (it == sources_.end() || it->second.paused) return;
  it->second.paused = true;
  const double now = audioNowMs();
  if (it->second.voice) pauseVoice(*it->second.voice, now);
  for (auto& v : it->second.oneShots) pauseVoice(v, now);
}

void NullAudioBackend::resume(AudioSourceId source) {
  auto it = sources_.find(source);
  if (it == sources_.end() || !it->second.paused) return;
  it->second.paused = false;
  const double now = audioNowMs();
  if (it->second.voice) resumeVoice(*it->second.voice, now);
  for (auto& v : it->second.oneShots) resumeVoice(v, now);
}

void NullAudioBackend::setVolume(AudioSourceId source, float volume) {
  auto it = sources_.find(source);
  if (it != sources_.end() && it->second.voice) it->second.voice->volume = std::clamp(volume, 0.0f, 1.0f);
}

// A global pause is not tested here: the audio clock stands still, so a clip cut off midway still
// counts as playing.
bool NullAudioBackend::isPlaying(AudioSourceId source) const {
  auto it = sources_.find(source);
  if (it == sources_.end() || it->second.paused) return false;
  const double now = audioNowMs();
  if (it->second.voice && sounding(*it->second.voice, now)) return true;
  for (auto& v : it->second.oneShots)
    if (sounding(v, now)) return true;
  return false;
}

void NullAudioBackend::pauseAll() {
  // A repeated call must not move the start of the pause, or the time before it would be lost from
  // the total.
  if (pausedAll_) return;
  pausedAll_ = true;
  pausedAllSinceMs_ = static_cast<double>(clock().nowMs());
}

void NullAudioBackend::resumeAll() {
  if (!pausedAll_) return;
  pausedAllTotalMs_ += static_cast<double>(clock().nowMs()) - pausedAllSinceMs_;
  pausedAll_ = false;
}

// Unlike isPlaying, this still names a voice whose source is paused partway through its clip.
std::optional<std::string> NullAudioBackend::voiceClip(AudioSourceId source) const {
  auto it = sources_.find(source);
  if (it == sources_.end() || !it->second.voice || !sounding(*it->second.voice)) return std::nullopt;
  // No null check is needed: play stores only ids that clipInfo knows, and clips are never
  // removed.
  return clipInfo(it->second.voice->clip)->name;
}

float NullAudioBackend::voiceVolume(AudioSourceId source) const {
  auto it = sources_.find(source);
  return it != sources_.end() && it->second.voice ? it->second.voice->volume : 0.0f;
}

AudioSourceId NullAudioBackend::musicSource() const {
  // The music flag outlives a stopped or finished voice, so the voice itself is checked too.
  for (auto& [id, s] : sources_)
    if (s.voiceIsMusic && s.voice && sounding(*s.voice)) return id;
  return 0;
}

namespace {
AudioBackend* installed = nullptr;
}

AudioBackend& audio() {
  // Built on the first call and kept until the process ends, so it retains its clips and sources
  // while another backend is installed.
  static NullAudioBackend fallback;
  return installed ? *installed : fallback;
}

void setAudioBackend(AudioBackend* backend) { installed = backend; }

}  // namespace pf
