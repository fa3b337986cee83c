#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "tests/app/odd_files_cases.h"

// What users point the program at: files cut short, files of other programs,
// special files named like odds files, directories that change under it, long
// paths and odd names. Every case runs the whole program on scripted keys
// through the real host layer; the sessions check that it never hangs, never
// draws over the bars and never changes the data directory.

namespace {

struct OddCase {
  const char* name;
  std::function<void()> run;
};

const OddCase kOddCases[] = {
    {"ZFileCutAtEveryLength", odd_files::ZFileCutAtEveryLength},
    {"UFileCutAtEveryLength", odd_files::UFileCutAtEveryLength},
    {"BinaryNoise", odd_files::BinaryNoise},
    {"HundredMegabyteFiles", odd_files::HundredMegabyteFiles},
    {"EntriesThatAreNoOrdinaryFiles", odd_files::EntriesThatAreNoOrdinaryFiles},
    {"FileChangesBetweenScanAndLoad", odd_files::FileChangesBetweenScanAndLoad},
    {"DataDirectoryIsNoDirectory", odd_files::DataDirectoryIsNoDirectory},
    {"LongestDataDirectoryAndPathsPast255Bytes",
     odd_files::LongestDataDirectoryAndPathsPast255Bytes},
    {"NamesThatAreNotUtf8OrHoldABackslash", odd_files::NamesThatAreNotUtf8OrHoldABackslash},
    {"HundredThousandFiles", odd_files::HundredThousandFiles},
};

void PrintTo(const OddCase& oddCase, std::ostream* out) {
  *out << oddCase.name;
}

class OddFiles : public testing::TestWithParam<OddCase> {};

TEST_P(OddFiles, NoCrashNoHangDataUnchanged) {
  GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Table, OddFiles, testing::ValuesIn(kOddCases),
                         [](const testing::TestParamInfo<OddCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
