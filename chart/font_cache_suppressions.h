#pragma once

// Fontconfig keeps its font cache until the process ends, by design;
// LeakSanitizer would report it at exit of any program that draws a chart.
// Included once by each such program's main file, this tells LeakSanitizer
// to leave fontconfig's memory alone. Without the sanitizer nothing calls it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
