/*
 * Checks an assets folder in one pass and gathers problems as text instead of stopping at the
 * first. validateAssets() runs a Validator, which loads each template, walks its authored nodes,
 * builds it inactive in a throwaway scene and inspects the result. The walk also collects module
 * lists and unknown component types, which are judged after the last template. Outfit names and
 * level texts follow, and validateLevelData() adds its findings when the folder has a
 * LevelController.json.
 */
#include "game/content/AssetValidator.h"

#include "crowd/CrowdComponents.h"
#include "game/Utilities.h"
#include "game/level/ItemMapModel.h"
#include "game/level/LevelDataValidator.h"
#include "platform/render/Material.h"
#include "platform/resource/ResourcePath.h"
#include "platform/resource/Resources.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/Instantiate.h"
#include "platform/template/MaterialFile.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace {

using nlohmann::json;

// A tag added to Utilities must also be listed here, or templates using it fail validation. Lookup
// compares whole strings, so case and spaces matter.
const std::set<std::string>& knownTags() {
  static const std::set<std::string> tags = {
      "Untagged",
      "BloodCollision",  // impact splashes (death effects)
      Utilities::GAME_MASTER_TAG,
      Utilities::MAIN_CAMERA_TAG,
      Utilities::ALLIES_CROWD_TAG,
      Utilities::NEUTRAL_CHAR_TAG,
      Utilities::NEUTRAL_STANDARD_COLLIDER_TAG,
      Utilities::OBSTACLE_STANDARD_COLLIDER_TAG,
      Utilities::FRAGILE_OBSTACLE_STANDARD_COLLIDER,
      Utilities::RESCUING_AREA_COLLIDER_TAG,
      Utilities::DESTROYABLE_OBSTACLE_TAG,
      Utilities::TERRAIN_TAG,
      Utilities::ENDGAME_TRIGGER_COLLIDER_TAG,
      Utilities::BATTLE_TRIGGER_COLLIDER_TAG,
      Utilities::TRIGGER_BUTTON_TAG,
      Utilities::BULLET_TAG,
  };
  return tags;
}

