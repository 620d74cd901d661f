// The balance report: the players' level lines turned into levels.csv, per-profile figures,
// gnuplot pictures and one self-contained page.
#include "app/BalanceCommand.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace app::balance {

using Json = nlohmann::ordered_json;

namespace {

// A string goes in without its JSON quotes; numbers, booleans and arrays keep their JSON text.
// Null and an empty string look alike in the table.
std::string cell(const Json& v) {
  if (v.is_null()) return "";
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

// Quotes a field only when it holds a comma, a quote or a line break, and doubles the quotes
// inside it: a,"b" becomes "a,""b""".
std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// One pass over the input, so the & of an entity just written is not escaped again. The single
// quote stays as it is, so attributes that take this text must be in double quotes.
std::string html(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A relative link to a file under the report: each path piece percent-escaped, so a profile
// such as spend+ads stays one name.
std::string href(const std::string& relative) {
  std::string out;
  // The char is unsigned because isalnum is undefined for negative values, which a byte above 127
  // can be as a plain char. players/spend+ads-seed1 becomes players/spend%2Bads-seed1; the slash
  // stays, so the path keeps its pieces.
  for (unsigned char c : relative) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_')
      out += static_cast<char>(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  return out;
}

// A line without a kind counts as a normal level, and in isWin one without a result counts as not
// won.
bool isBonus(const Json& l) { return l.value("kind", "") == "bonus"; }
bool isWin(const Json& l) { return l.value("result", "") == "win"; }
// A field that is absent, null or not a number reads as 0, so it adds nothing to a sum; a fraction
// is cut off.
int intOf(const Json& l, const char* key) {
  const auto it = l.find(key);
  return it != l.end() && it->is_number() ? it->get<int>() : 0;
}
double numOf(const Json& l, const char* key) {
  const auto it = l.find(key);
  return it != l.end() && it->is_number() ? it->get<double>() : 0.0;
}
// Unlike intOf, this tells a missing value from a 0: a line whose fighter or boss is null or
// absent must stay out of the fight means.
std::optional<int> fightValue(const Json& l, const char* who, const char* what) {
  const auto it = l.find(who);
  if (it == l.end() || !it->is_object()) return std::nullopt;
  const auto v = it->find(what);
  if (v == it->end() || !v->is_number()) return std::nullopt;
  return v->get<int>();
}

// The means use NaN for "no data"; it becomes an empty table cell here, and so does an infinite
// ratio.
std::string fixed(double v, int digits = 1) {
  if (!std::isfinite(v)) return "";
  return fmt::format("{:.{}f}", v, digits);
}

}  // namespace

std::vector<std::pair<std::string, Json>> flatten(const Json& line) {
  std::vector<std::pair<std::string, Json>> out;
  // The lambda takes itself as an argument so that it can recurse. An object with fields is opened
  // and its keys joined to the prefix with _; anything else, an array or an empty object included,
  // becomes one entry.
  const auto walk = [&](const auto& self, const std::string& prefix, const Json& v) -> void {
    if (v.is_object() && !v.empty()) {
      for (auto it = v.begin(); it != v.end(); ++it) self(self, prefix.empty() ? it.key() : prefix + "_" + it.key(), *it);
      return;
    }
    out.emplace_back(prefix, v);
  };
  for (auto it = line.begin(); it != line.end(); ++it) walk(walk, it.key(), *it);
  return out;
}

std::string levelsCsv(const std::vector<PlayerRun>& runs) {
  // Columns grouped by their top-level field, each group in first-seen order, so a field that
  // is null on the first line (a bonus level's fighter) still sits where it belongs.
  std::vector<std::string> tops;
  std::map<std::string, std::vector<std::string>> columnsOf;
  std::set<std::string> nested;  // top-level fields that were ever an object
  for (const PlayerRun& r : runs)
    for (const Json& l : r.lines)
      for (auto it = l.begin(); it != l.end(); ++it) {
        const std::string& top = it.key();
        if (std::find(tops.begin(), tops.end(), top) == tops.end()) tops.push_back(top);
        if (it->is_object() && !it->empty()) nested.insert(top);
        std::vector<std::string>& cols = columnsOf[top];
        // The field is wrapped in an object of its own so that flatten gives it the same names as
        // it gives for the whole line in the second pass, where values are found by these names.
        for (const auto& [name, v] : flatten(Json{{top, *it}}))
          if (std::find(cols.begin(), cols.end(), name) == cols.end()) cols.push_back(name);
      }
  std::vector<std::string> columns;
  // A field that was null on one line and an object on another has collected both names: fighter,
  // null at first and later {"health":3}, gives fighter and fighter_health. The bare name is
  // dropped, and the row of the null line has empty cells.
  for (const std::string& top : tops)
    for (const std::string& c : columnsOf[top])
      if (!(nested.count(top) && c == top)) columns.push_back(c);

  std::string out = "profile,seed";
  for (const std::string& c : columns) out += "," + csvField(c);
  out += "\n";
  for (const PlayerRun& r : runs)
    for (const Json& l : r.lines) {
      // Values are looked up by column name, so a line that lacks a field still writes its comma
      // and the columns stay aligned.
      std::map<std::string, std::string> values;
      for (const auto& [name, v] : flatten(l)) values[name] = cell(v);
      out += csvField(r.profile) + "," + std::to_string(r.seed);
      for (const std::string& c : columns) {
        const auto it = values.find(c);
        out += "," + (it == values.end() ? std::string() : csvField(it->second));
      }
      out += "\n";
    }
  return out;
}

// Walks the lines in the order played. Losses add up per level and need not be in a row; a win
// closes the level, so later losses there do not count. The result is the level that first reaches
// the limit, which need not be the lowest: if level 6 gets its fifth loss before level 5 does, the
// answer is 6.
std::optional<int> stallOf(const std::vector<Json>& lines) {
  std::map<int, int> losses;
  std::set<int> won;
  for (const Json& l : lines) {
    if (isBonus(l)) continue;
    const int level = intOf(l, "level");
    if (won.count(level)) continue;
    if (isWin(l)) {
      won.insert(level);
      continue;
    }
    // Anything other than a win is a loss here, a cut-off try included.
    if (++losses[level] >= STALL_TRIES) return level;
  }
  return std::nullopt;
}

// For each profile, one pass over its runs fills the counters and sums, then the sums are divided
// into means and the stall is found. Within a profile the seed stands for the player, so two runs
// with the same seed would be merged in the sets of players.
std::vector<ProfileFigures> summarise(const std::vector<PlayerRun>& runs, const std::vector<std::string>& profiles) {
  std::vector<ProfileFigures> out;
  for (const std::string& name : profiles) {
    ProfileFigures pf;
    pf.profile = name;
    // Sums first, then means.
    struct Sums {
      std::set<uint32_t> players, passed;
      double retries = 0, goldBefore = 0, goldAfter = 0, nextUpgrade = 0, nextOutfit = 0;
      int lastTries = 0;
      double fh = 0, fd = 0, bh = 0, bd = 0, seconds = 0, ads = 0, rewards = 0, bonusGold = 0, bonusSeconds = 0;
      int tries = 0;  // all tries, bonus levels included (for the ad means)
    };
    std::map<int, Sums> sums;
    // Level and run of each stalled player; the pointers refer to the caller's runs, which do not
    // change during the call.
    std::vector<std::pair<int, const PlayerRun*>> stalls;
    for (const PlayerRun& r : runs) {
      if (r.profile != name) continue;
      ++pf.players;
      if (const auto s = stallOf(r.lines)) stalls.emplace_back(*s, &r);
      // A player without lines still counts in pf.players and so enters the final means with 0
      // gold and level 0.
      if (!r.lines.empty()) {
        pf.finalGold += intOf(r.lines.back(), "gold_after");
        int level = 0;
        // A won normal level means that the player reached the next one: a win at level 7 gives 8,
        // a loss there gives 7. Taking the maximum makes the order of the lines irrelevant.
        for (const Json& l : r.lines) level = std::max(level, intOf(l, "level") + (isWin(l) && !isBonus(l) ? 1 : 0));
        pf.finalLevel += level;
      }
      // This map and the next follow one player, so they start empty for each run, while sums
      // gathers over the players of the profile.
      std::map<int, int> lossesBeforeWin;
      std::map<int, const Json*> last;
      for (const Json& l : r.lines) {
        const int level = intOf(l, "level");
        // Indexing creates the entry, so a level met only as a bonus still gets a row, and its
        // normal-try means come out as NaN.
        LevelFigures& f = pf.levels[level];
        Sums& s = sums[level];
        ++pf.levelsPlayed;
        ++s.tries;
        s.ads += intOf(l, "ads_shown");
        s.rewards += intOf(l, "rewards");
        pf.adsShown += intOf(l, "ads_shown");
        pf.rewards += intOf(l, "rewards");
        if (l.value("chest_room", false)) {
          ++f.chestRooms;
          ++pf.chestRooms;
        }
        // The counts up to here stand before the bonus check and so take in bonus levels; what
        // follows it covers normal tries.
        if (l.value("result", "") == "cut_off" || l.contains("error")) ++f.cutOffs;
        if (isBonus(l)) {
          ++f.bonusPlayed;
          ++pf.bonusLevels;
          s.bonusGold += intOf(l, "gold_after") - intOf(l, "gold_before");
          s.bonusSeconds += numOf(l, "game_seconds");
          continue;
        }
        // The lines are in playing order, so the first one seen for a seed holds the gold at the
        // player's first try.
        if (!s.players.count(r.seed)) {
          s.players.insert(r.seed);
          s.goldBefore += intOf(l, "gold_before");
        }
        // Overwritten on each normal try, so after the loop it points at the player's last try of
        // the level, won or lost.
        last[level] = &l;
        ++f.attempts;
        s.seconds += numOf(l, "game_seconds");
        if (isWin(l)) {
          ++f.wins;
          ++pf.wins;
          // Losses enter the mean at the first win, so a player who does not win the level is left
          // out of it. Lost, lost, won, lost adds 2.
          if (!s.passed.count(r.seed)) {
            s.passed.insert(r.seed);
            s.retries += lossesBeforeWin[level];
          }
        } else if (!s.passed.count(r.seed)) {
          ++lossesBeforeWin[level];
        }
        const auto fh = fightValue(l, "fighter", "health"), bh = fightValue(l, "boss", "health");
        // Both healths must be present for the try to count as a fight; f.fights then divides all
        // four fighter and boss sums.
        if (fh && bh) {
          ++f.fights;
          s.fh += *fh;
          s.bh += *bh;
          s.fd += fightValue(l, "fighter", "damage").value_or(0);
          s.bd += fightValue(l, "boss", "damage").value_or(0);
        }
      }
      // Runs once per player and level, so in these means a player with many tries weighs the same
      // as one with a single try.
      for (const auto& [level, l] : last) {
        Sums& s = sums[level];
        ++s.lastTries;
        s.goldAfter += intOf(*l, "gold_after");
        s.nextUpgrade += intOf(*l, "next_upgrade_price");
        s.nextOutfit += intOf(*l, "next_outfit_price");
      }
    }
    // Without data the mean is NaN and not 0, so a table cell stays empty and does not show a
    // false zero.
    const auto mean = [](double sum, int n) { return n > 0 ? sum / n : std::nan(""); };
    for (auto& [level, f] : pf.levels) {
      const Sums& s = sums[level];
      f.players = static_cast<int>(s.players.size());
      f.passed = static_cast<int>(s.passed.size());
      f.retries = mean(s.retries, f.passed);
      f.goldBefore = mean(s.goldBefore, f.players);
      f.goldAfter = mean(s.goldAfter, s.lastTries);
      f.nextUpgrade = mean(s.nextUpgrade, s.lastTries);
      f.nextOutfit = mean(s.nextOutfit, s.lastTries);
      f.fighterHealth = mean(s.fh, f.fights);
      f.fighterDamage = mean(s.fd, f.fights);
      f.bossHealth = mean(s.bh, f.fights);
      f.bossDamage = mean(s.bd, f.fights);
      // Each sum is divided by the count of the lines that fed it: seconds by normal tries, ads
      // and rewards by s.tries, which takes in bonus levels. 6 ads over 3 normal tries and 1 bonus
      // level make 1.5 a try.
      f.seconds = mean(s.seconds, f.attempts);
      f.adsShown = mean(s.ads, s.tries);
      f.rewards = mean(s.rewards, s.tries);
      f.bonusGold = mean(s.bonusGold, f.bonusPlayed);
      f.bonusSeconds = mean(s.bonusSeconds, f.bonusPlayed);
    }
    if (pf.players > 0) {
      pf.finalGold /= pf.players;
      pf.finalLevel /= pf.players;
    }
    // The first level by which at least half of the players had stalled; the record shown is
    // that of the first player who stalled there.
    std::sort(stalls.begin(), stalls.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second->seed < b.second->seed;
    });
    // After the sort, at least i + 1 players have stalled at or before the level of stalls[i];
    // doubling that count avoids a fraction for an odd number of players. With 4 players and
    // stalls at 3, 5 and 5, i = 1 gives 2 * 2 >= 4, so the stall is level 5.
    for (size_t i = 0; i < stalls.size(); ++i)
      if (2 * static_cast<int>(i + 1) >= pf.players) {
        pf.stall = stalls[i].first;
        pf.stalledPlayers = static_cast<int>(i + 1);
        // More players may have stalled at the same level as the one that completed the half; the
        // count takes them in, so the example above gives 3 and not 2.
        while (pf.stalledPlayers < static_cast<int>(stalls.size()) && stalls[static_cast<size_t>(pf.stalledPlayers)].first == *pf.stall)
          ++pf.stalledPlayers;
        // The sort by level and then by seed makes this the lowest seed that stalled there.
        for (const auto& [level, run] : stalls)
          if (level == *pf.stall) {
            pf.stalledSeed = run->seed;
            pf.stalledRecord = run->record;
            pf.stalledFolder = run->folder;
            break;
          }
        break;
      }
    out.push_back(std::move(pf));
  }
  return out;
}

namespace {

// One picture: a data table (level, then one column per series) and how gnuplot draws it.
struct Series {
  std::string title{};
  std::vector<double> values{};  // by row of the table's levels
  int colour = 1;              // the profile's colour
  int dash = 1;                // 1 solid, 2 dashed, 3 dotted
};

struct Plot {
  std::string name{};  // file stem
  std::string title{}, ylabel{}, caption{};
  std::vector<int> levels{};
  std::vector<Series> series{};
  std::string extra{};  // more gnuplot lines before the plot
  int digits = 1;     // in the table
};

// Profiles take these by their index, so a profile keeps its colour from plot to plot; script()
// wraps around after the seventh.
constexpr const char* kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b", "#17becf"};

// Inside single quotes gnuplot reads two single quotes as one, and a backslash has no special
// meaning.
std::string gnuplotQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

// The header starts with #, which gnuplot reads as a comment. A series must have one value per
// level row, as perProfile provides. NaN and infinity are both written as NaN, the word script()
// declares as missing.
void writeData(const std::filesystem::path& dir, const Plot& p) {
  std::ofstream f(dir / (p.name + ".dat"));
  f << "# level";
  for (const Series& s : p.series) f << "\t" << s.title;
  f << "\n";
  for (size_t row = 0; row < p.levels.size(); ++row) {
    f << p.levels[row];
    for (const Series& s : p.series) {
      const double v = s.values[row];
      f << "\t" << (std::isfinite(v) ? fmt::format("{:.4f}", v) : std::string("NaN"));
    }
    f << "\n";
  }
}

std::string script(const Plot& p) {
  // One script draws every plot: each starts from gnuplot's defaults.
  std::string g = "reset\n";
  g += "set terminal svg size 860,430 dynamic font 'DejaVu Sans,12' background rgb 'white'\n";
  g += "set output " + gnuplotQuote(p.name + ".svg") + "\n";
  g += "set datafile separator '\\t'\nset datafile missing 'NaN'\n";
  g += "set title " + gnuplotQuote(p.title) + "\nset xlabel 'level'\nset ylabel " + gnuplotQuote(p.ylabel) + "\n";
  g += "set key outside right top\nset grid\nset xtics 1\nset offsets 0.3, 0.3, 0, 0\n";
  // Placed after the common settings, so a plot's own range or scale wins, and before the plot
  // command, which would otherwise draw without it. The text must end in a newline.
  g += p.extra;
  g += "plot ";
  for (size_t i = 0; i < p.series.size(); ++i) {
    const Series& s = p.series[i];
    // Column 1 holds the level, so series i is in column i + 2: the first series is drawn with
    // "using 1:2".
    g += fmt::format("{}{} using 1:{} with linespoints lw 2 pt 7 ps 0.6 dt {} lc rgb '{}' title {}",
                     i ? ", \\\n     " : "", gnuplotQuote(p.name + ".dat"), i + 2, s.dash,
                     kColours[static_cast<size_t>(s.colour) % std::size(kColours)], gnuplotQuote(s.title));
  }
  return g + "\n";
}

// Shows the same rows as writeData, so the page has the numbers even when there is no picture.
std::string table(const Plot& p) {
  std::string t = "<table><tr><th>level</th>";
  for (const Series& s : p.series) t += "<th>" + html(s.title) + "</th>";
  t += "</tr>\n";
  for (size_t row = 0; row < p.levels.size(); ++row) {
    t += "<tr><td>" + std::to_string(p.levels[row]) + "</td>";
    for (const Series& s : p.series) t += "<td>" + fixed(s.values[row], p.digits) + "</td>";
    t += "</tr>\n";
  }
  return t + "</table>\n";
}

// The levels met by any profile, sorted and without repeats; the plots share them as rows, so the
// series line up.
std::vector<int> allLevels(const std::vector<ProfileFigures>& figures) {
  std::set<int> levels;
  for (const ProfileFigures& p : figures)
    for (const auto& [level, f] : p.levels) levels.insert(level);
  return {levels.begin(), levels.end()};
}

// A series per profile of one figure of the level (NaN where the profile has none).
template <typename F>
std::vector<Series> perProfile(const std::vector<ProfileFigures>& figures, const std::vector<int>& levels, F value,
                               const std::string& suffix = "", int dash = 1) {
  std::vector<Series> out;
  for (size_t i = 0; i < figures.size(); ++i) {
    Series s{.title = figures[i].profile + suffix, .colour = static_cast<int>(i), .dash = dash};
    // One value is pushed per level in the list, whether the profile has it or not, which keeps
    // the series as long as the plot's levels.
    for (int level : levels) {
      const auto it = figures[i].levels.find(level);
      s.values.push_back(it == figures[i].levels.end() ? std::nan("") : value(it->second));
    }
    out.push_back(std::move(s));
  }
  return out;
}

std::vector<Plot> plots(const std::vector<ProfileFigures>& figures) {
  const std::vector<int> levels = allLevels(figures);
  // For figures that would otherwise give a plain number without data: winRate() is 0 for no
  // attempts, which would look like a level nobody could win.
  const auto nanIfNone = [](int n, double v) { return n > 0 ? v : std::nan(""); };
  std::vector<Plot> out;
  {
    Plot p{.name = "win-rate", .title = "Battles and runs won", .ylabel = "won tries (%)",
           .caption = "The share of a level's tries (bonus levels apart) that ended in a win, per profile.",
           .levels = levels, .extra = "set yrange [0:105]\n", .digits = 0};
    p.series = perProfile(figures, levels, [&](const LevelFigures& f) { return nanIfNone(f.attempts, 100.0 * f.winRate()); });
    out.push_back(std::move(p));
  }
  {
    Plot p{.name = "retries", .title = "Losses before the first win", .ylabel = "losses",
           .caption = "Mean tries lost before a player first won the level, over the players who won it.",
           .levels = levels, .extra = "set yrange [0:*]\n", .digits = 2};
    p.series = perProfile(figures, levels, [](const LevelFigures& f) { return f.retries; });
    out.push_back(std::move(p));
  }
  {
    Plot p{.name = "gold", .title = "Gold after a level against what it buys", .ylabel = "gold",
           .caption = "Mean gold after a player's last try of the level (solid), against the cheapest upgrade "
                      "(dashed) and the outfit price (dotted) the player then faces; a logarithmic scale, so a "
                      "hoard and a price both show.",
           .levels = levels, .extra = "set logscale y\n", .digits = 0};
    p.series = perProfile(figures, levels, [](const LevelFigures& f) { return f.goldAfter; }, " gold");
    // The temporary list lives until the loop ends, so its series can be moved out. perProfile
    // numbers the colours from 0 again, so a profile's price lines share the colour of its gold
    // line and differ by dash.
    for (Series& s : perProfile(figures, levels, [](const LevelFigures& f) { return f.nextUpgrade; }, " upgrade", 2))
      p.series.push_back(std::move(s));
    for (Series& s : perProfile(figures, levels, [](const LevelFigures& f) { return f.nextOutfit; }, " outfit", 3))
      p.series.push_back(std::move(s));
    out.push_back(std::move(p));
  }
  {
    Plot p{.name = "gold-before", .title = "Gold when a level starts", .ylabel = "gold",
           .caption = "Mean gold at a player's first try of the level.", .levels = levels,
           .extra = "set yrange [0:*]\n", .digits = 0};
    p.series = perProfile(figures, levels, [](const LevelFigures& f) { return f.goldBefore; });
    out.push_back(std::move(p));
  }
  {
    Plot p{.name = "strength", .title = "Fighter against boss", .ylabel = "fighter health / boss health",
           .caption = "The fighter's health over the boss's (solid) and the fighter's blow over the boss's "
                      "(dashed), means over the fights; above 1 the fighter is the stronger.",
           .levels = levels, .extra = "set yrange [0:*]\nset arrow from graph 0, first 1 to graph 1, first 1 nohead dt 3 lc rgb '#888888'\n",
           .digits = 2};
    p.series = perProfile(figures, levels, [&](const LevelFigures& f) {
      // A ratio of the two means, not a mean of ratios: fights at 10 against 20 and 30 against 10
      // give 20 / 15 = 1.33, not 1.75.
      return nanIfNone(f.fights, f.fighterHealth / f.bossHealth);
    }, " health");
    for (Series& s : perProfile(figures, levels, [&](const LevelFigures& f) {
           return nanIfNone(f.fights, f.fighterDamage / f.bossDamage);
         }, " blow", 2))
      p.series.push_back(std::move(s));
    out.push_back(std::move(p));
  }
  {
    Plot p{.name = "time", .title = "Time a try takes", .ylabel = "game seconds",
           .caption = "Mean game seconds from the start tap to the result, per try of a normal level (solid) and "
                      "of a bonus level (dashed).",
           .levels = levels, .extra = "set yrange [0:*]\n"};
    p.series = perProfile(figures, levels, [](const LevelFigures& f) { return f.seconds; });
    for (Series& s : perProfile(figures, levels, [](const LevelFigures& f) { return f.bonusSeconds; }, " bonus", 2))
      p.series.push_back(std::move(s));
    out.push_back(std::move(p));
  }
  {
    Plot p{.name = "ads", .title = "Ads a try", .ylabel = "ads",
           .caption = "Mean full-screen ads shown (solid) and rewarded ads that paid (dashed) per try, bonus "
                      "levels included.",
           .levels = levels, .extra = "set yrange [0:*]\n", .digits = 2};
    p.series = perProfile(figures, levels, [](const LevelFigures& f) { return f.adsShown; }, " shown");
    for (Series& s : perProfile(figures, levels, [](const LevelFigures& f) { return f.rewards; }, " rewards", 2))
      p.series.push_back(std::move(s));
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace

// The order matters: data and scripts go to disk, gnuplot runs, its pictures are counted, and the
// page comes last because it shows the plotting error and links the pictures that exist.
ReportResult writeReport(const std::filesystem::path& dir, const std::vector<PlayerRun>& runs,
                         const std::vector<std::string>& profiles, const ReportDef& def) {
  ReportResult result;
  std::ofstream(dir / "levels.csv") << levelsCsv(runs);
  const std::vector<ProfileFigures> figures = summarise(runs, profiles);
  const std::vector<Plot> pictures = plots(figures);

  std::filesystem::create_directories(dir / "plots");
  std::string all;
  for (const Plot& p : pictures) {
    writeData(dir / "plots", p);
    // The same text goes into all.gp, which is the one run here, and into a file of its own, from
    // which a single plot can be redrawn.
    all += script(p);
    std::ofstream(dir / "plots" / (p.name + ".gp")) << script(p);
  }
  // The unnamed stream closes at the end of the statement, so the script is written out before
  // gnuplot is started.
  std::ofstream(dir / "plots" / "all.gp") << all;
  // Pictures left in this folder by an earlier report must go first, or the count below would take
  // them for new ones.
  for (const Plot& p : pictures) std::filesystem::remove(dir / "plots" / (p.name + ".svg"));
  // One gnuplot process draws them all. It runs in plots/ because the scripts name their data and
  // pictures without a folder.
  const int pid = spawn({"gnuplot", "all.gp"}, "", (dir / "plots" / "gnuplot.log").string(), (dir / "plots").string());
  const int status = pid > 0 ? waitFor(pid) : -1;
  for (const Plot& p : pictures) result.plots += std::filesystem::exists(dir / "plots" / (p.name + ".svg"));
  // Exit status 127 is the usual sign of a command that was not found, and a pid below 0 means
  // that no child was started. A picture missing despite status 0 also counts as a failure.
  if (status != 0 || result.plots < static_cast<int>(pictures.size()))
    result.error = status == 127 || pid < 0
                       ? "gnuplot is not installed (apt-get install gnuplot-nox); the pages have tables only"
                       : fmt::format("gnuplot failed (status {}); see plots/gnuplot.log", status);

  std::string page;
  page += "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Stampede balance</title>\n<style>\n"
          "body{font-family:'DejaVu Sans',sans-serif;margin:2em auto;max-width:1100px;color:#222}\n"
          "table{border-collapse:collapse;margin:0.5em 0 2em;font-size:13px}\n"
          "th,td{border:1px solid #ccc;padding:2px 7px;text-align:right}th{background:#f0f0f0}\n"
          "td.l,th.l{text-align:left}img{max-width:100%;border:1px solid #ddd}code{background:#f4f4f4}\n"
          ".stall{color:#b00;font-weight:bold}\n</style></head><body>\n";
  page += "<h1>Stampede balance</h1>\n";
  // The last seed is the first plus players - 1: seed 1 with 20 players shows 1 to 20.
  page += fmt::format("<p>{} players per profile, {} levels each, seeds {} to {}; {:.0f} s on this machine.<br>"
                      "<code>{}</code></p>\n",
                      def.playersPerProfile, def.levels, def.seed,
                      def.seed + static_cast<uint32_t>(std::max(0, def.playersPerProfile - 1)), def.wallSeconds,
                      html(def.command));
  page += "<p>Every player starts from a fresh store and plays as <code>stampede play --headless --levels L --seed "
          "S+k --json</code> with its profile's options; <a href=\"levels.csv\">levels.csv</a> holds every level "
          "line.</p>\n";

  page += "<h2>Profiles</h2>\n<table><tr><th class=\"l\">profile</th><th>players</th><th>levels played</th>"
          "<th>won</th><th>reached level (mean)</th><th>gold at the end (mean)</th><th>chest rooms</th>"
          "<th>bonus levels</th><th>ads shown</th><th>rewards</th><th class=\"l\">players stall at</th></tr>\n";
  for (const ProfileFigures& p : figures) {
    std::string stall = "no stall";
    if (p.stall) {
      // This text holds markup and goes into the page as it stands, so the paths put in it are
      // escaped here.
      stall = fmt::format("<span class=\"stall\">level {}</span> ({} of {} players lost it {} times)", *p.stall,
                          p.stalledPlayers, p.players, STALL_TRIES);
      if (!p.stalledRecord.empty())
        stall += fmt::format(": <a href=\"{}\">record of seed {}</a>; watch it from this folder with "
                             "<code>stampede replay {} --window --from-level {}</code>",
                             href(p.stalledRecord), p.stalledSeed, html(p.stalledRecord), *p.stall);
      else if (!p.stalledFolder.empty())
        stall += fmt::format(": <a href=\"{}\">seed {}</a>", href(p.stalledFolder), p.stalledSeed);
    }
    page += fmt::format("<tr><td class=\"l\">{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td>"
                        "<td>{}</td><td>{}</td><td>{}</td><td>{}</td><td class=\"l\">{}</td></tr>\n",
                        html(p.profile), p.players, p.levelsPlayed, p.wins, fixed(p.finalLevel), fixed(p.finalGold, 0),
                        p.chestRooms, p.bonusLevels, p.adsShown, p.rewards, stall);
  }
  page += "</table>\n";
  if (!result.error.empty()) page += "<p class=\"stall\">" + html(result.error) + "</p>\n";
  for (const Plot& p : pictures) {
    page += "<h2>" + html(p.title) + "</h2>\n<p>" + html(p.caption) + "</p>\n";
    // Checked per picture, so those that were drawn show even when another failed; the table
    // follows in both cases.
    if (std::filesystem::exists(dir / "plots" / (p.name + ".svg")))
      page += "<img src=\"plots/" + href(p.name) + ".svg\" alt=\"" + html(p.title) + "\">\n";
    page += table(p);
  }

  // Everything per profile and level, for the figures no plot shows.
  page += "<h2>Every figure, per profile and level</h2>\n";
  for (const ProfileFigures& p : figures) {
    page += "<h3>" + html(p.profile) + "</h3>\n<table><tr><th>level</th><th>players</th><th>tries</th><th>won</th>"
            "<th>players won</th><th>losses before a win</th><th>gold before</th><th>gold after</th>"
            "<th>next upgrade</th><th>next outfit</th><th>fighter health / blow</th><th>boss health / blow</th>"
            "<th>seconds</th><th>ads / try</th><th>rewards / try</th><th>chest rooms</th><th>bonus levels</th>"
            "<th>bonus gold</th><th>cut off</th></tr>\n";
    // Figures without data are NaN and leave their cell empty through fixed(). The row of the
    // level where the profile stalls gets the stall style.
    for (const auto& [level, f] : p.levels)
      page += fmt::format(
          "<tr{}><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td>"
          "<td>{}</td><td>{} / {}</td><td>{} / {}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td><td>{}</td>"
          "<td>{}</td></tr>\n",
          p.stall && *p.stall == level ? " class=\"stall\"" : "", level, f.players, f.attempts, f.wins, f.passed,
          fixed(f.retries, 2), fixed(f.goldBefore, 0), fixed(f.goldAfter, 0), fixed(f.nextUpgrade, 0),
          fixed(f.nextOutfit, 0), fixed(f.fighterHealth, 0), fixed(f.fighterDamage, 0), fixed(f.bossHealth, 0),
          fixed(f.bossDamage, 0), fixed(f.seconds), fixed(f.adsShown, 2), fixed(f.rewards, 2), f.chestRooms,
          f.bonusPlayed, fixed(f.bonusGold, 0), f.cutOffs);
    page += "</table>\n";
  }
  std::string troubled;
  // Gathered before anything is added to the page, so the heading appears only when some run has
  // an error.
  for (const PlayerRun& r : runs)
    if (!r.error.empty())
      troubled += fmt::format("<li>{} seed {}: {} (<a href=\"{}\">its folder</a>)</li>\n", html(r.profile), r.seed,
                              html(r.error), href(r.folder));
  if (!troubled.empty()) page += "<h2>Runs that went wrong</h2>\n<ul>\n" + troubled + "</ul>\n";
  page += "</body></html>\n";
  std::ofstream(dir / "index.html") << page;
  return result;
}

}  // namespace app::balance
