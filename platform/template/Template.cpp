#include "platform/template/Template.h"

#include <fmt/format.h>

namespace pf {

namespace {

using nlohmann::json;

struct Parser {
  const std::string& file;
  std::vector<std::string>& errors;

  void error(const std::string& where, const std::string& what) {
    errors.push_back(fmt::format("{}: {}: {}", file, where.empty() ? "<root>" : where, what));
  }

  std::optional<glm::vec3> vec3(const json& v, const std::string& where) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
      error(where, "expected [x, y, z] numbers");
      return std::nullopt;
    }
    return glm::vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
  }

  std::optional<std::string> text(const json& v, const std::string& where) {
    if (!v.is_string()) {
      error(where, "expected a string");
      return std::nullopt;
    }
    return v.get<std::string>();
  }

  void component(const json& c, const std::string& where, TemplateNode& node) {
    if (!c.is_object()) return error(where, "expected a component object");
    TemplateComponent out;
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type") {
        if (auto t = text(*it, where + ".type")) out.type = *t;
      } else if (key == "enabled") {
        if (it->is_boolean()) out.enabled = it->get<bool>();
        else error(where + ".enabled", "expected true or false");
      } else if (key == "fields") {
        if (it->is_object()) out.fields = *it;
        else error(where + ".fields", "expected an object of field values");
      } else {
        error(where + "." + key, "unknown key (components have type, enabled, fields)");
      }
    }
    if (out.type.empty()) return error(where + ".type", "missing component type");
    node.components.push_back(std::move(out));
  }

  void node(const json& n, TemplateNode& out, bool isRoot) {
    const std::string here = out.path;
    if (!n.is_object()) return error(here, "expected an object");
    auto at = [&](const std::string& key) { return here.empty() ? key : here + "." + key; };
    for (auto it = n.begin(); it != n.end(); ++it) {
      const std::string& key = it.key();
      const json& v = *it;
      if (key == "name") {
        if (auto t = text(v, at(key))) out.name = *t;
      } else if (key == "tag") {
        out.tag = text(v, at(key));
      } else if (key == "layer") {
        out.layer = text(v, at(key));
      } else if (key == "active") {
        if (v.is_boolean()) out.active = v.get<bool>();
        else error(at(key), "expected true or false");
      } else if (key == "position") {
        out.position = vec3(v, at(key));
      } else if (key == "rotation") {
        out.rotation = vec3(v, at(key));
      } else if (key == "scale") {
        out.scale = vec3(v, at(key));
      } else if (key == "template") {
        if (auto t = text(v, at(key))) out.nested = *t;
      } else if (key == "components") {
        if (!v.is_array()) {
          error(at(key), "expected an array");
          continue;
        }
        for (size_t i = 0; i < v.size(); ++i) component(v[i], fmt::format("{}[{}]", at(key), i), out);
      } else if (key == "children") {
        if (!v.is_array()) {
          error(at(key), "expected an array");
          continue;
        }
        for (size_t i = 0; i < v.size(); ++i) {
          TemplateNode child;
          std::string name = v[i].is_object() && v[i].contains("name") && v[i]["name"].is_string()
                                 ? v[i]["name"].get<std::string>()
                                 : fmt::format("children[{}]", i);
          child.path = here.empty() ? name : here + "/" + name;
          node(v[i], child, false);
          out.children.push_back(std::move(child));
        }
      } else if (key != "format" || !isRoot) {
        error(at(key), "unknown key");
      }
    }
    if (out.name.empty() && out.nested.empty()) error(at("name"), "missing name");
    if (out.name.find('/') != std::string::npos) error(at("name"), "a name cannot contain '/'");
  }
};

}  // namespace

std::optional<Template> parseTemplate(const nlohmann::json& doc, const std::string& resourcePath,
                                      const std::string& file, std::vector<std::string>& errors) {
  const size_t before = errors.size();
  Template t;
  t.resourcePath = resourcePath;
  t.file = file;
  Parser p{file, errors};
  p.node(doc, t.root, true);
  if (errors.size() != before) return std::nullopt;
  return t;
}

}  // namespace pf
