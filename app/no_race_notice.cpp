/*
 * Composes the notice for a run that found no race: the escaped directory, a phrase for where the
 * setting came from, and a clause when the directory is absent. DataDirectoryExists supplies the
 * answer the caller passes in as directoryExists.
 */
#include "app/no_race_notice.h"

#include <string_view>

#include "host/dos_path.h"
#include "text/fixed_text.h"
#include "text/utf8.h"

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// The directory as it can safely reach a terminal.
std::string Shown(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text.front());
    std::size_t take = 1;
    if (lead >= 0x80) {
      std::string_view rest = text;
      // TakeUtf8CodePoint shortens rest, so the difference in size is the length of the character;
      // 0 marks a byte that starts no valid one.
      take = text::TakeUtf8CodePoint(rest) ? text.size() - rest.size() : 0;
    }
    if (take > 0 && lead >= kFirstPrintable && lead != kDelete) {
      out.append(text.substr(0, take));
      text.remove_prefix(take);
      continue;
    }
    // Escapes one byte and goes on with the next, so the bytes 41 1B come out as A\x1B. An escape
    // is four characters long.
    text::FixedText<8> escaped;
    escaped.Format("\\x%02X", static_cast<unsigned>(lead));
    out.append(escaped.view());
    text.remove_prefix(1);
  }
  return out;
}

std::string_view SourceOf(settings::DataDirSource source) {
  switch (source) {
    case settings::DataDirSource::Default:
      // Leaves the switch for the return at the end, which also serves a value outside the
      // enumeration.
      break;
    case settings::DataDirSource::DefaultKept:
      return "the default data directory (tarvex.env names none)";
    case settings::DataDirSource::SettingsFile:
      return "the data directory named by tarvex.env";
    case settings::DataDirSource::CommandLine:
      return "the data directory given with --data";
  }
  return "the default data directory (no tarvex.env in the current directory)";
}

}  // namespace

std::string NoRaceNotice(const settings::cEnv& settings, bool directoryExists) {
  std::string line = "tarvex: no race found in \"" + Shown(settings.dataDir.view()) + "\", ";
  line += SourceOf(settings.dataDirSource);
  // A missing D:\ODDS from the command line reads: "D:\ODDS", the data directory given with
  // --data, which does not exist; see tarvex --help.
  if (!directoryExists) line += ", which does not exist";
  line += "; see tarvex --help\n";
  return line;
}

bool DataDirectoryExists(const settings::cEnv& settings) {
  // An empty directory is the root, as the scan takes it.
  const std::string_view directory = settings.dataDir.empty() ? "\\" : settings.dataDir.view();
  return ResolveDosPath(directory).has_value();
}
