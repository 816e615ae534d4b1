// Handlers that belong to the database, generation, HTML, options and editor areas, in the
// first form start-up and the project commands need. Each area replaces its handler here with
// its own in its mainform_*.cpp file.
#include <QTreeWidget>

#include "app/mainform.h"

void TMainForm::TabDatabaseShow() {}
void TMainForm::TabASPShow() {}
void TMainForm::BrowseData() {}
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
void TMainForm::StartUpdateCheck(int ATag) {
  UpdateCheckTag = ATag;
  UpdateCheckStarted = true;
}
void TMainForm::TimedPreview() {}
void TMainForm::StoreEditedCode() {}
