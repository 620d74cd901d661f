#pragma once
// Writes small clip and controller documents into a scratch assets folder so animator tests
// read their data through the same loaders as the game.
#include "platform/anim/AnimatorController.h"
#include "platform/resource/Resources.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace animtest {

class ScratchAssets {
public:
  explicit ScratchAssets(const std::string& name)
      // One folder per process: ctest runs each test in its own process, in parallel.
      : root_(std::filesystem::path(STAMPEDE_BINARY_DIR) / "test_assets" /
              (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    pf::clearAnimationCache();
  }
  ~ScratchAssets() {
    pf::clearAnimationCache();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  void write(const std::string& resourcePath, const nlohmann::json& doc) {
    auto file = root_ / (resourcePath + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << doc.dump(1);
  }
  pf::Resources& resources() {
    if (!resources_) resources_ = std::make_unique<pf::Resources>(root_);
    return *resources_;
  }
  std::shared_ptr<const pf::AnimatorController> controller(const std::string& path) {
    return pf::loadAnimatorController(resources(), path);
  }

private:
  std::filesystem::path root_;
  std::unique_ptr<pf::Resources> resources_;
};

}  // namespace animtest
