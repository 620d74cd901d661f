// The build identity: fixed numbers, and the package identifier and web store page as
// settings that fall back to the built-in values.
#include "game/AppConfig.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace {

// Checks how AppConfig takes its package id and store page from JSON, first from values in memory
// and then from a file. These settings are static and outlive a test, so TearDown puts the
// built-in ones back and neither test starts from the other's id.
struct AppConfigTest : ::testing::Test {
  void TearDown() override { AppConfig::resetSettings(); }
};

TEST_F(AppConfigTest, SettingsWithDefaults) {
  EXPECT_EQ(AppConfig::appid(), "com.morvane.stampede");
  EXPECT_EQ(AppConfig::formatWithAppid(AppConfig::urlstore), "market://details?id=com.morvane.stampede");

  AppConfig::applySettings({{"appid", "com.example.run"}});
  EXPECT_EQ(AppConfig::appid(), "com.example.run");
  EXPECT_EQ(AppConfig::formatWithAppid(AppConfig::urlstoreweb()),
            "https://play.google.com/store/apps/details?id=com.example.run");

  // Wrong types and empty texts keep what was there.
  AppConfig::applySettings({{"appid", 12}, {"urlstoreweb", ""}});
  EXPECT_EQ(AppConfig::appid(), "com.example.run");
  EXPECT_EQ(AppConfig::urlstoreweb(), AppConfig::defaultUrlstoreweb);
  // A document whose root is not an object changes nothing.
  AppConfig::applySettings(nlohmann::json::array());
  EXPECT_EQ(AppConfig::appid(), "com.example.run");
}

TEST_F(AppConfigTest, SettingsFile) {
  const std::string path = ::testing::TempDir() + "appconfig_test.json";
  {
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // load. The address holds {0} twice to show that both are filled in.
    std::ofstream(path) << R"({"appid": "com.example.file", "urlstoreweb": "https://s/{0}?x={0}"})";
  }
  EXPECT_TRUE(AppConfig::loadSettingsFile(path));
  EXPECT_EQ(AppConfig::formatWithAppid(AppConfig::urlstoreweb()), "https://s/com.example.file?x=com.example.file");
  {
    std::ofstream(path) << "{not json";
  }
  // Without this reset the id from the first load would remain, and the last check could not show
  // that failed loads leave the defaults.
  AppConfig::resetSettings();
  EXPECT_FALSE(AppConfig::loadSettingsFile(path));
  EXPECT_FALSE(AppConfig::loadSettingsFile(path + ".missing"));
  EXPECT_EQ(AppConfig::appid(), AppConfig::defaultAppid);
  std::remove(path.c_str());
}

}  // namespace
