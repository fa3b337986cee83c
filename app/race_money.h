#pragma once

class cOdds;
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

// `replaced`, the reading shown until now, has made way for a new one of
// the same race: it becomes the reading before (and the first, when none
// was kept yet). With --bell a big bet between the two rings the bell.
void KeepMoneyReading(MainProgram& program, const cOdds& replaced);
