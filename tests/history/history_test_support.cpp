#include "tests/history/history_test_support.h"

#include <filesystem>
#include <fstream>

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

Workspace::Workspace() {
  std::filesystem::create_directories(dataDir());
}

void Workspace::Write(const std::string& name, const std::string& bytes) const {
  dir_.Write("data/" + name, bytes);
}

void Workspace::Overwrite(const std::string& name, const std::string& bytes) const {
  std::fstream file(dataDir() + "/" + name, std::ios::in | std::ios::out | std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::int64_t QueryInteger(HistoryStore& store, const std::string& sql) {
  SqliteStatement query = store.db().Prepare(sql);
  query.Step();
  return query.Int(0);
}

}  // namespace history_test

}  // namespace history
