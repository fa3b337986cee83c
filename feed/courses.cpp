#include "feed/courses.h"

#include <array>

namespace feed {

namespace {

constexpr std::array kJra{
    Course{1, "札幌", "Sapporo"}, Course{2, "函館", "Hakodate"}, Course{3, "福島", "Fukushima"},
    Course{4, "新潟", "Niigata"}, Course{5, "東京", "Tokyo"},    Course{6, "中山", "Nakayama"},
    Course{7, "中京", "Chukyo"},  Course{8, "京都", "Kyoto"},    Course{9, "阪神", "Hanshin"},
    Course{10, "小倉", "Kokura"},
};

}  // namespace

std::span<const Course> JraCourses() {
  return kJra;
}

std::optional<Course> JraCourseOf(int code) {
  for (const Course& course : kJra) {
    if (course.code == code) return course;
  }
  return std::nullopt;
}

}  // namespace feed
