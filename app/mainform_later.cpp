// Handlers that belong to the database, generation, HTML, options and editor areas, in the
// first form start-up and the project commands need. Each area replaces its handler here with
// its own in its mainform_*.cpp file.
#include <QMap>
#include <QTreeWidget>

#include "app/mainform.h"

void TMainForm::TabDatabaseShow() {}
void TMainForm::TabASPShow() {}
// A first object tree: the project's objects by kind, without states or options.
void TMainForm::BrowseData() {
  tvDatabase->clear();
  ObjectNames.Clear();
  TPmDatabasePtr db = Project ? Project->Database() : nullptr;
  if (!db) return;
  struct TFolder {
    const char* Type;
    const char* Caption;
    int Kind;
  };
  static const TFolder folders[] = {{"TABLE", "Tables", 1},         {"VIEW", "Views", 2},
                                    {"CUSTOMVIEW", "Custom Views", 3}, {"REPORT", "Reports", 4},
                                    {"LINKTABLE", "Linked Tables", 6}};
  QMap<QString, QTreeWidgetItem*> nodes;
  TPmTablesPtr tables = db->Tables();
  int count = tables ? tables->Count() : 0;
  for (int i = 1; i <= count; ++i) {
    TPmTablePtr table = db->TableByIndex(i);
    if (!table) continue;
    const TFolder* folder = &folders[0];
    for (const TFolder& f : folders)
      if (table->TableType().compare(QLatin1String(f.Type), Qt::CaseInsensitive) == 0) folder = &f;
    QTreeWidgetItem*& node = nodes[QLatin1String(folder->Caption)];
    if (!node) {
      node = new QTreeWidgetItem(tvDatabase, {QLatin1String(folder->Caption)});
      node->setExpanded(true);
    }
    new QTreeWidgetItem(node, {table->TableName()});
    ObjectNames.Add(table->TableName(), folder->Kind);
  }
  DatabaseName = db->DbName();
  UpdateStatusBar(false);
}
void TMainForm::RemoveDB(bool) { tvDatabase->clear(); }
bool TMainForm::ImportReportProject(const QString&, const QString&) { return false; }
void TMainForm::BtnGenerateClick() {}
void TMainForm::ObjectProperties() {}
void TMainForm::LoadCharts(TPmTablePtr) {}
int TMainForm::GetReportImageIndex(TPmTablePtr) { return 0; }
void TMainForm::ThemeChange() {}
QString TMainForm::FindNodeFolder() { return QString(); }
bool TMainForm::CreatePreviewBrowser() { return true; }
void TMainForm::LoadThemes() {}
// The update check keeps these two facts, which start-up's tests read.
void TMainForm::StartUpdateCheck(int ATag) {
  UpdateCheckTag = ATag;
  UpdateCheckStarted = true;
}
void TMainForm::TimedPreview() {}
void TMainForm::StoreEditedCode() {}
