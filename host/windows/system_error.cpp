/*
 * Turns Windows error codes into words for a message and recognises the two that mean a name is
 * taken.
 */
#include "host/windows/system_error.h"

#include <array>

std::string SystemErrorText(DWORD error) {
  constexpr std::size_t kMostText = 256;
  // Zeroed, so that a failed FormatMessageA leaves an empty text and the number is shown, as
  // "error 5".
  std::array<char, kMostText> text{};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                 text.data(), static_cast<DWORD>(text.size()), nullptr);
  std::string reason(text.data());
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason.empty() ? "error " + std::to_string(error) : reason;
}

bool AlreadyThere(DWORD error) {
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
}
