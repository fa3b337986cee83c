/*
 * Wraps an iconv descriptor: the constructor opens it, Convert runs a whole text through it in
 * chunks, and the deleter closes it. Convert changes the descriptor's shift state although it is
 * const, so calls on one converter must not overlap.
 */
#include "text/iconv_converter.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace text {

namespace {

iconv_t Handle(void* handle) {
  return static_cast<iconv_t>(handle);
}

}  // namespace

void IconvConverter::Closer::operator()(void* handle) const {
  iconv_close(Handle(handle));
}

IconvConverter::IconvConverter(std::string_view to, std::string_view from) {
  const std::string toName(to);
  const std::string fromName(from);
  iconv_t cd = iconv_open(toName.c_str(), fromName.c_str());
  // iconv_open reports failure as -1, not null; leaving the handle null keeps the deleter from
  // running on it.
  if (cd != reinterpret_cast<iconv_t>(-1)) handle_.reset(cd);
}

std::optional<std::string> IconvConverter::Convert(std::string_view in) const {
  if (!handle_) return std::nullopt;
  iconv_t cd = Handle(handle_.get());
  // An earlier call may have stopped midway, so the state is reset first.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string input(in);
  char* inPtr = input.data();
  std::size_t inLeft = input.size();
  std::string out;
  std::array<char, 256> chunk{};
  for (;;) {
    char* outPtr = chunk.data();
    std::size_t outLeft = chunk.size();
    const std::size_t done = iconv(cd, inLeft > 0 ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
    // Appended before the result is checked, because a full chunk (E2BIG) also holds converted
    // bytes.
    out.append(chunk.data(), chunk.size() - outLeft);
    if (done != static_cast<std::size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    if (errno != E2BIG) return std::nullopt;
  }
  // Close any shift state the target set keeps.
  char* outPtr = chunk.data();
  std::size_t outLeft = chunk.size();
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
    return std::nullopt;
  }
  out.append(chunk.data(), chunk.size() - outLeft);
  return out;
}

}  // namespace text
