/*
 * Makes the bytes of odds files for one made-up race, and gives tests a directory to put them in
 * and a way to query the history store. Each builder fills a file structure, stamps its header
 * from the Reading, shifts its figures by winShift and serializes it. Two readings with different
 * times and shifts thus stand for the same race seen twice. The bytes reach the disk through
 * Workspace, either as a file or laid over an existing one.
 */
#include "tests/history/history_test_support.h"

#include <filesystem>
#include <fstream>

#include "oddsfile/odds_file_layout.h"

namespace history {

namespace history_test {

namespace {

void SetHeader(odds_maker::Header& header, const Reading& reading) {
  header.year = reading.year;
  header.month = reading.month;
  header.day = reading.day;
  header.hour = reading.hour;
  header.minute = reading.minute;
  header.race = 11;
  header.name1 = "ジャパンカップ";
}

}  // namespace

std::string ZBytes(const Reading& reading) {
  odds_maker::ZFile file = odds_fixtures::SampleZFile(kHorses, 28);
  SetHeader(file.header, reading);
  for (odds_maker::Horse& horse : file.horses) horse.win += reading.winShift;
  return odds_maker::ZFileBytes(file);
}

std::string UBytes(const Reading& reading) {
  // Twelve horses make 12 * 11 / 2 = 66 pairs.
  odds_maker::UFile file = odds_fixtures::SampleUFile(kHorses, kHorses * (kHorses - 1) / 2);
  // The sample's pairs are those of 18 horses; these are of the race's own.
  for (std::size_t k = 0; k < file.quinellas.size(); ++k) {
    const auto [a, b] = odds_fixtures::NthPair(static_cast<int>(k), kHorses, false);
    file.quinellas[k].first = a;
    file.quinellas[k].second = b;
    file.quinellas[k].odds += reading.winShift;
  }
  SetHeader(file.header, reading);
  return odds_maker::UFileBytes(file);
}

std::string CombinationBytes(oddsfile::Pool pool, const Reading& reading) {
  using oddsfile::Pool;
  const odds_maker::CombinationLayout& layout = odds_maker::LayoutOf(pool);
  const bool brackets = pool == oddsfile::Pool::BracketExacta;
  const bool ordered =
      pool == oddsfile::Pool::Exacta || pool == oddsfile::Pool::Trifecta || brackets;
  const int highest = brackets ? oddsfile::kMostBrackets : kHorses;
  odds_maker::CombinationFile file;
  file.pool = pool;
  SetHeader(file.header, reading);
  file.header.horseCount = kHorses;
  const auto add = [&](int a, int b, int c) {
    odds_maker::Combination record{a, b, c, 0.0, 0.0, odds_maker::Status::Given};
    // The index is the count of records so far, scratched ones included: without a shift, (1, 3)
    // comes second in a pair pool and gets 10.1.
    const double odds = 10.0 + static_cast<double>(file.records.size()) / 10 + reading.winShift;
    record.odds = odds;
    if (layout.range) record.high = 2 * odds;
    // Bracket numbers are not horse numbers, so bracket 2 stays in play.
    const bool scratched = !brackets && (a == 2 || b == 2 || c == 2);
    if (scratched) {
      record = {a, b, c, 0.0, 0.0, odds_maker::Status::ScratchedBefore};
    }
    file.records.push_back(record);
  };
  for (int a = 1; a <= highest; ++a) {
    for (int b = ordered ? 1 : a + 1; b <= highest; ++b) {
      // A bracket can pair with itself, a horse cannot.
      if (b == a && !brackets) continue;
      if (layout.numbers == 2) {
        add(a, b, 0);
        continue;
      }
      for (int c = ordered ? 1 : b + 1; c <= highest; ++c) {
        if (c != a && c != b) add(a, b, c);
      }
    }
  }
  // Outside brackets the first record contains horse 2 and was added as scratched with zero odds,
  // so odds, high and status must all be set here, after the loops.
  file.records.front().odds = layout.largest;
  if (layout.range) file.records.front().high = layout.largest;
  file.records.front().status = odds_maker::Status::AtLeast;
  file.records.back() = {
      file.records.back().first,  file.records.back().second, file.records.back().third, 0.0, 0.0,
      odds_maker::Status::NoVotes};
  return odds_maker::CombinationFileBytes(file);
}

std::string TotalsBytes(const Reading& reading) {
  constexpr long long kMillion = 1'000'000;
  odds_maker::TotalsFile file;
  SetHeader(file.header, reading);
  file.header.horseCount = kHorses;
  for (int code = 1; code <= oddsfile::kPoolCodes; ++code) {
    // With winShift 0.5, code 3 gets 3,500,000.
    file.totals.push_back(
        {code, code * kMillion + static_cast<long long>(reading.winShift * kMillion)});
  }
  return odds_maker::TotalsFileBytes(file);
}

Workspace::Workspace() {
  std::filesystem::create_directories(dataDir());
}

void Workspace::Write(const std::string& name, const std::string& bytes) const {
  dir_.Write("data/" + name, bytes);
}

void Workspace::Overwrite(const std::string& name, const std::string& bytes) const {
  // Opening with in and out keeps the old contents but needs the file to exist; bytes beyond the
  // new ones stay.
  std::fstream file(dataDir() + "/" + name, std::ios::in | std::ios::out | std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::int64_t QueryInteger(HistoryStore& store, const std::string& sql) {
  SqliteStatement query = store.db().Prepare(sql);
  // The query must give a row; only its first column is read.
  query.Step();
  return query.Int(0);
}

}  // namespace history_test

}  // namespace history
