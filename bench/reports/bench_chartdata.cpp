// bench_chartdata: the data of a bar chart of a summary report (JSON from its page) over 100,000
// SQLite rows beside the sqlite3 CLI running the same GROUP BY, in one run: the data half of the
// charts' benchmark.
#include <QCoreApplication>

#include "reportsite.h"

using namespace reportbench;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TReportSite site;
  if (!site.Start()) return 1;
  const qint64 data = Best([&] { return site.Fetch("/Summary/Bars?handler=Data"); });
  const qint64 peer = Best([&] { return site.Peer("SELECT city, SUM(amount) FROM sales GROUP BY city ORDER BY city;"); });
  if (data < 0 || peer < 0) return 1;
  Print("chart data", data, peer);
  return 0;
}
