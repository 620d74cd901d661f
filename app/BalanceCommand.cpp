// `stampede balance`: the automatic players of every profile, each this same executable as a
// child `play --headless --levels L --seed S+k --json` on a fresh data folder of its own, so a
// player's lines are exactly the play command's. The children run --jobs at a time; the
// progress shows on stderr.
#include "app/BalanceCommand.h"
#include "app/Commands.h"
#include "platform/core/Clock.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace app {

namespace balance {

namespace {

// The order here is the default order of the profiles on the command line and so of the report's
// rows. The names are also spelled out in the message run() prints for an unknown profile and in
// the --profiles help, so a new one has to be added there too.
const std::vector<Profile>& profiles() {
  static const std::vector<Profile> all{
      {"none", false, "none"}, {"spend", true, "none"}, {"ads", false, "all"},
      {"spend+ads", true, "all"}, {"random", false, "random"}};
  return all;
}

}  // namespace

// An exact, case-sensitive match; the caller gets a copy.
std::optional<Profile> profileNamed(std::string_view name) {
  for (const Profile& p : profiles())
    if (p.name == name) return p;
  return std::nullopt;
}

const std::vector<std::string>& profileNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Profile& p : profiles()) n.push_back(p.name);
    return n;
  }();
  return names;
}

}  // namespace balance

namespace {

using balance::PlayerRun;
using balance::Profile;
namespace fs = std::filesystem;

struct BalanceOptions {
  int players = 0;
  int levels = 0;
  uint32_t seed = 1;
  std::vector<std::string> profiles;
  int jobs = 0;
  std::string out;
  bool record = true;
  std::string assets;
};

// One player to run, and where it stands.
struct Job {
  Profile profile;
  uint32_t seed = 0;
  fs::path folder{};  // under the report
  int pid = -1;
  bool done = false;
  // Line ends counted in levels.jsonl while the child runs, replaced by the number of parsed level
  // lines once it ends.
  size_t linesSeen = 0;
};

// Joins the last n lines with " | " so that they fit in a one-line message. With 5 lines and n = 3
// it starts at index 2; the test before the subtraction keeps a shorter file from wrapping the
// unsigned index.
std::string lastLines(const fs::path& file, size_t n) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::string out;
  for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i) out += (out.empty() ? "" : " | ") + lines[i];
  return out;
}

// Counts line ends, so a line the child is still writing is left out until its newline arrives. A
// file that cannot be opened counts as 0.
size_t countLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return static_cast<size_t>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

// run() passes an absolute path as exe, so spawn needs no PATH search. The store and the record
// both go in the player's own folder, which keeps children that run side by side apart.
std::vector<std::string> childArgs(const std::string& exe, const Job& job, const BalanceOptions& o) {
  std::vector<std::string> a{exe,      "play",   "--headless", "--levels", std::to_string(o.levels),
                             "--seed", std::to_string(job.seed), "--json", "--data-dir", (job.folder / "data").string(),
                             "--policy", job.profile.policy};
  if (job.profile.spend) a.push_back("--spend");
  if (!o.assets.empty()) a.insert(a.end(), {"--assets", o.assets});
  if (o.record) a.insert(a.end(), {"--record", (job.folder / "run.rec").string()});
  return a;
}

class Progress {
public:
  Progress(size_t players, size_t levels) : players_(players), levels_(levels), startMs_(pf::clock().nowMs()) {}
  void show(size_t playersDone, size_t levelsDone, bool last = false) {
    const double sec = static_cast<double>(pf::clock().nowMs() - startMs_) / 1000.0;
    // With 60 of 200 levels done after 12 s the rate is 5 levels/s, the bar has 30 * 60 / 200 = 9
    // marks, and 140 / 5 = 28 s are left. At a rate of 0 the time left is not computed.
    const double rate = sec > 0.0 ? static_cast<double>(levelsDone) / sec : 0.0;
    const size_t width = 30;
    const size_t filled = levels_ ? std::min(width, width * levelsDone / levels_) : width;
    const std::string left =
        rate > 0.0 ? fmt::format("{:.0f} s left", static_cast<double>(levels_ - std::min(levels_, levelsDone)) / rate)
                   : "time left unknown";
    const std::string line = fmt::format("[{}{}] {}/{} players, {} levels, {:.1f} levels/s, {}",
                                         std::string(filled, '#'), std::string(width - filled, '.'), playersDone,
                                         players_, levelsDone, rate, last ? fmt::format("{:.0f} s", sec) : left);
    // A terminal gets one line redrawn; a log gets a line per finished player.
    if (isatty(2)) {
      std::fprintf(stderr, "\r%s\033[K%s", line.c_str(), last ? "\n" : "");
    } else if (playersDone != lastPrinted_ || last) {
      std::fprintf(stderr, "%s\n", line.c_str());
      lastPrinted_ = playersDone;
    }
    std::fflush(stderr);
  }
  double seconds() const { return static_cast<double>(pf::clock().nowMs() - startMs_) / 1000.0; }

private:
  size_t players_, levels_;
  int64_t startMs_;
  // No real player count equals this value, so the first call prints a line to a log even with 0
  // players done.
  size_t lastPrinted_ = static_cast<size_t>(-1);
};

