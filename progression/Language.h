#pragma once
// The language table: the game's texts by key in every shipped language, and the one lookup
// the panels use, getStringWithKey(key, stateCap, defaulttxt). The table is the resource
// "Language/Languages" (a JSON document: a default code and, per language, its code, its own
// name and its texts). The language in use is the player's choice from the settings
// ("key_config_language"), else the device's language ("mem_languageCode") when the table has
// it, else the table's default. A stored choice the table does not know (a damaged store, a
// language dropped from the game) falls back with one log line.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

enum class StateCapText {
  None = 0,          // unchanged
  FirstCap = 1,      // first character upper-cased, the rest unchanged
  FirstCapOnly = 2,  // all lower-cased, then the first character upper-cased
  AllCap = 3,        // upper-cased
  AllLow = 4,        // lower-cased
};

// The text shaped by the style. Letters of the Latin alphabets (ASCII, Latin-1 and Latin
// Extended-A: every accented letter the shipped languages use) change case; anything else,
// including bytes that are not UTF-8, passes through unchanged.
std::string applyStateCap(std::string_view text, StateCapText stateCap);

// A text of the panels: its key, the style its place asks for and the English fallback.
struct LangText {
  std::string_view key;
  StateCapText stateCap;
  std::string_view defaulttxt;
};

class LanguageTable {
public:
  // Replaces the table from a document; false (logged, table left empty) when malformed.
  bool load(const nlohmann::json& doc);
  // Loads "Language/Languages" from the game's resources and selects the stored language.
  bool loadFromResources();
  bool isLoaded() const { return !languages_.empty(); }

  // The stored text under key in the current language, or defaulttxt when the key is missing
  // or no table is loaded; then shaped by stateCap.
  std::string getStringWithKey(std::string_view key, StateCapText stateCap, std::string_view defaulttxt) const;
  std::string get(const LangText& t) const { return getStringWithKey(t.key, t.stateCap, t.defaulttxt); }

  // Picks the language from the store (see the top of this file).
  void selectStored();
  // Switches to a language of the table and stores the choice; false for an unknown code.
  bool setLanguage(std::string_view code);
  const std::string& currentCode() const { return current_; }
  // Grows on every change of language or table, so shown texts know to refresh.
  int revision() const { return revision_; }
  // The current language's own name ("English", "Español"), for the settings button.
  std::string currentName() const;
  std::vector<std::string> codes() const;
  bool has(std::string_view code) const { return find(code) != nullptr; }
  // Keys of one language's texts (for checks that every language is complete).
  std::vector<std::string> keysOf(std::string_view code) const;

private:
  struct Language {
    std::string code, name;
    std::vector<std::pair<std::string, std::string>> texts;  // sorted by key
  };
  const Language* find(std::string_view code) const;
  const Language* currentLanguage() const { return find(current_); }

  std::vector<Language> languages_;
  std::string default_;
  std::string current_;
  int revision_ = 0;
};

// The game's table, loaded from the resources on first use.
LanguageTable& languages();
// Shorthands for languages().getStringWithKey / get.
std::string getStringWithKey(std::string_view key, StateCapText stateCap, std::string_view defaulttxt);
inline std::string langText(const LangText& t) { return getStringWithKey(t.key, t.stateCap, t.defaulttxt); }
