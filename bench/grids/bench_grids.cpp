// The grids of a large project: the object tree and the table grid rebuilt for 1,000 objects
// (BrowseData), then the field grid filled with a 500-field table and one column set for
// all its rows, beside a plain QTreeWidget filled with as many rows and cells and the same
// column set, in the same run. Prints both medians and the ratio.
//   bench_grids [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

#include "program/core/tappstate.h"
#include "program/panels/database/tobjecttreedock.h"
#include "bench/support/benchproject.h"
#include "program/panels/grids/tgridpage.h"
#include "libs/ui/tscripteddialogservice.h"
#include "libs/ui/ttreegrid.h"

namespace {

// Counts the wide table too: ProjectXml writes 999 numbered objects and then "wide" as the
// thousandth.
constexpr int kObjects = 1000;
constexpr int kObjectFields = 20;
constexpr int kWideFields = 500;

QByteArray ProjectXml() {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<corvane-project format=\"1\" ProjectName=\"Big\">\n"
                   " <database Name=\"big\" DbType=\"SQLITE\" ServerType=\"SQLite\" DbName=\"big.db\">\n";
  // The first arg(f) fills both places marked %1, so a field's name and its DisplayOrder agree: f
  // = 7 gives "f7" and 7. Only field 1 carries the PrimaryKey attribute.
  auto table = [&](const QString& AName, const char* AType, int AFields, int AOrder) {
    xml += QString("  <table TableName=\"%1\" TableType=\"%2\" DisplayOrder=\"%3\">\n").arg(AName, AType).arg(AOrder).toUtf8();
    for (int f = 1; f <= AFields; ++f)
      xml += QString("   <field FieldName=\"f%1\" FieldType=\"%2\" Size=\"50\" Flags=\"4\" DisplayOrder=\"%1\"%3/>\n")
                 .arg(f)
                 .arg(f % 3 == 0 ? 3 : 202)
                 .arg(f == 1 ? " PrimaryKey=\"True\"" : "")
                 .toUtf8();
    xml += "  </table>\n";
  };
  // Every tenth object is a view: i = 10 gives the view "t0010". That makes 99 views and 900
  // tables, and "wide" brings the tables to 901.
  for (int i = 1; i < kObjects; ++i) table(QString("t%1").arg(i, 4, 10, QChar('0')), i % 10 == 0 ? "VIEW" : "TABLE", kObjectFields, i);
  table("wide", "TABLE", kWideFields, kObjects);
  xml += " </database>\n</corvane-project>\n";
  return xml;
}

// The peer: as many rows and cells in a QTreeWidget, then the same column set for all rows.
double PlainTree() {
  // The clock covers building the widgets and is read in the return statement, before the locals
  // are destroyed, so freeing the items is not counted.
  QElapsedTimer timer;
  timer.start();
  QTreeWidget tables;
  tables.setColumnCount(TableColumnCount);
  QList<QTreeWidgetItem*> folders;
  // Six folders are made, but only the first two receive rows: 900 objects in folder 0 and 100 in
  // folder 1.
  for (int f = 0; f < 6; ++f) folders << new QTreeWidgetItem(&tables, {QString("folder %1").arg(f)});
  QTreeWidget tree;
  QTreeWidgetItem* root = new QTreeWidgetItem(&tree, {"big.db"});
  for (int i = 0; i < kObjects; ++i) {
    auto* row = new QTreeWidgetItem(folders.at(i % 10 == 0 ? 1 : 0));
    for (int c = 0; c < TableColumnCount; ++c) row->setText(c, c % 2 ? "True" : QString("t%1").arg(i));
    auto* node = new QTreeWidgetItem(root, {QString("t%1").arg(i)});
    for (int f = 0; f < kObjectFields; ++f) new QTreeWidgetItem(node, {QString("f%1").arg(f)});
  }
  tables.show();
  tree.show();
  // Handles the events that show() has queued, so that layout and painting fall inside the
  // measured time.
  QCoreApplication::processEvents();
  QTreeWidget fields;
  fields.setColumnCount(FieldColumnCount);
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < kWideFields; ++i) {
    auto* row = new QTreeWidgetItem(&fields);
    for (int c = 0; c < FieldColumnCount; ++c) row->setText(c, c % 2 ? "False" : QString("f%1").arg(i));
    rows << row;
  }
  fields.show();
  QCoreApplication::processEvents();
  // The grid is already shown here, so each setText reports its change to a live view, as SetAll
  // does to the field grid in OurGrids.
  for (QTreeWidgetItem* row : rows) row->setText(colSearch, "True");
  QCoreApplication::processEvents();
  return timer.nsecsElapsed() / 1e6;
}

// The caller builds the page and the tree and links them before the call, so their construction is
// not timed. The steps follow the order of PlainTree: objects, field grid, then the column.
double OurGrids(TAppState& AState, TGridPage& APage, TObjectTreeDock& ATree) {
  QElapsedTimer timer;
  timer.start();
  ATree.BrowseData();
  APage.show();
  ATree.show();
  QCoreApplication::processEvents();
  // The name must match the table that ProjectXml writes last.
  APage.FillFieldGrid("wide", true);
  QCoreApplication::processEvents();
  APage.FieldRules().SetAll(colSearch, true);
  QCoreApplication::processEvents();
  const double ms = timer.nsecsElapsed() / 1e6;
  // Checked after the time is taken, so it costs the figure nothing. The first two folders must
  // hold all 1,000 objects together and the field grid 500 rows. A mismatch prints a line, and the
  // time still enters the median.
  if (APage.TableGridModel()->Root()->Child(0)->ChildCount() + APage.TableGridModel()->Root()->Child(1)->ChildCount() !=
          kObjects ||
      APage.FieldModel().RowCount() != kWideFields)
    std::printf("wrong fill\n");
  Q_UNUSED(AState);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  // Declared first and so destroyed last: the folder outlives the application and the project
  // opened from it.
  QTemporaryDir dir;
  UseBenchFolder(dir.path());
  QApplication app(argc, argv);
  // Text that is not a number gives 0 from atoi, which is raised to one run, so the medians have
  // at least one value.
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  TScriptedDialogService dialogs;
  TAppState state;
  if (!OpenBenchProject(state, dir.path() + "/Big.vnx", ProjectXml(), "Big")) return 1;
  QList<double> ours, plain;
  for (int i = 0; i < runs; ++i) {
    // A new page and tree for each run, so no run starts with grids filled by the one before. The
    // two sides take turns, which spreads a passing load over both.
    TGridPage page(state, nullptr);
    TObjectTreeDock tree(state, nullptr);
    page.SetObjectTree(&tree);
    ours << OurGrids(state, page, tree);
    plain << PlainTree();
  }
  const double a = Median(ours), b = Median(plain);
  std::printf("objects %d (x %d fields), field grid %d fields, column set for all rows; %d runs\n", kObjects,
              kObjectFields, kWideFields, runs);
  std::printf("BrowseData + FillFieldGrid + SetAll: %.1f ms\n", a);
  std::printf("plain QTreeWidget, as many rows:     %.1f ms\n", b);
  // Below 1 the program's grids were faster than the plain trees; 0.00 stands for a plain time of
  // zero.
  std::printf("ratio: %.2f\n", b > 0 ? a / b : 0.0);
  return 0;
}
