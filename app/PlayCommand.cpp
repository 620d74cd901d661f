// `stampede`: runs the game. Until the window front end lands it runs the headless loop.
#include "app/Commands.h"
#include "platform/runner/HeadlessRunner.h"

#include <cstdio>

namespace app {

CommandRun addPlayCommand(CLI::App& root) {
  struct Options {
    int frames = 600;
    uint32_t seed = 1;
  };
  auto opt = std::make_shared<Options>();
  root.add_option("--frames", opt->frames, "frames to run headless")->capture_default_str();
  root.add_option("--seed", opt->seed, "seed of the shared random source")->capture_default_str();
  return [opt] {
    pf::HeadlessRunner runner({.seed = opt->seed});
    runner.runFrames(opt->frames);
    std::printf("ran %d frames headless, %zu objects, scene hash %016llx\n", opt->frames,
                runner.scene().objectCount(),
                static_cast<unsigned long long>(runner.scene().stateHash()));
    return 0;
  };
}

}  // namespace app
