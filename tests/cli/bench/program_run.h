#pragma once

// A program run to its end as the benchmarks run tarvex-odds and the plain
// programs beside it: standard input and output redirected to files, the
// time on the clock from start to end, the peak resident size from the
// kernel's account of the finished child (getrusage's ru_maxrss).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct Finished {
  bool ok = false;  // ran and exited with 0
  double seconds = 0.0;
  long peakKb = 0;
};

inline Finished RunProgram(std::vector<std::string> arguments, const std::string& input,
                           const std::string& output) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  constexpr mode_t kOutputMode = 0644;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, kOutputMode);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Finished finished;
  int status = 0;
  rusage usage{};
  if (spawned != 0 || wait4(child, &status, 0, &usage) != child) return finished;
  finished.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  finished.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  finished.peakKb = usage.ru_maxrss;
  return finished;
}

}  // namespace bench
