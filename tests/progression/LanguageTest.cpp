// The language table: capitalisation styles, lookups with fallbacks, the shipped table's
// completeness, and how the stored choice picks (or fails to pick) a language.
#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "platform/store/MemoryStore.h"
#include "progression/Language.h"
#include "progression/LanguageKeys.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

namespace {

TEST(LanguageCaps, EachStyleShapesTextsOfEveryShippedAlphabet) {
  struct Case {
    const char* text;
    StateCapText style;
    const char* want;
  } cases[] = {
      {"level ", StateCapText::None, "level "},
      {"level ", StateCapText::FirstCap, "Level "},
      {"nO, tHANKS", StateCapText::FirstCap, "NO, tHANKS"},
      {"nO, tHANKS", StateCapText::FirstCapOnly, "No, thanks"},
      {"No, thanks", StateCapText::AllCap, "NO, THANKS"},
      {"TRY Again", StateCapText::AllLow, "try again"},
      {"x", StateCapText::FirstCap, "X"},
      {"x", StateCapText::FirstCapOnly, "X"},
      {"", StateCapText::AllCap, ""},
      // Accented letters change case too: a Spanish button reads MÚSICA, not MúSICA.
      {"música", StateCapText::AllCap, "MÚSICA"},
      {"¡Nivel superado!", StateCapText::AllCap, "¡NIVEL SUPERADO!"},
      {"VIBRACIÓN", StateCapText::FirstCapOnly, "Vibración"},
      {"éxito", StateCapText::FirstCap, "Éxito"},
      {"łódź ÿ", StateCapText::AllCap, "ŁÓDŹ Ÿ"},
      {"ŁÓDŹ Ÿ", StateCapText::AllLow, "łódź ÿ"},
      // Digits, signs and other scripts pass unchanged; so do bytes that are not UTF-8.
      {"+780 ★", StateCapText::AllCap, "+780 ★"},
      {"a\xff" "b\xc3", StateCapText::AllCap, "A\xff" "B\xc3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(applyStateCap(c.text, c.style), c.want) << c.text << " style " << static_cast<int>(c.style);
}

nlohmann::json smallTable() {
  return nlohmann::json::parse(R"({"default": "en", "languages": [
      {"code": "en", "name": "English", "texts": {"_level": "level ", "_continue": "Continue"}},
      {"code": "es", "name": "Español", "texts": {"_level": "nivel "}}]})");
}

// Restores the process's store after a test that writes the player's choice.
struct ScopedStore {
  pf::MemoryStore store;
  ScopedStore() { pf::setStore(&store); }
  ~ScopedStore() { pf::setStore(nullptr); }
};

TEST(LanguageTable, LookupsFallBackToTheDefaultTextWhenTheKeyOrTableIsMissing) {
  ScopedStore s;
  LanguageTable t;
  EXPECT_EQ(t.getStringWithKey("_level", StateCapText::FirstCap, "Level "), "Level ") << "no table loaded";
  ASSERT_TRUE(t.load(smallTable()));
  EXPECT_EQ(t.currentCode(), "en");
  EXPECT_EQ(t.getStringWithKey("_level", StateCapText::FirstCap, "x"), "Level ");
  EXPECT_EQ(t.getStringWithKey("_nothanks", StateCapText::AllCap, "no,thanks"), "NO,THANKS") << "missing key";
  ASSERT_TRUE(t.setLanguage("es"));
  EXPECT_EQ(t.getStringWithKey("_level", StateCapText::FirstCap, "x"), "Nivel ");
  EXPECT_EQ(t.getStringWithKey("_continue", StateCapText::AllCap, "continue"), "CONTINUE")
      << "a key missing in one language falls back to the default text, not to another language";
  EXPECT_EQ(t.currentName(), "Español");

  pf::log::LogCapture logs;
  EXPECT_FALSE(t.load(nlohmann::json::parse(R"({"languages": [{"code": "en"}]})")));
  EXPECT_TRUE(logs.contains("language table is unusable"));
  EXPECT_FALSE(t.isLoaded());
  EXPECT_EQ(t.getStringWithKey("_level", StateCapText::FirstCap, "Level "), "Level ");
}

// The choice from the settings wins; without one the device's language does when the table
// has it; a stored choice the table does not know falls back with one log line.
TEST(LanguageTable, TheStoredChoicePicksTheLanguageAndADamagedOneFallsBack) {
  struct Case {
    const char* chosen;  // "key_config_language"; null: never written
    const char* device;  // "mem_languageCode"; null: never written
    const char* want;
    bool logged;
  } cases[] = {
      {nullptr, nullptr, "en", false},
      {nullptr, "es-ES", "es", false},
      {nullptr, "ES_mx", "es", false},
      {nullptr, "fr", "en", false},
      {"es", "en", "es", false},
      {"en", "es", "en", false},
      {"klingon", "es", "en", true},
      {"\x01\xfe", nullptr, "en", true},
  };
  for (const Case& c : cases) {
    ScopedStore s;
    if (c.chosen) pf::store().setString(StoreKeys::key_config_language, c.chosen);
    if (c.device) pf::store().setString(StoreKeys::mem_languageCode, c.device);
    LanguageTable t;
    ASSERT_TRUE(t.load(smallTable()));
    pf::log::LogCapture logs;
    t.selectStored();
    EXPECT_EQ(t.currentCode(), c.want) << (c.chosen ? c.chosen : "-") << " / " << (c.device ? c.device : "-");
    EXPECT_EQ(logs.contains("is not in the table"), c.logged);
  }
  ScopedStore s;
  LanguageTable t;
  ASSERT_TRUE(t.load(smallTable()));
  EXPECT_FALSE(t.setLanguage("de"));
  EXPECT_EQ(pf::store().getString(StoreKeys::key_config_language, "unset"), "unset") << "a refused switch stores nothing";
  EXPECT_TRUE(t.setLanguage("es"));
  LanguageTable again;
  ASSERT_TRUE(again.load(smallTable()));
  again.selectStored();
  EXPECT_EQ(again.currentCode(), "es") << "the switch is remembered";
}

// The shipped table: at least two languages, every panel text in each, nothing extra that a
// typo in a key would leave unused, and no translation left empty.
TEST(LanguageTable, TheShippedTableHasEveryPanelTextInEveryLanguage) {
  ScopedStore s;
  pf::Resources res(pf::defaultAssetsRoot());
  const nlohmann::json* doc = res.loadJson("Language/Languages");
  ASSERT_NE(doc, nullptr);
  LanguageTable t;
  ASSERT_TRUE(t.load(*doc));
  ASSERT_GE(t.codes().size(), 2u);
  std::set<std::string> wanted;
  for (const LangText& k : LangKeys::kAll) wanted.insert(std::string(k.key));
  EXPECT_EQ(wanted.size(), LangKeys::kAll.size()) << "a key listed twice";
  for (const std::string& code : t.codes()) {
    const std::vector<std::string> keys = t.keysOf(code);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), wanted) << code;
    ASSERT_TRUE(t.setLanguage(code));
    for (const LangText& k : LangKeys::kAll)
      EXPECT_FALSE(t.getStringWithKey(k.key, StateCapText::None, "").empty()) << code << " " << k.key;
  }
  // English reads as the fallbacks do, so a missing table changes nothing for English players.
  ASSERT_TRUE(t.setLanguage("en"));
  for (const LangText& k : LangKeys::kAll) {
    if (k.key == LangKeys::nothanks.key) continue;  // the fallback has no space after the comma
    EXPECT_EQ(t.get(k), applyStateCap(k.defaulttxt, k.stateCap)) << k.key;
  }
}

}  // namespace
