#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/dos_path.h"
#include "oddsfile/file_kind.h"

namespace oddsfile {

// What a file is by its layout: the one rule by which the viewer following a
// race, the recorder and check tell a whole file from one to pass over.
enum class OddsFileShape {
  // The header and every record it promises, each whole.
  Whole,
  // Ends inside the header, the horse slots or a record, or before the
  // records its header promises: caught while being written, or cut.
  CutShort,
  // Holds more than the layout can, or more records than its horse count
  // has combinations: not an odds file.
  TooLarge,
};

// The most bytes a file of this kind can hold: its header and a full body,
// with CR LF line ends and a Ctrl-Z end mark. Reading one more byte than
// this tells whether a file is larger, whatever its size.
std::size_t MostOddsFileBytes(FileKind kind);

// The most bytes the reads of a file of this kind can take: each read takes
// its count and, when its last byte is a carriage return, one more. A file
// read this far reads as the whole file would, however large it is.
std::size_t MostOddsFileBytesRead(FileKind kind);

// The records the header of a file of this kind promises for its horse
// count: every combination of its horses a U, W, E, T or S file's pool
// sells. A Z file promises no bracket record: its bracket section ends where
// the data end, and a race may sell no bracket quinella at all (small
// fields) or not every pair; no more does a B file, nor an M file any sales.
std::size_t PromisedOddsRecords(FileKind kind, int horseCount);

// The shape of a file's bytes, taken read by read as the readers take them
// (a carriage return is dropped from its read, nothing from a Ctrl-Z on is
// data), with a line end after the last record no part of a record.
OddsFileShape ShapeOfOddsFile(FileKind kind, std::string_view fileBytes);

// The bytes of the file at a DOS path, at most `most`: by default one more
// than MostOddsFileBytes, enough for its shape, however large the file is.
// None when it cannot be opened.
std::optional<std::string> ReadOddsFileBytes(const DosPathIn& dosPath, FileKind kind);
std::optional<std::string> ReadOddsFileBytes(const DosPathIn& dosPath, std::size_t most);
// The same into `bytes`, whose memory is used again; false when the file
// cannot be opened.
bool ReadOddsFileBytesInto(const DosPathIn& dosPath, std::size_t most, std::string& bytes);

}  // namespace oddsfile
