/*
 * Turns argv into a ParsedCommandLine with CLI11, which throws both for a finished request such as
 * --help and for a mistake. The handlers turn either into an exitStatus and write only to the
 * streams passed in, so nothing here ends the process. When exitStatus stays empty the caller goes
 * on and runs with the options. The length of the data directory is checked last, once parsing has
 * filled it in.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include "settings/settings.h"
#include "version/version.h"

namespace {

constexpr const char* kProgramName = "tarvex";

constexpr const char* kDescription =
    "tarvex: the pre-race odds of Japanese horse races on an 80x25 text screen,\n"
    "read from the odds files of a data directory.";

// The keys in short; the manual page and the F1 panel have them in full.
constexpr const char* kKeysAndSettings =
    "Keys:\n"
    "  F9, R          scan the data directory, pick a race (Up/Down, Enter), load it\n"
    "  F5, T / F6, F  win/place table / the same in place mode\n"
    "  F7, W          bracket quinella matrix; a digit then lists that bracket\n"
    "  F8, U          quinella pairs of the selected horse\n"
    "  1-9, 0 0-9     select horse or bracket 1-9, or ten plus the digit\n"
    "  Up/Down, H/P   previous/next horse or bracket\n"
    "  F3, J          the thirty most popular combinations\n"
    "  F4, S, Delete  the current view once by popularity\n"
    "  F11            the money view (with --follow or a race with sales totals)\n"
    "  F1             help panel\n"
    "  Esc, F12       end\n"
    "\n"
    "Settings: tarvex.env in the current directory (any case of the name);\n"
    "its line [TOSKA]=DIR names the data directory as a DOS path, default\n"
    "C:\\PROGRA~1\\TOSKA. --data takes its place for one run.\n"
    "See tarvex(1).";

// The longest data directory the settings keep.
constexpr std::size_t kLongestDataDir = decltype(settings::cEnv::dataDir)::kCapacity;

// Writes the usage line alone rather than the whole help, so that the message printed before it is
// not pushed out of sight.
void PrintUsage(const CLI::App& app, std::ostream& err) {
  const CLI::Formatter formatter;
  err << formatter.make_usage(&app, app.get_name());
  err << "Try '" << kProgramName << " --help' for more information.\n";
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                   std::ostream& err) {
  // Starts with an empty exitStatus and the defaults of CommandLine; an option that is not given
  // leaves its member as it is.
  ParsedCommandLine parsed;
  CLI::App app(kDescription, kProgramName);
  app.set_version_flag("--version", version::VersionLine(kProgramName),
                       "Print the version and exit");
  // Each option that shapes the run fills one member of CommandLine; a flag is
  // app.add_flag("--name", parsed.options.member, "...").
  app.add_option("--data", parsed.options.dataDir,
                 "Data directory for this run, in place of the settings file's")
      ->type_name("DIR")
      // Without its own description the check's name would follow DIR.
      ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
  app.add_flag("--follow", parsed.options.follow,
               "Follow the loaded race's files: read them again when they change and mark the "
               "odds that moved");
  app.add_flag("--bell", parsed.options.bell,
               "Ring the terminal's bell when a new reading of the followed race brings a big bet");
  app.footer(kKeysAndSettings);
  // CLI::Success derives from CLI::ParseError, so its handler has to stand first. In the other
  // order --help and --version would be reported as mistakes with status 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& done) {
    // Despite its name, App::exit only prints the help or version text and returns a code; the
    // return below is what ends the parse.
    app.exit(done, out, err);
    parsed.exitStatus = kExitSuccess;
    return parsed;
  } catch (const CLI::ParseError& mistake) {
    err << kProgramName << ": " << mistake.what() << '\n';
    PrintUsage(app, err);
    parsed.exitStatus = kExitUsage;
    return parsed;
  }
  // The settings keep the directory in a field of fixed capacity, which RunTarvex fills from this
  // string. A path of exactly kLongestDataDir bytes passes and one byte more gives kExitUsage.
  // Without --data the size is 0 and the test is passed.
  if (parsed.options.dataDir.size() > kLongestDataDir) {
    err << kProgramName << ": --data: the path is longer than " << kLongestDataDir << " bytes\n";
    PrintUsage(app, err);
    parsed.exitStatus = kExitUsage;
  }
  return parsed;
}
