#pragma once

// The subcommands of tarvex-odds. Each adds itself to the program's CLI::App
// and, when it runs, leaves its exit status in `status`; main.cpp calls one
// Add...Command per subcommand, so a new one is a new file and a line there.

#include <CLI/CLI.hpp>

void AddExportCommand(CLI::App& app, int& status);
void AddImportCommand(CLI::App& app, int& status);
void AddCheckCommand(CLI::App& app, int& status);
// The odds history: record readings into SQLite, show them, chart them.
void AddRecordCommand(CLI::App& app, int& status);
void AddHistoryCommand(CLI::App& app, int& status);
void AddChartCommand(CLI::App& app, int& status);
// The money behind the odds, reading by reading.
void AddFlowCommand(CLI::App& app, int& status);
// The day's races as a live page and its JSON API.
void AddServeCommand(CLI::App& app, int& status);
// A set of bets as one: combined odds, stakes for an equal return.
void AddSynthCommand(CLI::App& app, int& status);
// In their place where the program is built without them: each says so.
void AddMissingCommands(CLI::App& app, int& status);
