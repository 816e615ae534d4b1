#pragma once
// What benchmarks that compare two sides over several rounds share: the rounds themselves, the
// two sides taking turns at going first (so that neither always meets the other's after-effects),
// and the median of a side's times (the upper one of an even count): one slow round, a page-fault
// storm or another process's burst, does not move it.
#include <QList>
#include <algorithm>

inline double Median(QList<double> AValues) {
  if (AValues.isEmpty()) return 0;
  std::sort(AValues.begin(), AValues.end());
  return AValues.at(AValues.size() / 2);
}

// Runs ARounds rounds of A and B: A first in the first round, B first in the next, and so on.
template <class TA, class TB>
void TakeTurns(int ARounds, const TA& A, const TB& B) {
  for (int Round = 0; Round < ARounds; ++Round) {
    if (Round % 2 == 0) A();
    B();
    if (Round % 2 == 1) A();
  }
}
