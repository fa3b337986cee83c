#include "terminal/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "console/keys.h"
#include "console/wake_source.h"

namespace terminal {

namespace {

using Clock = std::chrono::steady_clock;

// A child process whose standard input and output are a new pseudo-terminal
// (80x25, its controlling terminal); the test drives it from the master side
// and hears from it through a pipe, one line per report.
class PtyChild {
 public:
  explicit PtyChild(const std::function<void(PtyChild&)>& body) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master_, 0);
    grantpt(master_);
    unlockpt(master_);
    const std::string slaveName = ptsname(master_);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master_, TIOCSWINSZ, &size);
    // Taken before the child starts: once it runs, it may go raw at any time.
    tcgetattr(master_, &initialModes_);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      report_ = fds[1];
      setsid();
      const int slave = open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
      close(slave);
      close(master_);
      setenv("TERM", "xterm-256color", 1);
      body(*this);
      _exit(0);
    }
    close(fds[1]);
    reportIn_ = fds[0];
  }

  ~PtyChild() {
    if (master_ >= 0) close(master_);
    close(reportIn_);
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // In the child.
  void Report(const std::string& line) {
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = write(report_, text.data(), text.size());
  }

  // In the parent.
  void Send(std::string_view bytes) {
    [[maybe_unused]] const ssize_t written = write(master_, bytes.data(), bytes.size());
  }
  // The next report line, reading the terminal's output meanwhile so the
  // child never blocks on it: "<end>" once the child is gone, "<timeout>"
  // after 5 s.
  std::string NextReport() {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
      const std::size_t newline = reports_.find('\n');
      if (newline != std::string::npos) {
        std::string line = reports_.substr(0, newline);
        reports_.erase(0, newline + 1);
        return line;
      }
      if (reportsEnded_) return "<end>";
      Pump(50);
    }
    return "<timeout>";
  }
  // Waits until the terminal output holds `text` (after `from`).
  bool AwaitOutput(std::string_view text, std::size_t from = 0) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (output_.find(text, from) == std::string::npos) {
      if (Clock::now() >= deadline) return false;
      Pump(50);
    }
    return true;
  }
  // The terminal's modes as they were before the child took it.
  const termios& InitialModes() const { return initialModes_; }
  termios Modes() const {
    termios modes{};
    tcgetattr(master_, &modes);
    return modes;
  }
  void Resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  void Signal(int signal) { kill(pid_, signal); }
  void HangUp() {
    close(master_);
    master_ = -1;
  }
  int Wait() {
    int status = 0;
    for (std::string line = NextReport(); line != "<end>" && line != "<timeout>";
         line = NextReport()) {
    }
    waitpid(pid_, &status, 0);
    reaped_ = true;
    return status;
  }
  const std::string& output() const { return output_; }

 private:
  void Pump(int timeoutMs) {
    pollfd fds[2] = {{reportIn_, POLLIN, 0}, {master_, POLLIN, 0}};
    if (poll(fds, master_ >= 0 ? 2 : 1, timeoutMs) <= 0) return;
    char bytes[4096];
    if (fds[0].revents != 0) {
      const ssize_t got = read(reportIn_, bytes, sizeof bytes);
      if (got > 0) reports_.append(bytes, static_cast<std::size_t>(got));
      if (got == 0) reportsEnded_ = true;
    }
    if (master_ >= 0 && fds[1].revents != 0) {
      const ssize_t got = read(master_, bytes, sizeof bytes);
      if (got > 0) output_.append(bytes, static_cast<std::size_t>(got));
    }
  }

  int master_ = -1;
  termios initialModes_{};
  int report_ = -1;
  int reportIn_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool reportsEnded_ = false;
  std::string reports_;
  std::string output_;
};

// Opens the console and reports every key value read, until Esc comes
// `escapes` times; then reports the caught signal and closes the console.
void ReadKeys(PtyChild& child, int escapes) {
  std::string whyNot;
  std::unique_ptr<TerminalConsole> console = TerminalConsole::Open(whyNot);
  child.Report(console ? "open" : "failed: " + whyNot);
  if (!console) return;
  console::Screen screen;
  screen.MoveCursor(3, 1);
  for (char c : std::string_view("hello")) screen.Write(static_cast<std::uint8_t>(c));
  while (escapes > 0) {
    const std::int16_t key = console->NextKeyValue(screen);
    child.Report(std::to_string(key));
    if (key == 27) --escapes;
  }
  child.Report("signal " + std::to_string(console->endingSignal()));
  console.reset();
  child.Report("closed");
}

