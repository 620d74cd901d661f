#pragma once
// The component registry: every component type that templates may name declares its
// serialisable fields once, and templates are read through that declaration.
//
//   registry.add<JumperTrigger>("JumperTrigger");
//   registry.add<AllyJumping>("AllyJumping")
//       .field("startJumpingSpeed", &AllyJumping::startJumpingSpeed)
//       .field("selfAnimator", &AllyJumping::selfAnimator);  // Ref<AllyTroopAnimator>: a path
//
// Field kinds: int, float, bool, std::string, glm::vec2 ([x,y]), glm::vec3 ([x,y,z]), glm::vec4 colour ("#RRGGBB",
// "#RRGGBBAA" or [r,g,b,a] in 0..1), enums (written as their integer), ObjectRef and Ref<T>
// (a path inside the template: "Model/Body/Head", "" for the root), TemplateRef (a resource
// path of another template) and std::vector of any of these. Anything else goes through
// .custom(name, reader).
#include "platform/scene/GameObject.h"
#include "platform/template/TemplateRef.h"

#include <nlohmann/json.hpp>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace pf {

class Resources;

// The objects one build made for its template's nodes, with the object paths of the template's
// fields already walked to their nodes (Instantiate.cpp fills it).
struct BuiltNodes;
// The object a field's path string names, when that very string was walked in advance; null
// when it was not (or named no node of the template).
GameObject* builtNodeFor(const BuiltNodes& nodes, const std::string& path);

// What a field reader sees: where the value sits (for messages) and how to resolve references.
class FieldContext {
public:
  FieldContext(GameObject& root, Resources& resources, const BuiltNodes* nodes = nullptr)
      : root_(&root), resources_(&resources), nodes_(nodes) {}
  // No instance: for reading a value once per template (nothing resolves to an object).
  explicit FieldContext(Resources& resources) : root_(nullptr), resources_(&resources) {}
  // "" or "." is the template's root; otherwise a "/"-separated path of child names.
  GameObject* resolve(const std::string& path) const;
  Resources& resources() const { return *resources_; }

private:
  GameObject* root_;
  Resources* resources_;
  const BuiltNodes* nodes_ = nullptr;
};

// Colour text or array as the colour fields read it; false with *why set.
bool readColour(const nlohmann::json& v, glm::vec4& out, std::string& why);

// Reads one JSON value into a field. Returns false with *error set ("expected a number", ...).
template <typename F, typename = void>
struct FieldCodec;  // no declaration for this type: add a specialisation or use .custom()

template <>
struct FieldCodec<bool> {
  static bool read(const nlohmann::json& v, bool& out, FieldContext&, std::string& error);
};
template <>
struct FieldCodec<int> {
  static bool read(const nlohmann::json& v, int& out, FieldContext&, std::string& error);
};
template <>
struct FieldCodec<float> {
  static bool read(const nlohmann::json& v, float& out, FieldContext&, std::string& error);
};
template <>
struct FieldCodec<std::string> {
  static bool read(const nlohmann::json& v, std::string& out, FieldContext&, std::string& error);
};
template <>
struct FieldCodec<glm::vec2> {
  static bool read(const nlohmann::json& v, glm::vec2& out, FieldContext&, std::string& error);
};
template <>
struct FieldCodec<glm::vec3> {
  static bool read(const nlohmann::json& v, glm::vec3& out, FieldContext&, std::string& error);
};
template <>
struct FieldCodec<glm::vec4> {
  static bool read(const nlohmann::json& v, glm::vec4& out, FieldContext&, std::string& error);
};
template <>
struct FieldCodec<ObjectRef> {
  static bool read(const nlohmann::json& v, ObjectRef& out, FieldContext&, std::string& error);
};
template <>
struct FieldCodec<TemplateRef> {
  static bool read(const nlohmann::json& v, TemplateRef& out, FieldContext&, std::string& error);
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static bool read(const nlohmann::json& v, E& out, FieldContext& ctx, std::string& error) {
    int i = 0;
    if (!FieldCodec<int>::read(v, i, ctx, error)) return false;
    out = static_cast<E>(i);
    return true;
  }
};