// The slash test keeps sibling names apart: "Animations/Run" is in "Animations", while
// "AnimationsOld/Run" and the bare "Animations" are not.
bool inFolder(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Serves a single run, because run() moves the report out at the end. The registry is held by
// reference and must outlive the object.
class Validator {
public:
  Validator(const std::filesystem::path& root, pf::ComponentRegistry& registry)
      : res_(root), registry_(registry) {}

  AssetReport run() {
    pf::ensureContentMaterials(res_);
    for (const std::string& path : res_.list("", ".json")) {
      bool data = std::any_of(nonTemplateFolders().begin(), nonTemplateFolders().end(),
                              [&](const std::string& f) { return inFolder(path, f); });
      if (!data) checkTemplate(path);
    }
    // This waits for the template loop to finish, since walk() fills moduleLists_ as it goes. The
    // unknown types below are gathered the same way.
    for (const auto& [listOwner, lists] : moduleLists_) checkLists(listOwner, lists);
    checkSkins();
    checkLevelConfigs();
    // The users are kept in an ordered set, so the count is of distinct templates and the one
    // named first is the smallest path in string order.
    for (const auto& [type, users] : unknown_)
      report_.warnings.push_back(fmt::format("unknown component type '{}' skipped (not registered yet), used by {} template(s), first {}",
                                             type, users.size(), *users.begin()));
    return std::move(report_);
  }

private:
  // Holds its own copy of the component's fields, so the later list check does not depend on the
  // template staying loaded.
  struct ListRefs {
    std::string file;
    json fields;
  };

  void error(std::string msg) { report_.errors.push_back(std::move(msg)); }

  // Built inactive: fields are read and references resolved, but no behaviour wakes.
  pf::InstantiateOptions dryRun(pf::TemplateReport* report) {
    pf::InstantiateOptions o;
    o.inactive = true;
    o.resources = &res_;
    o.registry = &registry_;
    o.report = report;
    return o;
  }

  void checkTemplate(const std::string& path) {
    ++report_.templatesChecked;
    const pf::Template* t = res_.loadTemplate(path);
    if (!t) {
      // One problem per line, as the loader joins them.
      std::string all = res_.lastError();
      // Splits on newlines: "a\nb" gives "a" from 0, then start becomes 2 and "b" is the last
      // piece. The bound is <= rather than < so that an empty loader message still adds one error;
      // otherwise a template that failed to load would pass unnoticed.
      size_t start = 0;
      while (start <= all.size()) {
        size_t nl = all.find('\n', start);
        error(all.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
      }
      return;
    }
    // The walk reads the authored data before anything is built, because tags, node positions and
    // controller paths are checked on the template itself. The checks after instantiate() need
    // real components instead.
    walk(*t, t->root);

    pf::Scene scene;
    pf::TemplateReport tr;
    pf::GameObject& root = pf::instantiate(scene, *t, dryRun(&tr));
    for (auto& e : tr.errors) error(e);
    for (auto& type : tr.unknownTypes) unknown_[type].insert(t->resourcePath);
    checkModuleRecord(*t, root);
    const bool module = root.getComponent<ItemMapModel>() != nullptr;
    for (const std::string& f : hazardFaults(root, module)) error(fmt::format("{}: {}", t->file, f));
  }

  // Tags, misplaced records, materials and module lists, from the template's own data.
  void walk(const pf::Template& t, const pf::TemplateNode& n) {
    // Made only for a message: a full path per node would cost the square of the depth.
    auto where = [&] {
      std::string p = t.pathOf(n);
      return p.empty() ? std::string("<root>") : p;
    };
    if (n.tag && !knownTags().count(*n.tag)) error(fmt::format("{}: {}: unknown tag '{}'", t.file, where(), *n.tag));
    for (const auto& c : n.components) {
      // A pathId of 0 marks the root here, so a record on any other node is reported.
      if (c.type == "ItemMapModel" && n.pathId != 0)
        error(fmt::format("{}: {}: ItemMapModel must be on the template root", t.file, where()));
      // The map allows repeated keys, so two LevelController components in one template are both
      // kept and checked.
      if (c.type == "LevelController") moduleLists_.emplace(t.file, ListRefs{t.file, c.fields});
      // The animator loads its controller when it wakes, so a dry build cannot see a bad path.
      if (c.type == "Animator" && c.fields.contains("controller") && c.fields["controller"].is_string()) {
        const std::string path = c.fields["controller"].get<std::string>();
        if (!res_.exists(path, ".json"))
          error(fmt::format("{}: {}: Animator.controller: no controller '{}'", t.file, where(), path));
      }
    }
    for (const auto& ch : n.children) walk(t, ch);
  }

  void checkModuleRecord(const pf::Template& t, pf::GameObject& root) {
    auto* m = root.getComponent<ItemMapModel>();
    if (!m) return;
    const int kind = static_cast<int>(m->type);
    if (kind < 0 || kind > 4) error(fmt::format("{}: ItemMapModel.type: {} is not a module kind (0-4)", t.file, kind));
    // Written as a negated comparison so that NaN is rejected along with zero and negative
    // lengths.
    if (!(m->length > 0.0f)) error(fmt::format("{}: ItemMapModel.length: must be positive", t.file));
    if (m->pathRes != t.resourcePath)
      error(fmt::format("{}: ItemMapModel.pathRes: '{}' should be this template's path '{}'", t.file, m->pathRes,
                        t.resourcePath));
    const bool pickups = m->type == Map_item_type::Jumping || m->type == Map_item_type::Module ||
                         m->type == Map_item_type::Speed;
    if (pickups && m->itemAnchor.isNull())
      error(fmt::format("{}: ItemMapModel.itemAnchor: missing (keys and gifts are placed on this kind)", t.file));
  }

  // Kind of the module at path, or nullopt when it is no module template.
  std::optional<Map_item_type> kindOf(const std::string& path) {
    // Failures are remembered too: a stored nullopt means the path was tried and is no module, so
    // a path repeated across lists is loaded and built only once. The dry run below gets no
    // report, because this method answers only the question of kind.
    if (auto it = kinds_.find(path); it != kinds_.end()) return it->second;
    std::optional<Map_item_type> kind;
    if (const pf::Template* t = res_.loadTemplate(path)) {
      pf::Scene scene;
      pf::GameObject& root = pf::instantiate(scene, *t, dryRun(nullptr));
      if (auto* m = root.getComponent<ItemMapModel>()) kind = m->type;
    }
    kinds_[path] = kind;
    return kind;
  }

  // A field may hold one path or an array of paths, and an absent field is accepted. With a kind
  // given, every path must be a module of that kind; with nullopt, being a module is enough.
  void checkList(const ListRefs& owner, const char* field, std::optional<Map_item_type> kind) {
    if (!owner.fields.contains(field)) return;
    const json& v = owner.fields[field];
    std::vector<std::string> paths;
    if (v.is_string()) paths.push_back(v.get<std::string>());
    else if (v.is_array())
      for (auto& p : v)
        if (p.is_string()) paths.push_back(p.get<std::string>());
    if (v.is_array() && v.size() > 1000)
      error(fmt::format("{}: LevelController.{}: {} entries, only 1000 are addressable by module codes", owner.file,
                        field, v.size()));
    for (size_t i = 0; i < paths.size(); ++i) {
      std::optional<Map_item_type> got = kindOf(paths[i]);
      // An unresolved path has no kind to compare, so it is reported once and the loop moves on.
      if (!got) {
        error(fmt::format("{}: LevelController.{}[{}]: '{}' is not a track module (no template or no ItemMapModel)",
                          owner.file, field, i, paths[i]));
        continue;
      }
      if (kind && *got != *kind)
        error(fmt::format("{}: LevelController.{}[{}]: '{}' has kind {} but the list holds kind {}", owner.file,
                          field, i, paths[i], static_cast<int>(*got), static_cast<int>(*kind)));
    }
  }

  void checkLists(const std::string&, const ListRefs& owner) {
    checkList(owner, "startPieceTemplate", Map_item_type::Module_empty2);
    checkList(owner, "mapItemJump", Map_item_type::Jumping);
    checkList(owner, "mapItemModule", Map_item_type::Module);
    checkList(owner, "mapItemSpeed", Map_item_type::Speed);
    // These two lists may mix kinds, so only the presence of a module record is required.
    checkList(owner, "mapStart", std::nullopt);
    checkList(owner, "mapItemBonus", std::nullopt);
  }

  void checkSkins() {
    for (const std::string& p : res_.list("Skin", ".json")) {
      // Listed paths carry no extension, and 5 is the length of "Skin/": "Skin/head12" becomes
      // "head12". The icon loop below drops the 10 characters of "Skin/Icon/" in the same way.
      std::string name = p.substr(5);
      if (inFolder(p, "Skin/Icon")) continue;
      if (!pf::isOutfitItemName(name))
        error(fmt::format("{}.json: an outfit model must be named head + 1-2 digits", p));
    }
    for (const char* ext : {".png", ".jpg"})
      for (const std::string& p : res_.list("Skin/Icon", ext))
        if (!pf::isOutfitItemName(p.substr(10)))
          error(fmt::format("{}{}: an outfit icon must be named head + 1-2 digits", p, ext));
  }

  void checkLevelConfigs() {
    for (const std::string& p : res_.list("LevelConfig", ".txt")) {
      const std::string* text = res_.loadText(p);
      if (!text || text->size() <= 10) continue;  // 10 characters or fewer count as absent
      // The last argument turns exceptions off, so malformed text comes back as a discarded value
      // and is reported like any other error. Valid JSON that is an array or a plain value is
      // refused as well.
      auto doc = json::parse(*text, nullptr, false);
      if (doc.is_discarded() || !doc.is_object())
        error(fmt::format("{}.txt: not a JSON object (army description)", p));
    }
  }

  pf::Resources res_;
  pf::ComponentRegistry& registry_;
  AssetReport report_;
  std::multimap<std::string, ListRefs> moduleLists_;
  // Answers of kindOf() by path, with nullopt for paths that are not modules.
  std::map<std::string, std::optional<Map_item_type>> kinds_;
  std::map<std::string, std::set<std::string>> unknown_;  // type -> templates using it
};

}  // namespace

// run() skips .json files under these folders. A new folder of plain data documents has to be
// added here, or its files will be loaded as templates.
const std::vector<std::string>& nonTemplateFolders() {
  static const std::vector<std::string> folders = {"Animations", "Animators", "Materials", "LevelConfig", "Language"};
  return folders;
}

// The error_code overloads report a file system failure as "not there" instead of throwing. A
// missing folder therefore returns a report with one error and zero templates checked.
AssetReport validateAssets(const std::filesystem::path& assetsRoot, pf::ComponentRegistry& registry) {
  std::error_code ec;
  if (!std::filesystem::is_directory(assetsRoot, ec)) {
    AssetReport r;
    r.errors.push_back(fmt::format("{}: assets folder not found", assetsRoot.string()));
    return r;
  }
  AssetReport report = Validator(assetsRoot, registry).run();
  // The track recipe's own needs, where the folder holds the level controller's data.
  if (std::filesystem::exists(assetsRoot / "LevelController.json", ec)) {
    LevelDataReport levels = validateLevelData(assetsRoot, registry);
    // The level findings are appended after the template findings, and either source of errors
    // makes ok() false. The templatesChecked count stays that of the Validator run.
    report.errors.insert(report.errors.end(), levels.errors.begin(), levels.errors.end());
    report.warnings.insert(report.warnings.end(), levels.warnings.begin(), levels.warnings.end());
  }
  return report;
}