bool Raw(const termios& modes) {
  return (modes.c_lflag & (ECHO | ICANON)) == 0 && (modes.c_lflag & ISIG) != 0 &&
         (modes.c_iflag & ICRNL) == 0;
}

TEST(TerminalConsole, NotATerminal) {
  PtyChild child([](PtyChild& self) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    std::string whyNot;
    self.Report(TerminalConsole::Open(whyNot) ? "opened" : whyNot);
  });
  EXPECT_EQ(child.NextReport(), "standard input is not a terminal");
}

TEST(TerminalConsole, UnknownTerminalType) {
  PtyChild child([](PtyChild& self) {
    setenv("TERM", "no-such-terminal-type", 1);
    std::string whyNot;
    self.Report(TerminalConsole::Open(whyNot) ? "opened" : whyNot);
  });
  EXPECT_EQ(child.NextReport(), "unknown terminal type \"no-such-terminal-type\"");
  EXPECT_EQ(child.output(), "");  // nothing sent to the terminal
}

TEST(TerminalConsole, KeysScreenAndRestore) {
  PtyChild child([](PtyChild& self) { ReadKeys(self, 2); });
  const termios before = child.InitialModes();
  ASSERT_EQ(child.NextReport(), "open");
  ASSERT_TRUE(child.AwaitOutput("hello"));
  EXPECT_TRUE(Raw(child.Modes()));
  EXPECT_NE(child.output().find("\x1B[?1049h"), std::string::npos);  // alternate screen
  EXPECT_NE(child.output().find("\x1B[?25l"), std::string::npos);    // cursor hidden

  child.Send("\x1BOPa\r\x7F");
  for (const char* value : {"0", "59", "97", "13", "8"}) EXPECT_EQ(child.NextReport(), value);
  // A sequence split over two writes, then a lone Esc, which comes by the timeout.
  child.Send("\x1B[2");
  child.Send("4~");
  EXPECT_EQ(child.NextReport(), "0");
  EXPECT_EQ(child.NextReport(), "134");
  child.Send("\x1B");
  EXPECT_EQ(child.NextReport(), "27");

  // A resize redraws everything.
  const std::size_t mark = child.output().size();
  child.Resize(20, 70);
  EXPECT_TRUE(child.AwaitOutput("\x1B[J", mark));  // erased
  EXPECT_TRUE(child.AwaitOutput("hello", mark));

  child.Send("\x1B\x1B");
  EXPECT_EQ(child.NextReport(), "27");
  EXPECT_EQ(child.NextReport(), "signal 0");
  EXPECT_EQ(child.NextReport(), "closed");
  const termios after = child.Modes();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  const std::string& out = child.output();
  const std::size_t left = out.rfind("\x1B[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_LT(out.rfind("\x1B[?25h"), left);
  EXPECT_LT(out.rfind("\x1B[m"), left);
  EXPECT_TRUE(WIFEXITED(child.Wait()));
}

TEST(TerminalConsole, TerminatingSignalEndsWithEscAndRestores) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    PtyChild child([](PtyChild& self) { ReadKeys(self, 3); });
    const termios before = child.InitialModes();
    ASSERT_EQ(child.NextReport(), "open");
    ASSERT_TRUE(child.AwaitOutput("hello"));
    child.Signal(signal);
    // Esc on every call from then on, without waiting for input.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(child.NextReport(), "27") << signal;
    EXPECT_EQ(child.NextReport(), "signal " + std::to_string(signal));
    EXPECT_EQ(child.NextReport(), "closed");
    EXPECT_EQ(child.Modes().c_lflag, before.c_lflag) << signal;
    EXPECT_TRUE(WIFEXITED(child.Wait())) << signal;
  }
}

TEST(TerminalConsole, HangUpEndsInput) {
  PtyChild child([](PtyChild& self) { ReadKeys(self, 2); });
  ASSERT_EQ(child.NextReport(), "open");
  ASSERT_TRUE(child.AwaitOutput("hello"));
  child.HangUp();
  EXPECT_EQ(child.NextReport(), "27");
  EXPECT_EQ(child.NextReport(), "27");
  // The hang-up's own SIGHUP may come with it, or not yet.
  const std::string signal = child.NextReport();
  EXPECT_TRUE(signal == "signal 0" || signal == "signal " + std::to_string(SIGHUP)) << signal;
  EXPECT_EQ(child.NextReport(), "closed");
}

