// The remote-configuration pass: whatever document arrives, a pass that fails leaves the
// store exactly as it was, and a pass that succeeds leaves the steering values in range.
#include "fuzz/FuzzCheck.h"
#include "platform/store/MemoryStore.h"
#include "progression/PlayerPrefsUtil.h"
#include "services/RemoteConfig.h"

#include <cstdint>
#include <string>

int fuzzRemoteConfig(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  pf::MemoryStore store;
  pf::setStore(&store);
  store.setInt("cf_PFS_And_High", 40);
  if (auto values = parseRemoteDocument(text)) {
    const auto before = store.snapshot();
    const bool applied = parserConfig(*values);
    if (!applied) FUZZ_CHECK(store.snapshot() == before);
    if (applied && values->count("cf_sensitivity_Android") && !(*values)["cf_sensitivity_Android"].empty()) {
      const int s = PlayerPrefsUtil::sensitivity();
      FUZZ_CHECK(s >= 30 && s <= 80);
    }
    if (applied && values->count("cf_max_dx_move1_Android") && !(*values)["cf_max_dx_move1_Android"].empty()) {
      const float dx = PlayerPrefsUtil::maxMoveWhen1();
      FUZZ_CHECK(dx >= 0.25f && dx <= 2.0f);
    }
  }
  pf::setStore(nullptr);
  return 0;
}

#ifndef LEVEL_FUZZ_NO_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzzRemoteConfig(data, size); }
#endif
