#include "app/race_money.h"

#include "app/main_program.h"
#include "console/console.h"
#include "odds/odds.h"
#include "views/money_view.h"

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
  program.contentArea->Restore();
  views::ShowMoneyView(*program.race, program.moneyReadings, program.moneyPage);
}

void ForgetMoneyReadings(MainProgram& program) {
  program.moneyReadings = {};
}

void KeepMoneyReading(MainProgram& program, const cOdds& replaced) {
  views::MoneyReadings& kept = program.moneyReadings;
  kept.before = views::MoneyReadingOf(replaced);
  if (!kept.first) kept.first = kept.before;
  if (program.bell && program.race &&
      views::HasBigBet(*kept.before, views::MoneyReadingOf(*program.race))) {
    console::RingBell();
  }
}
