#pragma once

struct MainProgram;

// F9: scan the data directory, let the user pick a race, read its files into
// a fresh table and show the win table.
void LoadRace(MainProgram& program);
