/*
 * Works out which files a generation would write and brings the model's file lists in line with
 * that. PlanAll walks the project, its objects and their charts; for each it plans the files from
 * the current settings and hands them to Merge, which carries the user's choices over. The
 * generation script writes those lists as it finds them, with Flags turning an item's choices into
 * a number, so a changed setting shows there only after a new plan.
 */
#include "projectmodel/core/tfileplan.h"

#include <QHash>

#include "libs/platform/text/listroutines.h"

namespace fileplan {

namespace {

bool IsType(const TModelTable& ATable, const char* AType) {
  return ATable.TableType().compare(QLatin1String(AType), Qt::CaseInsensitive) == 0;
}

TPlannedFile Page(const char* AId, const char* AName, const char* ARemark, bool AHeaderOption = true) {
  return {QString::fromLatin1(AId), QString::fromLatin1(AName), QString::fromLatin1(ARemark), AHeaderOption, QString()};
}

// The flags an output flags text gives each id.
QHash<QString, int> ParseFlags(const QString& AText) {
  QHash<QString, int> R;
  for (const QString& Entry : FromCommaText(AText)) {
    // The last "=" splits the entry, so an id may hold one itself. An entry without an id or a
    // whole number is skipped, and of two entries for one id the later wins: "list=1,view=3,add=x"
    // gives list 1 and view 3.
    const int Eq = Entry.lastIndexOf(QLatin1Char('='));
    bool Ok = false;
    const int V = Eq > 0 ? Entry.mid(Eq + 1).trimmed().toInt(&Ok) : 0;
    if (Ok) R.insert(Entry.left(Eq), V);
  }
  return R;
}

}  // namespace

// Names the object does not have and repeated ones are dropped, and a name comes back in the
// field's own spelling. Only when nothing is left do the fields marked as primary key stand in, in
// field order.
QStringList KeyFields(const TModelTable& ATable) {
  QStringList R;
  for (const QString& K : ATable.Text(TblP_KeyFields).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const auto F = ATable.Fields().Find(K.trimmed());
    if (F && !R.contains(F->Name())) R << F->Name();
  }
  if (!R.isEmpty()) return R;
  for (const auto& F : ATable.Fields().Items())
    if (F->Bool(FldP_PrimaryKey)) R << F->Name();
  return R;
}

// PutTable in the generation script makes the same test itself; change both together.
bool Updatable(const TModelTable& ATable) {
  return (IsType(ATable, "TABLE") || IsType(ATable, "LINKTABLE")) && !KeyFields(ATable).isEmpty();
}

// Also decides whether the object enters the generation script at all. On other types of object a
// status text does not matter here.
bool HasPages(const TModelTable& ATable) {
  return !((IsType(ATable, "CUSTOMVIEW") || IsType(ATable, "REPORT")) && !ATable.Text(TblP_StatusText).isEmpty());
}

QVector<TPlannedFile> ObjectFiles(const TModelTable& ATable) {
  QVector<TPlannedFile> R;
  if (!HasPages(ATable)) return R;
  // The pages' texts are made once: every object of a project is planned before each run.
  if (IsType(ATable, "REPORT")) {
    // A custom file is a page of its own, at its object's folder.
    static const TPlannedFile Custom = Page("custom", "Index.cshtml", "Custom file");
    static const TPlannedFile Report = Page("report", "Report.cshtml", "Report page");
    R << (ATable.ReportType().compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0 ? Custom : Report);
    return R;
  }
  // Each page with the setting that turns it on (none: always) and what it needs of the object.
  // Without a key a record can be added but not found again to be viewed, edited or deleted.
  struct TObjectPage {
    TPlannedFile File;
    int Setting;
    bool NeedsKey, Writes;
  };
  static const TObjectPage Pages[] = {
      {Page("list", "Index.cshtml", "List page"), -1, false, false},
      {Page("view", "Details.cshtml", "View page"), TblP_View, true, false},
      {Page("add", "Create.cshtml", "Add page"), TblP_Add, false, true},
      {Page("edit", "Edit.cshtml", "Edit page"), TblP_Edit, true, true},
      {Page("delete", "Delete.cshtml", "Delete page"), TblP_Delete, true, true},
      {Page("search", "Search.cshtml", "Advanced search page"), TblP_AdvancedSearch, false, false},
  };
  const bool Keyed = !KeyFields(ATable).isEmpty();
  // A table without a key can get list, add and search; a view with a key can get list, view and
  // search.
  const bool Writable = IsType(ATable, "TABLE") || IsType(ATable, "LINKTABLE");
  for (const TObjectPage& P : Pages)
    if ((P.Setting < 0 || ATable.Bool(P.Setting)) && (Keyed || !P.NeedsKey) && (Writable || !P.Writes))
      R << P.File;
  return R;
}

QVector<TPlannedFile> ChartFiles(const TModelChart& AChart) {
  return {{QStringLiteral("rptchart"), AChart.Name() + QStringLiteral(".cshtml"), QStringLiteral("Chart"), true, QString()}};
}

QVector<TPlannedFile> ProjectFiles(const TModelProject& AProject, const QString& AOutputFolder) {
  QString Csproj = AProject.Text(PrjP_CsprojName);
  if (Csproj.isEmpty()) Csproj = AProject.Text(PrjP_ProjectName);
  if (Csproj.isEmpty()) Csproj = QStringLiteral("Site");
  QVector<TPlannedFile> R;
  R << Page("home", "Index.cshtml", "Home page with the menu of the generated objects");
  R << Page("layout", "_Layout.cshtml", "Page layout: header, menu and footer", false);
  R << Page("program", "Program.cs", "Start-up of the site", false);
  R << TPlannedFile{QStringLiteral("csproj"), Csproj + QStringLiteral(".csproj"), QStringLiteral("Project file"), false,
                    QString()};
  R << Page("appsettings", "appsettings.json", "Settings of the site, its connection string without password", false);
  R << Page("readme", "README.md", "How to run the site", false);
  TPlannedFile Css = Page("@css", "site.css", "Style sheet of the theme", false);
  if (!AOutputFolder.isEmpty()) Css.OutputFile = AOutputFolder + QStringLiteral("/wwwroot/css/site.css");
  R << Css;
  return R;
}

void Merge(TModelFileList& AList, const QVector<TPlannedFile>& APlanned, const QString& AOutputFlags,
           const TModelStatePtr& AState) {
  const QHash<QString, int> Stored = ParseFlags(AOutputFlags);
  // Collected before the list is cleared, since Find looks in the old list. Files no longer
  // planned are left behind, their choices with them.
  std::vector<TModelFileList::Ptr> Items;
  for (const TPlannedFile& P : APlanned) {
    auto Item = AList.Find(P.Id);
    if (!Item) {
      Item = std::make_shared<TModelFileItem>(AState);
      Item->Load(FilP_FileId, P.Id);
      // Looked up for a new item only, so the stored text does not override a choice already in
      // the list. Flags of 2 mean not generated, without header and footer; an id the text does
      // not name keeps the item's defaults.
      const auto It = Stored.constFind(P.Id);
      if (It != Stored.constEnd()) {
        Item->Load(FilP_Generate, (*It & 1) != 0);
        Item->Load(FilP_NoHeaderFooter, (*It & 2) != 0);
      }
    }
    // Set for old items too, since a name can change between plans, as a chart page's does with
    // the chart's name.
    Item->Load(FilP_FileName, P.Name);
    Item->Load(FilP_Remark, P.Remark);
    Item->Load(FilP_AllowNoHeaderFooter, P.AllowNoHeaderFooter);
    Item->Load(FilP_OutputFile, P.OutputFile);
    Items.push_back(Item);
  }
  AList.Clear();
  for (const auto& I : Items) AList.Append(I, true);
}

void PlanAll(TModelProject& AProject, const QString& AOutputFolder) {
  const auto& State = AProject.State();
  Merge(AProject.FileList(), ProjectFiles(AProject, AOutputFolder), AProject.Text(PrjP_FileOutputFlags), State);
  const auto D = AProject.Database();
  if (!D) return;
  for (const auto& T : D->Tables().Items()) {
    Merge(T->FileList(), ObjectFiles(*T), T->Text(TblP_FileOutputFlags), State);
    for (const auto& C : T->Charts().Items()) Merge(C->FileList(), ChartFiles(*C), C->Text(ChtP_FileOutputFlags), State);
  }
}

int Flags(const TModelFileItem& AItem, bool AGenAll) {
  // NoHeaderFooter counts only where the file allows it, and AGenAll leaves the item's own choice
  // as it is: an item with Generate off and both header settings on gives 3 with AGenAll and 2
  // without.
  return (AGenAll || AItem.Bool(FilP_Generate) ? 1 : 0) |
         (AItem.Bool(FilP_AllowNoHeaderFooter) && AItem.Bool(FilP_NoHeaderFooter) ? 2 : 0);
}

}  // namespace fileplan
