#pragma once
// Each subcommand of the stampede executable registers itself here; main() only dispatches.
#include <CLI/CLI.hpp>

#include <functional>
#include <string>

namespace app {

// A registered command returns the process exit code when it was chosen.
using CommandRun = std::function<int()>;

// `stampede [options]`: the game (window when a display exists, else headless).
CommandRun addPlayCommand(CLI::App& root);
// `stampede level N ...`: the level inspector for designers.
CommandRun addLevelCommand(CLI::App& root);
// `stampede validate-assets`: the content validator.
CommandRun addValidateCommand(CLI::App& root);
// `stampede ui-gallery --out DIR`: the HUD and the UI widgets on three screens, every language.
CommandRun addUiGalleryCommand(CLI::App& root);
// `stampede module-report`: members in and out of every module, straight and on best paths.
CommandRun addModuleReportCommand(CLI::App& root);
// `stampede backend --port P [--store FILE]`: the local backend for the event log.
CommandRun addBackendCommand(CLI::App& root);
// `stampede screens --out DIR`: every screen between runs through the game's flow, every language.
CommandRun addScreensCommand(CLI::App& root);
// `stampede render-icons --out DIR`: every outfit's shop icon drawn from its model.
CommandRun addRenderIconsCommand(CLI::App& root);
// `stampede shop-screens --out DIR`: the shop pages and the settings panel.
CommandRun addShopScreensCommand(CLI::App& root);
int renderShopScreens(const std::string& outDir);
struct RunRecord;
// Where a record is played back: a fresh data folder holding the record's store, and the
// documents the run read, written out as files.
struct ReplayPlace {
  std::string dataDir, assets, adSettingsFile, remoteConfigFile;
  bool window = false;  // in a window (else headless)
  int fromLevel = 0;    // a headless record in a window: shown from this level on
};
// Plays a record back as the play command ran it; the exit status (5: it ended elsewhere).
int playRecord(const RunRecord& record, const ReplayPlace& place);
// `stampede replay FILE [--window]`: a record played back, checked against its end.
CommandRun addReplayCommand(CLI::App& root);
// `stampede balance --players N --levels L --out DIR`: many automatic players, one report.
CommandRun addBalanceCommand(CLI::App& root);

}  // namespace app
