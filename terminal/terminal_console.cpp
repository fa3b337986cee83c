/*
 * Runs the program's console on standard input and output, with one loop that both draws and
 * waits. Each pass takes in signals, then returns a key or the wake source's news if there is any;
 * otherwise it draws the screen and sleeps in poll. What the wait brings is only recorded, in the
 * decoder or in flags, and the next pass acts on it. The flags for ended input and a terminating
 * signal are never cleared, so every later call ends the same way.
 */
#include "terminal/terminal_console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "console/keys.h"

namespace terminal {

namespace {

// How long the rest of an escape sequence may take before a pending Esc
// counts as the Esc key.
constexpr int kEscapeTimeoutMs = 25;

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::Open(std::string& whyNot) {
  if (isatty(STDIN_FILENO) == 0) {
    whyNot = "standard input is not a terminal";
    return nullptr;
  }
  if (isatty(STDOUT_FILENO) == 0) {
    whyNot = "standard output is not a terminal";
    return nullptr;
  }
  TermCaps caps;
  if (!LoadTermCaps(nullptr, STDOUT_FILENO, caps, whyNot)) return nullptr;
  // Made while caps still holds its keys: caps is moved into the renderer below.
  KeyDecoder decoder(caps.keys);
  std::unique_ptr<TerminalSession> session = TerminalSession::Begin(caps, whyNot);
  if (!session) return nullptr;
  OutputCharset charset = OutputCharset::ForCodeset(SetUpCharacterLocale());
  return std::make_unique<TerminalConsole>(std::move(session),
                                           TerminalRenderer(std::move(caps), std::move(charset)),
                                           std::move(decoder));
}

TerminalConsole::TerminalConsole(std::unique_ptr<TerminalSession> session,
                                 TerminalRenderer renderer, KeyDecoder decoder)
    : session_(std::move(session)), renderer_(std::move(renderer)), decoder_(std::move(decoder)) {
  ReadSize();
}

std::int16_t TerminalConsole::NextKeyValue(const console::Screen& screen) {
  for (;;) {
    HandleEvents();
    // Checked before the queue, so keys still waiting there are passed over once the program is
    // ending.
    if (ending()) return console::Key::Esc;
    if (decoder_.hasKey()) return decoder_.NextKey();
    if (WakeSourceFired()) return console::Key::FilesChanged;
    Present(screen);

    // The terminal, the signals and the wake source in one wait; its time
    // limit is the sooner of the pending Esc's and the source's.
    const int wakeFd = wakeSource_ != nullptr ? static_cast<int>(wakeSource_->waitHandle()) : -1;
    pollfd fds[3] = {
        {STDIN_FILENO, POLLIN, 0}, {session_->wakeupFd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    const nfds_t count = wakeFd >= 0 ? 3 : 2;
    const int escapeTimeout = decoder_.pending() ? kEscapeTimeoutMs : -1;
    const int wakeTimeout = wakeSource_ != nullptr ? wakeSource_->msUntilDue() : -1;
    // With an Esc pending and the source due in 10 ms, the wait is 10 ms and the Esc stays
    // pending; with the source due in 40 ms, the wait is 25 ms and the Esc is flushed. With
    // neither, poll gets -1 and waits without limit.
    const bool escapeFirst =
        escapeTimeout >= 0 && (wakeTimeout < 0 || escapeTimeout <= wakeTimeout);
    const int ready =
        poll(fds, count, escapeFirst || wakeTimeout < 0 ? escapeTimeout : wakeTimeout);
    if (ready < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      inputEnded_ = true;
      continue;
    }
    if (ready == 0) {
      if (escapeFirst) decoder_.Flush();
      continue;
    }
    // Kept in a flag because keys read in the same wait are handed out first, perhaps over several
    // calls.
    if (count == 3 && fds[2].revents != 0) wakeReady_ = true;
    if (fds[1].revents != 0) session_->DrainWakeups();
    if ((fds[0].revents & POLLNVAL) != 0) {
      inputEnded_ = true;
    } else if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char bytes[256];
      const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
      if (got > 0) {
        decoder_.Feed({bytes, static_cast<std::size_t>(got)});
      } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        inputEnded_ = true;  // hung up or closed: never spin on it
      }
    }
  }
}

bool TerminalConsole::WakeSourceFired() {
  if (wakeSource_ == nullptr) return false;
  if (!wakeReady_ && wakeSource_->msUntilDue() != 0) return false;
  // Cleared before asking, so that one readable handle leads to one Poll, whatever its answer.
  wakeReady_ = false;
  return wakeSource_->Poll();
}

void TerminalConsole::HandleEvents() {
  const TerminalSession::Events events = session_->TakeEvents();
  if (events.terminatingSignal != 0) caughtSignal_ = events.terminatingSignal;
  // A terminating signal wins over a stop or resize that came in with it.
  if (ending()) return;
  if (events.stopRequested) {
    session_->Suspend();
    renderer_.Invalidate();
    ReadSize();  // it may have changed meanwhile
  } else if (events.continued) {
    session_->Reenter();
    renderer_.Invalidate();
  }
  if (events.resized) ReadSize();
}

void TerminalConsole::Present(const console::Screen& screen) {
  std::string bytes = renderer_.Frame(screen);
  // Rung even when nothing on the screen changed and the frame is empty.
  if (bellPending_) {
    bytes += renderer_.caps().bellBytes;
    bellPending_ = false;
  }
  Send(bytes);
}

void TerminalConsole::Send(const std::string& bytes) {
  const char* at = bytes.data();
  std::size_t left = bytes.size();
  // write may take only part of the bytes, so the loop goes on from where it stopped. After a
  // failure later frames are dropped at once.
  while (left > 0 && !outputFailed_) {
    const ssize_t written = write(STDOUT_FILENO, at, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // No room just now on a non-blocking descriptor: waits up to 100 ms for some, then tries
        // again either way.
        pollfd out{STDOUT_FILENO, POLLOUT, 0};
        poll(&out, 1, 100);
        continue;
      }
      outputFailed_ = true;  // EIO after a hang-up: input ends with it
      break;
    }
    at += written;
    left -= static_cast<std::size_t>(written);
  }
}

// A terminal that gives no size, or one with 0 rows or columns, is taken to be as large as the
// program's own screen. Either way Resize makes the next frame a whole one.
void TerminalConsole::ReadSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    renderer_.Resize(size.ws_row, size.ws_col);
  } else {
    renderer_.Resize(console::kScreenRows, console::kScreenColumns);
  }
}

}  // namespace terminal

std::unique_ptr<console::Presenter> console::OpenPresenter(std::string& whyNot) {
  return terminal::TerminalConsole::Open(whyNot);
}
