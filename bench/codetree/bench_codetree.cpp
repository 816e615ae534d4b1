// The Code tab's tree: loading the code base, nine rebuilds of its "Table" groups (a table, a
// summary and a crosstab report in turn) and a repaint with 1,000 stored scripts, beside a
// QStandardItemModel in a QTreeView filled by QXmlStreamReader from the same file with its
// "Table" groups refilled as often, in the same run. Prints both medians and the ratio.
//   bench_codetree [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdio>

#include "bench/support/benchproject.h"
#include "libs/ui/tscripteddialogservice.h"
#include "program/core/tappstate.h"
#include "program/panels/code/tcodetab.h"

namespace {

constexpr int kScripts = 1000;
// A multiple of three, so each object in kObjects becomes current three times per pass.
constexpr int kRebuilds = 9;
// These must match the TableName values in ProjectXml, because OurTree selects the current table
// by them.
const char* const kObjects[] = {"t", "s", "c"};

// One object of each kind the rebuilds go through: a table with a single field, a summary report
// and a crosstab report. The two reports have no fields.
QByteArray ProjectXml() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<corvane-project format=\"1\" ProjectName=\"Code\">\n"
         " <database Name=\"code\" DbType=\"SQLITE\" ServerType=\"SQLite\" DbName=\"code.db\">\n"
         "  <table TableName=\"t\" TableType=\"TABLE\" DisplayOrder=\"1\"><field FieldName=\"id\" FieldType=\"3\"/></table>\n"
         "  <table TableName=\"s\" TableType=\"REPORT\" ReportType=\"summary\" DisplayOrder=\"2\"/>\n"
         "  <table TableName=\"c\" TableType=\"REPORT\" ReportType=\"crosstab\" DisplayOrder=\"3\"/>\n"
         " </database>\n</corvane-project>\n";
}

// Times a whole life of the tab up to its first repaint, in milliseconds. A new tab is built on
// each call, so no run starts with a tree that is already filled. The tab is destroyed after the
// return value is worked out, so its teardown is not counted.
double OurTree(TAppState& AState, const QString& ABase) {
  QElapsedTimer timer;
  timer.start();
  TCodeTab tab(AState);
  AState.BaseFolder = ABase;
  tab.LoadCodeBase();
  tab.resize(900, 700);
  tab.show();
  for (int i = 0; i < kRebuilds; ++i) {
    // Moving the current table and then announcing it is what stands for one rebuild. The order is
    // t, s, c, t and so on, and since a pass ends on c, the next one starts with a real change.
    AState.Project.Database().Tables().SetCurrent(kObjects[i % 3]);
    AState.CurrentObjectMoved();
  }
  tab.FlushCode();
  // repaint() paints at once, where update() would only queue the work for an event loop that does
  // not run before the clock is read.
  tab.findChild<QTreeWidget*>("tvEvents")->viewport()->repaint();
  return timer.nsecsElapsed() / 1e6;
}

