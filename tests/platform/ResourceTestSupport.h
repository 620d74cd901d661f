#pragma once
// A throw-away assets folder for resource and template tests.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace testsupport {

class TempAssets {
public:
  TempAssets() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("stampede_assets_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_ / "assets");
  }
  ~TempAssets() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  // The assets root; its parent is a scratch folder outside it.
  std::filesystem::path root() const { return dir_ / "assets"; }
  std::filesystem::path outside() const { return dir_; }

  // Writes a file relative to the root (folders created).
  void write(const std::string& rel, const std::string& text) const { writeAt(root() / rel, text); }
  static void writeAt(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }

private:
  std::filesystem::path dir_;
};

}  // namespace testsupport
