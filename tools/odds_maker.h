#pragma once

// The odds file maker: lays out every kind of odds file byte for byte as
// docs/odds-files.md gives it, for tests and for the demo data, and writes
// the awkward files the readers must survive. It shares no code with the
// readers, so that each holds the other to the layout; what a pool is (its
// name, its file's letter, its numbers) comes from the pool table.
//
// Layout. Every file begins with the 143-byte header:
//
//   offset width  field                   written as
//   0      4      year                    "%4d"
//   4      2      month                   "%2d"
//   6      2      day                     "%2d"
//   8      20     not used                blanks
//   28     4      place name              Shift-JIS text, blank padded
//   32     4      not used                blanks
//   36     2      meeting number          "%2d"
//   38     2      day of the meeting      "%2d"
//   40     2      race number             "%2d"
//   42     2      not used                blanks
//   44     2      hour                    "%2d"
//   46     2      minute                  "%2d"
//   48     28     first name part         Shift-JIS text, blank padded
//   76     28     second name part        Shift-JIS text, blank padded
//   104    36     rest of the name area   Shift-JIS text, blank padded
//   140    2      horse count             "%2d"
//   142    1      end of the header       LF
//
// A Z file goes on with 18 horse slots of 18 bytes ("%2d%6.1f%5.1f%5.1f":
// number, win, place from, place to; slots without a horse are blanks) and
// then its bracket records of 10 bytes ("%2d-%1d%6.1f"). A U file goes on
// with its quinella records of 12 bytes ("%2d-%2d%7.1f").
//
// The other pools' files go on with records of their numbers ("%2d", joined
// by "-"), their odds and a status byte (blank, '0' no money, '-' or '*'
// scratched before or after the sale opened, '+' at or above the largest):
//
//   letter  pool            record                        bytes  largest
//   W       wide            "%2d-%2d%7.1f%7.1f" status    20     9999.9
//   E       exacta          "%2d-%2d%8.1f" status         14     99999.9
//   T       trio            "%2d-%2d-%2d%8.1f" status     17     99999.9
//   S       trifecta        "%2d-%2d-%2d%9.1f" status     18     999999.9
//   B       bracket exacta  "%2d-%2d%7.1f" status         13     9999.9
//
// An M file goes on with sales records of 17 bytes ("%02d%15lld": pool code
// 1 to 9, as oddsfile::TotalsCodeOf, and yen). No other line ends; a value that
// does not fit its width, or odds above the field's largest, is an error,
// never cut.
//
// Description format (make-odds). A text file in UTF-8, one statement a
// line; blank lines and lines beginning with "#" are skipped:
//
//   file ZO0511.QXT     starts a file; its first letter (Z, U, W, E, T,
//                       S, B or M, either case) says which kind
//   date 2024 5 26      year, month, day
//   place 東京           place name (4 bytes in Shift-JIS)
//   meeting 2 12        meeting number, day of the meeting
//   race 11             race number
//   time 15 20          hour and minute the odds were taken
//   name 東京優駿        first name part: the rest of the line after one
//   name2 芝2400m        blank, kept as it is (an empty one is all blanks);
//   rest 天候晴           second part, rest of the name area
//   count 18            the horse count in the header, any value of two
//                       columns (default: the horses listed in a Z file,
//                       the highest horse number of a U, W, E, T or S
//                       file; a B or M file needs one)
//   horse 1 3.4 1.2 1.5   Z: number, win odds, place odds from and to
//   bracket 1 2 12.3      Z: first and second bracket, odds
//   quinella 1 2 8.5      U: first and second horse, odds
//   wide 1 2 3.4 5.6      W: two horses, low and high odds
//   exacta 1 2 12.3       E: first and second horse, odds
//   trio 1 2 3 45.6       T: three horses, odds
//   trifecta 1 2 3 456.7  S: first, second and third horse, odds
//   bracket_exacta 1 2 12.3   B: first and second bracket, odds
//   total win 123456700   M: a pool by its name (the pool table's) or its
//                       code, and its sales in yen
//
// Each record statement of W, E, T, S and B may end in a status: no_votes,
// scratched (before the sale opened), scratched_late (after it) or
// at_least; without one the odds stand as given. Records are written in
// the order given, whatever it is.
//
// Then edits of the laid-out bytes, applied in the order written:
//
//   crlf                every LF becomes CR LF
//   insert 142 0d       inserts bytes given in hex before an offset
//   put 30 8140         overwrites bytes from an offset
//   ctrl-z 500          inserts a Ctrl-Z before an offset
//   cut 200             keeps only the first 200 bytes
//
// Japanese texts are converted to code page 932 with iconv.

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "oddsfile/pool_table.h"

