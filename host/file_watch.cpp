#include "host/file_watch.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "host/dos_dir.h"
#include "host/file_watch_system.h"
#include "text/ascii_case.h"

namespace {

// A day: longer than any wait this watch asks for, and well inside an int.
constexpr long long kLongestWaitMs = 24LL * 60 * 60 * 1000;

int Milliseconds(FileWatch::Clock::duration duration) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
  return static_cast<int>(std::clamp<long long>(ms, 0, kLongestWaitMs));
}

}  // namespace

struct FileWatch::State {
  std::string directory;  // as the caller gave it: looked up again when it comes back
  WatchedName watched;
  // None when polling alone was asked for or the system gives no news.
  std::unique_ptr<DirectoryNews> news;
  bool armed = false;
  std::optional<Clock::time_point> settleAt;
  Clock::time_point firstUntold;  // of the changes settleAt waits for
  // A file renamed into place is still open for writing: the change waits
  // for its close, as long as any change may wait.
  bool waitingForClose = false;
  // Some change settleAt waits for was a write in place.
  bool writesPending = false;
  // While polling.
  Clock::time_point nextLook;
  std::optional<std::vector<FileLook>> seen;

  // A change never shortens the wait of one before it: a file renamed into
  // place beside one still being written in place waits with it.
  void Changed(std::chrono::milliseconds settle) {
    const Clock::time_point now = Clock::now();
    if (!settleAt) firstUntold = now;
    const Clock::time_point at = settleAt ? std::max(*settleAt, now + settle) : now + settle;
    settleAt = std::min(at, firstUntold + kLongestSettle);
    if (settle > kReplaceSettle) writesPending = true;
  }

  std::optional<Clock::time_point> Due() const {
    if (!settleAt) return std::nullopt;
    return waitingForClose ? firstUntold + kLongestSettle : *settleAt;
  }

  void Told() {
    settleAt.reset();
    waitingForClose = false;
    writesPending = false;
  }

  std::optional<std::vector<FileLook>> Look() const { return LookInDirectory(directory, watched); }

  void StartPolling() {
    armed = false;
    seen = Look();
    nextLook = Clock::now() + kPollInterval;
  }

  // The directory went: whatever it held may be gone too. Where one is
  // already back at its path, the news comes from that one at once.
  void DirectoryGone() {
    Changed(kWriteSettle);
    armed = news->Arm(directory);
    if (!armed) StartPolling();
  }

  void TakeNews() {
    const DirectoryNews::News taken = news->Take(watched);
    if (taken.change) {
      Changed(*taken.change == DirectoryNews::Settle::AtOnce ? kReplaceSettle : kWriteSettle);
    }
    // Its writer has closed the last file it renamed into place: the reading
    // is whole, and no other file of it is to come.
    if (taken.doneWriting && settleAt && !writesPending) settleAt = Clock::now();
    waitingForClose = taken.stillOpen && settleAt.has_value();
    if (taken.gone) DirectoryGone();
  }

  void LookAgain() {
    const Clock::time_point now = Clock::now();
    if (now < nextLook) return;
    nextLook = now + kPollInterval;
    // Armed before the look, so that a change after it is told by the news
    // and one before it is seen by comparing.
    if (news) armed = news->Arm(directory);
    std::optional<std::vector<FileLook>> looked = Look();
    if (looked != seen) {
      seen = std::move(looked);
      Changed(kWriteSettle);
    }
    if (armed) seen.reset();
  }
};

FileWatch::FileWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}
FileWatch::~FileWatch() = default;

namespace {

std::unique_ptr<FileWatch::State> Started(std::string_view dosDirectory, WatchedName watched,
                                          FileWatch::Method method, bool mustBeThere) {
  auto state = std::make_unique<FileWatch::State>();
  state->directory = dosDirectory.empty() ? "." : std::string(dosDirectory);
  state->watched = std::move(watched);
  if (method == FileWatch::Method::Best) state->news = OpenDirectoryNews();
  if (state->news) state->armed = state->news->Arm(state->directory);
  if (!state->armed) {
    state->StartPolling();
    if (!state->seen && mustBeThere) return nullptr;
  }
  return state;
}

}  // namespace

std::unique_ptr<FileWatch> FileWatch::Open(std::string_view dosDirectory,
                                           std::vector<std::string> names, Method method) {
  auto watched = [names = std::move(names)](std::string_view name) {
    return std::any_of(names.begin(), names.end(), [name](const std::string& n) {
      return text::EqualIgnoringAsciiCase(n, name);
    });
  };
  std::unique_ptr<State> state = Started(dosDirectory, std::move(watched), method, true);
  if (!state) return nullptr;
  return std::unique_ptr<FileWatch>(new FileWatch(std::move(state)));
}

std::unique_ptr<FileWatch> FileWatch::OpenMatching(std::string_view dosDirectory,
                                                   std::string_view pattern, Method method) {
  auto watched = [pattern = std::string(pattern)](std::string_view name) {
    return MatchesDosPattern(name, pattern);
  };
  return std::unique_ptr<FileWatch>(
      new FileWatch(Started(dosDirectory, std::move(watched), method, false)));
}

int FileWatch::descriptor() const {
  return state_->news ? state_->news->descriptor() : -1;
}

bool FileWatch::polling() const {
  return !state_->armed;
}

bool FileWatch::directoryThere() const {
  return state_->armed || state_->seen.has_value();
}

int FileWatch::msUntilDue() const {
  const Clock::time_point now = Clock::now();
  std::optional<Clock::time_point> due = state_->Due();
  if (polling()) {
    // While settling, each look at the deadline sees whether it still changes.
    due = due ? std::min(*due, state_->nextLook) : state_->nextLook;
  }
  if (!due) return -1;
  return *due <= now ? 0 : Milliseconds(*due - now);
}

bool FileWatch::Update() {
  State& s = *state_;
  // Taken in while polling too: what a watch let go still tells must not
  // leave the descriptor readable.
  if (s.news) s.TakeNews();
  if (!s.armed) {
    if (s.settleAt && Clock::now() >= *s.settleAt) s.nextLook = Clock::now();
    s.LookAgain();
  }
  const std::optional<Clock::time_point> due = s.Due();
  if (!due || Clock::now() < *due) return false;
  s.Told();
  return true;
}
