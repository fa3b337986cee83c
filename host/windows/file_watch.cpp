#include "host/file_watch.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "host/dos_path.h"
#include "host/windows/wide_path.h"
#include "text/ascii_case.h"

// On Windows the watch looks at the files every kPollInterval: it is one
// wait with the console's keys, and the console's input handle is what the
// presenter waits on.

namespace {

// What a look at one file sees; any difference is a change.
struct Signature {
  bool exists = false;
  DWORD attributes = 0;
  ULONGLONG size = 0;
  ULONGLONG modified = 0;
  ULONGLONG created = 0;
  bool operator==(const Signature&) const = default;
};

constexpr int kDwordBits = 32;
// A day: longer than any wait this watch asks for, and well inside an int.
constexpr long long kLongestWaitMs = 24LL * 60 * 60 * 1000;

ULONGLONG Joined(DWORD high, DWORD low) {
  return static_cast<ULONGLONG>(high) << kDwordBits | low;
}

ULONGLONG Joined(const FILETIME& time) {
  return Joined(time.dwHighDateTime, time.dwLowDateTime);
}

int Milliseconds(FileWatch::Clock::duration duration) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, kLongestWaitMs));
}

}  // namespace

struct FileWatch::State {
  std::wstring directory;
  std::vector<std::string> names;
  std::optional<Clock::time_point> settleAt;
  Clock::time_point nextLook;
  std::vector<Signature> seen;

  void Changed(std::chrono::milliseconds settle) { settleAt = Clock::now() + settle; }

  // The signature of each watched name, found without regard to case.
  std::vector<Signature> Look() const {
    std::vector<Signature> signatures(names.size());
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW((directory + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return signatures;
    do {
      const std::optional<std::string> name = DosName(entry.cFileName);
      if (!name) continue;
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (signatures[i].exists || !EqualIgnoringAsciiCase(*name, names[i])) continue;
        signatures[i] = {true, entry.dwFileAttributes,
                         Joined(entry.nFileSizeHigh, entry.nFileSizeLow),
                         Joined(entry.ftLastWriteTime), Joined(entry.ftCreationTime)};
      }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return signatures;
  }

  void LookAgain() {
    const Clock::time_point now = Clock::now();
    if (now < nextLook) return;
    nextLook = now + kPollInterval;
    std::vector<Signature> signatures = Look();
    if (signatures != seen) {
      seen = std::move(signatures);
      Changed(kWriteSettle);
    }
  }
};

FileWatch::FileWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileWatch::~FileWatch() = default;

std::unique_ptr<FileWatch> FileWatch::Open(std::string_view dosDirectory,
                                           std::vector<std::string> names, Method) {
  const std::string directory(dosDirectory.empty() ? "." : dosDirectory);
  const std::optional<std::wstring> wide = WidePath(directory);
  if (!wide || KindOf(*wide) != PathKind::Directory) return nullptr;
  auto state = std::make_unique<State>();
  state->directory = *wide;
  state->names = std::move(names);
  state->seen = state->Look();
  state->nextLook = Clock::now() + kPollInterval;
  return std::unique_ptr<FileWatch>(new FileWatch(std::move(state)));
}

int FileWatch::descriptor() const {
  return -1;
}

bool FileWatch::polling() const {
  return true;
}

int FileWatch::msUntilDue() const {
  const Clock::time_point now = Clock::now();
  // While settling, each look at the deadline sees whether it still changes.
  const Clock::time_point due =
      state_->settleAt ? std::min(*state_->settleAt, state_->nextLook) : state_->nextLook;
  return due <= now ? 0 : Milliseconds(due - now);
}

bool FileWatch::Update() {
  State& s = *state_;
  if (s.settleAt && Clock::now() >= *s.settleAt) s.nextLook = Clock::now();
  s.LookAgain();
  if (!s.settleAt || Clock::now() < *s.settleAt) return false;
  s.settleAt.reset();
  return true;
}
