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
  // The header's place name where the name does not fit its 4 bytes (two
  // kanji): 名古 for 名古屋. Empty: the name itself.
  std::string_view placeName = {};
};

// The 4-byte place name the header gives the course.
inline std::string_view PlaceNameOf(const Course& course) {
  return course.placeName.empty() ? course.name : course.placeName;
}

// The racing authority's ten courses, by their feed's codes 01 to 10.
std::span<const Course> JraCourses();

// The course of a JRA code, or none for a code no course has.
std::optional<Course> JraCourseOf(int code);

// Local racing's courses that race today, by codes 30 and up, so that a
// directory holding races of both never gives two courses one name.
std::span<const Course> NarCourses();

// The local course a name gives, in Japanese as a table names it (大井, or
// 大井競馬場) or as the header's place name holds it (名古); none otherwise.
std::optional<Course> NarCourseNamed(std::string_view name);

}  // namespace feed
