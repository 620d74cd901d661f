// The stampede executable. For now it runs the headless game loop and prints what happened;
// the window front end and the designer tools plug in here as subcommands.
#include "platform/core/Log.h"
#include "platform/runner/HeadlessRunner.h"

#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
  CLI::App app{"Stampede"};
  int frames = 600;
  uint32_t seed = 1;
  app.add_option("--frames", frames, "frames to run headless")->capture_default_str();
  app.add_option("--seed", seed, "seed of the shared random source")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  pf::HeadlessRunner runner({.seed = seed});
  runner.runFrames(frames);
  std::printf("ran %d frames headless, %zu objects, scene hash %016llx\n", frames,
              runner.scene().objectCount(),
              static_cast<unsigned long long>(runner.scene().stateHash()));
  return 0;
}