TEST(TerminalConsole, StopGivesTheTerminalBackAndTakesItAgain) {
  PtyChild child([](PtyChild& self) { ReadKeys(self, 1); });
  ASSERT_EQ(child.NextReport(), "open");
  ASSERT_TRUE(child.AwaitOutput("hello"));
  const std::size_t mark = child.output().size();
  // The child's process group is orphaned, so its stop is discarded at once:
  // what is seen is the terminal given back, taken again and redrawn.
  child.Signal(SIGTSTP);
  EXPECT_TRUE(child.AwaitOutput("\x1B[?1049l", mark));
  EXPECT_TRUE(child.AwaitOutput("\x1B[?1049h", mark));
  EXPECT_TRUE(child.AwaitOutput("hello", mark));
  EXPECT_TRUE(Raw(child.Modes()));
  child.Send("q\x1B\x1B");
  EXPECT_EQ(child.NextReport(), "113");
  EXPECT_EQ(child.NextReport(), "27");
}

TEST(TerminalConsole, CrashRestoresTheTerminal) {
  for (const bool fault : {false, true}) {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps SIGSEGV to itself.
    if (fault) continue;
#endif
    PtyChild child([fault](PtyChild& self) {
      std::string whyNot;
      std::unique_ptr<TerminalConsole> console = TerminalConsole::Open(whyNot);
      self.Report("open");
      if (fault) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
      }
      std::abort();
    });
    const termios before = child.InitialModes();
    ASSERT_EQ(child.NextReport(), "open");
    const int status = child.Wait();
    // Ended by the signal, or (under a sanitizer, whose handler gets the
    // fault after ours) by an error exit.
    EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) != 0) << fault;
    if (!fault) {
      EXPECT_EQ(WTERMSIG(status), SIGABRT);
    }
    EXPECT_EQ(child.Modes().c_lflag, before.c_lflag) << fault;
    EXPECT_TRUE(child.AwaitOutput("\x1B[?1049l")) << fault;
  }
}

}  // namespace

namespace {

// A wake source on a pipe: news when a byte has come down it.
class PipeSource : public console::WakeSource {
 public:
  explicit PipeSource(int fd) : fd_(fd) {}
  std::intptr_t waitHandle() const override { return fd_; }
  int msUntilDue() const override { return -1; }
  bool Poll() override {
    char bytes[64];
    ++polls;
    return read(fd_, bytes, sizeof bytes) > 0;
  }
  int polls = 0;

 private:
  int fd_;
};

}  // namespace

// The wait for a key also waits on the wake source; keys already in come
// first, and news that is no news (Poll false) goes back to waiting.
TEST(TerminalConsole, OneWaitForKeysAndTheWakeSource) {
  int news[2];
  ASSERT_EQ(pipe(news), 0);
  PtyChild child([&news](PtyChild& self) {
    close(news[1]);
    fcntl(news[0], F_SETFL, O_NONBLOCK);
    std::string whyNot;
    std::unique_ptr<TerminalConsole> console = TerminalConsole::Open(whyNot);
    self.Report(console ? "open" : "failed: " + whyNot);
    if (!console) return;
    PipeSource source(news[0]);
    console->SetWakeSource(&source);
    const console::Screen screen;
    self.Report(std::to_string(console->NextKeyValue(screen)));
    // Keys and news both in before the next wait begins.
    self.Report("both?");
    pollfd both[2] = {{STDIN_FILENO, POLLIN, 0}, {news[0], POLLIN, 0}};
    while (poll(both, 2, -1) < 2 && (both[0].revents == 0 || both[1].revents == 0)) {
    }
    for (int i = 0; i < 3; ++i) self.Report(std::to_string(console->NextKeyValue(screen)));
    self.Report(std::to_string(console->NextKeyValue(screen)));
    self.Report("polls " + std::to_string(source.polls));
  });
  close(news[0]);
  ASSERT_EQ(child.NextReport(), "open");
  const char byte = 'n';
  ASSERT_EQ(write(news[1], &byte, 1), 1);
  EXPECT_EQ(child.NextReport(), std::to_string(console::Key::FilesChanged));

  ASSERT_EQ(child.NextReport(), "both?");
  child.Send("ab");
  ASSERT_EQ(write(news[1], &byte, 1), 1);
  EXPECT_EQ(child.NextReport(), "97");
  EXPECT_EQ(child.NextReport(), "98");
  EXPECT_EQ(child.NextReport(), std::to_string(console::Key::FilesChanged));
  // A source that has nothing to say after all: the wait goes on to the key.
  close(news[1]);  // readable (end of file) from now on, Poll finds nothing
  child.Send("c");
  EXPECT_EQ(child.NextReport(), "99");
  const std::string polls = child.NextReport();
  EXPECT_EQ(polls.rfind("polls ", 0), 0u) << polls;
}

}  // namespace terminal