PlayerRun collect(const Job& job, int status, const fs::path& outDir) {
  PlayerRun r;
  r.profile = job.profile.name;
  r.seed = job.seed;
  r.status = status;
  r.folder = fs::relative(job.folder, outDir).generic_string();
  // Left empty when the file is absent, as with --no-record; the page then links the player's
  // folder instead.
  if (fs::exists(job.folder / "run.rec")) r.record = r.folder + "/run.rec";
  std::ifstream in(job.folder / "levels.jsonl");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.front() != '{') continue;
    // Parsing without exceptions turns a broken line, such as one cut short when the child died,
    // into a discarded value, and the line is skipped.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(line, nullptr, false);
    if (j.is_discarded() || j.contains("summary")) continue;
    r.lines.push_back(std::move(j));
  }
  // Status 3 is a level that never ended: a finding of the run (its line says so), not a failure.
  if (status != 0 && status != 3)
    r.error = fmt::format("exit status {}: {}", status, lastLines(job.folder / "stderr.txt", 3));
  return r;
}

int run(const BalanceOptions& o) {
  std::vector<Profile> chosen;
  for (const std::string& name : o.profiles) {
    const auto p = balance::profileNamed(name);
    if (!p) {
      std::fprintf(stderr, "balance: no profile '%s' (profiles: none, spend, ads, spend+ads, random)\n", name.c_str());
      return 2;
    }
    // A profile named twice runs once: its second set of jobs would share the first set's folders,
    // and two children would write the same files.
    if (std::none_of(chosen.begin(), chosen.end(), [&](const Profile& c) { return c.name == p->name; }))
      chosen.push_back(*p);
  }
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    std::fprintf(stderr, "balance: cannot find this executable: %s\n", ec.message().c_str());
    return 1;
  }
  const fs::path outDir = fs::absolute(o.out);
  fs::create_directories(outDir / "players", ec);
  if (ec) {
    std::fprintf(stderr, "balance: cannot make %s: %s\n", outDir.string().c_str(), ec.message().c_str());
    return 1;
  }

  std::vector<Job> jobs;
  for (const Profile& p : chosen)
    for (int k = 0; k < o.players; ++k) {
      // Player k has the same seed in each profile, so the profiles are compared on equal seeds:
      // --seed 7 with 3 players gives 7, 8 and 9.
      Job j{.profile = p, .seed = o.seed + static_cast<uint32_t>(k)};
      // "spend+ads" stays readable as a folder name; nothing else is ever put in a path.
      j.folder = outDir / "players" / fmt::format("{}-seed{}", p.name, j.seed);
      fs::remove_all(j.folder, ec);  // a fresh store for every player
      fs::create_directories(j.folder, ec);
      if (ec) {
        std::fprintf(stderr, "balance: cannot make %s: %s\n", j.folder.string().c_str(), ec.message().c_str());
        return 1;
      }
      jobs.push_back(std::move(j));
    }

  // hardware_concurrency may return 0 when the number is unknown; without the floor of 1 the loop
  // below would start nothing and not end.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t parallel = static_cast<size_t>(o.jobs > 0 ? o.jobs : static_cast<int>(cores));
  Progress progress(jobs.size(), jobs.size() * static_cast<size_t>(o.levels));
  // runs[i] belongs to jobs[i], so the report follows the order of the jobs and not the order in
  // which the children end.
  std::vector<PlayerRun> runs(jobs.size());
  size_t next = 0, running = 0, finished = 0;
  int failed = 0;
  while (finished < jobs.size()) {
    while (running < parallel && next < jobs.size()) {
      // jobs no longer grows here, so this reference stays valid and its distance from jobs.data()
      // is the job's index.
      Job& j = jobs[next++];
      j.pid = balance::spawn(childArgs(exe.string(), j, o), (j.folder / "levels.jsonl").string(),
                             (j.folder / "stderr.txt").string());
      // A child that did not start is finished at once and counted as failed; without ++finished
      // the outer loop would not end. The error text from collect is replaced with the plainer
      // reason.
      if (j.pid < 0) {
        j.done = true;
        runs[static_cast<size_t>(&j - jobs.data())] = collect(j, -1, outDir);
        runs[static_cast<size_t>(&j - jobs.data())].error = "could not start " + exe.string();
        ++finished;
        ++failed;
        continue;
      }
      ++running;
    }
    int st = 0;
    // Reaps one ended child without blocking; 0 means none has ended since the last call, and then
    // the progress is refreshed.
    const pid_t pid = ::waitpid(-1, &st, WNOHANG);
    if (pid > 0) {
      for (size_t i = 0; i < jobs.size(); ++i)
        if (jobs[i].pid == pid && !jobs[i].done) {
          jobs[i].done = true;
          // A child ended by a signal has no exit status and is recorded as -1.
          runs[i] = collect(jobs[i], WIFEXITED(st) ? WEXITSTATUS(st) : -1, outDir);
          jobs[i].linesSeen = runs[i].lines.size();
          failed += runs[i].error.empty() ? 0 : 1;
          --running;
          ++finished;
        }
      continue;  // more may have ended
    }
    size_t levels = 0;
    for (Job& j : jobs) {
      if (j.pid > 0 && !j.done) j.linesSeen = countLines(j.folder / "levels.jsonl");
      // The cap keeps the total within what was planned: a player's file can also hold a summary
      // line, which countLines counts like a level.
      levels += std::min(j.linesSeen, static_cast<size_t>(o.levels));
    }
    progress.show(finished, levels);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  size_t levels = 0;
  for (const PlayerRun& r : runs) levels += r.lines.size();
  progress.show(finished, levels, true);

  balance::ReportDef def{.levels = o.levels, .playersPerProfile = o.players, .seed = o.seed,
                         .wallSeconds = progress.seconds()};
  std::string names;
  for (const Profile& p : chosen) names += (names.empty() ? "" : ",") + p.name;
  // Rebuilt from the options and the chosen profiles, so --profiles ads,ads appears on the page as
  // ads.
  def.command = fmt::format("stampede balance --players {} --levels {} --seed {} --profiles {} --out {}", o.players,
                            o.levels, o.seed, names, o.out);
  std::vector<std::string> profileOrder;
  for (const Profile& p : chosen) profileOrder.push_back(p.name);
  const balance::ReportResult report = balance::writeReport(outDir, runs, profileOrder, def);
  std::printf("balance: %zu players, %zu levels; wrote %s and %s (%d plots)\n", runs.size(), levels,
              (outDir / "index.html").string().c_str(), (outDir / "levels.csv").string().c_str(), report.plots);
  for (const PlayerRun& r : runs)
    if (!r.error.empty()) std::fprintf(stderr, "balance: %s seed %u: %s\n", r.profile.c_str(), r.seed, r.error.c_str());
  if (!report.error.empty()) std::fprintf(stderr, "balance: %s\n", report.error.c_str());
  // A failed player does not stop the report: it is written first, and the status of 1 then tells
  // the calling script.
  return failed > 0 || !report.error.empty() ? 1 : 0;
}

}  // namespace

