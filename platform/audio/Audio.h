#pragma once
// The audio module: the backend seam (AudioBackend, installed with setAudioBackend), the
// silent recording backend for tests (NullAudioBackend) and the AudioSource component.
// The SDL2_mixer backend lives in platform/sdl/SdlAudioBackend.h (library platform_sdl).
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
