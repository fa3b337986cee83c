#include "settings/settings.h"

#include <array>
#include <cstring>
#include <string_view>

#include "host/host_file.h"

namespace {

constexpr std::string_view kSettingsFile = "tarvex.env";
constexpr std::string_view kDefaultDataDir = "C:\\PROGRA~1\\TOSKA";
constexpr std::size_t kPieceBytes = kSettingsPieceBytes;

// Gives the settings file back in pieces: up to and including an LF, or up
// to the piece limit. CR LF counts as LF, as a DOS text-mode read gives it.
class PieceReader {
 public:
  explicit PieceReader(HostFile& file) : file_(file) {}

  bool Next(FixedText<kPieceBytes + 1>& piece) {
    piece.Clear();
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
      if (c == '\n') break;
    }
    const bool any = pieceBytes_ > 0;
    pieceBytes_ = 0;
    sawNul_ = false;
    return any;
  }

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
};

}  // namespace

std::int16_t cEnv::ReadSettings() {
  dataDir.Assign(kDefaultDataDir);
  dataDirSource = DataDirSource::Default;
  HostFile file = OpenDosFileForReading(kSettingsFile);
  if (!file.IsOpen()) return 0;
  dataDirSource = DataDirSource::DefaultKept;
  PieceReader reader(file);
  FixedText<kPieceBytes + 1> piece;
  while (reader.Next(piece)) {
    std::string_view line = piece.view();
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    if (line.starts_with(kDataDirKey)) {
      dataDir.Assign(line.substr(kDataDirKey.size()));
      dataDirSource = DataDirSource::SettingsFile;
    }
  }
  return 1;
}
