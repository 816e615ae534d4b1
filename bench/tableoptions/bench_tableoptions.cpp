// The Table tab's LoadTableOptions for a table that takes part in 500 relationships: both option
// grids and the Master/Detail list (the dock the main window wires to it), beside the same
// component reads alone: every option of the table by its key and every relationship with its
// flags and field pairs, in the same run. Prints both medians and the ratio (goal: at most 3x),
// and what a first fill of the list costs.
//   bench_tableoptions [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <utility>
#include <cstdio>

#include "bench/support/benchproject.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tscripteddialogservice.h"
#include "program/core/tappstate.h"
#include "program/panels/masterdetail/tmasterdetaildock.h"
#include "program/panels/table/ttabletab.h"

namespace {

constexpr int kRelationships = 500;

QByteArray ProjectXml() {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<corvane-project format=\"1\" ProjectName=\"Hub\">\n"
                   " <database Name=\"hub\" DbType=\"SQLITE\" ServerType=\"SQLite\" DbName=\"hub.db\">\n"
                   "  <table TableName=\"hub\" TableType=\"TABLE\" DisplayOrder=\"1\">\n"
                   "   <field FieldName=\"id\" FieldType=\"3\" Flags=\"4\" PrimaryKey=\"True\" DisplayOrder=\"1\"/>\n"
                   "  </table>\n";
  for (int i = 1; i <= kRelationships; ++i)
    xml += QString("  <table TableName=\"d%1\" TableType=\"TABLE\" DisplayOrder=\"%2\">\n"
                   "   <field FieldName=\"id\" FieldType=\"3\" Flags=\"4\" PrimaryKey=\"True\" DisplayOrder=\"1\"/>\n"
                   "   <field FieldName=\"hub_id\" FieldType=\"3\" Flags=\"4\" DisplayOrder=\"2\"/>\n"
                   "  </table>\n")
               .arg(i, 3, 10, QChar('0'))
               .arg(i + 1)
               .toUtf8();
  xml += " </database>\n";
  for (int i = 1; i <= kRelationships; ++i)
    xml += QString(" <relationship MasterTable=\"hub\" DetailTable=\"d%1\" Integrity=\"True\" CascadeUpdate=\"False\" "
                   "CascadeDelete=\"True\" DisplayOrder=\"%2\">\n  <pair master=\"id\" detail=\"hub_id\"/>\n </relationship>\n")
               .arg(i, 3, 10, QChar('0'))
               .arg(i)
               .toUtf8();
  xml += "</corvane-project>\n";
  return xml;
}

// The peer: what the tab and the list show, read from the component with nothing drawn.
double ComponentAlone(TAppState& AState, const QStringList& AKeys, int& ARead) {
  QElapsedTimer timer;
  timer.start();
  const TZKTable t = AState.Current.GetCurrentTable();
  ARead = 0;
  for (const QString& key : AKeys) ARead += t.GetProperty(key).isValid() ? 1 : 0;
  const TZKProject project = AState.Project;
  const int count = project.RelationshipCount();
  for (int i = 1; i <= count; ++i) {
    const TZKRelationship r = project.Relationship(i);
    if (!r || (r.MasterTable() != "hub" && r.DetailTable() != "hub")) continue;
    QStringList masters, details;
    for (int f = 1; f <= r.FieldCount(); ++f) {
      masters << r.MasterField(f);
      details << r.DetailField(f);
    }
    ARead += int(r.Integrity()) + int(r.CascadeUpdate()) + int(r.CascadeDelete()) + int(masters.size() + details.size());
  }
  return timer.nsecsElapsed() / 1e6;
}

double Ours(TTableTab& ATab, TMasterDetailDock& ADock) {
  QElapsedTimer timer;
  timer.start();
  ATab.LoadTableOptions();
  QCoreApplication::processEvents();
  const double ms = timer.nsecsElapsed() / 1e6;
  if (ADock.Rows().Rows().size() != kRelationships) std::printf("wrong list: %d rows\n", int(ADock.Rows().Rows().size()));
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dir;
  UseBenchFolder(dir.path());
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  TScriptedDialogService dialogs;
  TAppState state;
  if (!OpenBenchProject(state, dir.path() + "/Hub.vnx", ProjectXml(), "Hub")) return 1;
  state.ObjectNames.Clear();
  state.ObjectNames.Add("hub", 0);
  if (!state.LoadedDatabase().Table("hub")) return 1;
  TTableTab tab(state, nullptr);
  TMasterDetailDock dock(state, nullptr);
  tab.LoadMasterDetail = [&dock](bool APlain) {
    dock.Load();
    dock.setEnabled(APlain);
  };
  tab.show();
  dock.show();
  // The keys the peer reads: those of the tab's rows that show a property by its key.
  QStringList keys;
  for (TPropertyRow* row : tab.vgTable()->Rows())
    if (!row->IsCategory() && row->Name().startsWith("vgrTbl")) keys << row->Name().mid(3);
  QList<double> ours, alone;
  int read = 0;
  for (int i = 0; i < runs; ++i) {
    ours << Ours(tab, dock);
    alone << ComponentAlone(state, keys, read);
  }
  // The parts: the option grids alone, then the Master/Detail list alone.
  QList<double> grids, list;
  for (int i = 0; i < runs; ++i) {
    auto hook = std::exchange(tab.LoadMasterDetail, nullptr);
    QElapsedTimer timer;
    timer.start();
    tab.LoadTableOptions();
    grids << timer.nsecsElapsed() / 1e6;
    tab.LoadMasterDetail = std::move(hook);
    timer.restart();
    dock.Load();
    QCoreApplication::processEvents();
    list << timer.nsecsElapsed() / 1e6;
  }
  // The list drawn the first time (another table chosen): a dock of its own each run, since a
  // list loaded again unchanged keeps its items.
  QList<double> first;
  for (int i = 0; i < runs; ++i) {
    TMasterDetailDock fresh(state, nullptr);
    fresh.show();
    QElapsedTimer timer;
    timer.start();
    fresh.Load();
    QCoreApplication::processEvents();
    first << timer.nsecsElapsed() / 1e6;
  }
  const double a = Median(ours), b = Median(alone);
  std::printf("of which the option grids: %.2f ms, the Master/Detail list: %.2f ms (drawn the first time: %.2f ms)\n",
              Median(grids), Median(list), Median(first));
  std::printf("LoadTableOptions, %d relationships: %.2f ms (median of %d)\n", kRelationships, a, runs);
  std::printf("the component read alone (%d keys, %d values): %.2f ms\n", int(keys.size()), read, b);
  std::printf("ratio: %.2fx (goal: at most 3x)\n", b > 0 ? a / b : 0.0);
  return 0;
}
