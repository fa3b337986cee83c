// Runs a program to its end and writes to REPORT its time on the clock in
// seconds and its peak resident size in kB; exits as the program did.
//
//   measured_run REPORT PROGRAM [ARGUMENT...]
//
// The benchmarks start programs through it rather than directly: a child
// started from a process shares that process's memory until its exec, and
// the kernel counts the parent's peak into the child's (ru_maxrss), so a
// benchmark grown large would show as the peak of every program it runs.
// This program is small, so what it reports is the program's own peak.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cstdio>

extern char** environ;

namespace {

constexpr int kExitFailure = 125;  // as env and timeout say they failed
constexpr int kFirstArguments = 3;
constexpr double kNanoseconds = 1e9;

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / kNanoseconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < kFirstArguments) {
    std::fprintf(stderr, "usage: measured_run REPORT PROGRAM [ARGUMENT...]\n");
    return kExitFailure;
  }
  const double start = Now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
    std::perror(argv[2]);
    return kExitFailure;
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) return kExitFailure;
  const double seconds = Now() - start;
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) return kExitFailure;
  std::fprintf(report, "%.6f %ld\n", seconds, usage.ru_maxrss);
  if (std::fclose(report) != 0) return kExitFailure;
  return WIFEXITED(status) ? WEXITSTATUS(status) : kExitFailure;
}
