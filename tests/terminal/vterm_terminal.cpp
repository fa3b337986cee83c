/*
 * Feeds bytes to a libvterm terminal and reads back what it would show. Write runs the parser,
 * which calls the callbacks set in the constructor; these update the bell and scroll counts and
 * the cursor flag through the object's own pointer. Cell contents and cursor position are not
 * mirrored but asked of libvterm on each call, shifting between its 0-based positions and the
 * 1-based ones here.
 */
#include "tests/terminal/vterm_terminal.h"

#include <vterm.h>

namespace {

std::string Utf8(std::uint32_t code) {
  std::string out;
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    // Shifts bind tighter than |, so U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out.push_back(static_cast<char>(0xC0 | code >> 6));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | code >> 12));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | code >> 18));
    out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
  return out;
}

int Index(const VTermColor& color) {
  return VTERM_COLOR_IS_INDEXED(&color) ? color.indexed.idx : -1;
}

long Rgb(const VTermColor& color) {
  // libvterm's default colours can carry RGB values too, so they are ruled out before the value is
  // taken as a chosen colour.
  if (!VTERM_COLOR_IS_RGB(&color) || VTERM_COLOR_IS_DEFAULT_FG(&color) ||
      VTERM_COLOR_IS_DEFAULT_BG(&color)) {
    return -1;
  }
  return static_cast<long>(color.rgb.red) << 16 | static_cast<long>(color.rgb.green) << 8 |
         color.rgb.blue;
}

}  // namespace

VtermTerminal::VtermTerminal(int rows, int columns) : vt_(vterm_new(rows, columns)) {
  vterm_set_utf8(vt_, 1);
  VTermScreen* screen = vterm_obtain_screen(vt_);
  // Static because libvterm keeps the pointer, not a copy; all instances share the table and
  // differ only in the user pointer.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    c.bell = [](void* user) {
      ++static_cast<VtermTerminal*>(user)->bells_;
      return 1;
    };
    c.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) {
        static_cast<VtermTerminal*>(user)->cursorVisible_ = value->boolean != 0;
      }
      return 1;
    };
    c.sb_pushline = [](int, const VTermScreenCell*, void* user) {
      ++static_cast<VtermTerminal*>(user)->scrolledLines_;
      return 1;
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen, &callbacks, this);
  vterm_screen_enable_altscreen(screen, 1);
  // The reset comes after the callbacks are set, so the initial cursor visibility is reported to
  // this object.
  vterm_screen_reset(screen, 1);
}

VtermTerminal::~VtermTerminal() {
  vterm_free(vt_);
}

void VtermTerminal::Write(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(vterm_obtain_screen(vt_));
}

int VtermTerminal::cursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermTerminal::cursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

VtermTerminal::CellView VtermTerminal::At(int row, int column) const {
  // Zeroed first: for a position off the screen libvterm leaves the cell untouched, which then
  // reads as " " with width 0.
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row - 1, column - 1}, &cell);
  CellView view;
  if (cell.chars[0] == 0xFFFFFFFF) {
    view.text = "";
  } else if (cell.chars[0] == 0) {
    view.text = " ";
  } else {
    // A cell holds a base character and its combining marks, ended by a zero unless the array is
    // full.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
      view.text += Utf8(cell.chars[i]);
    }
  }
  view.width = cell.width;
  view.fg = Index(cell.fg);
  view.bg = Index(cell.bg);
  view.fgRgb = Rgb(cell.fg);
  view.bgRgb = Rgb(cell.bg);
  view.bold = cell.attrs.bold != 0;
  view.underline = cell.attrs.underline != 0;
  view.reverse = cell.attrs.reverse != 0;
  return view;
}
