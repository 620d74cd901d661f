/*
 * Turns template JSON into a tree of nodes, checking keys and value kinds on the way. Text first
 * passes a nesting check and the JSON parser, then the document is walked recursively from the
 * root. A bad value is recorded and the walk goes on, so one run can report several mistakes; only
 * the depth and node limits cut it short. Each node holds an index into a shared table of parent
 * links and names, from which its path is rebuilt for messages. Any recorded error discards the
 * whole tree.
 */
#include "platform/template/Template.h"

#include "platform/core/JsonDepth.h"

#include <fmt/format.h>

#include <functional>

namespace pf {

namespace {

using nlohmann::json;

// Holds references to the caller's file name, error list and template, so it must not outlive
// them. One instance serves one document, because the node count and the limit flag run across the
// whole recursion.
struct Parser {
  const std::string& file;
  std::vector<std::string>& errors;
  Template& tmpl;
  size_t nodes = 0;
  bool tooBig = false;  // a limit was hit: stop descending, one error said why

  // Where strings are made only when an error is reported: a path per node would cost the
  // square of the nesting depth.
  using Where = std::function<std::string()>;

  void error(const std::string& where, const std::string& what) {
    errors.push_back(fmt::format("{}: {}: {}", file, where.empty() ? "<root>" : where, what));
  }

  static std::optional<glm::vec3> vec3(const json& v) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
      return std::nullopt;
    return glm::vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
  }

  std::optional<glm::vec3> vec3(const json& v, const Where& where) {
    auto out = vec3(v);
    if (!out) error(where(), "expected [x, y, z] numbers");
    return out;
  }

  std::optional<std::string> text(const json& v, const Where& where) {
    if (!v.is_string()) {
      error(where(), "expected a string");
      return std::nullopt;
    }
    return v.get<std::string>();
  }

  // Adds the component to the node only if a non-empty type was read. Errors in the other keys
  // don't stop the loop, so they are all reported together.
  void component(const json& c, const Where& where, TemplateNode& node) {
    if (!c.is_object()) return error(where(), "expected a component object");
    TemplateComponent out;
    for (auto it = c.begin(); it != c.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type") {
        if (auto t = text(*it, [&] { return where() + ".type"; })) out.type = *t;
      } else if (key == "enabled") {
        if (it->is_boolean()) out.enabled = it->get<bool>();
        else error(where() + ".enabled", "expected true or false");
      } else if (key == "fields") {
        // The values are copied unread, so neither their names nor their nesting is checked here.
        if (it->is_object()) out.fields = *it;
        else error(where() + ".fields", "expected an object of field values");
      } else {
        error(where() + "." + key, "unknown key (components have type, enabled, fields)");
      }
    }
    if (out.type.empty()) return error(where() + ".type", "missing component type");
    node.components.push_back(std::move(out));
  }

