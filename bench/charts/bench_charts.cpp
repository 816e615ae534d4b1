// The Charts tab of a summary report over a 500-field table with 50 charts: 100 switches
// from chart to chart in the chart list (each loads the inspector and the Advanced page),
// beside filling a QTableWidget as large (a row per field of the report, with its name and a
// value) as often, in the same run. Prints both medians and the ratio (the goal: at most 2).
//   bench_charts [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

#include "libs/ui/tscripteddialogservice.h"
#include "program/panels/charts/tchartstab.h"
#include "support/benchproject.h"

namespace {

constexpr int kFields = 500;
constexpr int kCharts = 50;
constexpr int kSwitches = 100;

// Builds the wide table with its fields numbered from 1, so f1 is the primary key. Odd fields get
// type 202 and even ones type 3. The chart setup in main relies on this split.
QByteArray ProjectXml() {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<corvane-project format=\"1\" ProjectName=\"Charts\">\n"
                   " <database Name=\"charts\" DbType=\"SQLITE\" ServerType=\"SQLite\" DbName=\"charts.db\">\n"
                   "  <table TableName=\"wide\" TableType=\"TABLE\" DisplayOrder=\"1\">\n";
  for (int f = 1; f <= kFields; ++f)
    xml += QString("   <field FieldName=\"f%1\" FieldType=\"%2\" Size=\"50\" Flags=\"4\" DisplayOrder=\"%1\"%3/>\n")
               .arg(f)
               .arg(f % 2 ? 202 : 3)
               .arg(f == 1 ? " PrimaryKey=\"True\"" : "")
               .toUtf8();
  xml += "  </table>\n </database>\n</corvane-project>\n";
  return xml;
}

// Times one pass through the list, in milliseconds.
double Switches(QTreeWidget* AList) {
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kSwitches; ++i) {
    // 7 shares no factor with 50, so the index runs through all 50 charts before it repeats: 1, 8,
    // 15 and so on up to 43, then 0. A pass of 100 switches selects each chart twice and never the
    // same one twice in a row.
    AList->setCurrentItem(AList->topLevelItem((i * 7 + 1) % kCharts));
    // Runs the events the switch has posted, such as repaints, while the clock is still going, so
    // their cost counts.
    QCoreApplication::processEvents();
  }
  return double(timer.nsecsElapsed()) / 1e6;
}

double Fills(QTableWidget& ATable) {
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kSwitches; ++i) {
    // Deletes the previous round's items but keeps the rows, so the setRowCount below changes
    // nothing while the table already has kFields rows.
    ATable.clearContents();
    ATable.setRowCount(kFields);
    for (int r = 0; r < kFields; ++r) {
      // The table takes ownership of the items, which is why nothing here deletes them.
      ATable.setItem(r, 0, new QTableWidgetItem(QString("f%1").arg(r + 1)));
      ATable.setItem(r, 1, new QTableWidgetItem(QString::number(i + r)));
    }
    QCoreApplication::processEvents();
  }
  return double(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dir;
  UseBenchFolder(dir.path());
  QApplication app(argc, argv);
  // Text that is not a number reads as 0 and is raised to 1, so the medians have at least one
  // value.
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  TScriptedDialogService dialogs;
  TAppState state;
  if (!OpenBenchProject(state, dir.path() + "/Charts.vnx", ProjectXml(), "Charts")) return 1;
  state.BaseFolder = QStringLiteral(CORVANE_SOURCE_DIR "/basefolder/");
  TZK model = state.Model();
  if (!model.AddReport("WideSummary", "wide")) {
    std::printf("report failed: %s\n", qPrintable(state.Project.LastError()));
    return 1;
  }
  const TZKTable report = state.LoadedDatabase().Table("WideSummary");
  report.SetReportType("summary");
  for (int c = 1; c <= kCharts; ++c) {
    const QString name = QString("Chart%1").arg(c);
    model.AddChart(name, "WideSummary");
    const TZKChart chart = report.Charts().Item(name);
    chart.SetType(state.ChartTypes.at(c % state.ChartTypes.size()));
    // Chart c takes X from field 2c+1 and Y from field 2c: Chart1 uses f3 and f2, Chart50 uses
    // f101 and f100. X is therefore a type 202 field and Y a type 3 field, well inside the 500.
    chart.SetXFieldName(QString("f%1").arg(c * 2 + 1));
    chart.SetYFieldName(QString("f%1").arg(c * 2));
  }
  TChartsTab tab(state);
  QStringList names;
  for (int id : state.ChartTypes) names << state.ChartTypeNames.value(id);
  tab.SetChartTypeItems(names);
  tab.resize(900, 700);
  tab.show();
  tab.LoadCharts(report);
  QTableWidget table(kFields, 2);
  table.resize(900, 700);
  table.show();
  QList<double> ours, peer;
  for (int i = 0; i < runs; ++i) {
    // The two sides alternate within each run, so a slow spell of the machine tends to touch both.
    ours << Switches(tab.ChartList());
    peer << Fills(table);
  }
  const double a = Median(ours), b = Median(peer);
  std::printf("%d switches among %d charts of a summary report over %d fields; %d runs\n", kSwitches, kCharts, kFields,
              runs);
  std::printf("Charts tab switching charts:        %.1f ms\n", a);
  std::printf("QTableWidget filled as often:       %.1f ms\n", b);
  // The goal is only printed; a ratio above 2 still exits with 0.
  std::printf("ratio: %.2f (goal: at most 2)\n", b > 0 ? a / b : 0.0);
  return 0;
}
