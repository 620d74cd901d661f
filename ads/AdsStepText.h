#pragma once
// The text forms of the ad placement rules, kept apart from the store and the scene so each can
// be fuzzed alone.
//   step list:  "cir:6,0#re:0"   circle list [6, 0], re list [0] (registry ids)
//   id list:    "0,10"
//   intervals:  "1,10,3;11,50,2" levels 1-10 show every 3rd call, 11-50 every 2nd
// Malformed pieces are skipped, never guessed at: a number outside the 32-bit range is not an
// id, it is dropped (not wrapped into some other id).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One decimal integer with optional sign and surrounding blanks; nullopt for anything else,
// including values outside int's range.
std::optional<int> parseAdsInt(std::string_view text);

// Appends every comma-separated piece of text that is an integer; empty pieces are dropped.
void appendAdsIds(std::string_view text, std::vector<int>& out);

// Applies a step-list text: a "cir:" part replaces the circle list, a "re:" part the re list;
// a list whose part is absent keeps what it had; other parts are ignored. Returns false when
// the text is empty (nothing changed).
bool applyStepText(std::string_view text, std::vector<int>& circle, std::vector<int>& re);

// "cir:6,0#re:0"; "re:0" without a circle list; "" when both are empty.
std::string formatStepText(const std::vector<int>& circle, const std::vector<int>& re);

// A range of levels with its every-Nth-call number.
struct IntervalLevelShowfull {
  int startlevel = 0;
  int endLevel = 0;
  int deltal4Show = -1;  // -1: invalid entry

  IntervalLevelShowfull() = default;
  IntervalLevelShowfull(int s, int e, int n) : startlevel(s), endLevel(e), deltal4Show(n) {}
  // From "start,end,N"; deltal4Show stays -1 unless there are exactly three integer fields and
  // start < end.
  explicit IntervalLevelShowfull(std::string_view text) { fromStringData(text); }
  void fromStringData(std::string_view text);
  bool operator==(const IntervalLevelShowfull&) const = default;
};

// Entries separated by ";"; only valid entries (N >= 0) are kept, in order.
std::vector<IntervalLevelShowfull> parseIntervalText(std::string_view text);
// "{start},{end},{N}" per entry joined by ";".
std::string formatIntervalText(const std::vector<IntervalLevelShowfull>& list);
