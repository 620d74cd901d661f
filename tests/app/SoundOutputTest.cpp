// Whether any sound can come out decides if SDL's audio is started at all (starting it on a
// machine without sound costs a device-watch thread that shutdown waits for).
#include "platform/sdl/SdlAudioBackend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(SoundOutput, FoundThroughADeviceASocketOrANamedServerOrDriver) {
  std::random_device rd;
  // Two random numbers in the name keep runs at the same time from deleting each other's folders.
  const fs::path root = fs::temp_directory_path() / ("stampede_sound_" + std::to_string(rd()) + std::to_string(rd()));
  struct Case {
    const char* name;
    std::vector<std::string> files;  // made under root
    std::string pulseServer, audioDriver;
    bool likely;
  };
  // The second and third rows share controlC0 and differ in pcmC0D0p, so it is the playback node
  // that turns the answer to true. The last two rows make no files, so the name alone must be
  // enough.
  const Case cases[] = {
      {"nothing at all", {}, "", "", false},
      {"a capture-only or control node is no output", {"dev/snd/controlC0", "dev/snd/timer"}, "", "", false},
      {"an ALSA playback device", {"dev/snd/controlC0", "dev/snd/pcmC0D0p"}, "", "", true},
      {"an OSS device", {"dev/dsp"}, "", "", true},
      {"the user's PulseAudio socket", {"user/pulse/native"}, "", "", true},
      {"the user's PipeWire socket", {"user/pipewire-0"}, "", "", true},
      {"a system-wide PulseAudio socket", {"run/pulse/native"}, "", "", true},
      {"a PulseAudio server by name", {}, "tcp:studio", "", true},
      {"a driver asked for by name", {}, "", "disk", true},
  };
  for (const Case& c : cases) {
    // Starts each case from an empty tree; a device file left by an earlier row would otherwise
    // make a later one come out true.
    fs::remove_all(root);
    for (const std::string& f : c.files) {
      // An ofstream does not create folders, so the parents come first. The files are plain and
      // empty: being there under the right name is all a row offers.
      fs::create_directories((root / f).parent_path());
      std::ofstream(root / f) << "";
    }
    pf::SoundOutputPlaces places;
    places.devDir = (root / "dev").string();
    places.systemRunDir = (root / "run").string();
    places.runtimeDir = (root / "user").string();
    places.pulseServer = c.pulseServer;
    places.audioDriver = c.audioDriver;
    EXPECT_EQ(pf::soundOutputLikely(places), c.likely) << c.name;
  }
  // The last row leaves nothing on disk, and remove_all on a missing path is no error, so this
  // holds whichever row comes last.
  fs::remove_all(root);
}

}  // namespace
