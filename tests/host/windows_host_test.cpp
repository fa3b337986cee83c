// The host layer on Windows, over a directory made for each test.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/dos_dir.h"
#include "host/dos_path.h"
#include "host/file_watch.h"
#include "host/host_file.h"
#include "text/cp932.h"

namespace {

// Turns code page 932 bytes into the UTF-16 that the W functions take; wchar_t has 16 bits on
// Windows, so the units are copied one for one. Bytes that do not convert give an empty string,
// not an error.
std::wstring Wide(const std::string& cp932) {
  const auto wide = text::cp932::ToUtf16(cp932);
  return wide ? std::wstring(wide->begin(), wide->end()) : std::wstring();
}

// A fresh directory under the temporary folder, removed with what it holds.
class WindowsDir : public ::testing::Test {
 protected:
  // The process id and the test name keep the directories of separate tests and runs apart. The
  // temporary path is carried back to code page 932 because the DOS functions take such bytes, so
  // setup fails if it holds a character without that form. GetTempPathW ends its result with a
  // backslash, hence none is added.
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring base = temp;
    const auto name = text::cp932::FromUtf16(std::u16string(base.begin(), base.end()));
    ASSERT_TRUE(name);
    dir_ = *name + "tarvex-host-" + std::to_string(GetCurrentProcessId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(CreateDirectoryW(Wide(dir_).c_str(), nullptr));
  }
  void TearDown() override { Remove(Wide(dir_)); }

  // Deletes depth first, since RemoveDirectoryW takes empty directories alone. The results of the
  // calls are not checked, so what cannot be deleted stays behind.
  static void Remove(const std::wstring& path) {
    WIN32_FIND_DATAW entry{};
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring child = path + L"\\" + name;
        // DeleteFileW refuses a read-only file, and the search test makes one.
        SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
          Remove(child);
        } else {
          DeleteFileW(child.c_str());
        }
      } while (FindNextFileW(find, &entry));
      FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
  }

  // Makes a file (a name in code page 932 bytes, or UTF-16), with attributes.
  void MakeFile(const std::wstring& name, DWORD attributes = FILE_ATTRIBUTE_NORMAL,
                const std::string& contents = "x") {
    const std::wstring path = Wide(dir_) + L"\\" + name;
    // CREATE_ALWAYS empties a file that is already there, which lets a test call this again to
    // change one.
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
  }
  void MakeDir(const std::wstring& name) {
    ASSERT_TRUE(CreateDirectoryW((Wide(dir_) + L"\\" + name).c_str(), nullptr));
  }

  std::string dir_;
};

// Byte order puts Z (0x5A) before u (0x75), so the lower-case name comes last, and the 0x83 of ソ
// after the digit 7 (0x37). The names come back as they are on disk, not folded to upper case.
TEST_F(WindowsDir, SearchGivesOrdinaryVisibleFilesInByteOrder) {
  MakeFile(L"ZO0502.QXT");
  MakeFile(L"uo0501.qxt");
  MakeFile(L"ZO0501.QXT");
  MakeFile(L"ZOソ1.QXT");  // a trail byte that is a backslash, 0x83 0x5C
  MakeFile(L"ZO0503.QXT", FILE_ATTRIBUTE_HIDDEN);
  MakeFile(L"ZO0504.QXT", FILE_ATTRIBUTE_SYSTEM);
  MakeFile(L"ZO0505.QXT", FILE_ATTRIBUTE_READONLY);  // read-only is still ordinary
  MakeDir(L"ZO0506.QXT");
  MakeFile(L"ZOé.QXT");  // no code page 932 form: no DOS path reaches it
  // 2 + 25 + 4 bytes make 31, which is still found; one more digit makes 32, and that name is left
  // out.
  MakeFile(L"ZO" + std::wstring(25, L'7') + L".QXT");  // 31 bytes
  MakeFile(L"ZO" + std::wstring(26, L'8') + L".QXT");  // 32 bytes
  MakeFile(L"ZO0507.TXT");
  MakeFile(L".ZO0508.QXT");
  // One literal is split after \x5C because a hex escape takes in every hex digit that follows,
  // and the 1 would become part of it.
  const std::vector<std::string> expected = {"ZO0501.QXT",
                                             "ZO0502.QXT",
                                             "ZO0505.QXT",
                                             "ZO" + std::string(25, '7') + ".QXT",
                                             "ZO\x83\x5C"
                                             "1.QXT",
                                             "uo0501.qxt"};
  EXPECT_EQ(FindDosFiles(dir_ + "\\?O*.QXT"), expected);
  EXPECT_EQ(FindDosFiles(dir_ + "/?o*.qxt"), expected);  // either separator, any case
}

