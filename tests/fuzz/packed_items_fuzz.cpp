// Packed item lists (owned and opened outfit items, stored as fixed-width fields): any stored
// text unpacks to whole fields only, and adding a name keeps every whole item before it and
// adds the name once. The input's first line is the name, the rest the stored list.
#include "fuzz/FuzzCheck.h"
#include "progression/PlayerPrefsUtil.h"

#include <algorithm>
#include <cstdint>
#include <string>

int fuzzPackedItems(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t nl = text.find('\n');
  const std::string name = nl == std::string::npos ? "head3" : text.substr(0, nl);
  const std::string packed = nl == std::string::npos ? text : text.substr(nl + 1);
  const size_t field = PlayerPrefsUtil::ITEM_FIELD;

  const std::vector<std::string> items = PlayerPrefsUtil::unpackItems(packed);
  FUZZ_CHECK(items.size() == packed.size() / field);
  for (const std::string& item : items) FUZZ_CHECK(item.size() <= field && item.find('+') == std::string::npos);

  const std::string added = PlayerPrefsUtil::packItem(packed, name);
  const bool packable = !name.empty() && name.size() <= field && name.find('+') == std::string::npos;
  if (!packable) {
    FUZZ_CHECK(added == packed);
    return 0;
  }
  if (std::count(items.begin(), items.end(), name) > 0) {
    FUZZ_CHECK(added == packed);  // already owned: the stored text stays as it is
    return 0;
  }
  const std::vector<std::string> after = PlayerPrefsUtil::unpackItems(added);
  FUZZ_CHECK(added.size() % field == 0);
  FUZZ_CHECK(after.size() == items.size() + 1 && after.back() == name);
  FUZZ_CHECK(std::equal(items.begin(), items.end(), after.begin()));
  FUZZ_CHECK(PlayerPrefsUtil::packItem(added, name) == added);  // once only
  return 0;
}

#ifndef LEVEL_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzPackedItems(data, size); }
#endif
