/*
 * Feeds argument lists to the command line parser as main would, with string streams in place of
 * stdout and stderr, and checks the exit status, the options and the text on each stream. One
 * table covers the accepted and refused command lines; short tests after it pin single option
 * values. The last test runs the whole program on scripted keys, to see that the directory given
 * is the one its race list comes from.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/scripted_keys.h"
#include "tests/support/temp_dir.h"

namespace {

struct Outcome {
  ParsedCommandLine parsed;
  std::string out;
  std::string err;
};

// Takes the arguments by value because argv holds pointers into these strings. The program name
// goes in first, as argv[0], since an insert after the pointers were taken could move the strings
// and leave them dangling. No null pointer ends this argv, so the parser has to go by the count.
Outcome Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "tarvex");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  std::ostringstream out, err;
  Outcome outcome;
  outcome.parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
  outcome.out = out.str();
  outcome.err = err.str();
  return outcome;
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  // No value means the parser asks for no exit; the table expects 0 after help or version and 2
  // after a refusal.
  std::optional<int> exitStatus;
  // Texts that must stand in stdout and stderr; empty: that stream stays empty.
  std::vector<std::string> inOut;
  std::vector<std::string> inErr;
};

TEST(CommandLine, TableOfCommandLines) {
  const TempDir data;
  const std::string dir = data.str();
  const std::string usage = "Usage: tarvex [OPTIONS]";
  // Each refused row has one fault only: "--data twice" repeats a good directory, and 300 slashes
  // after a directory still name that directory, so length alone can refuse it.
  const std::vector<Case> cases = {
      {"no options", {}, std::nullopt, {}, {}},
      {"--help",
       {"--help"},
       0,
       {usage, "--data DIR", "--follow", "--version", "F9", "tarvex.env", "C:\\PROGRA~1\\TOSKA"},
       {}},
      {"-h", {"-h"}, 0, {usage}, {}},
      {"--help wins over a bad option after it", {"--help", "--bogus"}, 0, {usage}, {}},
      {"--version", {"--version"}, 0, {"tarvex 1."}, {}},
      {"--data", {"--data", dir}, std::nullopt, {}, {}},
      {"--data=DIR", {"--data=" + dir}, std::nullopt, {}, {}},
      {"--follow", {"--follow"}, std::nullopt, {}, {}},
      {"--follow with --data", {"--follow", "--data", dir}, std::nullopt, {}, {}},
      {"unknown option", {"--bogus"}, 2, {}, {"--bogus", usage}},
      {"a word that is no option", {"data"}, 2, {}, {"data", usage}},
      {"--data without its value", {"--data"}, 2, {}, {"--data", usage}},
      {"--data of a missing directory",
       {"--data", dir + "/missing"},
       2,
       {},
       {dir + "/missing", usage}},
      {"--data of a file", {"--data", dir + "/file"}, 2, {}, {usage}},
      {"--data twice", {"--data", dir, "--data", dir}, 2, {}, {usage}},
      {"--data of more bytes than the settings keep",
       {"--data", dir + std::string(300, '/')},
       2,
       {},
       {"longer than 255 bytes", usage}},
  };
  // The table only holds this path as text, so the file may be made after it, but it must exist
  // before the loop parses that row.
  data.Write("file", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Parse(c.args);
    EXPECT_EQ(outcome.parsed.exitStatus, c.exitStatus);
    if (c.inOut.empty()) {
      EXPECT_EQ(outcome.out, "");
    }
    for (const std::string& text : c.inOut) {
      EXPECT_NE(outcome.out.find(text), std::string::npos) << text << " in:\n" << outcome.out;
    }
    if (c.inErr.empty()) {
      EXPECT_EQ(outcome.err, "");
    }
    for (const std::string& text : c.inErr) {
      EXPECT_NE(outcome.err.find(text), std::string::npos) << text << " in:\n" << outcome.err;
    }
  }
}

TEST(CommandLine, DataKeepsTheDirectoryAsGiven) {
  const TempDir data;
  EXPECT_EQ(Parse({"--data", data.str()}).parsed.options.dataDir, data.str());
  EXPECT_EQ(Parse({}).parsed.options.dataDir, "");
}

TEST(CommandLine, FollowIsOffUnlessAsked) {
  EXPECT_FALSE(Parse({}).parsed.options.follow);
  EXPECT_TRUE(Parse({"--follow"}).parsed.options.follow);
}

TEST(CommandLine, BellIsOffUnlessAsked) {
  EXPECT_FALSE(Parse({}).parsed.options.bell);
  EXPECT_FALSE(Parse({"--follow"}).parsed.options.bell);
  EXPECT_TRUE(Parse({"--follow", "--bell"}).parsed.options.bell);
}

// The first newline must be the last byte. On empty output both sides of that comparison would be
// npos, so the check of the opening text is needed too.
TEST(CommandLine, VersionIsOneLineWithTheCommitWhenKnown) {
  const std::string out = Parse({"--version"}).out;
  EXPECT_TRUE(out.starts_with("tarvex 1.")) << out;
  EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
}

// --data takes the place of the settings file's directory; the names in it
// are still found whatever their case.
TEST(CommandLine, DataDirectoryIsTheOneScanned) {
  ProgramRun run;
  run.AddZFile("ZO1.QXT", odds_fixtures::SampleZFile(8));
  const TempDir other;
  odds_maker::ZFile race = odds_fixtures::SampleZFile(8);
  race.header.race = 7;
  other.Write("zo7.qxt", odds_maker::ZFileBytes(race));
  run.commandLine.dataDir = other.str();
  run.keys.Press(console::Key::F9).Type("\r");
  run.Run();
  // F9 is two reads, a 0 and its scan code, so read 2 is Enter's and its screen still shows the
  // list.
  const console::Screen& list = run.Before(2);
  EXPECT_EQ(ProgramRun::Row(list, 5), std::string(4, ' ') + "  >東京  5月26日  7Ｒ 東京優駿");
  EXPECT_EQ(ProgramRun::Row(list, 6).find("1Ｒ"), std::string::npos);
  EXPECT_NE(ProgramRun::Row(run.Last(), 2).find(" 7レース"), std::string::npos);
}

}  // namespace
