#include "app/race_money.h"

#include <cstddef>

#include "app/main_program.h"
#include "console/console.h"
#include "odds/odds.h"
#include "views/money_view.h"

namespace {

// Takes the race on screen as a new reading and works out what the view
// shows of it, once: its keys then only draw. Only where F11 acts, so a run
// that cannot show the view spends nothing on it. Which pools moved on.
views::MoneyPoolsMoved TakeReading(MainProgram& program) {
  program.moneyFigures.reset();
  if (!MoneyViewActs(program)) return {};
  const views::MoneyPoolsMoved moved =
      views::TakeMoneyReading(program.moneyReadings, *program.race);
  program.moneyFigures = views::MoneyFiguresOf(*program.race, program.moneyReadings);
  return moved;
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
  if (!program.moneyFigures) TakeReading(program);
  if (!program.moneyFigures) return;
  program.contentArea->Restore();
  views::ShowMoneyView(*program.race, *program.moneyFigures, program.moneyPage);
}

void ForgetMoneyReadings(MainProgram& program) {
  program.moneyReadings = {};
  TakeReading(program);
}

void TakeMoneyReading(MainProgram& program) {
  const views::MoneyPoolsMoved moved = TakeReading(program);
  if (!program.bell || !program.moneyFigures) return;
  // A big bet rings once, at the reading its pool moved on to.
  for (std::size_t i = 0; i < moved.size(); ++i) {
    if (moved[i] && program.moneyFigures->bigBets[i]) {
      console::RingBell();
      return;
    }
  }
}
