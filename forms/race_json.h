#pragma once

// The JSON form of a race (docs/odds-schema.md): one object per race, named
// by its "format" member.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "race/race_record.h"

namespace odds_io {

// The identifier of the schema, in every race object of the JSON form.
inline constexpr std::string_view kSchemaFormat = "tarvex-odds/1";

using Json = nlohmann::ordered_json;

Json RaceToJson(const RaceRecord& race);

// The race of one JSON object; Refusal (oddsfile/odds_file_writer.h) naming the
// member at fault when it is not one by the schema. Trailing blanks of texts
// are dropped, as the files do not keep them.
RaceRecord RaceFromJson(const Json& value);

// The race's name as both forms write it: a file name's bytes are not
// always UTF-8 text, and control characters would reach terminals, so each
// byte that is not part of a UTF-8 character, and each C0 control and DEL,
// becomes U+FFFD. Names of printable ASCII come back as they are.
std::string RaceNameText(std::string_view name);

// One race as a line of JSON, without its line end.
std::string RaceJsonLine(const RaceRecord& race);
// The same line put at the end of `out`, so that one text can take many.
void AppendRaceJsonLine(const RaceRecord& race, std::string& out);

}  // namespace odds_io