// CLI11 fills the options while it parses and the returned function runs later, so both use one
// shared heap object; a local would be gone by then.
CommandRun addBalanceCommand(CLI::App& root) {
  auto opt = std::make_shared<BalanceOptions>();
  opt->profiles = balance::profileNames();
  CLI::App* cmd = root.add_subcommand(
      "balance", "many automatic players per profile, one report of where they stall, gold against prices, ads (designer tool)");
  cmd->add_option("--players", opt->players, "players per profile (player k plays with seed S+k)")
      ->required()
      ->check(CLI::Range(1, 10000));
  cmd->add_option("--levels", opt->levels, "levels each player plays")->required()->check(CLI::Range(1, 100000));
  cmd->add_option("--seed", opt->seed, "the first player's seed")->capture_default_str();
  cmd->add_option("--profiles", opt->profiles, "profiles, comma-separated: none, spend, ads, spend+ads, random")
      ->delimiter(',')
      ->capture_default_str();
  cmd->add_option("--jobs", opt->jobs, "players run at once (default: the number of cores)")->check(CLI::Range(1, 1024));
  cmd->add_option("--out", opt->out, "folder of the report (index.html, levels.csv, plots/, players/)")->required();
  cmd->add_option("--assets", opt->assets, "assets folder handed to every player (default: the game's)");
  // The leading ! makes this a negated flag: giving --no-record stores false in record.
  cmd->add_flag("!--no-record", opt->record, "do not keep a record of every player's run");
  cmd->footer("Exit status: 0 the report is written; 1 a player's run failed (the page lists it) or gnuplot could "
              "not draw the plots (the page has the tables); 2 an unknown profile.");
  return [opt] { return run(*opt); };
}

}  // namespace app
