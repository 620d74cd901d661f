/*
 * Parses the language document into one key-sorted text list per language, then answers each
 * lookup with a binary search in the current language and shapes the letter case of the result.
 * Control runs from languages() through loadFromResources() and load() to selectStored(), which
 * replaces the document's default with the stored or device language. The current language is held
 * as a code, not a pointer, so it is looked up again on each use and survives a rebuilt list. Case
 * mapping decodes UTF-8 to code points, maps each one and encodes it again.
 */
#include "progression/Language.h"

#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "progression/PlayerPrefsUtil.h"
#include "progression/StoreKeys.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

namespace {

// One UTF-8 sequence at text[i]: its code point and length, or length 0 when malformed.
std::pair<uint32_t, size_t> decode(std::string_view s, size_t i) {
  // Bytes are compared as unsigned: where char is signed, a lead byte such as 0xC3 would be
  // negative and pass the ASCII test below.
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t c = b(i);
  if (c < 0x80) return {c, 1};
  // The lead byte fixes the length: C2-DF two, E0-EF three, F0-F4 four. Continuation bytes
  // (80-BF), C0 and C1 (overlong forms only) and F5 upwards (past U+10FFFF) give 0.
  const size_t n = c >= 0xF0 ? (c < 0xF5 ? 4 : 0) : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return {0, 0};
  // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. C3 A9 gives 3, then (3 << 6) | 0x29 = U+00E9.
  uint32_t cp = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  return {cp, n};
}

// The inverse of decode: U+00E9 is below 0x800, so it becomes 0xC0 | 3 and 0x80 | 0x29, the bytes
// C3 A9.
void encode(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Latin Extended-A pairs an upper and a lower letter at neighbouring code points; which of
// the two is upper flips at U+0139 and again at U+014A and U+0179.
bool extAUpperIsEven(uint32_t cp) { return (cp >= 0x100 && cp <= 0x137) || (cp >= 0x14A && cp <= 0x177); }
// U+0138, U+0149 and U+017F are in neither range and keep their form; U+0178 pairs with U+00FF and
// is handled by the callers.
bool extAUpperIsOdd(uint32_t cp) { return (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E); }

uint32_t toUpper(uint32_t cp) {
  if (cp >= 'a' && cp <= 'z') return cp - 0x20;
  // Latin-1 letter pairs lie 0x20 apart; 0xF7 is the division sign in the middle of the letters
  // and must not move.
  if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 0x20;
  if (cp == 0xFF) return 0x178;
  // Has to precede the pair tests: 0x131 is odd and inside the first even-upper range, so it would
  // become 0x130.
  if (cp == 0x130 || cp == 0x131) return cp;  // dotted and dotless i keep their own rules
  if (extAUpperIsEven(cp) && (cp & 1)) return cp - 1;
  if (extAUpperIsOdd(cp) && !(cp & 1)) return cp - 1;
  return cp;
}

uint32_t toLower(uint32_t cp) {
  if (cp >= 'A' && cp <= 'Z') return cp + 0x20;
  if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 0x20;
  if (cp == 0x178) return 0xFF;
  if (cp == 0x130 || cp == 0x131) return cp;
  // The opposite step to toUpper: U+0100 goes to U+0101 here, and U+0141 goes to U+0142 on the
  // next line.
  if (extAUpperIsEven(cp) && !(cp & 1)) return cp + 1;
  if (extAUpperIsOdd(cp) && (cp & 1)) return cp + 1;
  return cp;
}

enum class Case { Keep, Upper, Lower };

// Applies first to the opening character and rest to all others. The opening character counts even
// when it is no letter, so "3 keys" is unchanged by Upper, Keep.
std::string mapCase(std::string_view s, Case first, Case rest) {
  std::string out;
  out.reserve(s.size());
  bool isFirst = true;
  for (size_t i = 0; i < s.size();) {
    auto [cp, n] = decode(s, i);
    if (n == 0) {  // not UTF-8: the byte as it is
      // Moving on by a single byte lets decoding pick up again at the next valid sequence.
      out += s[i++];
      isFirst = false;
      continue;
    }
    const Case c = isFirst ? first : rest;
    encode(c == Case::Upper ? toUpper(cp) : c == Case::Lower ? toLower(cp) : cp, out);
    i += n;
    isFirst = false;
  }
  return out;
}

}  // namespace

std::string applyStateCap(std::string_view text, StateCapText stateCap) {
  switch (stateCap) {
    case StateCapText::None: return std::string(text);
    case StateCapText::FirstCap: return mapCase(text, Case::Upper, Case::Keep);
    case StateCapText::FirstCapOnly: return mapCase(text, Case::Upper, Case::Lower);
    case StateCapText::AllCap: return mapCase(text, Case::Upper, Case::Upper);
    case StateCapText::AllLow: return mapCase(text, Case::Lower, Case::Lower);
  }
  // Reached only by a value outside the enumerators, such as a cast integer; the text is then
  // unchanged.
  return std::string(text);
}

bool LanguageTable::load(const nlohmann::json& doc) {
  // Raised before validation because the old table is dropped even when the document is rejected,
  // and shown texts must notice that too.
  ++revision_;
  languages_.clear();
  default_.clear();
  current_.clear();
  const auto fail = [this](const char* why) {
    pf::log::warn("language: the language table is unusable ({}); texts use their English fallbacks", why);
    // Drops the languages already parsed, so a bad entry late in the list cannot leave half a
    // table.
    languages_.clear();
    return false;
  };
  if (!doc.is_object() || !doc.contains("languages") || !doc["languages"].is_array()) return fail("no languages list");
  for (const auto& entry : doc["languages"]) {
    if (!entry.is_object() || !entry.contains("code") || !entry["code"].is_string() || !entry.contains("texts") ||
        !entry["texts"].is_object())
      return fail("a language without a code or texts");
    Language lang;
    lang.code = entry["code"].get<std::string>();
    lang.name = entry.value("name", lang.code);
    // Values that are not strings are skipped; a lookup of such a key then gets the caller's
    // fallback.
    for (const auto& [key, value] : entry["texts"].items())
      if (value.is_string()) lang.texts.emplace_back(key, value.get<std::string>());
    // getStringWithKey searches by halving, which finds keys only in a sorted list.
    std::sort(lang.texts.begin(), lang.texts.end());
    // The check runs before the push_back, or the language would find itself and count as
    // repeated.
    if (lang.code.empty() || find(lang.code)) return fail("an empty or repeated language code");
    languages_.push_back(std::move(lang));
  }
  if (languages_.empty()) return fail("no languages");
  default_ = doc.value("default", languages_.front().code);
  // The list is not empty here, so front() is valid, and current_ ends up naming a language of the
  // table.
  if (!find(default_)) default_ = languages_.front().code;
  current_ = default_;
  return true;
}

bool LanguageTable::loadFromResources() {
  const nlohmann::json* doc = pf::resources().loadJson("Language/Languages");
  if (!doc) {
    pf::log::warn("language: no language table; texts use their English fallbacks");
    languages_.clear();
    return false;
  }
  // load() resets current_ to the default, so the stored choice can only be applied after it.
  if (!load(*doc)) return false;
  selectStored();
  return true;
}

// The pointer refers into languages_ and lasts only until the next load changes that list.
const LanguageTable::Language* LanguageTable::find(std::string_view code) const {
  for (const Language& l : languages_)
    if (l.code == code) return &l;
  return nullptr;
}

std::string LanguageTable::getStringWithKey(std::string_view key, StateCapText stateCap,
                                            std::string_view defaulttxt) const {
  std::string_view text = defaulttxt;
  if (const Language* lang = currentLanguage()) {
    // lower_bound stops at the first key not less than the one sought, so a missing key lands on
    // its neighbour or the end; hence the equality test.
    auto it = std::lower_bound(lang->texts.begin(), lang->texts.end(), key,
                               [](const auto& entry, std::string_view k) { return entry.first < k; });
    if (it != lang->texts.end() && it->first == key) text = it->second;
  }
  return applyStateCap(text, stateCap);
}

void LanguageTable::selectStored() {
  if (languages_.empty()) return;
  ++revision_;
  // Starting from the default means that each path without a match below still leaves a usable
  // code.
  current_ = default_;
  const std::string chosen = PlayerPrefsUtil::Instance().getString(StoreKeys::key_config_language, "");
  if (!chosen.empty()) {
    if (find(chosen)) {
      current_ = chosen;
      return;
    }
    // The device language is not tried after an unknown stored choice; the default set above
    // stays.
    pf::log::warn("language: stored language \"{}\" is not in the table; using \"{}\"", chosen, default_);
    return;
  }
  // The device reports codes such as "es", "es-ES" or "es_MX"; the table is by language only.
  std::string device = applyStateCap(PlayerPrefsUtil::Instance().getString(StoreKeys::mem_languageCode, "default"),
                                     StateCapText::AllLow);
  // "es_MX" arrives as "es_mx" and is cut to "es". Without a separator the whole string is kept.
  // The comparison is exact, so only lower-case table codes can match.
  device = device.substr(0, device.find_first_of("-_"));
  if (find(device)) current_ = device;
}

bool LanguageTable::setLanguage(std::string_view code) {
  if (!find(code)) {
    pf::log::warn("language: no language \"{}\" in the table; keeping \"{}\"", code, current_);
    return false;
  }
  current_ = std::string(code);
  ++revision_;
  // Written only after the code was found in the table, so a rejected code does not replace the
  // stored choice.
  PlayerPrefsUtil::Instance().setString(StoreKeys::key_config_language, code);
  return true;
}

std::string LanguageTable::currentName() const {
  const Language* l = currentLanguage();
  return l ? l->name : std::string("English");
}

std::vector<std::string> LanguageTable::codes() const {
  std::vector<std::string> out;
  for (const Language& l : languages_) out.push_back(l.code);
  return out;
}

std::vector<std::string> LanguageTable::keysOf(std::string_view code) const {
  std::vector<std::string> out;
  if (const Language* l = find(code))
    for (const auto& [k, v] : l->texts) out.push_back(k);
  return out;
}

LanguageTable& languages() {
  static LanguageTable table;
  static bool loaded = false;
  if (!loaded) {
    // Set before loading, so a missing or rejected table is tried and logged once, not on each
    // lookup; later calls get the empty table and its fallbacks.
    loaded = true;
    table.loadFromResources();
  }
  return table;
}

std::string getStringWithKey(std::string_view key, StateCapText stateCap, std::string_view defaulttxt) {
  return languages().getStringWithKey(key, stateCap, defaulttxt);
}
