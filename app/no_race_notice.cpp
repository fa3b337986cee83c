#include "app/no_race_notice.h"

#include <cstdio>
#include <string_view>

#include "host/dos_path.h"

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// The length of the UTF-8 sequence at the start of `text`, or 0 when it is
// none (a stray or cut byte, an overlong or surrogate form).
std::size_t Utf8Length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the first continuation byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// The directory as it can safely reach a terminal.
std::string Shown(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text.front());
    std::size_t take = 1;
    if (lead >= 0x80) take = Utf8Length(text);
    if (take > 0 && lead >= kFirstPrintable && lead != kDelete) {
      out.append(text.substr(0, take));
      text.remove_prefix(take);
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", lead);
    out += escaped;
    text.remove_prefix(1);
  }
  return out;
}

std::string_view SourceOf(DataDirSource source) {
  switch (source) {
    case DataDirSource::Default:
      break;
    case DataDirSource::DefaultKept:
      return "the default data directory (tarvex.env names none)";
    case DataDirSource::SettingsFile:
      return "the data directory named by tarvex.env";
    case DataDirSource::CommandLine:
      return "the data directory given with --data";
  }
  return "the default data directory (no tarvex.env in the current directory)";
}

}  // namespace

std::string NoRaceNotice(const cEnv& settings, bool directoryExists) {
  std::string line = "tarvex: no race found in \"" + Shown(settings.dataDir.view()) + "\", ";
  line += SourceOf(settings.dataDirSource);
  if (!directoryExists) line += ", which does not exist";
  line += "; see tarvex --help\n";
  return line;
}

bool DataDirectoryExists(const cEnv& settings) {
  // An empty directory is the root, as the scan takes it.
  const std::string_view directory = settings.dataDir.empty() ? "\\" : settings.dataDir.view();
  return ResolveDosPath(directory).has_value();
}
