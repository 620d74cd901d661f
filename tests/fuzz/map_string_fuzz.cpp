// Map strings: any text either describes a track the catalog can lay or is ignored whole, and a
// track that was read writes back to a string that reads the same.
#include "fuzz/FuzzCheck.h"
#include "game/level/LevelCatalog.h"
#include "game/level/MapString.h"
#include "game/level/TrackGenerator.h"
#include "platform/core/Log.h"

#include <cstdint>
#include <string>

namespace {

const LevelCatalog& fuzzCatalog() {
  static const LevelCatalog c = [] {
    LevelCatalog c;
    c.startPieceTemplate.type = Map_item_type::Module_empty2;
    c.startPieceTemplate.pathRes = "Start";
    for (int i = 0; i < 5; ++i) {
      ItemMapRecord m;
      m.type = Map_item_type::Jumping;
      c.mapItemJump.push_back(m);
      m.type = Map_item_type::Module;
      c.mapItemModule.push_back(m);
      c.mapItemModule.push_back(m);
    }
    ItemMapRecord s;
    s.type = Map_item_type::Speed;
    c.mapItemSpeed.push_back(s);
    c.buildDifficultyLists();
    return c;
  }();
  return c;
}

}  // namespace

int fuzzMapString(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const MapStringParse parsed = parseMapString(text);
  FUZZ_CHECK(parsed.ignored == parsed.codes.empty());
  FUZZ_CHECK(parsed.codes.size() <= MAP_STRING_MAX_CODES);
  if (!parsed.ignored) {
    const MapStringParse again = parseMapString(joinMapString(parsed.codes));
    // Re-joined codes read the same (unless the shorter form falls under the length floor).
    FUZZ_CHECK(again.ignored || again.codes == parsed.codes);
  }

  TrackGenerator gen(fuzzCatalog());
  gen.addMappFromString(text);
  FUZZ_CHECK(gen.listCurr.size() <= parsed.codes.size());
  size_t known = 0;
  for (int code : parsed.codes) known += fuzzCatalog().moduleForCode(code) ? 1 : 0;
  FUZZ_CHECK(gen.listCurr.size() == known);
  return 0;
}

#ifndef LEVEL_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (pf::log::setConsoleLevel(spdlog::level::off), true);
  (void)quiet;
  return fuzzMapString(data, size);
}
#endif
