#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/chart_drawer.h"
#include "cli/command_failure.h"

using chart::ChartModule;

namespace {

namespace fs = std::filesystem;

// Where the build put the module, from the folder of the program: the same
// in the build tree as where both are installed.
constexpr std::string_view kModuleFromProgram = TARVEX_CHART_MODULE_FROM_PROGRAM;

// Linux names the running program's file in /proc; elsewhere the dynamic
// linker says which file holds this function.
fs::path ProgramFile() {
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) return program;
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LoadChartModule), &info) != 0 && info.dli_fname != nullptr) {
    program = fs::absolute(info.dli_fname, error);
    if (!error) return program;
  }
  return {};
}

[[noreturn]] void CannotDraw(const std::string& path, std::string_view why) {
  // dlerror's message mostly starts with the path already.
  if (why.starts_with(path + ": ")) why.remove_prefix(path.size() + 2);
  throw CommandFailure(CommandFailure::kFileProblem,
                       "cannot draw charts: " + path + ": " + std::string(why));
}

std::string LastLoadError() {
  const char* error = dlerror();
  return error != nullptr ? error : "the dynamic linker gave no reason";
}

const ChartModule& Load() {
  const fs::path program = ProgramFile();
  if (program.empty()) {
    CannotDraw(std::string(kModuleFromProgram), "the folder of tarvex-odds cannot be found");
  }
  const std::string path = (program.parent_path() / kModuleFromProgram).lexically_normal();
  // Never closed: the module stays loaded for the rest of the process.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) CannotDraw(path, LastLoadError());
  void* entry = dlsym(handle, chart::kChartModuleEntry);
  if (entry == nullptr) CannotDraw(path, LastLoadError());
  const ChartModule* module = reinterpret_cast<chart::ChartModuleEntry>(entry)();
  if (module == nullptr || module->interface != chart::kChartModuleInterface ||
      module->dataSize != sizeof(chart::ChartData) ||
      module->lineSize != sizeof(chart::ChartLine)) {
    CannotDraw(path, "the chart module is of another build of tarvex-odds");
  }
  return *module;
}

}  // namespace

const ChartModule& LoadChartModule() {
  static const ChartModule& module = Load();
  return module;
}
