#pragma once

// The page's files (HTML, CSS, JavaScript), built into the program from
// serve/pages/ so that the page needs nothing from outside.

#include <optional>
#include <string_view>

namespace serve {

struct PageFile {
  std::string_view name;
  std::string_view body;
};

// The file of that name, none for any other name.
std::optional<PageFile> FindPageFile(std::string_view name);

// The content type of a page file by its name's ending.
std::string_view ContentTypeOf(std::string_view name);

}  // namespace serve
