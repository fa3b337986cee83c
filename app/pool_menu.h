#pragma once

struct MainProgram;

// F10: the pool menu over the loaded race's view, listing the pools beyond
// the four first ones whose files the race has. Enter shows the chosen pool
// for the selected horse; Esc puts back what the menu covered. A race without
// any of those files gets no menu: the key then does nothing at all.
void ShowPoolMenu(MainProgram& program);
