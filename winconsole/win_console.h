#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "console/presenter.h"
#include "winconsole/cell_writer.h"
#include "winconsole/console_session.h"

namespace winconsole {

// The presenter on the Windows console: the screen written cell for cell
// into the session's buffer, rows that changed only; keys read as console
// input events and turned into DOS key values.
class WinConsole : public console::Presenter {
 public:
  static std::unique_ptr<WinConsole> Open(std::string& whyNot);
  explicit WinConsole(std::unique_ptr<ConsoleSession> session);

  std::int16_t NextKeyValue(const console::Screen& screen) override;
  int endingSignal() const override;
  // On Windows a source has no handle to wait on: its time limit bounds the
  // wait for console input instead.
  void SetWakeSource(console::WakeSource* source) override { wakeSource_ = source; }
  // A BEL through the buffer's processed output after the next frame.
  void RingBell() override { bellPending_ = true; }

 private:
  void Present(const console::Screen& screen);
  // Reads what input there is, waiting for it at most `timeoutMs` (-1: for
  // as long as it takes).
  void ReadEvents(int timeoutMs);
  bool WakeSourceFired();
  bool ending() const;

  std::unique_ptr<ConsoleSession> session_;
  ConsoleFrame frame_;
  std::deque<std::int16_t> pending_;  // values of keys read, not yet taken
  bool inputEnded_ = false;
  console::WakeSource* wakeSource_ = nullptr;
  bool bellPending_ = false;
};

}  // namespace winconsole
