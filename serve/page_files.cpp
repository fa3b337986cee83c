/*
 * Looks up the built-in page files by exact name, and picks a content type from a name's ending
 * alone, whether or not such a file exists.
 */
#include "serve/page_files.h"

#include <cstddef>
#include <span>

namespace serve {

// Made at build time from serve/pages/ (embed_pages.cmake).
extern const PageFile kPageFiles[];
extern const std::size_t kPageFileCount;

std::optional<PageFile> FindPageFile(std::string_view name) {
  for (const PageFile& file : std::span(kPageFiles, kPageFileCount)) {
    if (file.name == name) return file;
  }
  return std::nullopt;
}

std::string_view ContentTypeOf(std::string_view name) {
  if (name.ends_with(".html")) return "text/html; charset=utf-8";
  if (name.ends_with(".css")) return "text/css; charset=utf-8";
  if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
  if (name.ends_with(".svg")) return "image/svg+xml";
  // Endings are compared with their case, so "A.CSS" comes here too.
  return "application/octet-stream";
}

}  // namespace serve
