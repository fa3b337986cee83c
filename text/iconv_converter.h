#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// One iconv conversion between two character sets, closed when it goes. The
// one place the program and its tools call iconv.
class IconvConverter {
 public:
  // Names as iconv knows them ("UTF-8", "CP932"); IsOpen() is false when it
  // knows one of them not.
  IconvConverter(std::string_view to, std::string_view from);

  bool IsOpen() const { return handle_ != nullptr; }
  // The whole of `in` converted, from a fresh shift state to a closed one;
  // none when any of it is a bad or cut sequence, has no character in the
  // target set, or the converter is not open.
  std::optional<std::string> Convert(std::string_view in) const;

 private:
  struct Closer {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Closer> handle_;  // an iconv_t
};

}  // namespace text
