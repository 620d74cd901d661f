// `stampede validate-assets [--assets DIR]`: the content validator. Prints every problem, one a
// line, and exits 1 when there is any (warnings alone exit 0).
#include "app/Commands.h"
#include "game/content/AssetValidator.h"
#include "game/content/ContentComponents.h"
#include "platform/core/Log.h"
#include "platform/resource/Resources.h"
#include "platform/template/ComponentRegistry.h"

#include <cstdio>
#include <memory>
#include <string>

namespace app {

CommandRun addValidateCommand(CLI::App& root) {
  auto assets = std::make_shared<std::string>();
  auto quiet = std::make_shared<bool>(false);
  CLI::App* cmd = root.add_subcommand("validate-assets", "check every template and level record");
  cmd->add_option("--assets", *assets, "assets folder (default: $STAMPEDE_ASSETS or the source tree's assets/)");
  cmd->add_flag("--no-warnings", *quiet, "do not list warnings");
  CLI::App* top = &root;
  return [assets, quiet, top] {
    // `stampede --assets DIR validate-assets` gives the folder to the game's own option.
    if (assets->empty())
      if (const CLI::Option* global = top->get_option_no_throw("--assets"); global && global->count() > 0)
        *assets = global->as<std::string>();
    // The report is the output; the log would repeat every line.
    pf::log::setConsoleLevel(spdlog::level::off);
    registerContentComponents();
    const std::filesystem::path dir = assets->empty() ? pf::defaultAssetsRoot() : std::filesystem::path(*assets);
    AssetReport r = validateAssets(dir, pf::componentRegistry());
    if (!*quiet)
      for (auto& w : r.warnings) std::printf("warning: %s\n", w.c_str());
    for (auto& e : r.errors) std::printf("error: %s\n", e.c_str());
    std::printf("%d templates checked in %s: %zu errors, %zu warnings\n", r.templatesChecked, dir.string().c_str(),
                r.errors.size(), r.warnings.size());
    return r.ok() ? 0 : 1;
  };
}

}  // namespace app
