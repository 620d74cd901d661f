/*
 * Keeps the package identifier and web store page in one shared object that starts with the
 * defaults. A file is parsed, then applied key by key, and each bad value is turned down on its
 * own. The getters return references into that object, so a later apply or reset changes what a
 * caller still holds.
 */
#include "game/AppConfig.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace {

struct Settings {
  std::string appid = AppConfig::defaultAppid;
  std::string urlstoreweb = AppConfig::defaultUrlstoreweb;
};

Settings& settings() {
  // Built on first use, so the getters work however early they are called.
  static Settings s;
  return s;
}

// A missing or rejected value leaves out as it stands, so a second document keeps what the first
// one set.
void readText(const nlohmann::json& doc, const char* key, std::string& out) {
  auto it = doc.find(key);
  if (it == doc.end()) return;
  if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
    pf::log::warn("app config: setting \"{}\" is not a non-empty text, keeping \"{}\"", key, out);
    return;
  }
  out = it->get<std::string>();
}

}  // namespace

const std::string& AppConfig::appid() { return settings().appid; }
const std::string& AppConfig::urlstoreweb() { return settings().urlstoreweb; }

void AppConfig::applySettings(const nlohmann::json& doc) {
  if (!doc.is_object()) {
    pf::log::warn("app config: settings document is not an object, keeping the defaults");
    return;
  }
  readText(doc, "appid", settings().appid);
  readText(doc, "urlstoreweb", settings().urlstoreweb);
}

bool AppConfig::loadSettingsFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    pf::log::warn("app config: cannot open {}, using the built-in identity", path);
    return false;
  }
  // With exceptions off, a parse failure comes back as a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) {
    pf::log::warn("app config: {} is not valid JSON, using the built-in identity", path);
    return false;
  }
  applySettings(doc);
  return true;
}

void AppConfig::resetSettings() { settings() = Settings{}; }

std::string AppConfig::formatWithAppid(const std::string& pattern) {
  static const std::string token = "{0}";
  std::string out;
  out.reserve(pattern.size() + appid().size());
  size_t from = 0;
  // For "a={0}&b" it copies "a=", adds the identifier and resumes at "&b". The search runs over
  // pattern only, so a "{0}" inside the identifier is not expanded.
  for (size_t at; (at = pattern.find(token, from)) != std::string::npos; from = at + token.size())
    out.append(pattern, from, at - from).append(appid());
  out.append(pattern, from, std::string::npos);
  return out;
}
