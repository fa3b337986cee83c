/*
 * Sets up a scratch directory with a settings file and a data directory, writes encoded race files
 * there, and runs the program inside it on scripted keys, storing a copy of the screen at each
 * read.
 */
#include "tests/app/program_run.h"

#include <filesystem>

#include "app/main_program.h"
#include "tests/support/screen_text.h"

ProgramRun::ProgramRun() {
  dir.Write("tarvex.env", "[TOSKA]=data\r\n");
  std::filesystem::create_directory(dir.path() / "data");
}

void ProgramRun::AddZFile(const std::string& name, const odds_maker::ZFile& file) {
  dir.Write("data/" + name, odds_maker::ZFileBytes(file));
}

void ProgramRun::AddUFile(const std::string& name, const odds_maker::UFile& file) {
  dir.Write("data/" + name, odds_maker::UFileBytes(file));
}

void ProgramRun::RemoveFile(const std::string& name) {
  std::filesystem::remove(dir.path() / "data" / name);
}

void ProgramRun::Run() {
  ScopedCurrentDir inside(dir.path());
  keys.onRead = [this](const console::Screen& screen) {
    screens_.push_back(screen);
    // The screen is stored first, so the hook may already call Before(read) for the read it is
    // given.
    if (beforeRead) beforeRead(screens_.size() - 1);
  };
  RunTarvex(commandLine, &noRaceNotice);
}

std::string ProgramRun::Row(const console::Screen& screen, int row) {
  std::string text = ScreenRowUtf8(screen, row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}
