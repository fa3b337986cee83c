#pragma once

// The racecourses a feed names, each with the two-digit code a race's base
// name carries (`O` + course + race number + `.QXT`, as the demo day's are,
// so that the pick list shows a day's races in course and race order) and
// its name, which becomes the 4-byte place name of the odds files' header.

#include <optional>
#include <span>
#include <string_view>

namespace feed {

struct Course {
  int code;                    // 1 to 99
  std::string_view name;       // in Japanese, UTF-8: 東京
  std::string_view romanised;  // Tokyo
};

// The racing authority's ten courses, by their feed's codes 01 to 10.
std::span<const Course> JraCourses();

// The course of a JRA code, or none for a code no course has.
std::optional<Course> JraCourseOf(int code);

}  // namespace feed
