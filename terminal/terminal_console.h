#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/presenter.h"
#include "console/wake_source.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_renderer.h"
#include "terminal/terminal_session.h"

namespace terminal {

// The real terminal behind the console: shows the in-memory screen before
// every wait for a key and turns the terminal's input into DOS key values.
class TerminalConsole : public console::Presenter {
 public:
  // Takes over the terminal on standard input and output. Gives nothing, and
  // the reason in `whyNot`, when they are no terminal or its type is unknown;
  // nothing has been changed then.
  static std::unique_ptr<TerminalConsole> Open(std::string& whyNot);
  // Gives the terminal back as it was.
  ~TerminalConsole() override = default;

  // Queued keys come at once; otherwise the screen is shown and the next key
  // waited for. Once input has ended (hang-up, end of file) or a terminating
  // signal came in, every call gives Esc, so the program ends its usual way.
  std::int16_t NextKeyValue(const console::Screen& screen) override;

  // SIGINT, SIGTERM, SIGHUP or SIGQUIT when one ended the program, else 0:
  // to raise again once the terminal is given back.
  int endingSignal() const override { return caughtSignal_; }

  // Keys waiting in the terminal come before the source's news.
  void SetWakeSource(console::WakeSource* source) override { wakeSource_ = source; }
  void SetFineDiff(bool fine) override { renderer_.SetFineDiff(fine); }
  // Sent after the next frame, so that it sounds with what it is about.
  void RingBell() override { bellPending_ = true; }

  TerminalConsole(std::unique_ptr<TerminalSession> session, TerminalRenderer renderer,
                  KeyDecoder decoder);

 private:
  bool ending() const { return caughtSignal_ != 0 || inputEnded_; }
  void HandleEvents();
  // True when the wake source has news for the program now.
  bool WakeSourceFired();
  void Present(const console::Screen& screen);
  void Send(const std::string& bytes);
  void ReadSize();

  std::unique_ptr<TerminalSession> session_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  int caughtSignal_ = 0;
  bool inputEnded_ = false;
  bool outputFailed_ = false;
  console::WakeSource* wakeSource_ = nullptr;
  bool wakeReady_ = false;  // its handle was readable in the last wait
  bool bellPending_ = false;
};

}  // namespace terminal
