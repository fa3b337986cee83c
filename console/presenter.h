#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace console {

class Screen;
class WakeSource;

// What shows the in-memory screen to the user and reads the keyboard: a
// terminal, the Windows console, or a script in tests. Key values are DOS key
// values: a character code, or 0 and then, on the next call, a PC scan code.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Waits for the next value. `screen` is what the user should see meanwhile.
  virtual std::int16_t NextKeyValue(const Screen& screen) = 0;
  // The signal that ended the program, to raise again once the presenter is
  // gone and the screen given back; 0 when none did.
  virtual int endingSignal() const { return 0; }
  // Waits on `source` (not owned; none: keys only) along with the keyboard.
  // A presenter that cannot wait on anything else ignores it.
  virtual void SetWakeSource(WakeSource* source) { static_cast<void>(source); }
  // Whether the frames from now on may leave out the unchanged cells between
  // a row's changes, rather than draw the row from its first change to its
  // last. A presenter that draws the whole screen every time ignores it.
  virtual void SetFineDiff(bool fine) { static_cast<void>(fine); }
  // Rings the terminal's bell once the next frame is shown. A presenter
  // without one ignores it.
  virtual void RingBell() {}
};

// Makes a presenter the one ReadKey asks while this object lives (not owned).
class ScopedPresenter {
 public:
  explicit ScopedPresenter(Presenter& presenter);
  ~ScopedPresenter();
  ScopedPresenter(const ScopedPresenter&) = delete;
  ScopedPresenter& operator=(const ScopedPresenter&) = delete;
};

// The platform's presenter on the program's own terminal or console; none,
// and the reason in `whyNot`, when there is none to take over. Each platform's
// presenter library defines it; the program links one.
std::unique_ptr<Presenter> OpenPresenter(std::string& whyNot);

}  // namespace console
