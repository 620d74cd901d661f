/*
 * Plays effects through short timed sequences and tracks directly on a second source. PlayOneShot
 * applies the sound setting and the gate, then playEffect counts the effect in, starts it after a
 * delay and counts it out. The sequences overlap and share playing and canPlay, which is how one
 * effect influences whether the next is accepted.
 */
#include "crowd/AudioManager.h"

#include "game/GameMaster.h"
#include "platform/audio/Audio.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instance.h"
#include "platform/scene/Scene.h"

#include <algorithm>

namespace {
std::string clipPath(const std::string& name) { return "Sounds/" + name; }
}  // namespace

void AudioManager::awake() {
  pf::claimInstance(Instance, this);
  if (!soundSource) soundSource = &gameObject().addComponent<pf::AudioSource>();
  if (!musicSource) {
    auto& music = gameObject().addComponent<pf::AudioSource>();
    music.music = true;
    musicSource = &music;
  }
}

void AudioManager::onDestroy() { pf::releaseInstance(Instance, this); }

bool AudioManager::soundOn() const {
  // Without a game master (tools, a bare test scene) nothing has switched sound off.
  const GameMaster* gm = GameMaster::Instance;
  return !gm || gm->isTurnOnAudio;
}

bool AudioManager::listed(const std::vector<std::string>& clips, const std::string& name) {
  return std::find(clips.begin(), clips.end(), name) != clips.end();
}

void AudioManager::PlayOneShotIfAny(const std::string& name, float volume) {
  if (AudioManager* a = Instance) a->PlayOneShot(name, volume);
}

// With 20 effects in flight a request still passes; with 21 it passes only while canPlay is false.
void AudioManager::PlayOneShot(const std::string& name, float volume) {
  if (!soundOn()) return;
  // An effect accepted but not started yet keeps the gate open, so a burst in one frame
  // (a crowd crossing a pad) is never cut short.
  if (playing > kMaxInFlight && canPlay) return;
  canPlay = false;
  startSequence(playEffect(name, volume));
}

// The name is taken by value because the sequence runs on after the caller's string may be gone.
pf::Sequence AudioManager::playEffect(std::string name, float volume) {
  if (!listed(soundsFX, name)) co_return;
  ++playing;
  co_await pf::waitSeconds(kStartDelaySec);
  canPlay = true;
  // The source is resolved after the wait, as it may have disappeared meanwhile; the count is
  // lowered either way.
  if (pf::AudioSource* source = soundSource.get()) source->playOneShot(clipPath(name), volume);
  co_await pf::waitSeconds(kHoldSec);
  // The slot is freed by time alone, whatever the length of the clip.
  --playing;
}

void AudioManager::Play(const std::string& name, bool isloop) {
  // A request refused here leaves the current track as it is and is not remembered for later.
  if (!soundOn() || !listed(musics, name)) return;
  pf::AudioSource* source = musicSource.get();
  if (!source) return;
  source->clip = clipPath(name);
  source->loop = isloop;
  source->play();
}

void AudioManager::Stop(const std::string&) {
  if (pf::AudioSource* source = musicSource.get()) source->stop();
}

void AudioManager::SetVolume(float volume) {
  if (pf::AudioSource* source = musicSource.get()) source->setVolume(volume);
}

// Acts on the whole audio system, not just on the two channels held here.
void AudioManager::PauseAudio() { pf::audio().pauseAll(); }

void AudioManager::ResumeAudio() { pf::audio().resumeAll(); }

void AudioManager::waitPlayMenyEffect() {
  canPlaymanyFx = false;
  startSequence(resetManyEffects());
}

// The flag returns after 0.1 s and the count drops by one 0.25 s after the start, stopping at 0.
pf::Sequence AudioManager::resetManyEffects() {
  co_await pf::waitSeconds(0.1f);
  canPlaymanyFx = true;
  co_await pf::waitSeconds(0.15f);
  if (count4PlayFireEndgame > 0) --count4PlayFireEndgame;
}