TEST_F(WindowsDir, SearchInADirectoryWithABackslashTrailByte) {
  MakeDir(L"ソ");
  MakeFile(L"ソ\\ZO0501.QXT");
  // After dir_ come the bytes 5C 83 5C 5C: the first and last separate, the middle one belongs to
  // ソ. A split at each 5C would look for a directory named by 0x83 alone.
  EXPECT_EQ(FindDosFiles(dir_ + "\\\x83\x5C\\?O*.QXT"), std::vector<std::string>{"ZO0501.QXT"});
  EXPECT_TRUE(FindDosFiles(dir_ + "\\missing\\?O*.QXT").empty());
  EXPECT_TRUE(FindDosFiles(dir_ + "\\\x85\xA0\\*.*").empty());  // no such character
}

// A relative DOS path starts from the host directory given; an absolute one
// or one with a drive does not.
TEST_F(WindowsDir, PathsStartFromTheDirectoryGiven) {
  MakeDir(L"DATA");
  MakeFile(L"DATA\\ZO0501.QXT");
  MakeFile(L"tarvex.env");
  EXPECT_EQ(ResolveDosPath(DosPathIn(dir_, "DATA\\ZO0501.QXT")), dir_ + "\\DATA\\ZO0501.QXT");
  EXPECT_TRUE(OpenDosFileForReading(DosPathIn(dir_, "TARVEX.ENV")).IsOpen());
  EXPECT_EQ(FindDosFiles(DosPathIn(dir_, "data\\?O*.QXT")), std::vector<std::string>{"ZO0501.QXT"});
  EXPECT_FALSE(ResolveDosPath(DosPathIn(dir_, "ZO0501.QXT")));
  // The base is DATA, yet the file beside it is found, as the second path is complete in itself.
  EXPECT_EQ(ResolveDosPath(DosPathIn(dir_ + "\\DATA", dir_ + "\\tarvex.env")),
            dir_ + "\\tarvex.env");
}

TEST_F(WindowsDir, OpensOrdinaryFilesOnly) {
  MakeFile(L"zo0501.qxt", FILE_ATTRIBUTE_NORMAL, "odds");
  MakeDir(L"DATA");
  HostFile file = OpenDosFileForReading(dir_ + "\\ZO0501.QXT");  // found whatever the case
  ASSERT_TRUE(file.IsOpen());
  char bytes[8] = {};
  EXPECT_EQ(file.Read(bytes, sizeof bytes), 4u);
  EXPECT_EQ(std::string(bytes, 4), "odds");
  EXPECT_EQ(file.Read(bytes, sizeof bytes), 0u);
  EXPECT_FALSE(OpenDosFileForReading(dir_ + "\\DATA").IsOpen());
  EXPECT_FALSE(OpenDosFileForReading(dir_ + "\\ZO0599.QXT").IsOpen());
  EXPECT_FALSE(OpenDosFileForReading("NUL").IsOpen());  // a device in every directory
  EXPECT_FALSE(OpenDosFileForReading(dir_ + "\\CON").IsOpen());
}