// A component on the object at a path; the object must carry one.
template <typename T>
struct FieldCodec<Ref<T>> {
  static bool read(const nlohmann::json& v, Ref<T>& out, FieldContext& ctx, std::string& error) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    if (!v.is_string()) {
      error = "expected an object path";
      return false;
    }
    const std::string& path = v.get_ref<const std::string&>();
    GameObject* obj = ctx.resolve(path);
    if (!obj) {
      error = "no object at path '" + path + "'";
      return false;
    }
    T* c = obj->getComponent<T>();
    if (!c) {
      error = "object '" + path + "' has no component of the referenced type";
      return false;
    }
    out = Ref<T>(c);
    return true;
  }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
  static bool read(const nlohmann::json& v, std::vector<T>& out, FieldContext& ctx, std::string& error) {
    if (!v.is_array()) {
      error = "expected an array";
      return false;
    }
    std::vector<T> items(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      if constexpr (std::is_same_v<T, bool>) {
        bool b = false;
        if (!FieldCodec<bool>::read(v[i], b, ctx, error)) {
          error = "[" + std::to_string(i) + "]: " + error;
          return false;
        }
        items[i] = b;
      } else {
        if (!FieldCodec<T>::read(v[i], items[i], ctx, error)) {
          error = "[" + std::to_string(i) + "]: " + error;
          return false;
        }
      }
    }
    out = std::move(items);
    return true;
  }
};

// Whether a field's value names objects of the instance being built (so it cannot be read once
// for every instance of a template).
template <typename F>
struct FieldIsPerInstance : std::false_type {};
template <>
struct FieldIsPerInstance<ObjectRef> : std::true_type {};
template <typename T>
struct FieldIsPerInstance<Ref<T>> : std::true_type {};
template <typename T>
struct FieldIsPerInstance<std::vector<T>> : FieldIsPerInstance<T> {};

// A process-wide counter behind ComponentRegistry::generation().
uint64_t nextRegistryGeneration();

// A field value read once from a template, applied to each instance's component: a rebuilt
// module copies values instead of reading text, colours and names again.
using FieldApply = std::function<void(Component&)>;

struct FieldInfo {
  std::string name;
  std::function<bool(Component&, const nlohmann::json&, FieldContext&, std::string&)> read;
  // Reads the value once for every instance to come (templates cache the result). Null, or an
  // empty result, when it cannot: the value depends on the instance, or does not read (then
  // read runs per instance and reports it each time, as a value that was never compiled).
  std::function<FieldApply(const nlohmann::json&, Resources&)> compile;
};

struct ComponentInfo {
  std::string name;
  std::function<Component&(GameObject&)> add;
  std::vector<FieldInfo> fields;
  const FieldInfo* field(std::string_view n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
};

template <typename C>
class ComponentBuilder {
public:
  // generation (the registry's) is renewed on every field declaration, so resolved templates
  // notice that FieldInfo pointers may have moved.
  explicit ComponentBuilder(ComponentInfo& info, uint64_t* generation = nullptr)
      : info_(&info), generation_(generation) {}

  // B is C or one of its bases (records whose fields a component inherits).
  template <typename F, typename B>
  ComponentBuilder& field(std::string name, F B::*member) {
    static_assert(std::is_base_of_v<B, C>);
    FieldInfo f{std::move(name),
                [member](Component& c, const nlohmann::json& v, FieldContext& ctx, std::string& error) {
                  B& self = static_cast<C&>(c);
                  return FieldCodec<F>::read(v, self.*member, ctx, error);
                },
                nullptr};
    if constexpr (!FieldIsPerInstance<F>::value)
      f.compile = [member](const nlohmann::json& v, Resources& res) -> FieldApply {
        // Every codec writes its output only when the whole value reads, so a fresh value read
        // once and assigned later is what reading into the member would have left there.
        F value{};
        FieldContext ctx(res);
        std::string error;
        if (!FieldCodec<F>::read(v, value, ctx, error)) return {};
        return [member, value = std::move(value)](Component& c) {
          B& self = static_cast<C&>(c);
          self.*member = value;
        };
      };
    replace(std::move(f));
    return *this;
  }

