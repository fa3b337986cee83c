#pragma once

struct MainProgram;

// The loaded race's files have changed: reads the race again and, when the
// reading is whole, puts it in the place of the one before, keeping the
// view, the selection and the popularity state, and draws the content area
// again with the odds that moved marked. A reading that fails (a file gone,
// cut, unreadable) changes nothing: the last good one stays on the screen.
void ReadRaceAgain(MainProgram& program);