TEST_F(WindowsDir, ReplacesFilesWhole) {
  const std::string path = dir_ + "\\debug.txt";
  EXPECT_TRUE(ReplaceDosFile(path, "first line\r\n"));
  // Shorter than the 12 bytes before it, so a tail left over would show in the read below.
  EXPECT_TRUE(ReplaceDosFile(path, "ab"));
  HostFile file = OpenDosFileForReading(path);
  char bytes[16] = {};
  EXPECT_EQ(file.Read(bytes, sizeof bytes), 2u);  // replaced, and no text-mode CR added
  EXPECT_FALSE(ReplaceDosFile(dir_ + "\\missing\\debug.txt", "ab"));
  MakeDir(L"DEBUG2.TXT");
  EXPECT_FALSE(ReplaceDosFile(dir_ + "\\debug2.txt", "ab"));  // a directory stays
  {
    // Its scope ends without Commit, so the destructor has run before the directory is listed.
    FileReplacement dropped(dir_ + "\\debug.txt");
    ASSERT_TRUE(dropped.IsOpen());
    EXPECT_TRUE(dropped.Write("never committed"));
  }
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW((Wide(dir_) + L"\\*").c_str(), &entry);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  std::sort(names.begin(), names.end());
  // No temporary file is left beside them.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"DEBUG2.TXT", L"debug.txt"}));
  // The result keeps the spelling asked for, although the file on disk is debug.txt.
  EXPECT_EQ(ResolveDosPath(dir_ + "\\DEBUG.TXT"), dir_ + "\\DEBUG.TXT");
  EXPECT_FALSE(ResolveDosPath(dir_ + "\\nothing.txt"));
}

TEST_F(WindowsDir, SearchOpensWhatItFound) {
  MakeDir(L"ソ");
  MakeFile(L"ソ\\ZO0501.QXT", FILE_ATTRIBUTE_NORMAL, "first");
  MakeFile(L"ソ\\ZO0502.QXT", FILE_ATTRIBUTE_NORMAL, "second");
  const DosFileSearch search(dir_ + "\\\x83\x5C\\?O*.QXT");
  ASSERT_EQ(search.Names(), (std::vector<std::string>{"ZO0501.QXT", "ZO0502.QXT"}));
  // The index counts from 0 in the order of Names(), so 1 is ZO0502.QXT; 2 lies past the end and
  // gives a file that is not open.
  HostFile file = search.OpenFound(1);
  char bytes[8] = {};
  EXPECT_EQ(file.Read(bytes, sizeof bytes), 6u);
  EXPECT_EQ(std::string(bytes, 6), "second");
  EXPECT_FALSE(search.OpenFound(2).IsOpen());
}

// The watch looks at the files now and then; a change is told once it has
// settled, and once.
TEST_F(WindowsDir, WatchTellsAChangeOnce) {
  MakeFile(L"ZO0501.QXT", FILE_ATTRIBUTE_NORMAL, "old");
  const auto watch = FileWatch::Open(dir_, {"zo0501.qxt"});
  ASSERT_TRUE(watch);
  EXPECT_TRUE(watch->polling());
  EXPECT_FALSE(watch->Update());
  // The size goes from 3 to 5 bytes, so the change can be seen even where the write times are
  // equal.
  MakeFile(L"ZO0501.QXT", FILE_ATTRIBUTE_NORMAL, "newer");
  const auto limit = std::chrono::steady_clock::now() + FileWatch::kPollInterval * 3;
  bool told = false;
  while (!told && std::chrono::steady_clock::now() < limit) {
    // Sleeping at least 1 ms keeps the loop from spinning when the due time is 0 or negative.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(watch->msUntilDue(), 1)));
    told = watch->Update();
  }
  EXPECT_TRUE(told);
  EXPECT_FALSE(watch->Update());
  EXPECT_FALSE(FileWatch::Open(dir_ + "\\missing", {"a"}));
}

}  // namespace
