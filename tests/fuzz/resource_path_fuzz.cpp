// Resource paths from outside data (outfit items in the store or remote config, template
// references): a path the check accepts stays under the assets root however it is joined, and
// an outfit name becomes a path only when that path is itself safe.
#include "fuzz/FuzzCheck.h"
#include "platform/resource/ResourcePath.h"

#include <cstdint>
#include <filesystem>
#include <string>

int fuzzResourcePath(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string why;
  if (pf::isSafeResourcePath(text, &why)) {
    FUZZ_CHECK(!text.empty() && text.size() <= 200 && text.front() != '/');
    FUZZ_CHECK(text.find('\\') == std::string::npos && text.find('\0') == std::string::npos);
    const std::filesystem::path root = "/assets";
    const std::filesystem::path joined = (root / text).lexically_normal();
    const std::filesystem::path rel = joined.lexically_relative(root);
    FUZZ_CHECK(!rel.empty() && *rel.begin() != "..");
  } else {
    FUZZ_CHECK(!why.empty());
  }
  for (const auto& p : {pf::outfitModelPath(text), pf::outfitIconPath(text)})
    if (p) FUZZ_CHECK(pf::isOutfitItemName(text) && pf::isSafeResourcePath(*p));
  return 0;
}

#ifndef LEVEL_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzResourcePath(data, size); }
#endif
