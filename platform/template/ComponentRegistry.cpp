/*
 * Turns JSON values from templates into typed component fields and holds the process-wide registry
 * of component types. Each codec checks the JSON type before extracting, because a mismatched
 * nlohmann get would throw, and reports a mismatch by returning false with a message. Plain values
 * need only the JSON, while object references go through FieldContext::resolve and template
 * references through its Resources. The generation counter lets cached template resolutions notice
 * that declarations have changed.
 */
#include "platform/template/ComponentRegistry.h"

#include "platform/resource/Resources.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace pf {

using nlohmann::json;

// Tries the paths walked in advance before searching from the root by name. That first lookup is
// keyed by the address of the string, so pass the document's own string by reference; a copy
// misses and falls back to find. Any path other than "" or "." needs a context built with a root
// object.
GameObject* FieldContext::resolve(const std::string& path) const {
  if (path.empty() || path == ".") return root_;
  if (nodes_)
    if (GameObject* built = builtNodeFor(*nodes_, path)) return built;
  return root_->find(path);
}

bool FieldCodec<bool>::read(const json& v, bool& out, FieldContext&, std::string& error) {
  if (!v.is_boolean()) {
    error = "expected true or false";
    return false;
  }
  out = v.get<bool>();
  return true;
}

bool FieldCodec<int>::read(const json& v, int& out, FieldContext&, std::string& error) {
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
      error = "integer out of range";
      return false;
    }
    out = static_cast<int>(i);
    return true;
  }
  if (v.is_number_float()) {
    double d = v.get<double>();
    // Accepts whole-valued floats, so 3.0 reads as 3 and 3.5 is refused. The magnitude test also
    // rejects infinity and keeps the cast within int's range; NaN already fails the equality.
    if (std::floor(d) == d && std::abs(d) < 2147483647.0) {
      out = static_cast<int>(d);
      return true;
    }
  }
  error = "expected an integer";
  return false;
}

bool FieldCodec<float>::read(const json& v, float& out, FieldContext&, std::string& error) {
  // Integers pass as well, so a template may write 1 for 1.0.
  if (!v.is_number()) {
    error = "expected a number";
    return false;
  }
  out = v.get<float>();
  return true;
}

bool FieldCodec<std::string>::read(const json& v, std::string& out, FieldContext&, std::string& error) {
  if (!v.is_string()) {
    error = "expected a string";
    return false;
  }
  out = v.get_ref<const std::string&>();
  return true;
}

bool FieldCodec<glm::vec2>::read(const json& v, glm::vec2& out, FieldContext&, std::string& error) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
    error = "expected [x, y] numbers";
    return false;
  }
  out = {v[0].get<float>(), v[1].get<float>()};
  return true;
}

bool FieldCodec<glm::vec3>::read(const json& v, glm::vec3& out, FieldContext&, std::string& error) {
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
    error = "expected [x, y, z] numbers";
    return false;
  }
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  return true;
}

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool FieldCodec<glm::vec4>::read(const json& v, glm::vec4& out, FieldContext&, std::string& error) {
  return readColour(v, out, error);
}

bool readColour(const json& v, glm::vec4& out, std::string& error) {
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha starts at 1, so the six-digit form comes out opaque.
      float ch[4] = {0, 0, 0, 1};
      bool ok = true;
      // Each step takes the two digits after position i: "#FF8000" gives 255, 128 and 0, stored as
      // 1, about 0.502 and 0.
      for (size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hexDigit(s[i + 1]), lo = i + 2 < s.size() ? hexDigit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) ok = false;
        else ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
      }
    }
  } else if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    bool ok = true;
    for (auto& x : v) ok = ok && x.is_number();
    if (ok) {
      // Array components are taken as written, without clamping to 0..1.
      out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
      return true;
    }
  }
  error = "expected a colour: \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)] in 0..1";
  return false;
}

bool FieldCodec<ObjectRef>::read(const json& v, ObjectRef& out, FieldContext& ctx, std::string& error) {
  // Null clears the reference, whereas an empty string names the root.
  if (v.is_null()) {
    out = {};
    return true;
  }
  if (!v.is_string()) {
    error = "expected an object path";
    return false;
  }
  // Kept as a reference because resolve's first lookup depends on the string's address.
  const std::string& path = v.get_ref<const std::string&>();
  GameObject* obj = ctx.resolve(path);
  if (!obj) {
    error = "no object at path '" + path + "'";
    return false;
  }
  out = obj->ref();
  return true;
}

bool FieldCodec<TemplateRef>::read(const json& v, TemplateRef& out, FieldContext& ctx, std::string& error) {
  if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
    out = {};
    return true;
  }
  if (!v.is_string()) {
    error = "expected a template resource path";
    return false;
  }
  TemplateRef ref{v.get<std::string>(), nullptr};
  ref.resolved = ctx.resources().loadTemplate(ref.path);
  if (!ref.resolved) {
    error = "template '" + ref.path + "' not loaded (" + ctx.resources().lastError() + ")";
    out = ref;  // keep the path so a later retry or message can name it
    return false;
  }
  out = ref;
  return true;
}

uint64_t nextRegistryGeneration() {
  // Relaxed order suffices, since only uniqueness matters. Counting from 1 leaves 0, the default
  // in an unfilled TemplateResolution, unused.
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

std::vector<std::string> ComponentRegistry::names() const {
  std::vector<std::string> out;
  // The map is ordered, so names come out sorted.
  for (auto& [name, info] : types_) out.push_back(name);
  return out;
}

ComponentRegistry& componentRegistry() {
  static ComponentRegistry* registry = [] {
    auto* r = new ComponentRegistry();  // lives for the process: components may be made at exit
    // Takes the new registry as an argument: calling componentRegistry() from here would re-enter
    // the static's initialisation, which is undefined.
    registerBuiltinComponents(*r);
    return r;
  }();
  return *registry;
}

}  // namespace pf
