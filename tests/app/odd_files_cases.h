#pragma once

// The cases of the odd-files table (odd_files_test.cpp), one function each.
// Each runs one or more whole sessions (odd_files_session.h) and checks what
// the program shows for its odd input.

namespace odd_files {

// odd_file_contents_test.cpp
void ZFileCutAtEveryLength();
void UFileCutAtEveryLength();
void BinaryNoise();
void HundredMegabyteFiles();

// odd_directory_entries_test.cpp
void EntriesThatAreNoOrdinaryFiles();
void FileChangesBetweenScanAndLoad();
void DataDirectoryIsNoDirectory();

// odd_paths_test.cpp
void LongestDataDirectoryAndPathsPast255Bytes();
void NamesThatAreNotUtf8OrHoldABackslash();

// many_odds_files_test.cpp
void HundredThousandFiles();

}  // namespace odd_files
