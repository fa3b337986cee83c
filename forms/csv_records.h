#pragma once

// CSV records as every CSV reader of ours takes them from libcsv: strictly
// (a stray quote is malformed), blanks kept as data, and each record with
// the line it began on, which is why the text is fed a line at a time.

#include <csv.h>

#include <string>
#include <string_view>
#include <vector>

namespace odds_io {

struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;
};

class CsvRecordParser {
 public:
  // LocatedError ("line 1") when libcsv cannot start.
  CsvRecordParser();
  ~CsvRecordParser();
  CsvRecordParser(const CsvRecordParser&) = delete;
  CsvRecordParser& operator=(const CsvRecordParser&) = delete;

  // Feeds a piece of text that holds at most one line end, at its end;
  // the bytes taken, fewer than the piece's where it is malformed (see
  // Error) at that byte.
  std::size_t Feed(std::string_view piece);
  // The end of the text; false when a quoted field is left open.
  bool Finish();
  // What libcsv says of the fault.
  const char* Error();

  // The records whole so far, for the caller to take and clear.
  std::vector<CsvRecord>& records() { return records_; }
  // The record begun and not yet ended.
  const CsvRecord& open() const { return current_; }
  // The line being read, from 1; and the line the last whole record ended on.
  int line() const { return line_; }
  int lastRecordEnd() const { return lastRecordEnd_; }

 private:
  static void OnField(void* bytes, std::size_t length, void* data);
  static void OnRecordEnd(int, void* data);

  csv_parser parser_{};
  std::vector<CsvRecord> records_;
  CsvRecord current_;
  int line_ = 1;
  int lastRecordEnd_ = 0;
  bool inRecord_ = false;
};

}  // namespace odds_io
