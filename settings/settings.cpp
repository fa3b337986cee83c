#include "settings/settings.h"

#include <array>
#include <cstring>
#include <string_view>

#include "host/host_file.h"

namespace settings {

namespace {

constexpr std::string_view kDefaultDataDir = "C:\\PROGRA~1\\TOSKA";
constexpr std::size_t kPieceBytes = kSettingsPieceBytes;

// Gives the settings file back in pieces: up to and including an LF, or up
// to the piece limit. CR LF counts as LF, as a DOS text-mode read gives it.
class PieceReader {
 public:
  explicit PieceReader(HostFile& file) : file_(file) {}

  bool Next(text::FixedText<kPieceBytes + 1>& piece) {
    piece.Clear();
    lineNumber_ += endedLine_ ? 1 : 0;
    endedLine_ = false;
    while (piece.size() < kPieceBytes) {
      int byte = Take();
      if (byte < 0) break;
      if (byte == '\r' && Peek() == '\n') byte = Take();
      const char c = static_cast<char>(byte);
      // A NUL ends the text of the piece but not the piece itself.
      pieceBytes_++;
      if (!sawNul_) {
        if (c == '\0') {
          sawNul_ = true;
        } else {
          piece.Append(std::string_view(&c, 1));
        }
      }
      if (c == '\n') {
        endedLine_ = true;
        break;
      }
    }
    const bool any = pieceBytes_ > 0;
    textEnded_ = sawNul_ || endedLine_;
    pieceBytes_ = 0;
    sawNul_ = false;
    return any;
  }

  // The line of the last piece, from 1.
  int LineNumber() const { return lineNumber_; }
  // Whether the last piece's text ended inside it, at its line end or a zero
  // byte (after which the piece takes the rest of the line), so that no
  // later piece goes on with it.
  bool TextEnded() const { return textEnded_; }

 private:
  int Take() {
    const int byte = Peek();
    if (byte >= 0) ++position_;
    return byte;
  }
  int Peek() {
    if (position_ == filled_) {
      position_ = 0;
      filled_ = file_.Read(buffer_.data(), buffer_.size());
      if (filled_ == 0) return -1;
    }
    return static_cast<unsigned char>(buffer_[position_]);
  }

  HostFile& file_;
  std::array<char, 4096> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  std::size_t pieceBytes_ = 0;
  bool sawNul_ = false;
  int lineNumber_ = 1;
  bool endedLine_ = false;
  bool textEnded_ = false;
};

}  // namespace

std::int16_t cEnv::ReadSettings(std::string_view directory) {
  dataDir.Assign(kDefaultDataDir);
  dataDirSource = DataDirSource::Default;
  dataDirLine.reset();
  HostFile file = OpenDosFileForReading(DosPathIn(directory, kSettingsFileName));
  if (!file.IsOpen()) return 0;
  dataDirSource = DataDirSource::DefaultKept;
  PieceReader reader(file);
  text::FixedText<kPieceBytes + 1> piece;
  // Whether the text of the piece that named the directory runs on into
  // the next piece of its line.
  bool runsOn = false;
  while (reader.Next(piece)) {
    std::string_view line = piece.view();
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (runsOn) {
      dataDirLine->length += line.size();
      runsOn = !reader.TextEnded();
    }
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.starts_with(kDataDirKey)) {
      dataDir.Assign(line.substr(kDataDirKey.size()));
      dataDirSource = DataDirSource::SettingsFile;
      dataDirLine = DataDirLine{reader.LineNumber(), line.size()};
      runsOn = !reader.TextEnded();
    }
  }
  return 1;
}

}  // namespace settings
