/*
 * Wraps libcsv's callbacks into whole records with line numbers. Feed and Finish drive the parser,
 * which calls OnField for each field and OnRecordEnd after a record's last; these build current_
 * and move it to records_. Finish must follow the last Feed, or a final record without a line end
 * is not delivered.
 */
#include "forms/csv_records.h"

#include "forms/diagnostics.h"

namespace odds_io {

CsvRecordParser::CsvRecordParser() {
  if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI) != 0) {
    throw LocatedError("line 1", "the CSV parser could not start");
  }
  // Blanks are data: texts' leading blanks must survive.
  csv_set_space_func(&parser_, [](unsigned char) { return 0; });
}

CsvRecordParser::~CsvRecordParser() {
  csv_free(&parser_);
}

std::size_t CsvRecordParser::Feed(std::string_view piece) {
  const std::size_t done =
      csv_parse(&parser_, piece.data(), piece.size(), OnField, OnRecordEnd, this);
  // Counted after the parse, so callbacks run during it still see the number of the line being
  // fed.
  if (done == piece.size() && !piece.empty() && piece.back() == '\n') ++line_;
  return done;
}

bool CsvRecordParser::Finish() {
  return csv_fini(&parser_, OnField, OnRecordEnd, this) == 0;
}

const char* CsvRecordParser::Error() {
  return csv_strerror(csv_error(&parser_));
}

void CsvRecordParser::OnField(void* bytes, std::size_t length, void* data) {
  auto& p = *static_cast<CsvRecordParser*>(data);
  if (!p.inRecord_) {
    p.current_.line = p.line_;
    p.inRecord_ = true;
  }
  // Copied, since libcsv uses its buffer again for the next field.
  p.current_.fields.emplace_back(static_cast<const char*>(bytes), length);
}

void CsvRecordParser::OnRecordEnd(int, void* data) {
  auto& p = *static_cast<CsvRecordParser*>(data);
  if (!p.inRecord_) p.current_.line = p.line_;
  p.records_.push_back(std::move(p.current_));
  p.current_ = CsvRecord{};
  p.inRecord_ = false;
  p.lastRecordEnd_ = p.line_;
}

}  // namespace odds_io