namespace odds_maker {

// A description or a value the layout cannot take.
class MakerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::size_t kHeaderSize = 143;
inline constexpr std::size_t kHorseSlotSize = 18;
inline constexpr std::size_t kHorseSlots = 18;
inline constexpr std::size_t kBracketRecordSize = 10;
inline constexpr std::size_t kQuinellaRecordSize = 12;
inline constexpr std::size_t kZBodyOffset = kHeaderSize + kHorseSlots * kHorseSlotSize;

// Header fields; texts in UTF-8.
struct Header {
  int year = 2024;
  int month = 5;
  int day = 26;
  std::string place = "東京";
  int meeting = 2;
  int meetingDay = 12;
  int race = 11;
  int hour = 15;
  int minute = 20;
  std::string name1 = "東京優駿";
  std::string name2 = "芝2400m";
  std::string rest;
  // The count written into the header; none: worked out from the body.
  std::optional<int> horseCount;
};

struct Horse {
  int number = 0;
  double win = 0.0;
  double placeMin = 0.0;
  double placeMax = 0.0;
};

struct Pair {
  int first = 0;
  int second = 0;
  double odds = 0.0;
};

struct ZFile {
  Header header;
  std::vector<Horse> horses;  // at most 18
  std::vector<Pair> brackets;
};

struct UFile {
  Header header;
  std::vector<Pair> quinellas;
};

// The last byte of every record of the pools below: what its odds mean.
enum class Status : char {
  Given = ' ',            // the odds as they stand
  NoVotes = '0',          // no money on it yet; odds 0.0
  ScratchedBefore = '-',  // a horse in it scratched before the sale opened; 0.0
  ScratchedAfter = '*',   // scratched after the sale opened; 0.0
  AtLeast = '+',          // at or above the field's largest value, which it holds
};

// The pools of combinations beyond the Z and U files, a file kind each: what
// a pool is (its name, its file's letter, the numbers a combination names)
// comes from the pool table; the record as the maker lays it out is its own.

struct CombinationLayout {
  oddsfile::Pool pool;
  char letter;            // the type letter of its files
  std::string_view name;  // its statement in a description
  int numbers;            // horses (brackets) a combination names
  std::size_t oddsWidth;
  bool range;      // a low and a high odds field (wide)
  double largest;  // the largest odds its fields hold
  std::size_t recordSize;
  std::size_t most;  // the most records a file holds (18 horses, 8 brackets)
};

// Wide, exacta, trio, trifecta and bracket exacta, in the pool table's order.
std::span<const CombinationLayout> CombinationLayouts();
const CombinationLayout& LayoutOf(oddsfile::Pool pool);

// One record: its numbers in the order written, its odds (wide: the low
// end, and the high end beside it) and its status. The maker writes what it
// is given, in the order given, so that a test can make any file a reader
// must take or refuse; only values its fields cannot hold are errors.
struct Combination {
  int first = 0;
  int second = 0;
  int third = 0;  // trio and trifecta only
  double odds = 0.0;
  double high = 0.0;  // wide only
  Status status = Status::Given;
};

struct CombinationFile {
  oddsfile::Pool pool = oddsfile::Pool::Wide;
  Header header;
  std::vector<Combination> records;
};

// A totals file's record: 2 bytes of pool code, 15 of yen.
inline constexpr std::size_t kTotalRecordSize = 17;

// A pool's sales by its code (oddsfile::TotalsCodeOf; any value, for files
// a reader must refuse).
struct Total {
  int poolCode = 0;
  long long yen = 0;
};

struct TotalsFile {
  Header header;
  std::vector<Total> totals;
};

// UTF-8 to code page 932; MakerError for a character it does not have.
std::string ToCp932(std::string_view utf8);

// The 143 header bytes with this horse count.
std::string HeaderBytes(const Header& header, int horseCount);
std::string ZFileBytes(const ZFile& file);
std::string UFileBytes(const UFile& file);
// A wide, exacta, trio or trifecta file's horse count is by default its
// highest horse number; a bracket exacta or totals file needs one given.
std::string CombinationFileBytes(const CombinationFile& file);
std::string TotalsFileBytes(const TotalsFile& file);

// Edits for awkward files; offsets past the end are errors.
std::string WithCrLfLineEnds(std::string_view bytes);
std::string InsertBytes(std::string_view bytes, std::size_t offset, std::string_view inserted);
std::string PutBytes(std::string_view bytes, std::size_t offset, std::string_view replacement);
std::string WithCtrlZAt(std::string_view bytes, std::size_t offset);
std::string CutAt(std::string_view bytes, std::size_t length);

// One file of a description: its name and its bytes.
struct MadeFile {
  std::string name;
  std::string bytes;
};

// The files a description gives; MakerError names the line at fault.
std::vector<MadeFile> MakeFromDescription(std::string_view description);

// Writes one file through a file beside it under a name no scan takes,
// renamed over its name, so that a reader sees the old file or the new one,
// never half of one; MakerError when that cannot be done.
void WriteWhole(const std::string& directory, const MadeFile& file);

// Writes the files into a directory, each whole; MakerError when one cannot
// be written.
void WriteFiles(const std::string& directory, const std::vector<MadeFile>& files);

}  // namespace odds_maker
