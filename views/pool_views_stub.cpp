// Stand-ins for the F10 pools' views until they are written: they draw
// nothing and have one page.
#include "odds/odds.h"

void cOdds::ShowExactaList() const {}
void cOdds::ShowTrioList() const {}
void cOdds::ShowTrifectaList() const {}
void cOdds::ShowBracketExactaList() const {}
void cOdds::ShowPoolTop() const {}
bool cOdds::NextPage() {
  return false;
}
bool cOdds::PreviousPage() {
  return false;
}
