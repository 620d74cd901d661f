/*
 * Fetches remote configuration from files and from a local HTTP server and checks that a good
 * document takes effect while a failed one leaves the store as it was. Every fetch goes through
 * the fixture, which starts it, settles and insists that the callback has reported a result.
 */
#include "ServicesTestSupport.h"
#include "progression/PlayerPrefsUtil.h"
#include "services/RemoteConfigFetch.h"

#include <gtest/gtest.h>

#include <optional>

// Sources are written with designated initialisers naming only what each case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using svctest::ServicesWorld;

struct RemoteFetch : ServicesWorld {
  std::optional<bool> result;
  void fetch(const RemoteConfigSource& src) {
    // Cleared first, so that the result of an earlier fetch cannot pass for this one.
    result.reset();
    fetchAndActivate(http.get(), src, [this](bool ok) { result = ok; });
    settle();
    ASSERT_TRUE(result.has_value());
  }
};

TEST_F(RemoteFetch, AFileOrAServedDocumentIsAppliedAndAFailedOneChangesNothing) {
  storetest::writeFile(dir / "remote.json", R"({"cf_sensitivity_Android": 100})");
  fetch({.file = (dir / "remote.json").string()});
  EXPECT_TRUE(*result);
  // The document says 100, but the getter's upper limit is 80.
  EXPECT_EQ(PlayerPrefsUtil::sensitivity(), 80);

  testsupport::LocalServer server;
  server.server.Get("/cfg", [](const httplib::Request&, httplib::Response& rs) {
    rs.set_content(R"({"cf_sensitivity_Android": 40})", "application/json");
  });
  // More than 4096 bytes, against the 1024 allowed in the case below.
  server.server.Get("/big", [](const httplib::Request&, httplib::Response& rs) {
    rs.set_content("{\"cf_sensitivity_Android\": 50, \"pad\":\"" + std::string(4096, 'x') + "\"}", "application/json");
  });
  // The first value is good and the second is not a number, so this shows that the good one is not
  // applied alone.
  server.server.Get("/broken", [](const httplib::Request&, httplib::Response& rs) {
    rs.set_content(R"({"cf_sensitivity_Android": 55, "cf_PFS_And_High": "x"})", "application/json");
  });
  server.start();
  fetch({.url = server.base() + "cfg", .allowLoopbackHttp = true});
  EXPECT_TRUE(*result);
  EXPECT_EQ(PlayerPrefsUtil::sensitivity(), 40);

  struct Case {
    const char* why;
    RemoteConfigSource src;
  } failing[] = {
      {"plain http is refused", {.url = server.base() + "cfg"}},
      {"over the size cap", {.url = server.base() + "big", .maxBytes = 1024, .allowLoopbackHttp = true}},
      {"fails part-way", {.url = server.base() + "broken", .allowLoopbackHttp = true}},
      {"nothing there", {.url = server.base() + "missing", .allowLoopbackHttp = true}},
      {"no such file", {.file = (dir / "none.json").string()}},
  };
  for (const auto& c : failing) {
    // Taken anew for each case, so a failure names the source that changed the store.
    const auto before = memStore.snapshot();
    fetch(c.src);
    EXPECT_FALSE(*result) << c.why;
    EXPECT_EQ(memStore.snapshot(), before) << c.why;
  }
}

}  // namespace
