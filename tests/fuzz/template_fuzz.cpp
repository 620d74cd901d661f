// A template file's text: it either parses into a tree within the limits (depth, node count)
// whose every node has a path, or it is refused with errors that name the file. Never a crash,
// whatever the nesting or size.
#include "fuzz/FuzzCheck.h"
#include "platform/template/Template.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

size_t checkTree(const pf::Template& t, const pf::TemplateNode& n, size_t depth) {
  FUZZ_CHECK(depth <= pf::kMaxTemplateDepth);
  FUZZ_CHECK(n.pathId < t.paths.size());
  (void)t.pathOf(n);
  size_t count = 1;
  for (const pf::TemplateNode& c : n.children) count += checkTree(t, c, depth + 1);
  return count;
}

}  // namespace

int fuzzTemplate(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> errors;
  const auto t = pf::parseTemplateText(text, "Fuzz/T", "Fuzz/T.json", errors);
  if (!t) {
    FUZZ_CHECK(!errors.empty());
    for (const std::string& e : errors) FUZZ_CHECK(e.rfind("Fuzz/T.json", 0) == 0);
    return 0;
  }
  FUZZ_CHECK(errors.empty());
  FUZZ_CHECK(checkTree(*t, t->root, 0) <= pf::kMaxTemplateNodes + 1);
  return 0;
}

#ifndef LEVEL_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzTemplate(data, size); }
#endif
