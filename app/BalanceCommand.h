#pragma once
// `stampede balance`: many automatic players, each a child `stampede play --headless --levels L
// --json` on a fresh store, gathered into one table of levels (levels.csv) and one report
// (index.html with gnuplot plots). The pieces below are the report's: they read the players'
// JSON lines and never touch a game scene.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::balance {

// A player's habits, as the play command's options.
struct Profile {
  std::string name;
  bool spend = false;          // --spend
  std::string policy = "none";  // --policy
};

// none, spend, ads, spend+ads, random; nullopt for any other name.
std::optional<Profile> profileNamed(std::string_view name);
const std::vector<std::string>& profileNames();

// A try of a level that is given up after this many losses counts as a stall.
inline constexpr int STALL_TRIES = 5;

// One automatic player's whole run.
struct PlayerRun {
  std::string profile;
  uint32_t seed = 0;
  int status = 0;                             // the child's exit status (-1: it did not exit)
  std::vector<nlohmann::ordered_json> lines;  // its level lines, in order (no summary)
  std::string folder;                         // its folder under the report, relative to it
  std::string record;                         // its record file, relative to the report ("" none)
  std::string error;                          // what went wrong with the run, if anything
};

// A level line's fields flattened: {"fighter":{"health":3}} gives fighter_health.
std::vector<std::pair<std::string, nlohmann::ordered_json>> flatten(const nlohmann::ordered_json& line);
// levels.csv: `profile, seed`, then every flattened field any line has, in the order they first
// appear (a nested field keeps its place among the top-level ones); an absent or null value is
// an empty cell.
std::string levelsCsv(const std::vector<PlayerRun>& runs);

// The first level this player lost STALL_TRIES times before winning it (bonus levels aside);
// nullopt when every level it met was won within the tries or the run ended before.
std::optional<int> stallOf(const std::vector<nlohmann::ordered_json>& lines);

// One profile's figures at one level (the stored level counter; bonus levels kept apart).
struct LevelFigures {
  int players = 0;   // players who tried it
  int attempts = 0;  // normal tries (bonus levels apart)
  int wins = 0;
  int passed = 0;         // players who won it
  double retries = 0.0;   // mean losses before the first win, over players who won it
  double goldBefore = 0;  // mean at each player's first try
  double goldAfter = 0;   // mean after each player's last try
  double nextUpgrade = 0;  // mean cheapest upgrade price after the last try
  double nextOutfit = 0;   // mean outfit price after the last try
  int fights = 0;          // tries that reached the boss
  double fighterHealth = 0, fighterDamage = 0, bossHealth = 0, bossDamage = 0;  // means over fights
  double seconds = 0;      // mean game seconds a try
  double adsShown = 0;     // mean full-screen ads a try (bonus levels included)
  double rewards = 0;      // mean rewarded ads that paid a try (bonus levels included)
  int chestRooms = 0;      // tries after which the chest room opened
  int bonusPlayed = 0;     // bonus levels played at this counter
  double bonusGold = 0;    // mean gold a bonus level paid
  double bonusSeconds = 0;
  int cutOffs = 0;
  double winRate() const { return attempts ? static_cast<double>(wins) / attempts : 0.0; }
};

struct ProfileFigures {
  std::string profile;
  int players = 0;
  std::map<int, LevelFigures> levels;
  // Where the players stall: the first level at which at least half of them stalled.
  std::optional<int> stall;
  int stalledPlayers = 0;       // players who stalled at or before it
  std::string stalledRecord;    // one stalled player's record, relative to the report
  std::string stalledFolder;
  uint32_t stalledSeed = 0;
  int levelsPlayed = 0, wins = 0, chestRooms = 0, bonusLevels = 0, adsShown = 0, rewards = 0;
  double finalGold = 0, finalLevel = 0;  // means over players
};

// Per profile, in the order given; a profile with no players still gets its row.
std::vector<ProfileFigures> summarise(const std::vector<PlayerRun>& runs, const std::vector<std::string>& profiles);

struct ReportDef {
  std::string command{};  // the command line that made it, shown on the page
  int levels = 0, playersPerProfile = 0;
  uint32_t seed = 0;
  double wallSeconds = 0;
};

struct ReportResult {
  int plots = 0;      // pictures written
  std::string error;  // "" when the plotting went well
};

// Writes levels.csv, the plots' data and scripts, the plots (gnuplot, SVG) and index.html into
// dir, which exists.
ReportResult writeReport(const std::filesystem::path& dir, const std::vector<PlayerRun>& runs,
                         const std::vector<std::string>& profiles, const ReportDef& def);

// Runs argv (argv[0] found on PATH when it has no slash) with stdout and stderr into the given
// files ("" leaves them), in the folder cwd ("" this one). No shell: the arguments are passed as
// they are. Returns the child's pid, or -1.
int spawn(const std::vector<std::string>& argv, const std::string& out, const std::string& err,
          const std::string& cwd = "");
// Waits for a spawned child; its exit status, or -1 when it did not exit normally.
int waitFor(int pid);

}  // namespace app::balance
