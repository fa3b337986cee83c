#pragma once

// A program run to its end as the benchmarks run tarvex-odds and the plain
// programs beside it: standard input and output redirected to files, through
// measured_run, which gives its time on the clock from start to end and its
// own peak resident size.

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace bench {

struct Finished {
  bool ok = false;  // ran and exited with 0
  double seconds = 0.0;
  long peakKb = 0;
};

inline Finished RunProgram(const std::vector<std::string>& command, const std::string& input,
                           const std::string& output) {
  Finished finished;
  std::string report = (std::filesystem::temp_directory_path() / "measured-run-XXXXXX").string();
  const int reportFd = mkstemp(report.data());
  if (reportFd < 0) return finished;
  close(reportFd);
  std::vector<std::string> arguments = {MEASURED_RUN_PROGRAM, report};
  arguments.insert(arguments.end(), command.begin(), command.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  constexpr mode_t kOutputMode = 0644;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, kOutputMode);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  const bool exited = spawned == 0 && waitpid(child, &status, 0) == child;
  std::ifstream figures(report);
  figures >> finished.seconds >> finished.peakKb;
  finished.ok = exited && figures && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  figures.close();
  std::remove(report.c_str());
  return finished;
}

// Writes all of `text` to the pipe; false when the reader has gone.
inline bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// A program fed its standard input through a pipe by `feed` (given the
// pipe's end; false when it could not write), its output thrown away: its
// peak resident size in kB, or none when it could not run, was not fed
// whole or did not exit with 0. Ignore SIGPIPE first, so that a child that
// fails shows as a failed write.
inline std::optional<long> PeakOfFedProgram(std::vector<std::string> command,
                                            const std::function<bool(int)>& feed) {
  std::array<int, 2> pipeEnds{};
  if (pipe(pipeEnds.data()) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& argument : command) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[0]);
  const bool wrote = spawned == 0 && feed(pipeEnds[1]);
  close(pipeEnds[1]);
  int status = 0;
  rusage usage{};
  const bool finished = spawned == 0 && wait4(child, &status, 0, &usage) == child &&
                        WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!wrote || !finished) return std::nullopt;
  return usage.ru_maxrss;
}

}  // namespace bench
