// Parses and stores a field's user values of 5,000 value/label pairs (ParseUserValues,
// FormatUserValues: escaping, quoting, the places of translations) and, in the same run, splits
// and joins the same text plainly at "|" and ","; prints both times and their ratio (the goal is
// at most 5x).
#include <QElapsedTimer>
#include <functional>
#include <QStringList>
#include <cstdio>

#include "program/core/tuservalues.h"

namespace {

constexpr int kPairs = 5000;
constexpr int kRounds = 20;

double Best(const std::function<void()>& ARun) {
  double best = 1e30;
  for (int i = 0; i < kRounds; ++i) {
    QElapsedTimer t;
    t.start();
    ARun();
    best = std::min(best, t.nsecsElapsed() / 1e6);
  }
  return best;
}

}  // namespace

int main() {
  QList<TUserValue> rows;
  for (int i = 0; i < kPairs; ++i) rows.append({QString("value%1").arg(i), QString("Label number %1").arg(i), 0});
  const QString stored = FormatUserValues(rows);
  qsizetype sink = 0;
  const double ours = Best([&] {
    const QList<TUserValue> parsed = ParseUserValues(stored);
    sink += FormatUserValues(parsed).size();
  });
  const double plain = Best([&] {
    QStringList items;
    for (const QString& item : stored.split('|')) {
      const QStringList pair = item.split(',');
      items << pair.value(0) + ',' + pair.value(1);
    }
    sink += items.join('|').size();
  });
  std::printf("user values, %d pairs: parse and store %.2f ms; plain split and join %.2f ms; ratio %.2f (goal <= 5)\n",
              kPairs, ours, plain, ours / plain);
  return sink > 0 ? 0 : 1;
}
