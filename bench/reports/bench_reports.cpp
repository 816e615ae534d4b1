// bench_reports: the summary report page (two group levels, summary only) and the crosstab page
// by month of a generated site over 100,000 SQLite rows, each beside the sqlite3 CLI running the
// same GROUP BY statements, in one run.
#include <QCoreApplication>

#include "reportsite.h"

using namespace reportbench;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  TReportSite site;
  if (!site.Start()) return 1;
  const QString values = "SUM(amount), AVG(COALESCE(amount, 0)), SUM(COALESCE(qty, 0))";
  const qint64 summary = Best([&] { return site.Fetch("/Summary/Report"); });
  const qint64 summaryPeer = Best([&] {
    return site.Peer("SELECT region, " + values + " FROM sales GROUP BY region ORDER BY region; "
                     "SELECT region, city, " + values + " FROM sales GROUP BY region, city ORDER BY region, city; "
                     "SELECT " + values + " FROM sales;");
  });
  const QString month = "CAST(strftime('%m', sold) AS INTEGER)";
  const qint64 crosstab = Best([&] { return site.Fetch("/Crosstab/Report"); });
  const qint64 crosstabPeer = Best([&] {
    return site.Peer("SELECT city, " + month + ", SUM(amount) FROM sales GROUP BY city, " + month + " ORDER BY city, " + month + "; "
                     "SELECT city, SUM(amount) FROM sales GROUP BY city; SELECT " + month + ", SUM(amount) FROM sales GROUP BY " + month +
                     "; SELECT SUM(amount) FROM sales;");
  });
  if (summary < 0 || summaryPeer < 0 || crosstab < 0 || crosstabPeer < 0) return 1;
  Print("summary report page", summary, summaryPeer);
  Print("crosstab report page", crosstab, crosstabPeer);
  return 0;
}
