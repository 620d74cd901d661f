#include "platform/template/Instantiate.h"

#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/Layers.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>

namespace pf {

namespace {

constexpr size_t kMaxNesting = 16;
constexpr int kNoLayer = -1;       // the node names no layer
constexpr int kUnknownLayer = -2;  // named but undefined when resolved: looked up (and reported) each time

std::string at(const Template& t, const TemplateNode& n) {
  std::string p = t.pathOf(n);
  return p.empty() ? "<root>" : p;
}

}  // namespace

// One template's names resolved against one registry state and one set of resources, with
// every field value that does not depend on the instance read once. Nodes and components are
// listed in the order the builder meets them: a node, its own components, then its children (a
// nested node's inner template has its own resolution).
struct TemplateResolution {
  struct Field {
    const std::string* key = nullptr;      // the JSON key, for messages
    const nlohmann::json* value = nullptr;  // in the template's own document
    const FieldInfo* info = nullptr;        // null: unknown field
    FieldApply apply;                       // empty: read per instance
  };
  struct Component {
    const ComponentInfo* info = nullptr;  // null: unknown type
    std::vector<Field> fields;            // in the document's order
  };
  const ComponentRegistry* registry = nullptr;
  uint64_t generation = 0;
  const Resources* resources = nullptr;
  std::vector<int> layers;  // per node: index, kNoLayer or kUnknownLayer
  std::vector<Component> components;
  // The object paths of the fields read per instance (by the address of the string in the
  // document) that end on a node of this template, walked once: node index in builder order.
  std::unordered_map<const std::string*, uint32_t> pathNodes;
};

struct BuiltNodes {
  const TemplateResolution* plan = nullptr;
  const std::vector<GameObject*>* objects = nullptr;  // the builder's, this build's from base on
  size_t base = 0;
};

GameObject* builtNodeFor(const BuiltNodes& nodes, const std::string& path) {
  auto it = nodes.plan->pathNodes.find(&path);
  return it == nodes.plan->pathNodes.end() ? nullptr : (*nodes.objects)[nodes.base + it->second];
}

namespace {

// The node a path from the root names, as GameObject::find would walk the objects just built:
// each part the first child of that name. Only through plain nodes: a nested node's objects
// come from its own template (found by name when asked).
std::optional<uint32_t> walkPath(const TemplateNode& root, const std::string& path,
                                 const std::unordered_map<const TemplateNode*, uint32_t>& index) {
  const TemplateNode* cur = &root;
  size_t start = 0;
  while (true) {
    if (!cur->nested.empty()) return std::nullopt;
    const size_t slash = path.find('/', start);
    const std::string_view part =
        std::string_view(path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty()) return std::nullopt;
    const TemplateNode* next = nullptr;
    for (const TemplateNode& c : cur->children) {
      std::string_view name = c.name;
      if (name.empty() && !c.nested.empty()) name = std::string_view(c.nested).substr(c.nested.rfind('/') + 1);
      if (name == part) {
        next = &c;
        break;
      }
    }
    if (!next) return std::nullopt;
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return index.at(cur);
}

void indexNodes(const TemplateNode& n, std::unordered_map<const TemplateNode*, uint32_t>& index) {
  index.emplace(&n, static_cast<uint32_t>(index.size()));
  for (const TemplateNode& child : n.children) indexNodes(child, index);
}

void resolvePaths(const Template& t, TemplateResolution& out) {
  std::unordered_map<const TemplateNode*, uint32_t> index;
  indexNodes(t.root, index);
  auto add = [&](const nlohmann::json& v) {
    if (!v.is_string()) return;
    const std::string& path = v.get_ref<const std::string&>();
    if (path.empty() || path == ".") return;
    if (auto node = walkPath(t.root, path, index)) out.pathNodes.emplace(&path, *node);
  };
  for (const TemplateResolution::Component& c : out.components)
    for (const TemplateResolution::Field& f : c.fields) {
      if (!f.info || f.apply) continue;
      if (f.value->is_array())
        for (const nlohmann::json& item : *f.value) add(item);
      else
        add(*f.value);
    }
}

void resolveNode(const TemplateNode& n, const ComponentRegistry& reg, Resources& res, TemplateResolution& out) {
  int layer = kNoLayer;
  if (n.layer) layer = layerIndex(*n.layer).value_or(kUnknownLayer);
  out.layers.push_back(layer);
  for (const TemplateComponent& c : n.components) {
    TemplateResolution::Component rc;
    rc.info = reg.find(c.type);
    if (rc.info) {
      rc.fields.reserve(c.fields.size());
      for (auto it = c.fields.begin(); it != c.fields.end(); ++it) {
        TemplateResolution::Field f{&it.key(), &*it, rc.info->field(it.key()), {}};
        if (f.info && f.info->compile) f.apply = f.info->compile(*it, res);
        rc.fields.push_back(std::move(f));
      }
    }
    out.components.push_back(std::move(rc));
  }
  for (const TemplateNode& child : n.children) resolveNode(child, reg, res, out);
}

// The template's resolution for reg and res, made on first use and again after either changes.
std::shared_ptr<const TemplateResolution> resolution(const Template& t, const ComponentRegistry& reg, Resources& res) {
  std::shared_ptr<const TemplateResolution>& slot = t.resolution.value;
  if (slot && slot->registry == &reg && slot->generation == reg.generation() && slot->resources == &res) return slot;
  auto made = std::make_shared<TemplateResolution>();
  made->registry = &reg;
  made->generation = reg.generation();
  made->resources = &res;
  resolveNode(t.root, reg, res, *made);
  resolvePaths(t, *made);
  slot = std::move(made);
  return slot;
}

struct Pending {
  GameObject* obj;
  const TemplateComponent* entry;
  const TemplateNode* node;
  Component* made = nullptr;
};

class Builder {
public:
  Builder(Scene& scene, Resources& res, ComponentRegistry& reg, TemplateReport* report)
      : scene_(scene), res_(res), reg_(reg), report_(report) {}

  // Builds a whole template under parent; its root is named rootName when given. Never null.
  GameObject& build(const Template& t, GameObject* parent, const std::string* rootName) {
    const bool loops = std::any_of(stack_.begin(), stack_.begin() + depth_, [&](const Template* open) {
      return open == &t || open->resourcePath == t.resourcePath;
    });
    if (loops || depth_ >= kMaxNesting) {
      error(fmt::format("{}: template '{}' nests itself (or nests deeper than {})", t.file, t.resourcePath,
                        kMaxNesting));
      return scene_.createObject(rootName ? *rootName : t.root.name, parent);
    }
    if (depth_ == 0) rootFile_ = &t.file;
    stack_[depth_++] = &t;
    // Held here: a field reader may declare types and so replace the template's cached one.
    const std::shared_ptr<const TemplateResolution> plan = resolution(t, reg_, res_);
    // This build's entries sit at the end of pending_ (a nested build appends and pops its own).
    const size_t first = pending_.size();
    pending_.reserve(first + plan->components.size());
    const size_t nodeBase = nodeObjects_.size();  // the same for the objects made per node
    nodeObjects_.resize(nodeBase + plan->layers.size(), nullptr);
    size_t nodeIndex = 0;
    GameObject& root = node(t, *plan, t.root, nodeIndex, nodeBase, parent, rootName);
    const size_t count = pending_.size() - first;

    for (size_t i = 0; i < count; ++i) {
      const Pending p = pending_[first + i];  // a copy: a custom factory may instantiate too
      const ComponentInfo* info = plan->components[i].info;
      if (!info) {
        unknownType(t, *p.node, p.entry->type);
        continue;
      }
      Component& made = info->add(*p.obj);
      pending_[first + i].made = &made;
      if (!p.entry->enabled) made.setEnabled(false);
    }

    const BuiltNodes built{plan.get(), &nodeObjects_, nodeBase};
    FieldContext ctx(root, res_, &built);
    for (size_t i = 0; i < count; ++i) {
      const Pending p = pending_[first + i];
      if (!p.made) continue;
      for (const TemplateResolution::Field& f : plan->components[i].fields) {
        if (!f.info) {
          error(fmt::format("{}: {}: {}.{}: unknown field", t.file, at(t, *p.node), p.entry->type, *f.key));
          continue;
        }
        if (f.apply) {
          f.apply(*p.made);
          continue;
        }
        std::string why;
        if (!f.info->read(*p.made, *f.value, ctx, why))
          error(fmt::format("{}: {}: {}.{}: {}", t.file, at(t, *p.node), p.entry->type, *f.key, why));
      }
    }
    pending_.resize(first);
    nodeObjects_.resize(nodeBase);
    --depth_;
    return root;
  }

private:
  GameObject& node(const Template& t, const TemplateResolution& plan, const TemplateNode& n, size_t& nodeIndex,
                   size_t nodeBase, GameObject* parent, const std::string* name) {
    // Past the object limit nothing more is built (templates nesting each other can multiply
    // into millions); the parent stands in so that callers never see a null object.
    if (made_ >= kMaxInstantiatedObjects && parent) {
      if (!capped_) {
        capped_ = true;
        error(fmt::format("{}: builds more than {} objects (reached in {}); the rest was left out",
                          *rootFile_, kMaxInstantiatedObjects, t.file));
      }
      return *parent;
    }
    const size_t self = nodeIndex++;
    const int layer = plan.layers[self];
    GameObject* obj = nullptr;
    if (!n.nested.empty()) {
      std::string nestedName = n.name;
      if (nestedName.empty()) nestedName = n.nested.substr(n.nested.rfind('/') + 1);
      if (const Template* inner = res_.loadTemplate(n.nested)) {
        obj = &build(*inner, parent, &nestedName);
      } else {
        error(fmt::format("{}: {}: nested template '{}' not loaded ({})", t.file, at(t, n), n.nested, res_.lastError()));
        obj = &scene_.createObject(nestedName, parent);
        ++made_;
      }
      if (name) obj->name = *name;
    } else {
      obj = &scene_.createObject(name ? *name : n.name, parent);
      ++made_;
    }
    nodeObjects_[nodeBase + self] = obj;

    if (n.tag) obj->tag = *n.tag;
    if (layer >= 0) {
      obj->layer = layer;
    } else if (layer == kUnknownLayer) {
      if (auto idx = layerIndex(*n.layer)) obj->layer = *idx;  // defined since the template was resolved
      else error(fmt::format("{}: {}: unknown layer '{}'", t.file, at(t, n), *n.layer));
    }
    Transform& tr = obj->transform();
    if (n.position) tr.localPosition = *n.position;
    if (n.rotation) tr.setLocalEulerAngles(*n.rotation);
    if (n.scale) tr.localScale = *n.scale;
    if (n.active) obj->setActive(*n.active);

    for (const TemplateComponent& c : n.components) pending_.push_back(Pending{obj, &c, &n});
    for (const TemplateNode& child : n.children) node(t, plan, child, nodeIndex, nodeBase, obj, nullptr);
    return *obj;
  }

  void unknownType(const Template& t, const TemplateNode& n, const std::string& type) {
    std::string msg = fmt::format("{}: {}: unknown component type '{}' skipped", t.file, at(t, n), type);
    if (report_) {
      report_->warnings.push_back(msg);
      report_->unknownTypes.push_back(type);
    }
    // Once per template and type: a module is rebuilt after every death.
    static std::set<std::string> logged;
    if (logged.insert(t.file + "|" + type).second) log::warn("template: {}", msg);
  }

  void error(std::string msg) {
    log::error("template: {}", msg);
    if (report_) report_->errors.push_back(std::move(msg));
  }

  Scene& scene_;
  Resources& res_;
  ComponentRegistry& reg_;
  TemplateReport* report_;
  std::array<const Template*, kMaxNesting> stack_{};  // templates being built, outermost first
  size_t depth_ = 0;
  std::vector<Pending> pending_;
  std::vector<GameObject*> nodeObjects_;  // per node of the templates being built, outermost first
  size_t made_ = 0;  // objects this instantiate has created
  bool capped_ = false;
  const std::string* rootFile_ = nullptr;  // the template asked for, named when a limit stops the build
};

}  // namespace

GameObject& instantiate(Scene& scene, const Template& tmpl, const InstantiateOptions& options) {
  Resources& res = options.resources ? *options.resources : resources();
  ComponentRegistry& reg = options.registry ? *options.registry : componentRegistry();
  Scene::InstantiateScope scope(scene);
  Builder builder(scene, res, reg, options.report);
  GameObject& root = builder.build(tmpl, options.parent, nullptr);
  if (options.inactive) root.setActive(false);
  if (options.position) root.transform().setPosition(*options.position);
  if (options.rotation) root.transform().setRotation(*options.rotation);
  return root;
}

GameObject* instantiate(Scene& scene, std::string_view resourcePath, const InstantiateOptions& options) {
  Resources& res = options.resources ? *options.resources : resources();
  const Template* t = res.loadTemplate(resourcePath);
  if (!t) {
    if (options.report) options.report->errors.push_back(res.lastError());
    return nullptr;
  }
  return &instantiate(scene, *t, options);
}

}  // namespace pf