// The peer: the same four levels read by QXmlStreamReader into a QStandardItemModel, its
// "Table" groups refilled as often, and a repaint.
double PlainTree(const QString& AFile) {
  QElapsedTimer timer;
  timer.start();
  QStandardItemModel model;
  QList<QStandardItem*> tableGroups;
  // Runs parallel to tableGroups: entry g holds the captions and script names of group g. The
  // refills below use these copies, so the file is parsed only once per call.
  QList<QList<QPair<QString, QStringList>>> groupSets;
  const auto read = [&] {
    QFile f(AFile);
    f.open(QIODevice::ReadOnly);
    QXmlStreamReader xml(&f);
    // The latest item at each level, which serves as the parent for the next element below it. End
    // elements are ignored, so the tree follows from document order alone.
    QStandardItem *family = nullptr, *group = nullptr, *set = nullptr;
    // atEnd() also turns true on a parse error, so a malformed file ends the loop instead of
    // spinning.
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      const auto a = xml.attributes();
      if (xml.name() == u"customscripts") {
        family = new QStandardItem(a.value("desc").toString());
        model.appendRow(family);
      } else if (xml.name() == u"scriptcode" && family) {
        group = new QStandardItem(a.value("desc").toString());
        family->appendRow(group);
        // Both lists grow together here, which keeps their indexes in step.
        if (a.value("type") == u"Table") {
          tableGroups << group;
          groupSets << QList<QPair<QString, QStringList>>();
        }
      } else if (xml.name() == u"scripts" && group) {
        set = new QStandardItem(a.value("for").toString());
        group->appendRow(set);
        // The last recorded group equals the current one only while reading inside a "Table"
        // group. Once a group of another type starts, the test fails and its sets stay out of
        // groupSets.
        if (!tableGroups.isEmpty() && tableGroups.last() == group) groupSets.last() << qMakePair(a.value("for").toString(), QStringList());
      } else if (xml.name() == u"script" && set) {
        set->appendRow(new QStandardItem(a.value("name").toString()));
        if (!tableGroups.isEmpty() && tableGroups.last() == group) groupSets.last().last().second << a.value("name").toString();
      }
    }
  };
  read();
  // Declared after the model so that it is destroyed first and never outlives the model it shows.
  QTreeView view;
  view.setModel(&model);
  view.resize(900, 700);
  view.expandAll();
  view.show();
  for (int i = 0; i < kRebuilds; ++i)
    for (int g = 0; g < tableGroups.size(); ++g) {
      // Deletes the sets along with their scripts; the loop below creates them again from the
      // stored names.
      tableGroups[g]->removeRows(0, tableGroups[g]->rowCount());
      for (const auto& [caption, names] : groupSets[g]) {
        auto* set = new QStandardItem(caption);
        for (const QString& n : names) set->appendRow(new QStandardItem(n));
        tableGroups[g]->appendRow(set);
      }
      // Newly inserted rows start collapsed, so the tree has to be expanded again after each
      // refill.
      view.expandAll();
    }
  view.viewport()->repaint();
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dir;
  UseBenchFolder(dir.path());
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  TScriptedDialogService dialogs;
  TAppState state;
  if (!OpenBenchProject(state, dir.path() + "/Code.vnx", ProjectXml(), "Code")) return 1;
  // 1,000 stored scripts: every leaf of the table's groups, for as many tables.
  for (int i = 0; i < kScripts; ++i) {
    // The key differs only in its table name: t, then t1 to t999. Only the first belongs to an
    // object of ProjectXml; the other 999 just make the store larger.
    const TZKScriptKey key{"Server", "Table", "Row_Inserting", "C#", "table", i == 0 ? "t" : QString("t%1").arg(i), ""};
    state.Project.AddCustomScript(key);
    // Finds the script again by the same key, so it has to be added first. The code text differs
    // per script.
    state.Project.CustomScriptItem(key).SetCode(QString("// %1").arg(i));
  }
  // Ends with a slash because the file path for PlainTree is appended straight to it.
  const QString base = QStringLiteral(CORVANE_SOURCE_DIR) + "/basefolder/";
  QList<double> ours, plain;
  for (int i = 0; i < runs; ++i) {
    // All runs share one state, so the stored scripts are added once and stay outside the timing.
    ours << OurTree(state, base);
    plain << PlainTree(base + "src/aspnetcodebase.xml");
  }
  const double a = Median(ours), b = Median(plain);
  std::printf("code base loaded, %d rebuilds and a repaint with %d stored scripts; %d runs\n", kRebuilds, kScripts, runs);
  std::printf("Code tab:                                 %.1f ms\n", a);
  std::printf("QStandardItemModel from QXmlStreamReader: %.1f ms\n", b);
  std::printf("ratio: %.2f (goal at most 3)\n", b > 0 ? a / b : 0.0);
  return 0;
}
