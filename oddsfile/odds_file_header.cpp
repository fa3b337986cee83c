/*
 * Turns the header of an open odds file into its converted fields. The layout's header reads are
 * made in file order, and each field is cut out of the current read by its offset, then converted
 * to a number or stored as text. Every read moves the file on, so the reader must stand at the
 * header's first byte when this starts.
 */
#include "oddsfile/odds_file_header.h"

#include "oddsfile/odds_file_layout.h"
#include "oddsfile/odds_file_reader.h"

namespace oddsfile {

namespace {

// The field's text in the read that holds it, by its place in that read.
std::string_view TextOf(const OddsFileReader& file, const ReadSpan& read,
                        const FieldLayout& field) {
  // NamePart2 lies at 76 in a read that begins at 48, so its text is taken from 28.
  return file.Text(field.offset - read.offset, field.ScannedWidth());
}

void Take(OddsFileHeaderFields& fields, HeaderField which, const OddsFileReader& file,
          const ReadSpan& read, const FieldLayout& field) {
  const std::string_view text = TextOf(file, read, field);
  switch (which) {
    case HeaderField::Year:
      fields.year = ConvertOddsInteger(text);
      break;
    case HeaderField::Month:
      fields.month = ConvertOddsInteger(text);
      break;
    case HeaderField::Day:
      fields.day = ConvertOddsInteger(text);
      break;
    case HeaderField::Place:
      fields.place.Assign(text);
      break;
    case HeaderField::Meeting:
      fields.meeting = ConvertOddsInteger(text);
      break;
    case HeaderField::MeetingDay:
      fields.meetingDay = ConvertOddsInteger(text);
      break;
    case HeaderField::Race:
      fields.race = ConvertOddsInteger(text);
      break;
    case HeaderField::Hour:
      fields.hour = ConvertOddsInteger(text);
      break;
    case HeaderField::Minute:
      fields.minute = ConvertOddsInteger(text);
      break;
    case HeaderField::NamePart1:
      fields.namePart1.Assign(text);
      break;
    case HeaderField::NamePart2:
      fields.namePart2.Assign(text);
      break;
    case HeaderField::NameRest:
      fields.nameRest.Assign(text);
      break;
    case HeaderField::HorseCount:
      fields.horseCount = ConvertOddsInteger(text);
      break;
    // Their bytes are still read, since that is what moves the file on to the next field.
    case HeaderField::FirstUnused:
    case HeaderField::SecondUnused:
    case HeaderField::ThirdUnused:
    case HeaderField::LineEnd:
      break;
  }
}

}  // namespace

OddsFileHeaderFields ReadOddsFileHeaderFields(OddsFileReader& file) {
  const std::span<const FieldLayout> layout = HeaderFields();
  const FieldLayout& nameStart = HeaderFieldLayout(HeaderField::NamePart1);
  const FieldLayout& nameEnd = HeaderFieldLayout(HeaderField::NameRest);
  OddsFileHeaderFields fields;
  for (const ReadSpan& read : HeaderReads()) {
    file.Read(read.width);
    for (const FieldLayout& field : read.fields) {
      // A read's fields are a subspan of the header table itself, so the pointer difference is the
      // field's index there, and HeaderField has the same order: NamePart2 gives 13.
      const auto which = static_cast<HeaderField>(&field - layout.data());
      Take(fields, which, file, read, field);
    }
    // The whole area, bytes 48 to 139, is taken while its read is the current one; its 92 bytes
    // fit nameArea.
    if (&read.fields.front() == &nameStart) {
      fields.nameArea.Assign(file.Text(nameStart.offset - read.offset,
                                       nameEnd.offset + nameEnd.width - nameStart.offset));
    }
  }
  return fields;
}

}  // namespace oddsfile
