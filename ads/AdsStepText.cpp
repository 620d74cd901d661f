/*
 * Turns the ad rule texts into lists and back, without touching the store or the scene. Parsing
 * cuts a text into views at its separators, passes the number fields through parseAdsInt and drops
 * what fails. The formatters write the same syntax, so a saved rule can be read again.
 */
#include "ads/AdsStepText.h"

#include <charconv>

namespace {

std::string_view trimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Pieces of s between separators, empty ones included.
std::vector<std::string_view> splitAll(std::string_view s, char sep) {
  // An empty text gives one empty piece and "6,,0" gives three, so callers must skip empties or
  // count fields themselves.
  std::vector<std::string_view> out;
  size_t from = 0;
  while (true) {
    const size_t at = s.find(sep, from);
    out.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) break;
    from = at + 1;
  }
  return out;
}

std::string joinIds(const std::vector<int>& ids) {
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(ids[i]);
  }
  return out;
}

}  // namespace

std::optional<int> parseAdsInt(std::string_view text) {
  text = trimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int v = 0;
  // from_chars takes no leading '+', hence the removal above. It stops at the first character that
  // does not fit, so the end check is what rejects "12x".
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// Adds to out without clearing it; callers that want a replacement clear first. "6,x,0" appends 6
// and 0.
void appendAdsIds(std::string_view text, std::vector<int>& out) {
  for (std::string_view piece : splitAll(text, ',')) {
    if (piece.empty()) continue;
    if (auto v = parseAdsInt(piece)) out.push_back(*v);
  }
}

bool applyStepText(std::string_view text, std::vector<int>& circle, std::vector<int>& re) {
  if (text.empty()) return false;
  for (std::string_view part : splitAll(text, '#')) {
    if (part.empty()) continue;
    // The list is cleared before its ids are read, so "cir:" or "cir:x" leaves it empty. The
    // prefix must match exactly: a part with a leading blank is ignored.
    if (part.starts_with("cir:")) {
      circle.clear();
      appendAdsIds(part.substr(4), circle);
    } else if (part.starts_with("re:")) {
      re.clear();
      appendAdsIds(part.substr(3), re);
    }
  }
  return true;
}

// An empty list writes no part, so applying the result to other lists leaves their matching list
// as it was.
std::string formatStepText(const std::vector<int>& circle, const std::vector<int>& re) {
  std::string out;
  if (!circle.empty()) out = "cir:" + joinIds(circle);
  if (!re.empty()) out += (out.empty() ? "re:" : "#re:") + joinIds(re);
  return out;
}

void IntervalLevelShowfull::fromStringData(std::string_view text) {
  // Reset first, so a reused object cannot keep an old N. The levels may be overwritten even when
  // the entry ends up invalid: "5,5,2" stores both levels but leaves -1.
  deltal4Show = -1;
  const auto fields = splitAll(text, ',');
  if (fields.size() != 3) return;
  const auto s = parseAdsInt(fields[0]), e = parseAdsInt(fields[1]), n = parseAdsInt(fields[2]);
  if (!s || !e) return;
  startlevel = *s;
  endLevel = *e;
  if (n && startlevel < endLevel) deltal4Show = *n;
}

std::vector<IntervalLevelShowfull> parseIntervalText(std::string_view text) {
  std::vector<IntervalLevelShowfull> out;
  if (text.empty()) return out;
  for (std::string_view piece : splitAll(text, ';')) {
    IntervalLevelShowfull it(piece);
    // One test drops both malformed entries, which hold -1, and entries with a negative N.
    if (it.deltal4Show >= 0) out.push_back(it);
  }
  return out;
}

std::string formatIntervalText(const std::vector<IntervalLevelShowfull>& list) {
  std::string out;
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out += ';';
    out += std::to_string(list[i].startlevel) + ',' + std::to_string(list[i].endLevel) + ',' +
           std::to_string(list[i].deltal4Show);
  }
  return out;
}
