// Animator, animation clip and material files as the game reads them: through Resources (its
// size and depth limits) from a file in a scratch assets folder, then the file's own parser;
// and templates built into a scene, so every component's field reader meets the bytes.
// Any bytes load or are refused with a reason; none crash. These readers need the whole engine
// library, so they run in the suite's fixed-run driver (tests/game/LevelFuzzTest.cpp) only.
#include "fuzz/FuzzCheck.h"
#include "platform/anim/AnimationClip.h"
#include "platform/core/JsonDepth.h"
#include "platform/anim/AnimatorController.h"
#include "platform/render/Material.h"
#include "platform/resource/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/template/Instantiate.h"
#include "platform/template/MaterialFile.h"
#include "platform/template/Template.h"
#include "game/content/ContentComponents.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace contentfuzz {

// One scratch assets folder per process, holding the input as "Fuzz/Input.json" and the real
// clips an animator may name.
struct ScratchFolder {
  std::filesystem::path dir;
  ScratchFolder() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("stampede_contentfuzz_" + std::to_string(rd()));
    std::filesystem::create_directories(dir / "Fuzz");
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

inline const std::filesystem::path& root() {
  static const ScratchFolder scratch;
  return scratch.dir;
}

inline void write(const uint8_t* data, size_t size) {
  std::ofstream out(root() / "Fuzz/Input.json", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace contentfuzz

int fuzzAnimatorFile(const uint8_t* data, size_t size) {
  contentfuzz::write(data, size);
  pf::Resources res(contentfuzz::root());
  const nlohmann::json* doc = res.loadJson("Fuzz/Input");
  if (!doc) return 0;
  std::string why;
  const auto controller = pf::parseAnimatorController(*doc, res, &why);
  FUZZ_CHECK(controller || !why.empty());
  std::string clipWhy;
  const auto clip = pf::parseAnimationClip(*doc, &clipWhy);
  FUZZ_CHECK(clip || !clipWhy.empty());
  return 0;
}

int fuzzMaterialFile(const uint8_t* data, size_t size) {
  contentfuzz::write(data, size);
  pf::Resources res(contentfuzz::root());
  pf::MaterialLibrary library;
  std::vector<std::string> errors;
  const bool ok = pf::loadMaterialFile(res, "Fuzz/Input", library, &errors);
  FUZZ_CHECK(ok || !errors.empty());
  return 0;
}

namespace contentfuzz {

// Byte mutations mostly break the JSON before a field reader sees it; this swaps leaf values of
// a document that parses for hostile ones (wrong types, extremes, paths out of the folder),
// chosen by a hash of the input, so the same input gives the same document.
inline void perturb(nlohmann::json& j, uint64_t& h) {
  auto next = [&h] {
    h ^= h << 13;
    h ^= h >> 7;
    h ^= h << 17;
    return h;
  };
  if (j.is_structured()) {
    for (auto& v : j) perturb(v, h);
    return;
  }
  if (next() % 3 != 0) return;
  static const nlohmann::json hostile[] = {
      nullptr, -1, 0, 2147483647, -2147483647 - 1, 1e308, -1e308, 4294967296.0, "", "x", true,
      nlohmann::json::array(), nlohmann::json::object(), nlohmann::json::array({1, 2, 3}),
      "../../etc/passwd", "/abs", std::string(300, 'a'), "#zzzzzz", -0.0};
  j = hostile[next() % std::size(hostile)];
}

inline void build(const std::string& text) {
  std::vector<std::string> errors;
  const auto t = pf::parseTemplateText(text, "Fuzz/Input", "Fuzz/Input.json", errors);
  if (!t) return;
  pf::Resources res(root());
  pf::Scene scene;
  pf::TemplateReport report;
  pf::InstantiateOptions options;
  options.inactive = true;  // fields read, nothing wakes
  options.resources = &res;
  options.report = &report;
  pf::instantiate(scene, *t, options);
  FUZZ_CHECK(scene.objectCount() >= 1);
}

}  // namespace contentfuzz

// The game's own components are registered once; an unknown type is skipped with a warning.
int fuzzComponentFields(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    registerContentComponents();
    return true;
  }();
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  contentfuzz::build(text);
  if (pf::jsonNestingDepth(text) > pf::kMaxJsonDepth) return 0;  // refused whole above
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return 0;
  uint64_t h = std::hash<std::string>{}(text) | 1;
  contentfuzz::perturb(doc, h);
  contentfuzz::build(doc.dump());
  return 0;
}
