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

// Local racing's courses that race today, by the codes the racing data's
// course table gives local courses (30 and up); 帯広 runs the draught-horse
// races.
constexpr std::array kNar{
    Course{30, "門別", "Monbetsu"},
    Course{33, "帯広", "Obihiro"},
    Course{35, "盛岡", "Morioka"},
    Course{36, "水沢", "Mizusawa"},
    Course{42, "浦和", "Urawa"},
    Course{43, "船橋", "Funabashi"},
    Course{44, "大井", "Oi"},
    Course{45, "川崎", "Kawasaki"},
    Course{46, "金沢", "Kanazawa"},
    Course{47, "笠松", "Kasamatsu"},
    Course{48, "名古屋", "Nagoya", "名古"},
    Course{50, "園田", "Sonoda"},
    Course{51, "姫路", "Himeji"},
    Course{54, "高知", "Kochi"},
    Course{55, "佐賀", "Saga"},
};

// What a table may add to a course's name.
constexpr std::string_view kCourseSuffix = "競馬場";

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

std::span<const Course> NarCourses() {
  return kNar;
}

std::optional<Course> NarCourseNamed(std::string_view name) {
  if (name.ends_with(kCourseSuffix)) name.remove_suffix(kCourseSuffix.size());
  for (const Course& course : kNar) {
    if (course.name == name || PlaceNameOf(course) == name) return course;
  }
  return std::nullopt;
}

}  // namespace feed
