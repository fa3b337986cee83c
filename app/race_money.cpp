#include "app/race_money.h"

#include <utility>

#include "app/main_program.h"
#include "console/console.h"
#include "odds/odds.h"
#include "views/money_view.h"

namespace {

// Works out what the view shows of the reading on screen, once: its keys
// then only draw. Only where F11 acts, so a run that cannot show the view
// spends nothing on it.
void WorkOutFigures(MainProgram& program) {
  program.moneyFigures.reset();
  if (!MoneyViewActs(program)) return;
  views::MoneyReadings& kept = program.moneyReadings;
  kept.shown = views::MoneyReadingOf(*program.race);
  program.moneyFigures = views::MoneyFiguresOf(*program.race, *kept.shown, kept);
}

}  // namespace

bool MoneyViewActs(const MainProgram& program) {
  if (!program.race || !program.settings) return false;
  return program.follower != nullptr || program.settings->hasM == 1;
}

void ShowMoneyView(MainProgram& program) {
  if (!MoneyViewActs(program)) return;
  program.moneyPage = 0;
  program.shown = ShownView::Money;
  RedrawMoneyView(program);
}

void TurnMoneyPage(MainProgram& program, bool forward) {
  const int page = program.moneyPage + (forward ? 1 : -1);
  if (page < 0 || page >= views::kMoneyPages) return;
  program.moneyPage = page;
  RedrawMoneyView(program);
}

void RedrawMoneyView(MainProgram& program) {
  if (!program.race) return;
  if (!program.moneyFigures) WorkOutFigures(program);
  if (!program.moneyFigures) return;
  program.contentArea->Restore();
  views::ShowMoneyView(*program.race, *program.moneyFigures, program.moneyPage);
}

void ForgetMoneyReadings(MainProgram& program) {
  program.moneyReadings = {};
  WorkOutFigures(program);
}

void KeepMoneyReading(MainProgram& program, const cOdds& replaced) {
  views::MoneyReadings& kept = program.moneyReadings;
  // The reading shown until now was worked out already where the view acts.
  if (kept.shown) {
    kept.before = std::move(kept.shown);
  } else {
    kept.before = views::MoneyReadingOf(replaced);
  }
  kept.shown.reset();
  if (!kept.first) kept.first = kept.before;
  WorkOutFigures(program);
  if (program.bell && program.moneyFigures && program.moneyFigures->bigBet) console::RingBell();
}
