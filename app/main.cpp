// The stampede executable: the game itself plus the designer tools as subcommands.
#include "app/Commands.h"

// Each add call registers a subcommand on root and returns its runner; after parsing, one runner
// is called and its result becomes the exit code.
int main(int argc, char** argv) {
  CLI::App root{"Stampede: hold to run, drag to steer."};
  // Zero subcommands is allowed because a bare start plays the game; the limit of one means the
  // checks below never have two to choose between.
  root.require_subcommand(0, 1);
  app::CommandRun play = app::addPlayCommand(root);
  app::CommandRun level = app::addLevelCommand(root);
  app::CommandRun validate = app::addValidateCommand(root);
  app::CommandRun gallery = app::addUiGalleryCommand(root);
  app::CommandRun moduleReport = app::addModuleReportCommand(root);
  app::CommandRun backend = app::addBackendCommand(root);
  app::CommandRun screens = app::addScreensCommand(root);
  app::CommandRun renderIcons = app::addRenderIconsCommand(root);
  app::CommandRun shopScreens = app::addShopScreensCommand(root);
  app::CommandRun balance = app::addBalanceCommand(root);
  app::CommandRun replay = app::addReplayCommand(root);
  // The game's own options (--data-dir, --assets, ...) may come after a subcommand's name too.
  for (CLI::App* sub : root.get_subcommands({})) sub->fallthrough();
  // The macro returns from main by itself on a parse error or a help request, so no runner starts
  // then.
  CLI11_PARSE(root, argc, argv);
  // These names must match the registered ones: a subcommand without a check here would fall
  // through to play().
  if (root.got_subcommand("level")) return level();
  if (root.got_subcommand("validate-assets")) return validate();
  if (root.got_subcommand("ui-gallery")) return gallery();
  if (root.got_subcommand("module-report")) return moduleReport();
  if (root.got_subcommand("backend")) return backend();
  if (root.got_subcommand("screens")) return screens();
  if (root.got_subcommand("render-icons")) return renderIcons();
  if (root.got_subcommand("shop-screens")) return shopScreens();
  if (root.got_subcommand("balance")) return balance();
  if (root.got_subcommand("replay")) return replay();
  return play();
}
