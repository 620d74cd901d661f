/*
 * Forwards a component's sound requests to the installed backend, creating its backend source
 * lazily on the first request that plays something. The id is meaningful only to the backend that
 * issued it, so the other calls first check that this backend is still the installed one and
 * otherwise do nothing.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

namespace pf {

AudioSourceId AudioSource::ensureSource() {
  // A backend installed after this source was created: move to it.
  if (backend_ != &audio()) {
    if (backend_ && id_) backend_->destroySource(id_);
    backend_ = &audio();
    id_ = backend_->createSource();
  }
  return id_;
}

void AudioSource::play() {
  if (mute || clip.empty()) return;
  AudioSourceId id = ensureSource();
  if (AudioClipId c = backend_->loadClip(clip)) backend_->play(id, c, std::clamp(volume, 0.0f, 1.0f), loop, music);
}

void AudioSource::stop() {
  if (backend_ == &audio() && id_) backend_->stop(id_);
}

void AudioSource::pause() {
  if (backend_ == &audio() && id_) backend_->pause(id_);
}

void AudioSource::unPause() {
  if (backend_ == &audio() && id_) backend_->resume(id_);
}

// The product is clamped, not the factors: volume 0.5 with scale 3 gives 1.5 and plays at 1.
void AudioSource::playOneShot(std::string_view clipPath, float volumeScale) {
  if (mute || clipPath.empty()) return;
  AudioSourceId id = ensureSource();
  if (AudioClipId c = backend_->loadClip(clipPath))
    backend_->playOneShot(id, c, std::clamp(volume * volumeScale, 0.0f, 1.0f));
}

bool AudioSource::isPlaying() const { return backend_ == &audio() && id_ && backend_->isPlaying(id_); }

void AudioSource::setVolume(float v) {
  volume = std::clamp(v, 0.0f, 1.0f);
  if (backend_ == &audio() && id_) backend_->setVolume(id_, volume);
}

// Runs on every enable, so re-enabling the object starts the clip again.
void AudioSource::onEnable() {
  if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
  if (backend_ == &audio() && id_) backend_->destroySource(id_);
  id_ = 0;
  backend_ = nullptr;
}

}  // namespace pf
