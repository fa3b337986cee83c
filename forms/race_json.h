#pragma once

// The JSON form of a race (docs/odds-schema.md): one object per race, named
// by its "format" member.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "race/race_record.h"
#include "race/race_writing.h"

namespace odds_io {

// The schemas a race object may follow: the first knows the Z and U files
// alone, the second every pool and the sales totals as well.
enum class OddsSchema { kFirst = 1, kSecond = 2 };
inline constexpr OddsSchema kNewestSchema = OddsSchema::kSecond;

// The identifier of a schema, in every race object of the JSON form.
inline constexpr std::string_view kFirstSchemaFormat = "tarvex-odds/1";
inline constexpr std::string_view kSecondSchemaFormat = "tarvex-odds/2";
std::string_view SchemaFormat(OddsSchema schema);

// What of the race the first schema cannot hold, in words for a message
// ("wide odds", "sales totals"); none when it can hold all of it.
std::optional<std::string> BeyondFirstSchema(const RaceRecord& race);

// The JSON names of the statuses of a new pool's record (none for odds as
// given), and of the detail that keeps a horse scratched before the sale
// opened apart from one scratched after it.
inline constexpr std::string_view kStatusMember = "status";
inline constexpr std::string_view kNoVotesStatus = "no_votes";
inline constexpr std::string_view kScratchedStatus = "scratched";
inline constexpr std::string_view kAtLeastStatus = "at_least";
inline constexpr std::string_view kScratchedMember = "scratched";
inline constexpr std::string_view kBeforeSale = "before_sale";
inline constexpr std::string_view kAfterSale = "after_sale";
// The status name of a record's status, and the scratched detail; empty
// where there is none.
std::string_view StatusName(oddsfile::OddsStatus status);
std::string_view ScratchedDetail(oddsfile::OddsStatus status);

// The member that gives the race's sales, by pool name.
inline constexpr std::string_view kTotalsMember = "totals";

using Json = nlohmann::ordered_json;

// By the newest schema unless told; a race the schema cannot hold all of
// must not be given (BeyondFirstSchema).
Json RaceToJson(const RaceRecord& race, OddsSchema schema = kNewestSchema);

// The race of one JSON object; Refusal (oddsfile/odds_file_writer.h) naming the
// member at fault when it is not one by the schema. Trailing blanks of texts
// are dropped, as the files do not keep them.
// Either schema is read, by the race's "format". The totals' M file gets
// the header of the race's Z file, else of its first pool's part.
RaceRecord RaceFromJson(const Json& value);

// The header the race's M file gets when the JSON gives its totals.
void GiveTotalsTheirHeader(RaceRecord& race);

// Where a refusal of the odds files' writer is in the race's JSON: the
// writer names a new pool's part by its type letter and its list by the
// file's section ("w.wide[3].odds_min"); JSON has "wide.odds[3].odds_min",
// and a pool's sales in "totals.trio".
FieldRef JsonRefOf(const RaceRecord& race, const FieldRef& ref);

// The race's name as both forms write it: a file name's bytes are not
// always UTF-8 text, and control characters would reach terminals, so each
// byte that is not part of a UTF-8 character, and each C0 control and DEL,
// becomes U+FFFD. Names of printable ASCII come back as they are.
std::string RaceNameText(std::string_view name);

// One race as a line of JSON, without its line end.
std::string RaceJsonLine(const RaceRecord& race, OddsSchema schema = kNewestSchema);
// The same line put at the end of `out`, so that one text can take many.
void AppendRaceJsonLine(const RaceRecord& race, std::string& out,
                        OddsSchema schema = kNewestSchema);

}  // namespace odds_io