  // Requires that out.pathId already has its entry in tmpl.paths, since here() builds every
  // message from it. The root meets this through the table's initial entry 0.
  void node(const json& n, TemplateNode& out, bool isRoot, size_t depth = 0) {
    auto here = [&] { return tmpl.pathOf(out); };
    if (!n.is_object()) return error(here(), "expected an object");
    auto at = [&](const std::string& key) {
      std::string h = here();
      return h.empty() ? key : h + "." + key;
    };
    for (auto it = n.begin(); it != n.end(); ++it) {
      const std::string& key = it.key();
      const json& v = *it;
      const Where where = [&] { return at(key); };
      if (key == "name") {
        if (auto t = text(v, where)) out.name = *t;
      } else if (key == "tag") {
        out.tag = text(v, where);
      } else if (key == "layer") {
        out.layer = text(v, where);
      } else if (key == "active") {
        if (v.is_boolean()) out.active = v.get<bool>();
        else error(where(), "expected true or false");
      } else if (key == "position") {
        out.position = vec3(v, where);
      } else if (key == "rotation") {
        out.rotation = vec3(v, where);
      } else if (key == "scale") {
        out.scale = vec3(v, where);
      } else if (key == "template") {
        if (auto t = text(v, where)) out.nested = *t;
      } else if (key == "components") {
        if (!v.is_array()) {
          error(where(), "expected an array");
          continue;
        }
        for (size_t i = 0; i < v.size(); ++i)
          component(v[i], [&] { return fmt::format("{}[{}]", where(), i); }, out);
      } else if (key == "children") {
        if (!v.is_array()) {
          error(where(), "expected an array");
          continue;
        }
        // The root has depth 0, so a node at depth 64 may exist, but a "children" array on it is
        // refused, even an empty one.
        if (depth + 1 > kMaxTemplateDepth) {
          error(where(), fmt::format("children nest deeper than {} levels", kMaxTemplateDepth));
          tooBig = true;
          continue;
        }
        for (size_t i = 0; i < v.size() && !tooBig; ++i) {
          // The root isn't counted: the 100,000th descendant is accepted and the next one stops
          // the walk.
          if (++nodes > kMaxTemplateNodes) {
            error(where(), fmt::format("more than {} nodes in one file", kMaxTemplateNodes));
            tooBig = true;
            break;
          }
          TemplateNode child;
          // The name is read ahead because the child's own loop may reach other keys before
          // "name", and their errors need the path. A child without a usable name appears by
          // position, such as "children[3]". The contains test must come first, as indexing a
          // const object by a missing key is undefined.
          std::string name = v[i].is_object() && v[i].contains("name") && v[i]["name"].is_string()
                                 ? v[i]["name"].get<std::string>()
                                 : fmt::format("children[{}]", i);
          child.pathId = static_cast<uint32_t>(tmpl.paths.size());
          // Registered before descending, so a parent's index is lower than its children's.
          // Indices also stay valid when the child is moved into its parent or the table grows.
          tmpl.paths.push_back(TemplatePathEntry{out.pathId, std::move(name)});
          node(v[i], child, false, depth + 1);
          out.children.push_back(std::move(child));
        }
      } else if (key != "format" || !isRoot) {
        error(where(), "unknown key");
      }
      if (tooBig) return;
    }
    if (out.name.empty() && out.nested.empty()) error(at("name"), "missing name");
    // A slash would make the name indistinguishable from two steps of a "/"-separated path.
    if (out.name.find('/') != std::string::npos) error(at("name"), "a name cannot contain '/'");
  }
};

}  // namespace

std::string Template::pathOf(const TemplateNode& n) const {
  std::vector<const std::string*> names;
  // Climbs from the node to the root, whose index 0 ends the loop and adds no name; the names are
  // then joined in reverse.
  for (uint32_t id = n.pathId; id != 0 && id < paths.size(); id = paths[id].parent) names.push_back(&paths[id].name);
  std::string out;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!out.empty()) out += '/';
    out += **it;
  }
  return out;
}

std::optional<Template> parseTemplate(const nlohmann::json& doc, const std::string& resourcePath,
                                      const std::string& file, std::vector<std::string>& errors) {
  // The list may already hold errors from earlier files, so success means that it didn't grow, not
  // that it is empty.
  const size_t before = errors.size();
  Template t;
  t.resourcePath = resourcePath;
  t.file = file;
  Parser p{file, errors, t};
  p.node(doc, t.root, true);
  if (errors.size() != before) return std::nullopt;
  return t;
}

std::optional<Template> parseTemplateText(std::string_view text, const std::string& resourcePath,
                                          const std::string& file, std::vector<std::string>& errors) {
  // Measured over the whole text, so it also bounds nesting inside "fields", which the limit on
  // child levels doesn't see.
  if (jsonNestingDepth(text) > kMaxJsonDepth) {
    errors.push_back(fmt::format("{}: JSON nests deeper than {} levels", file, kMaxJsonDepth));
    return std::nullopt;
  }
  json doc;
  try {
    doc = json::parse(text.begin(), text.end());
  } catch (const json::parse_error& e) {
    errors.push_back(fmt::format("{}: malformed JSON at byte {}: {}", file, e.byte, e.what()));
    return std::nullopt;
  } catch (const json::exception& e) {
    // Not a syntax error but still the library's refusal (a number past double's range).
    errors.push_back(fmt::format("{}: unreadable JSON: {}", file, e.what()));
    return std::nullopt;
  }
  return parseTemplate(doc, resourcePath, file, errors);
}

}  // namespace pf
