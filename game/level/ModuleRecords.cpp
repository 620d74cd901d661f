/*
 * Collects the ItemMapModel entries of a template root and of the roots nested in it, then replays
 * their fields onto one plain ItemMapModel. Inner entries are applied first, so an outer template
 * overrides only the fields it names. The merged values leave as a record.
 */
#include "game/level/ModuleRecords.h"

#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "platform/scene/Scene.h"
#include "platform/template/ComponentRegistry.h"
#include "platform/template/Template.h"

namespace {

// Stops the recursion when templates nest each other in a circle. Depths 0 to 8 are read; deeper
// roots add nothing.
constexpr int kMaxNesting = 8;

// The ItemMapModel entries that make up the root's record, outermost last (nested template
// roots first, their overrides after).
void collect(const pf::Template& t, pf::Resources& res, std::vector<const pf::TemplateComponent*>& out, int depth) {
  if (depth > kMaxNesting) return;
  if (!t.root.nested.empty())
    if (const pf::Template* inner = res.loadTemplate(t.root.nested)) collect(*inner, res, out, depth + 1);
  for (const auto& c : t.root.components)
    if (c.type == "ItemMapModel") out.push_back(&c);
}

}  // namespace

std::optional<ItemMapRecord> readModuleRecord(const pf::Template& t, pf::Resources& res, pf::ComponentRegistry& reg,
                                              std::string* problem) {
  std::vector<const pf::TemplateComponent*> entries;
  collect(t, res, entries, 0);
  const pf::ComponentInfo* info = reg.find("ItemMapModel");
  if (entries.empty() || !info) {
    if (problem) *problem = entries.empty() ? "no ItemMapModel on the template root" : "ItemMapModel is not registered";
    return std::nullopt;
  }
  // Field readers need a context; plain values never use it, and the anchor is skipped.
  pf::Scene scratch;
  pf::GameObject& root = scratch.createObject("record");
  pf::FieldContext ctx(root, res);
  ItemMapModel model;
  // Order decides the result: if the inner root sets a length of 20 and the outer one 30, the
  // record gets 30.
  for (const auto* entry : entries)
    for (auto it = entry->fields.begin(); it != entry->fields.end(); ++it) {
      if (it.key() == "itemAnchor") continue;
      const pf::FieldInfo* f = info->field(it.key());
      std::string why;
      if (!f) continue;
      // A field that can't be read is logged and the loop goes on, so one bad value doesn't cost
      // the whole record.
      if (!f->read(model, *it, ctx, why)) pf::log::warn("checkplay: {}: ItemMapModel.{}: {}", t.file, it.key(), why);
    }
  ItemMapRecord record = model.record();
  record.itemAnchor = {};
  // Set from the outer template, even when the values came from a nested one.
  record.pathRes = t.resourcePath;
  return record;
}
