#pragma once

// One value per file kind, and a set of kinds, so that code about a race's
// files loops over the kinds instead of naming each: a kind added to FileKind
// is then found, listed and read wherever its files are, with no edit there.

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "oddsfile/file_kind.h"

namespace oddsfile {

inline constexpr std::size_t kFileKindCount = kEveryFileKind.size();

// The tables below are indexed by a kind's value, so every kind is listed in
// kEveryFileKind at its own value.
constexpr bool KindsListedInOrder() {
  for (std::size_t i = 0; i < kFileKindCount; ++i) {
    if (static_cast<std::size_t>(kEveryFileKind[i]) != i) return false;
  }
  return true;
}
static_assert(KindsListedInOrder(), "kEveryFileKind lists every kind at its own value");

template <typename T>
class PerFileKind {
 public:
  T& operator[](FileKind kind) { return values_[static_cast<std::size_t>(kind)]; }
  const T& operator[](FileKind kind) const { return values_[static_cast<std::size_t>(kind)]; }

  bool operator==(const PerFileKind&) const = default;

 private:
  std::array<T, kFileKindCount> values_{};
};

class FileKindSet {
 public:
  FileKindSet() = default;
  FileKindSet(std::initializer_list<FileKind> kinds) {
    for (const FileKind kind : kinds) Add(kind);
  }
  // A set of the kinds a list of names has by their type letters; a name of
  // no kind adds nothing.
  template <typename Names>
  static FileKindSet OfNames(const Names& names) {
    FileKindSet set;
    for (const auto& name : names) set.AddName(name);
    return set;
  }

  void Add(FileKind kind) { has_[kind] = true; }
  // Adds the kind of a file by its name's type letter, if it has one.
  void AddName(std::string_view name) {
    if (const std::optional<FileKind> kind = FileKindOfName(name)) Add(*kind);
  }
  bool Has(FileKind kind) const { return has_[kind]; }
  bool Empty() const {
    for (const FileKind kind : kEveryFileKind) {
      if (Has(kind)) return false;
    }
    return true;
  }
  std::size_t Size() const {
    std::size_t size = 0;
    for (const FileKind kind : kEveryFileKind) size += Has(kind) ? 1 : 0;
    return size;
  }
  // The kinds both sets hold.
  FileKindSet And(const FileKindSet& other) const {
    FileKindSet both;
    for (const FileKind kind : kEveryFileKind) {
      if (Has(kind) && other.Has(kind)) both.Add(kind);
    }
    return both;
  }

  bool operator==(const FileKindSet&) const = default;

 private:
  PerFileKind<bool> has_;
};

// Every kind.
inline FileKindSet EveryFileKind() {
  FileKindSet set;
  for (const FileKind kind : kEveryFileKind) set.Add(kind);
  return set;
}

// The type letters of a set as a message lists them, in the kinds' order:
// "Z", "Z or U", "Z, U or W" ("Z and U" with the word "and").
inline std::string TypeLettersInWords(const FileKindSet& set, std::string_view lastWord = "or") {
  std::string words;
  std::size_t left = set.Size();
  for (const FileKind kind : kEveryFileKind) {
    if (!set.Has(kind)) continue;
    words += TypeLetter(kind);
    --left;
    if (left > 1) words += ", ";
    if (left == 1) {
      words += ' ';
      words += lastWord;
      words += ' ';
    }
  }
  return words;
}

}  // namespace oddsfile
