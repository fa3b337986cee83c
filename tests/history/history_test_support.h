#pragma once

#include <string>

#include "history/history_store.h"
#include "tests/support/odds_fixtures.h"
#include "tests/support/temp_dir.h"

namespace history {

// A data directory and a history database in a fresh directory, and odds
// files of one race made to order.
namespace history_test {

constexpr const char* kBaseName = "O0511.QXT";
constexpr int kHorses = 12;

struct Reading {
  int year = 2024;
  int month = 11;
  int day = 24;
  int hour = 15;
  int minute = 0;
  // Added to every win odds value, so that readings differ in their odds.
  double winShift = 0.0;
};

std::string ZBytes(const Reading& reading);
std::string UBytes(const Reading& reading);
// A file of one pool of combinations: every one the pool sells for kHorses
// horses (brackets: eight), in the files' order; the k-th has odds
// 10.0 + k / 10 + winShift (wide: up to twice that). Those with horse 2 are
// scratched, the first is at the field's largest value, the last has no
// votes.
std::string CombinationBytes(oddsfile::Pool pool, const Reading& reading);
// The sales of every pool, code c with c million yen plus the shift.
std::string TotalsBytes(const Reading& reading);

class Workspace {
 public:
  Workspace();
  std::string dataDir() const { return dir_.str() + "/data"; }
  std::string dbPath() const { return dir_.str() + "/history.sqlite"; }
  void Write(const std::string& name, const std::string& bytes) const;
  // Writes over the file's bytes without truncating or replacing it.
  void Overwrite(const std::string& name, const std::string& bytes) const;
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
};

// One integer a query gives.
std::int64_t QueryInteger(HistoryStore& store, const std::string& sql);

}  // namespace history_test

}  // namespace history
