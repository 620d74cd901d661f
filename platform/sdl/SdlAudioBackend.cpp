/*
 * Plays clips for numbered sources through SDL_mixer, which offers a pool of channels and a single
 * music stream. open must succeed before clips load or sounds start; without a device, those calls
 * do nothing. A source holds one main voice, a list of overlapping one-shots and possibly the
 * music. Since the mixer reuses channels, each start gets a serial, and owns compares it before a
 * channel is touched. Pausing works on two levels, per source and global, and resumeAll reconciles
 * them.
 */
#include "platform/sdl/SdlAudioBackend.h"

#include "platform/core/Log.h"
#include "platform/resource/Resources.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace pf {

namespace {
// Maps 0..1 to the mixer's 0..128 and clamps the rest: 0.5 gives 64, 1.5 gives 128.
int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// An unset variable becomes an empty string, because building a std::string from a null pointer is
// undefined.
std::string envOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

SoundOutputPlaces soundOutputPlacesFromEnvironment() {
  SoundOutputPlaces p;
  p.runtimeDir = envOr("XDG_RUNTIME_DIR");
  p.pulseServer = envOr("PULSE_SERVER");
  p.audioDriver = envOr("SDL_AUDIODRIVER");
  return p;
}

// Looks for signs of an output without opening a device. A named driver or sound server counts at
// once, unchecked; otherwise device nodes are tried first, then the sockets of the user's and the
// system's sound servers.
bool soundOutputLikely(const SoundOutputPlaces& places) {
  namespace fs = std::filesystem;
  if (!places.audioDriver.empty() || !places.pulseServer.empty()) return true;
  // The error_code overloads keep a missing or unreadable directory from throwing; the scan then
  // just ends and the next place is tried.
  std::error_code ec;
  if (fs::exists(fs::path(places.devDir) / "dsp", ec)) return true;
  for (fs::directory_iterator it(fs::path(places.devDir) / "snd", ec), end; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("pcm", 0) == 0) return true;
  if (!places.runtimeDir.empty()) {
    const fs::path run(places.runtimeDir);
    if (fs::exists(run / "pulse" / "native", ec) || fs::exists(run / "pipewire-0", ec)) return true;
  }
  return fs::exists(fs::path(places.systemRunDir) / "pulse" / "native", ec);
}

SdlAudioBackend::~SdlAudioBackend() { close(); }

// Calling it while already open returns true and ignores the new arguments. The channels argument
// is the number of sounds that can mix at once; the output itself is always requested as stereo.
bool SdlAudioBackend::open(int frequency, int channels) {
  if (open_) return true;
#ifdef __linux__
  if (!soundOutputLikely(soundOutputPlacesFromEnvironment())) {
    log::info("audio: no sound card and no sound server; the game runs silent");
    return false;
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::error("audio: SDL audio unavailable ({}); the game runs silent", SDL_GetError());
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(frequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    log::error("audio: cannot open the audio device ({}); the game runs silent", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int got = Mix_AllocateChannels(std::max(1, channels));
  // Sized by the count the mixer really granted, so a channel number it returns can index this
  // table directly.
  channelSerial_.assign(static_cast<size_t>(got), 0);
  open_ = true;
  return true;
}

void SdlAudioBackend::close() {
  if (!open_) return;
  // Playback has to stop before the chunks and music it reads from are freed, and both must be
  // freed before the mixer closes.
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  for (auto& c : clips_) {
    if (c.chunk) Mix_FreeChunk(c.chunk);
    if (c.music) Mix_FreeMusic(c.music);
    c.chunk = nullptr;
    c.music = nullptr;
  }
  clips_.clear();
  clipIds_.clear();
  // Forgetting failures gives those paths another try after the next open.
  failed_.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  open_ = false;
}

// Each path is loaded once and failures are remembered, so a bad path warns once. While closed it
// returns 0 without recording a failure, which lets the same path load later.
AudioClipId SdlAudioBackend::loadClip(std::string_view path) {
  if (auto it = clipIds_.find(path); it != clipIds_.end()) return it->second;
  if (!open_ || failed_.count(path)) return 0;
  auto file = resources_.soundFile(path);
  Mix_Chunk* chunk = file ? Mix_LoadWAV(file->string().c_str()) : nullptr;
  if (!chunk) {
    failed_.emplace(std::string(path), true);
    log::warn("audio: cannot load sound clip '{}'{}{}", path, file ? ": " : "", file ? Mix_GetError() : "");
    return 0;
  }
  Clip c;
  c.info.path = std::string(path);
  // Without a slash, rfind gives npos and adding 1 wraps to 0, so the whole path becomes the name.
  c.info.name = c.info.path.substr(c.info.path.rfind('/') + 1);
  c.file = file->string();
  c.chunk = chunk;
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // Mix_LoadWAV has converted the samples to the device format, so length follows from the
  // device's byte rate. At 44100 Hz, stereo, 16 bit, that is 176400 bytes a second, and 88200
  // bytes last 0.5 s.
  if (Mix_QuerySpec(&freq, &format, &channels) && freq > 0 && channels > 0) {
    const int bytes = SDL_AUDIO_BITSIZE(format) / 8;
    c.info.lengthSec = static_cast<float>(chunk->alen) / static_cast<float>(freq * channels * std::max(1, bytes));
  }
  clips_.push_back(std::move(c));
  // Ids are the index plus one, taken after the push, which leaves 0 free to mean no clip.
  auto id = static_cast<AudioClipId>(clips_.size());
  clipIds_.emplace(std::string(path), id);
  return id;
}

const AudioClipInfo* SdlAudioBackend::clipInfo(AudioClipId clip) const {
  return clip >= 1 && clip <= clips_.size() ? &clips_[clip - 1].info : nullptr;
}

AudioSourceId SdlAudioBackend::createSource() {
  AudioSourceId id = nextSource_++;
  sources_[id];
  return id;
}

void SdlAudioBackend::destroySource(AudioSourceId source) {
  // Stop first: once the entry is erased, nothing knows which channels belonged to the source.
  stop(source);
  sources_.erase(source);
}

// Tells whether a channel still carries this play. If a sound got channel 3 with serial 7 and a
// later one took channel 3 with serial 12, the first no longer matches, so its source cannot halt,
// pause or change the newcomer.
bool SdlAudioBackend::owns(const Play& p) const {
  return open_ && p.channel >= 0 && static_cast<size_t>(p.channel) < channelSerial_.size() &&
         channelSerial_[static_cast<size_t>(p.channel)] == p.serial;
}

void SdlAudioBackend::halt(Play& p) {
  if (owns(p)) Mix_HaltChannel(p.channel);
  p = Play{};
}

// There is one music stream for all sources, so it is halted only for a source whose hasMusic is
// set; play clears that flag on the previous owner when another source takes over.
void SdlAudioBackend::stopMusicOf(Source& s) {
  if (!s.hasMusic) return;
  s.hasMusic = false;
  Mix_HaltMusic();
  musicOwner_ = 0;
}

// Callers must have checked the clip id and stamp the serial themselves. Returns -1 when no
// channel is free, which is logged only the first time.
int SdlAudioBackend::startOnChannel(AudioClipId clip, float volume, bool loop) {
  int ch = Mix_PlayChannel(-1, clips_[clip - 1].chunk, loop ? -1 : 0);
  if (ch < 0) {
    if (!warnedNoChannel_) log::warn("audio: every mixer channel is busy; a sound was dropped");
    warnedNoChannel_ = true;
    return -1;
  }
  // A channel keeps the volume of its previous sound, so it is set at every start.
  Mix_Volume(ch, mixVolume(volume));
  // A sound started during a global pause waits, already assigned to its channel, for resumeAll.
  if (pausedAll_) Mix_Pause(ch);
  return ch;
}

// Replaces the source's main voice and music but lets its one-shots ring on.
void SdlAudioBackend::play(AudioSourceId source, AudioClipId clip, float volume, bool loop, bool music) {
  auto it = sources_.find(source);
  if (!open_ || it == sources_.end() || !clipInfo(clip)) return;
  Source& s = it->second;
  halt(s.voice);
  stopMusicOf(s);
  s.paused = false;
  if (music) {
    if (musicOwner_ && musicOwner_ != source)
      if (auto other = sources_.find(musicOwner_); other != sources_.end()) other->second.hasMusic = false;
    Clip& c = clips_[clip - 1];
    // Music needs its own handle besides the chunk; it is loaded at first use and kept until
    // close.
    if (!c.music) c.music = Mix_LoadMUS(c.file.c_str());
    if (!c.music || Mix_PlayMusic(c.music, loop ? -1 : 0) != 0) {
      log::warn("audio: cannot play '{}' as music: {}", c.info.path, Mix_GetError());
      return;
    }
    Mix_VolumeMusic(mixVolume(volume));
    if (pausedAll_) Mix_PauseMusic();
    s.hasMusic = true;
    musicOwner_ = source;
    return;
  }
  int ch = startOnChannel(clip, volume, loop);
  if (ch < 0) return;
  // Writes the same new serial to the channel and to the voice, which is what makes owns match.
  s.voice = {ch, channelSerial_[static_cast<size_t>(ch)] = nextSerial_++};
}

void SdlAudioBackend::playOneShot(AudioSourceId source, AudioClipId clip, float volume) {
  auto it = sources_.find(source);
  if (!open_ || it == sources_.end() || !clipInfo(clip)) return;
  auto& shots = it->second.oneShots;
  // Drops finished or displaced shots so the list does not grow. Mix_Playing also counts paused
  // channels, so paused shots stay listed.
  shots.erase(std::remove_if(shots.begin(), shots.end(),
                             [&](const Play& p) { return !owns(p) || !Mix_Playing(p.channel); }),
              shots.end());
  int ch = startOnChannel(clip, volume, false);
  if (ch < 0) return;
  shots.push_back({ch, channelSerial_[static_cast<size_t>(ch)] = nextSerial_++});
}

void SdlAudioBackend::stop(AudioSourceId source) {
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  halt(it->second.voice);
  for (auto& p : it->second.oneShots) halt(p);
  it->second.oneShots.clear();
  stopMusicOf(it->second);
  it->second.paused = false;
}

void SdlAudioBackend::pause(AudioSourceId source) {
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  it->second.paused = true;
  if (owns(it->second.voice)) Mix_Pause(it->second.voice.channel);
  for (auto& p : it->second.oneShots)
    if (owns(p)) Mix_Pause(p.channel);
  if (it->second.hasMusic) Mix_PauseMusic();
}

void SdlAudioBackend::resume(AudioSourceId source) {
  auto it = sources_.find(source);
  if (it == sources_.end() || !it->second.paused) return;
  // Cleared even during a global pause, since resumeAll pauses again whatever still has this flag.
  it->second.paused = false;
  if (pausedAll_) return;  // comes back with resumeAll
  if (owns(it->second.voice)) Mix_Resume(it->second.voice.channel);
  for (auto& p : it->second.oneShots)
    if (owns(p)) Mix_Resume(p.channel);
  if (it->second.hasMusic) Mix_ResumeMusic();
}

// Reaches the main voice and the music; one-shots keep the volume they started with.
void SdlAudioBackend::setVolume(AudioSourceId source, float volume) {
  auto it = sources_.find(source);
  if (it == sources_.end()) return;
  if (owns(it->second.voice)) Mix_Volume(it->second.voice.channel, mixVolume(volume));
  if (it->second.hasMusic) Mix_VolumeMusic(mixVolume(volume));
}

// A source paused on its own reports false, but a global pause does not change the answer, because
// the mixer counts paused sounds as playing.
bool SdlAudioBackend::isPlaying(AudioSourceId source) const {
  auto it = sources_.find(source);
  if (!open_ || it == sources_.end() || it->second.paused) return false;
  const Source& s = it->second;
  if (owns(s.voice) && Mix_Playing(s.voice.channel)) return true;
  for (auto& p : s.oneShots)
    if (owns(p) && Mix_Playing(p.channel)) return true;
  return s.hasMusic && musicOwner_ == source && Mix_PlayingMusic();
}

void SdlAudioBackend::pauseAll() {
  if (!open_ || pausedAll_) return;
  pausedAll_ = true;
  Mix_Pause(-1);
  Mix_PauseMusic();
}

void SdlAudioBackend::resumeAll() {
  if (!open_ || !pausedAll_) return;
  pausedAll_ = false;
  // Resumes every channel at once, so individually paused sources must be paused again afterwards.
  Mix_Resume(-1);
  Mix_ResumeMusic();
  // Sources paused on their own stay paused.
  for (auto& [id, s] : sources_) {
    if (!s.paused) continue;
    if (owns(s.voice)) Mix_Pause(s.voice.channel);
    for (auto& p : s.oneShots)
      if (owns(p)) Mix_Pause(p.channel);
    if (s.hasMusic) Mix_PauseMusic();
  }
}

}  // namespace pf
