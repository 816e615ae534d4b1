#pragma once
// The median of a benchmark's timed rounds (the upper one of an even count): one slow round,
// a page-fault storm or another process's burst, does not move it.
#include <QList>
#include <algorithm>

inline double Median(QList<double> AValues) {
  if (AValues.isEmpty()) return 0;
  std::sort(AValues.begin(), AValues.end());
  return AValues.at(AValues.size() / 2);
}