  // A field whose value needs more than a plain assignment (a setter, a material, ...), read
  // per instance.
  ComponentBuilder& custom(std::string name,
                           std::function<bool(C&, const nlohmann::json&, FieldContext&, std::string&)> reader) {
    return custom(std::move(name), std::move(reader), nullptr);
  }
  // The same with a way to read the value once per template: compile returns what to do to
  // each instance, or an empty function when the value does not read (reader then reports it).
  ComponentBuilder& custom(std::string name,
                           std::function<bool(C&, const nlohmann::json&, FieldContext&, std::string&)> reader,
                           std::function<std::function<void(C&)>(const nlohmann::json&, Resources&)> compile) {
    FieldInfo f{std::move(name),
                [reader = std::move(reader)](Component& c, const nlohmann::json& v, FieldContext& ctx,
                                             std::string& error) { return reader(static_cast<C&>(c), v, ctx, error); },
                nullptr};
    if (compile)
      f.compile = [compile = std::move(compile)](const nlohmann::json& v, Resources& res) -> FieldApply {
        std::function<void(C&)> apply = compile(v, res);
        if (!apply) return {};
        return [apply = std::move(apply)](Component& c) { apply(static_cast<C&>(c)); };
      };
    replace(std::move(f));
    return *this;
  }

  // A field read into a V once per template (parse: the value alone, no instance) and set on
  // each instance with apply: for values that want a setter or a name looked up. parse leaves
  // out alone when it fails.
  template <typename V>
  ComponentBuilder& value(std::string name, std::function<bool(const nlohmann::json&, Resources&, V&, std::string&)> parse,
                          std::function<void(C&, const V&)> apply) {
    auto reader = [parse, apply](C& c, const nlohmann::json& v, FieldContext& ctx, std::string& error) {
      V out{};
      if (!parse(v, ctx.resources(), out, error)) return false;
      apply(c, out);
      return true;
    };
    auto compile = [parse, apply](const nlohmann::json& v, Resources& res) -> std::function<void(C&)> {
      V out{};
      std::string error;
      if (!parse(v, res, out, error)) return {};
      return [apply, out = std::move(out)](C& c) { apply(c, out); };
    };
    return custom(std::move(name), std::move(reader), std::move(compile));
  }

private:
  void replace(FieldInfo f) {
    if (generation_) *generation_ = nextRegistryGeneration();
    for (auto& existing : info_->fields)
      if (existing.name == f.name) {
        existing = std::move(f);
        return;
      }
    info_->fields.push_back(std::move(f));
  }
  ComponentInfo* info_;
  uint64_t* generation_;
};

class ComponentRegistry {
public:
  // Declares (or re-declares, replacing the factory and keeping no old fields) a component type.
  template <typename C>
  ComponentBuilder<C> add(std::string name) {
    static_assert(std::is_base_of_v<Component, C>);
    return add<C>(std::move(name), [](GameObject& o) -> C& { return o.addComponent<C>(); });
  }
  template <typename C>
  ComponentBuilder<C> add(std::string name, std::function<C&(GameObject&)> factory) {
    generation_ = nextRegistryGeneration();
    ComponentInfo& info = types_[name];
    info.name = name;
    info.fields.clear();
    info.add = [factory = std::move(factory)](GameObject& o) -> Component& { return factory(o); };
    return ComponentBuilder<C>(info, &generation_);
  }

  const ComponentInfo* find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
  }
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  std::vector<std::string> names() const;

  // Changes whenever a type or field is declared; never repeats, even across registries, so
  // (registry, generation) names one state of the declarations (templates cache what they
  // resolved under it).
  uint64_t generation() const { return generation_; }

private:
  std::map<std::string, ComponentInfo, std::less<>> types_;
  uint64_t generation_ = nextRegistryGeneration();
};

// The process's registry. The platform's own components (BuiltinComponents.cpp) are declared in
// it on first use; game code adds its own through its registration functions.
ComponentRegistry& componentRegistry();
void registerBuiltinComponents(ComponentRegistry& registry);

}  // namespace pf
