// The commands a build leaves out (the history's store, or the charts and
// what is built with them): not offered, and named plainly when asked for.

#include <array>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "forms/diagnostics.h"

namespace {

#ifdef TARVEX_ODDS_HISTORY
// The charts' libraries are not built here.
constexpr std::array<std::string_view, 1> kMissing = {"chart"};
constexpr std::string_view kWhy =
    "the charts need cairo and pango, which are not built for it; it has import, export, check, "
    "record, history, flow, serve and synth";
#else
// flow reads the history; serve and synth, which may too, are built with the
// commands they share the history with.
constexpr std::array<std::string_view, 6> kMissing = {"record", "history", "chart",
                                                      "flow",   "serve",   "synth"};
constexpr std::string_view kWhy =
    "the odds history needs SQLite and nettle and the charts cairo and pango, which are not "
    "built for it; it has import, export and check";
#endif

}  // namespace

void AddMissingCommands(CLI::App& app, int& status) {
  for (const std::string_view name : kMissing) {
    CLI::App* command = app.add_subcommand(std::string(name), "");
    // No group: --help leaves it out. Whatever follows it is taken, so that
    // the message below comes instead of one about its options.
    command->group("");
    command->allow_extras();
    command->set_help_flag();
    command->callback([name, &status] {
      std::cerr << "tarvex-odds: " << name << " is not in this build of tarvex-odds: " << kWhy
                << " (see tarvex-odds --help)\n";
      status = odds_io::kExitBadInput;
    });
  }
}
