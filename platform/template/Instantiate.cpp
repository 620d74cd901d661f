#include "platform/template/Instantiate.h"

#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/Layers.h"

#include <algorithm>
#include <set>

namespace pf {

namespace {

constexpr size_t kMaxNesting = 16;

struct Pending {
  GameObject* obj;
  const TemplateComponent* entry;
  const TemplateNode* node;
  const ComponentInfo* info = nullptr;
  Component* made = nullptr;
};

std::string at(const TemplateNode& n) { return n.path.empty() ? "<root>" : n.path; }

class Builder {
public:
  Builder(Scene& scene, Resources& res, ComponentRegistry& reg, TemplateReport* report)
      : scene_(scene), res_(res), reg_(reg), report_(report) {}

  // Builds a whole template under parent. Never null.
  GameObject& build(const Template& t, GameObject* parent, const std::string& placeholderName) {
    if (std::find(stack_.begin(), stack_.end(), t.resourcePath) != stack_.end() || stack_.size() >= kMaxNesting) {
      error(fmt::format("{}: template '{}' nests itself (or nests deeper than {})", t.file, t.resourcePath,
                        kMaxNesting));
      return scene_.createObject(placeholderName.empty() ? t.root.name : placeholderName, parent);
    }
    stack_.push_back(t.resourcePath);
    std::vector<Pending> pending;
    GameObject& root = node(t, t.root, parent, pending);

    for (Pending& p : pending) {
      p.info = reg_.find(p.entry->type);
      if (!p.info) {
        unknownType(t, *p.node, p.entry->type);
        continue;
      }
      p.made = &p.info->add(*p.obj);
      if (!p.entry->enabled) p.made->setEnabled(false);
    }

    FieldContext ctx(root, res_);
    for (Pending& p : pending) {
      if (!p.made) continue;
      for (auto it = p.entry->fields.begin(); it != p.entry->fields.end(); ++it) {
        const FieldInfo* f = p.info->field(it.key());
        if (!f) {
          error(fmt::format("{}: {}: {}.{}: unknown field", t.file, at(*p.node), p.entry->type, it.key()));
          continue;
        }
        std::string why;
        if (!f->read(*p.made, *it, ctx, why))
          error(fmt::format("{}: {}: {}.{}: {}", t.file, at(*p.node), p.entry->type, it.key(), why));
      }
    }
    stack_.pop_back();
    return root;
  }

private:
  GameObject& node(const Template& t, const TemplateNode& n, GameObject* parent, std::vector<Pending>& pending) {
    GameObject* obj = nullptr;
    if (!n.nested.empty()) {
      std::string name = n.name;
      if (name.empty()) name = n.nested.substr(n.nested.rfind('/') + 1);
      if (const Template* inner = res_.loadTemplate(n.nested)) {
        obj = &build(*inner, parent, name);
      } else {
        error(fmt::format("{}: {}: nested template '{}' not loaded ({})", t.file, at(n), n.nested, res_.lastError()));
        obj = &scene_.createObject(name, parent);
      }
      obj->name = name;
    } else {
      obj = &scene_.createObject(n.name, parent);
    }

    if (n.tag) obj->tag = *n.tag;
    if (n.layer) {
      if (auto idx = layerIndex(*n.layer)) obj->layer = *idx;
      else error(fmt::format("{}: {}: unknown layer '{}'", t.file, at(n), *n.layer));
    }
    Transform& tr = obj->transform();
    if (n.position) tr.localPosition = *n.position;
    if (n.rotation) tr.setLocalEulerAngles(*n.rotation);
    if (n.scale) tr.localScale = *n.scale;
    if (n.active) obj->setActive(*n.active);

    for (const TemplateComponent& c : n.components) pending.push_back(Pending{obj, &c, &n});
    for (const TemplateNode& child : n.children) node(t, child, obj, pending);
    return *obj;
  }

  void unknownType(const Template& t, const TemplateNode& n, const std::string& type) {
    std::string msg = fmt::format("{}: {}: unknown component type '{}' skipped", t.file, at(n), type);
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
  std::vector<std::string> stack_;
};

}  // namespace

GameObject& instantiate(Scene& scene, const Template& tmpl, const InstantiateOptions& options) {
  Resources& res = options.resources ? *options.resources : resources();
  ComponentRegistry& reg = options.registry ? *options.registry : componentRegistry();
  Scene::InstantiateScope scope(scene);
  Builder builder(scene, res, reg, options.report);
  GameObject& root = builder.build(tmpl, options.parent, {});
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
