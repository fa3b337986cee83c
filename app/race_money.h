#pragma once

struct MainProgram;

// The money view (F11) and the readings it keeps.

// Whether F11 does anything: with --follow, or for a race with its sales
// totals (an M file). Otherwise the key does nothing at all.
bool MoneyViewActs(const MainProgram& program);

// F11: the view's first page over the content area.
void ShowMoneyView(MainProgram& program);

// PgDn and PgUp in the view; nothing on the first or last page.
void TurnMoneyPage(MainProgram& program, bool forward);

// Draws the view again as it stands (a new reading).
void RedrawMoneyView(MainProgram& program);

// Another race is loaded: the readings kept of the one before go.
void ForgetMoneyReadings(MainProgram& program);

// A new reading of the same race is on screen: each pool whose odds and
// total both moved on takes it (views::TakeMoneyReading), the reading it
// stood at becoming the one before. With --bell a big bet in a pool that
// moved on rings the bell.
void TakeMoneyReading(MainProgram& program);
