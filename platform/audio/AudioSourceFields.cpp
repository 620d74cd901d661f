/*
 * Registers AudioSource with the template registry and binds its six public settings by name; the
 * backend pointer and source id stay private to the component.
 */
#include "platform/audio/AudioSource.h"
#include "platform/template/ComponentRegistry.h"

namespace pf {

void registerAudioComponents(ComponentRegistry& registry) {
  registry.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("music", &AudioSource::music)
      .field("mute", &AudioSource::mute);
}

}  // namespace pf
