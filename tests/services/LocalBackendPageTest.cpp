// The local backend answers the browser build, whose page is another origin: the event
// answers may be read by any page, the records only by this machine's own tools.
#include "services/LocalBackend.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

TEST(LocalBackendPage, AnEventsAnswerIsReadableFromThePageButTheRecordsAreNot) {
  LocalBackend backend;
  const int port = backend.start();
  ASSERT_GT(port, 0);
  httplib::Client client("127.0.0.1", port);
  const httplib::Headers fromPage = {{"Origin", "http://127.0.0.1:8080"}};
  const auto posted = client.Post("/api/login?deviceid=x", fromPage, "a=1", "application/x-www-form-urlencoded");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 200);
  EXPECT_EQ(posted->get_header_value("Access-Control-Allow-Origin"), "*");
  const auto records = client.Get("/records", fromPage);
  ASSERT_TRUE(records);
  EXPECT_FALSE(records->has_header("Access-Control-Allow-Origin"));
}

}  // namespace
