#pragma once

// One odds file read by the odds files' reader into plain data, so that
// every tool sees a race as the viewer shows it.

#include <optional>
#include <string_view>
#include <vector>

#include "host/dos_path.h"
#include "oddsfile/odds_file_parts.h"
#include "race/race_record.h"

// The header fields, named as the JSON form names them ("header.place"),
// whose bytes held something that is no code page 932 character; they read
// with U+FFFD in its place.
using ReplacedFields = std::vector<std::string_view>;

// The Z or U file at a DOS path; none when it cannot be opened. Records the
// reader leaves empty (number 0 or below) are no odds: the viewer passes over
// them too. Each part says whether its file was whole by its layout.
std::optional<ZPart> ReadZPart(const DosPathIn& dosPath, ReplacedFields& replaced);
std::optional<UPart> ReadUPart(const DosPathIn& dosPath, ReplacedFields& replaced);

// The same of a file's parts already read.
ZPart ZPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced);
UPart UPartOf(const oddsfile::OddsFileParts& parts, ReplacedFields& replaced);
