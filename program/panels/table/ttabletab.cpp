/*
 * Shows the current object's properties in one grid and its page options in a second, and stores
 * each edit at once. Static tables describe the rows; the Build methods turn them into grid rows,
 * and LoadTableOptions fills, hides and moves those rows for each object. The two EditValueChanged
 * handlers go the other way, with codes translated between stored and shown form. FLoading
 * separates a load from a user's edit. The grids are made once and reused, so a load has to set
 * again whatever an earlier object changed.
 */
#include "program/panels/table/ttabletab.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include "libs/ui/tdialogservice.h"
#include "libs/ui/tmadeonuse.h"
#include "libs/ui/tpropertygrid.h"
#include "program/core/objectkinds.h"
#include "program/core/tableoptions.h"
#include "program/core/tappstate.h"
#include "program/core/tpropertyops.h"
#include "program/core/ttablegridrows.h"
#include "program/dialogs/tfrmmultipage.h"
#include "program/dialogs/tfrmrptwiz.h"
#include "program/dialogs/tsqlbuilderform.h"

namespace {

// The rows of vgTable by category. A row named "vgrTbl..." is read and written through the
// object's property of its name less "vgr" (its key).
struct TRowDef {
  const char* Name;
  const char* Caption;
  // Entries that state no kind become check rows.
  TPropEditorKind Kind = ekCheck;
};
struct TCategoryDef {
  const char* Name;
  const char* Caption;
  QList<TRowDef> Rows;
};

// The captions are plain literals, translated when BuildTableRows adds the rows. A new row whose
// name starts with "vgrTbl" is loaded and stored without further code; any other name needs an
// entry in PropertyRows or ReturnRows, or its own branch in both LoadTableOptions and
// vgTableEditValueChanged.
const QList<TCategoryDef>& TableRows() {
  static const QList<TCategoryDef> rows = {
      {"catGeneral", "General",
       {{"vgrTableName", "Name", ekText},
        {"vgrTblGen", "Generate"},
        {"vgrTblCaption", "Caption", ekButtonText},
        {"vgrTblFilter", "Filter", ekButtonText},
        {"vgrTableSort", "Sort", ekButtonText},
        {"vgrOutputFolder", "Output folder", ekText},
        {"vgrIncludeFiles", "Include common files"},
        {"vgrTblDefault", "Default"}}},
      {"catList", "List Page",
       {{"vgrTblInlineAdd", "Inline Add"},
        {"vgrTblInlineCopy", "Inline Copy"},
        {"vgrTblInlineEdit", "Inline Edit"},
        {"vgrTblGridAdd", "Grid Add"},
        {"vgrTblGridEdit", "Grid Edit"},
        {"vgrTblImport", "Import"},
        {"vgrTblShowBlankListPage", "Requires search criteria"},
        {"vgrTblDisplayRowCount", "Sequence number"},
        {"vgrTblDetailAdd", "Master/Detail Add (as Detail)"},
        {"vgrTblDetailEdit", "Master/Detail Edit (as Detail)"},
        {"vgrTblDetailView", "Master/Detail View (as Detail)"},
        {"vgrTblShowMultipleDetails", "Multiple detail tables"},
        {"vgrTblDetailShowCount", "Detail record count"}}},
      {"catSearch", "Search",
       {{"vgrTblBasicSearch", "Quick"},
        {"vgrTblBasicSearchDefault", "Default value (Quick)", ekText},
        {"vgrBasicSearchType", "Default search type (Quick)", ekList},
        {"vgrTblExtendedBasicSearch", "Extended"},
        {"vgrTblExtSearchFldPerRow", "Fields per row (Extended)", ekSpin},
        {"vgrTblSearch", "Advanced"},
        {"vgrTblModalSearch", "Modal dialog (Advanced) "},
        {"vgrTblSearchHighlight", "Highlight"}}},
      {"catView", "View Page", {{"vgrTblView", "View"}, {"vgrTblModalView", "Modal dialog"}}},
      {"catAdd", "Add Page",
       {{"vgrTblAdd", "Add"},
        {"vgrTblCopy", "Copy"},
        {"vgrTblAddCaptcha", "CAPTCHA"},
        {"vgrTblAddConfirm", "Confirm"},
        {"vgrTblModalAdd", "Modal dialog"}}},
      {"catDelete", "Delete Page", {{"vgrTblDelete", "Delete"}, {"vgrTblInlineDelete", "Inline delete (Modal dialog)"}}},
      {"catEdit", "Edit Page",
       {{"vgrTblEdit", "Edit"},
        {"vgrTblEditCaptcha", "CAPTCHA"},
        {"vgrTblEditConfirm", "Confirm"},
        {"vgrTblCheckConcurrentUpdate", "Check conflicts"},
        {"vgrTblModalEdit", "Modal dialog"}}},
      {"catMultiUpdate", "Multi-Update Page",
       {{"vgrTblMultiUpdate", "Multi-Update"}, {"vgrTblMultiUpdateConfirm", "Confirm"}, {"vgrTblModalUpdate", "Modal dialog"}}},
      {"catAuditTrail", "Audit Trail", {{"vgrTblAuditTrail", "Audit Trail"}}},
      {"catEmail", "Email Notification",
       {{"vgrTblSendMailOnAdd", "On Add"}, {"vgrTblSendMailOnEdit", "On Edit"}, {"vgrTblSendMailOnDelete", "On Delete"}}},
      {"catMultiPage", "Multi-Page",
       {{"vgrTblMultiPageType", "Multi-Page Type", ekList},
        {"vgrMultiPageLabels", "Page labels", ekButtonText},
        {"vgrTblMultiPageAdd", "Add page"},
        {"vgrTblMultiPageEdit", "Edit page"},
        {"vgrTblMultiPageView", "View page"},
        {"vgrRegisterMultiPage", "Registration page"},
        {"vgrTblMultiPageSearch", "Search page"}}},
      {"catReturn", "Return Pages",
       {{"vgrReturnOnAdd", "After add", ekEditList},
        {"vgrReturnOnEdit", "After edit", ekEditList},
        {"vgrReturnOnGridAdd", "After Grid-Add", ekEditList},
        {"vgrReturnOnGridEdit", "After Grid-Edit", ekEditList},
        {"vgrReturnOnRegister", "After registration", ekEditList}}},
      {"catReport", "Report Settings",
       {{"vgrTblExportPageBreakCount", "Export page size", ekSpin},
        {"vgrTblShowReport", "Show report"},
        {"vgrTblRptShowDetails", "Include details"},
        {"vgrTblRowSum", "Include row sums"},
        {"vgrTblRptShowPageTotal", "Show page summary"},
        {"vgrTblRptShowGrandTotal", "Show grand summary"},
        {"vgrTblRptShowSummaryView", "Show compact summary view"},
        {"vgrShowCompactSummaryFooter", "Show compact summary footer"},
        {"vgrShowGroupHeaderAsRow", "Show grouping levels as rows"},
        {"vgrTblGenReport", "Generate report by HTTP GET/POST"}}},
  };
  return rows;
}

// Rows that hold a property outside the "vgrTbl" keys: row name and the object's property.
const QList<QPair<QString, QString>>& PropertyRows() {
  static const QList<QPair<QString, QString>> rows = {{"vgrOutputFolder", "OutputFolder"},
                                                      {"vgrIncludeFiles", "IncludeCommonFiles"},
                                                      {"vgrShowCompactSummaryFooter", "ShowCompactSummaryFooter"},
                                                      {"vgrShowGroupHeaderAsRow", "ShowGroupHeaderAsRow"}};
  return rows;
}

// LoadTableOptions picks these by position, and vgTableEditValueChanged recognizes them by their
// first word, so a change in order or wording touches both.
const QStringList kSearchTypes = {"Any word", "All words", "Exact match"};

// The return-page rows and the object's properties they hold, as codes.
const QList<QPair<QString, QString>>& ReturnRows() {
  // The registration row is left out because its value belongs to the project and not to the
  // object.
  static const QList<QPair<QString, QString>> rows = {{"vgrReturnOnAdd", "ReturnOnAdd"},
                                                      {"vgrReturnOnEdit", "ReturnOnEdit"},
                                                      {"vgrReturnOnGridAdd", "ReturnOnGridAdd"},
                                                      {"vgrReturnOnGridEdit", "ReturnOnGridEdit"}};
  return rows;
}

// Drops the first three letters: "vgrTblAdd" gives "TblAdd". "vgrTableName" does not start with
// "vgrTbl" and gives an empty key, which callers take as a row that the general path must leave
// alone.
QString KeyOf(const QString& ARow) { return ARow.startsWith("vgrTbl") ? ARow.mid(3) : QString(); }

// Stored as position plus one: "NumericPage" is 1 and "NextPrev" is 2.
const QStringList kPagerStyles = {"NumericPage", "NextPrev"};
const QStringList kSortTypes = {"None", "Single column", "Multiple column"};
const QStringList kExportTypes = {"All pages", "Current page", "Selected records"};
// Runs parallel to kExportTypes: the same position means the same choice, so both lists must
// change together.
const QStringList kExportCodes = {"ALL", "PAGE", "SELECTED"};

// The rows of the page options grid: category, row name, caption, kind, the object's property.
struct TOptionDef {
  const char* Category;
  const char* Name;
  const char* Caption;
  TPropEditorKind Kind;
  const char* Property;
};
// The order here is the order in the grid, and a category is created at the first row that names
// it.
const QList<TOptionDef>& OptionRows() {
  static const QList<TOptionDef> rows = {
      {"Paging", "vgrPagerStyle", "Paging section style", ekList, "PagerStyle"},
      {"Paging", "vgrTopPager", "Paging section at top", ekCheck, "TopPager"},
      {"Paging", "vgrBottomPager", "Paging section at bottom", ekCheck, "BottomPager"},
      {"Export", "vgrExportPrint", "Print", ekCheck, "ExportPrint"},
      {"Export", "vgrExportCSV", "CSV", ekCheck, "ExportCSV"},
      {"Export", "vgrExportHTML", "HTML", ekCheck, "ExportHTML"},
      {"Export", "vgrExportExcel", "Excel", ekCheck, "ExportExcel"},
      {"Export", "vgrExportWord", "Word", ekCheck, "ExportWord"},
      {"Export", "vgrExportXML", "XML", ekCheck, "ExportXML"},
      {"Export", "vgrExportPDF", "PDF", ekCheck, "ExportPDF"},
      {"Export", "vgrExportEmail", "Email", ekCheck, "ExportEmail"},
      {"Export", "vgrExportOptionBtnDropdown", "Use button dropdown", ekCheck, "ExportOptionBtnDropdown"},
      {"List Page", "vgrRecPerPage", "Records per page", ekSpin, "RecPerPage"},
      {"List Page", "vgrPageSizes", "Page sizes", ekText, "PageSizes"},
      {"List Page", "vgrLinksOnLeft", "Links on left side", ekCheck, "LinksOnLeft"},
      {"List Page", "vgrLinkButton", "Use buttons as links", ekCheck, "LinkButton"},
      {"List Page", "vgrListOptionBtnDropdown", "Use button dropdown for links", ekCheck, "ListOptionBtnDropdown"},
      {"List Page", "vgrPagerBtnDropdown", "Use button dropdown in paging section", ekCheck, "PagerBtnDropdown"},
      {"List Page", "vgrMultiDelete", "Multiple delete", ekCheck, "MultiDelete"},
      {"List Page", "vgrSortType", "Sort type", ekList, "SortType"},
      {"List Page", "vgrMultiColumn", "Multiple column", ekList, "MultiColumn"},
      {"List Page", "vgrListPageExport", "Export", ekCheck, "ListPageExport"},
      {"List Page", "vgrExportType", "Export type", ekList, "ExportType"},
      {"View Page", "vgrViewPagePager", "Paging section", ekCheck, "ViewPagePager"},
      {"View Page", "vgrViewPageExport", "Export", ekCheck, "ViewPageExport"},
      {"Edit Page", "vgrEditPagePager", "Paging section", ekCheck, "EditPagePager"},
      {"Reports", "vgrGroupPerPage", "Groups per page", ekSpin, "GroupPerPage"},
      {"Reports", "vgrGroupPageSizes", "Page sizes", ekText, "GroupPageSizes"},
  };
  return rows;
}

// The pointer leads into the static list and stays valid. Null means the row is not described
// there, as with "vgrUseGlobal".
const TOptionDef* OptionOf(const QString& ARow) {
  for (const TOptionDef& d : OptionRows())
    if (ARow == d.Name) return &d;
  return nullptr;
}

// Moves a row under a category at a place (-1: the end) unless it stands there already: a
// move lays every row of the grid out again.
void PlaceRow(TPropertyRow* ARow, TPropertyRow* ACategory, int AIndex = -1) {
  // In a category of five rows the last position is 4, so a row already at 4 stays put when the
  // end is asked for. A row from another category has a different parent and is moved.
  const int last = int(ACategory->Children().size()) - 1;
  if (ARow->Parent() == ACategory && ARow->Index() == (AIndex < 0 ? last : AIndex)) return;
  ARow->MoveTo(ACategory, AIndex);
}

}  // namespace

// The layout made here must stay a QHBoxLayout, because MakeContent casts to that type without a
// check.
TTableTab::TTableTab(TAppState& AState, QWidget* AParent) : TMadeOnUse(AParent), FState(AState) {
  (new QHBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
}

// Makes both grids and their rows before connecting the handlers, so that building the rows cannot
// reach them.
void TTableTab::MakeContent() {
  auto* layout = static_cast<QHBoxLayout*>(this->layout());
  FTable = new TPropertyGrid(this);
  FTable->setObjectName("vgTable");
  FOptions = new TPropertyGrid(this);
  FOptions->setObjectName("vgTableOptions");
  layout->addWidget(FTable, 1);
  layout->addWidget(FOptions, 1);
  BuildTableRows();
  BuildOptionRows();
  // A check row whose value is Null does not apply to this object.
  FTable->OnEditing = [](TPropertyRow* ARow) { return ARow->Kind() != ekCheck || !ARow->IsNull(); };
  // The options grid needs the same test: LoadTableOptions gives the HTML, XML and CSV rows of a
  // report an empty value.
  FOptions->OnEditing = FTable->OnEditing;
  connect(FTable, &TPropertyGrid::EditValueChanged, this, &TTableTab::vgTableEditValueChanged);
  connect(FOptions, &TPropertyGrid::EditValueChanged, this, &TTableTab::vgTableOptionsEditValueChanged);
  connect(FTable, &TPropertyGrid::ButtonClicked, this, [this](TPropertyRow* ARow, int AButton) {
    if (ARow->Name() == "vgrTblFilter") EditFilter();
    else if (ARow->Name() == "vgrTableSort") EditSort();
    else if (ARow->Name() == "vgrTblCaption") {
      if (ShowPropertyEditor) ShowPropertyEditor(1);
    } else if (ARow->Name() == "vgrMultiPageLabels") {
      // The second button: the page names in the multi-language property editor.
      if (AButton == 1) {
        if (ShowPropertyEditor) ShowPropertyEditor(15);
      } else {
        EditPageLabels();
      }
    }
  });
  ShowMadeContent(this, {FTable, FOptions});
  // SetOptionsShown may have been called before the grids existed; the state it remembered is
  // applied here.
  FOptions->setVisible(FOptionsShown);
}

// Adds the rows from TableRows first and then refines single ones by name. The lookups below use
// their result unchecked, so a row renamed in TableRows must be renamed here as well.
void TTableTab::BuildTableRows() {
  for (const TCategoryDef& c : TableRows()) {
    TPropertyRow* category = FTable->AddCategory(c.Name, tr(c.Caption));
    for (const TRowDef& r : c.Rows) {
      TPropertyRow* row = FTable->AddRow(r.Name, tr(r.Caption), r.Kind, category);
      // One button is the rule; the page labels row gets its second one further down.
      if (r.Kind == ekButtonText) row->SetButtonCount(1);
    }
  }
  const auto row = [this](const char* AName) { return FTable->RowByName(AName); };
  row("vgrTableName")->SetReadOnly(true);
  row("vgrTableSort")->SetReadOnly(true);
  row("vgrMultiPageLabels")->SetReadOnly(true);
  row("vgrMultiPageLabels")->SetButtonCount(2);
  row("vgrTblMultiPageType")->SetItems({"Tabs", "Pills", "Accordion"});
  row("vgrBasicSearchType")->SetItems(kSearchTypes);
  // Fields per row is stored as a number whatever the editor gives.
  row("vgrTblExtSearchFldPerRow")->SetTag(1);
  row("vgrTblExtSearchFldPerRow")->SetMin(0);
  row("vgrTblExportPageBreakCount")->SetMin(0);
  row("vgrTblDetailAdd")->SetHint(tr("Enable Grid Add in Master/Detail Add (as the detail table)"));
  row("vgrTblDetailEdit")->SetHint(tr("Enable Grid Edit in Master/Detail Edit (as the detail table)"));
  // The list of choices is looked up by the caption the row shows, so a changed caption also needs
  // a matching key in ReturnPageChoices.
  for (const auto& [name, property] : ReturnRows())
    row(name.toLatin1().constData())->SetItems(FState.ReturnPageChoices.value(FTable->RowByName(name)->Caption()));
  // Registration has no list of its own and borrows the one for "After add".
  row("vgrReturnOnRegister")->SetItems(FState.ReturnPageChoices.value(row("vgrReturnOnAdd")->Caption()));
  row("vgrOutputFolder")->SetVisible(false);
  row("vgrTblGenReport")->SetVisible(false);
}

// The global switch is added outside the categories. EnableOptionCategories therefore never
// disables it, and the user can always turn the global settings off again.
void TTableTab::BuildOptionRows() {
  FOptions->AddRow("vgrUseGlobal", tr("Use global settings"), ekCheck);
  for (const TOptionDef& d : OptionRows()) {
    TPropertyRow* category = FOptions->RowByCaption(tr(d.Category));
    // "Export" is the caption of a category and also of ordinary rows, so a match counts only if
    // it is a category. The new category gets no name, which is why OptionCategory searches by
    // caption too.
    if (!category || !category->IsCategory()) category = FOptions->AddCategory({}, tr(d.Category));
    FOptions->AddRow(d.Name, tr(d.Caption), d.Kind, category);
  }
  const auto row = [this](const char* AName) { return FOptions->RowByName(AName); };
  row("vgrPagerStyle")->SetItems(kPagerStyles);
  row("vgrSortType")->SetItems(kSortTypes);
  row("vgrMultiColumn")->SetItems({"0", "1", "2", "3", "4", "6", "12"});
  row("vgrPageSizes")->SetHint(tr("Specify the selectable page sizes as comma separated values (e.g. 10,20,50,100)"));
  row("vgrMultiDelete")->SetHint(tr("Delete multiple records at one time"));
  row("vgrMultiColumn")->SetHint(tr("Show multiple records per row"));
  row("vgrViewPagePager")->SetHint(tr("Enable paging section in View page"));
  row("vgrViewPageExport")->SetHint(tr("Enable export in View page"));
}

// Looks at the top rows alone, so an ordinary "Export" row inside a category is not mistaken for
// the category of that caption. The result is null when nothing matches.
TPropertyRow* TTableTab::OptionCategory(const char* ACaption) const {
  for (TPropertyRow* row : FOptions->TopRows())
    if (row->IsCategory() && row->Caption() == tr(ACaption)) return row;
  return nullptr;
}

// Categories are folded as they are disabled, and opened again when the object has settings of its
// own.
void TTableTab::EnableOptionCategories(bool AEnabled) {
  for (TPropertyRow* row : FOptions->TopRows())
    if (row->IsCategory()) {
      row->SetEnabled(AEnabled);
      row->SetExpanded(AEnabled);
    }
}

// Works before the grids are made: the wish is kept in FOptionsShown and MakeContent applies it.
void TTableTab::SetOptionsShown(bool AShown) {
  FOptionsShown = AShown;
  if (FOptions) FOptions->setVisible(AShown);
}

// Brings both grids in line with the current object; without one, they keep what they show.
// Visibility is set from the general to the particular, so the later lines override the earlier
// loops and their order matters. Values follow the same pattern: the keyed rows are filled in a
// loop, the others by name.
void TTableTab::LoadTableOptions() {
  const TZKTable t = FState.Current.GetCurrentTable();
  if (!t) return;
  Made();
  FLoading = true;
  // The guard clears the flag on whatever way the method is left. A flag left on would make both
  // edit handlers ignore the user from then on.
  auto done = qScopeGuard([this] { FLoading = false; });
  const bool report = t.TableType().compare("REPORT", Qt::CaseInsensitive) == 0;
  const bool dashboard = IsDashboardReport(t), custom = IsCustomReport(t);
  const bool summary = IsSummaryReport(t), crosstab = IsCrosstabReport(t);
  // Plain means none of the four report kinds; several rows and categories below depend on it.
  const bool plain = !dashboard && !crosstab && !summary && !custom;
  const auto row = [this](const char* AName) { return FTable->RowByName(AName); };
  const auto category = [this](const char* AName) { return FTable->RowByName(AName); };

  // The export types and where Sort type and Export type stand (the page options' first step).
  TPropertyRow* sortType = FOptions->RowByName("vgrSortType");
  TPropertyRow* exportType = FOptions->RowByName("vgrExportType");
  // Both rows wander between "List Page" and "Reports" as the user goes from object to object, so
  // each branch states the full position. A dashboard or custom file moves nothing, since both
  // categories are hidden for it below.
  if (plain) {
    TPropertyRow* list = OptionCategory("List Page");
    PlaceRow(sortType, list, FOptions->RowByName("vgrMultiDelete")->Index() + 1);
    PlaceRow(exportType, list);
  } else if (summary || crosstab) {
    PlaceRow(sortType, OptionCategory("Reports"));
    PlaceRow(exportType, OptionCategory("Reports"));
  }
  // Reports get the first two choices, without "Selected records".
  exportType->SetItems(plain ? kExportTypes : kExportTypes.mid(0, 2));

  FTable->BeginUpdate();
  // Beside Name, Generate, Caption and Default nothing applies to a dashboard or custom file.
  for (TPropertyRow* r : FTable->Rows())
    if (!r->IsCategory() && !QStringList{"vgrTableName", "vgrTblGen", "vgrTblCaption", "vgrTblDefault"}.contains(r->Name()))
      r->SetVisible(!dashboard && !custom);
  const QString security = FState.Project.SecurityTable();
  // The registration rows belong to the one object that is the project's user table. They must be
  // set after the loop above, which has just shown them for objects of other kinds too.
  const bool userTable = !security.isEmpty() && security == t.TableName();
  row("vgrRegisterMultiPage")->SetVisible(userTable && !dashboard && !custom);
  row("vgrReturnOnRegister")->SetVisible(userTable && !dashboard && !custom);
  row("vgrTableName")->SetValue(t.TableName());
  QString quoteStart, quoteEnd;
  FState.DbKind.GetSQLQuote(quoteStart, quoteEnd);
  row("vgrTableSort")->SetValue(GetTableSortClause(t, quoteStart, quoteEnd));
  // For a report this hides all categories except General; Search and Report Settings are shown
  // again further down where they apply. Rows with an empty key get their values later by name.
  for (TPropertyRow* r : FTable->Rows()) {
    if (r->IsCategory()) {
      r->SetVisible(r->Name() == "catGeneral" || !report);
      continue;
    }
    const QString key = KeyOf(r->Name());
    if (!key.isEmpty()) r->SetValue(t.GetProperty(key));
  }
  row("vgrTblFilter")->SetVisible(!report);
  row("vgrTableSort")->SetVisible(t.TableType() != "CUSTOMVIEW" && !custom && !dashboard);
  row("vgrOutputFolder")->SetVisible(false);
  // Shows a row that the first loop hid for a custom file, so it has to come later.
  row("vgrIncludeFiles")->SetVisible(t.ReportType() == "custom");
  row("vgrIncludeFiles")->SetCaption(tr("Use layout"));

  // Search: not for dashboards and custom files; the quick and advanced search of plain objects only.
  TPropertyRow* search = category("catSearch");
  search->SetVisible(!dashboard && !custom);
  // When the category is hidden there is no need to set its rows one by one.
  if (search->Visible())
    for (const char* name : {"vgrTblBasicSearch", "vgrTblBasicSearchDefault", "vgrBasicSearchType", "vgrTblSearch",
                             "vgrTblSearchHighlight", "vgrTblModalSearch"})
      row(name)->SetVisible(plain);

  // Requires search criteria belongs to the report settings of a report.
  TPropertyRow* criteria = row("vgrTblShowBlankListPage");
  // The row moves to the top of the report settings for a summary or crosstab, and back to its
  // place after Import for other objects, because the previous object may have left it elsewhere.
  if (summary || crosstab) PlaceRow(criteria, category("catReport"), 0);
  else PlaceRow(criteria, category("catList"), row("vgrTblImport")->Index() + 1);
  category("catReport")->SetVisible(summary || crosstab);
  row("vgrTblRptShowDetails")->SetVisible(summary);
  row("vgrTblRptShowSummaryView")->SetVisible(summary);
  row("vgrTblRowSum")->SetVisible(crosstab);
  row("vgrTblGenReport")->SetVisible(false);

  for (const auto& [name, property] : PropertyRows()) FTable->RowByName(name)->SetValue(t.GetProperty(property));
  const QStringList labels = PageLabels(t);
  // A single label means there are no separate pages to name, so the row stays blank: "A" alone
  // shows nothing, while "A" and "B" show "A,B".
  row("vgrMultiPageLabels")->SetValue(labels.size() < 2 ? QString() : labels.join(','));
  for (const auto& [name, property] : ReturnRows())
    FTable->RowByName(name)->SetValue(ReturnPageText(t.GetProperty(property).toString()));
  row("vgrReturnOnRegister")->SetValue(ReturnPageText(FState.Project.ReturnOnRegister()));
  row("vgrRegisterMultiPage")->SetValue(FState.Project.RegisterMultiPage());
  const QString searchType = t.SearchType();
  // Any stored value other than "OR" and "AND", an empty one included, shows as "Exact match".
  // That fits the edit handler, which stores an empty string for it.
  row("vgrBasicSearchType")->SetValue(searchType == "OR" ? kSearchTypes[0] : searchType == "AND" ? kSearchTypes[1] : kSearchTypes[2]);
  FTable->EndUpdate();

  FOptions->BeginUpdate();
  FOptions->setEnabled(!dashboard && !custom);
  for (const char* name : {"Paging", "Export"}) OptionCategory(name)->SetVisible(!dashboard && !custom);
  for (const char* name : {"List Page", "View Page", "Edit Page"}) OptionCategory(name)->SetVisible(plain);
  OptionCategory("Reports")->SetVisible(summary || crosstab);
  for (const char* name : {"vgrExportCSV", "vgrExportXML", "vgrExportHTML"}) FOptions->RowByName(name)->SetVisible(plain);
  for (const TOptionDef& d : OptionRows()) {
    TPropertyRow* r = FOptions->RowByName(d.Name);
    const QVariant v = t.GetProperty(d.Property);
    // A stored style of 2 becomes position 1, "NextPrev". A stored 0 gives position -1, for which
    // value() returns an empty text instead of failing. The export type relies on the same
    // behaviour when its code is unknown, and for the sort type any number but 0 and 2 counts as a
    // single column.
    if (r->Name() == "vgrPagerStyle") r->SetValue(kPagerStyles.value(v.toInt() - 1));
    else if (r->Name() == "vgrSortType") r->SetValue(v.toInt() == 0 ? kSortTypes[0] : v.toInt() == 2 ? kSortTypes[2] : kSortTypes[1]);
    else if (r->Name() == "vgrMultiColumn") r->SetValue(QString::number(v.toInt()));
    else if (r->Name() == "vgrExportType") r->SetValue(kExportTypes.value(int(kExportCodes.indexOf(v.toString()))));
    else if (report && (r->Name() == "vgrExportHTML" || r->Name() == "vgrExportXML" || r->Name() == "vgrExportCSV"))
      r->SetValue(QVariant());
    else r->SetValue(v);
  }
  const bool global = t.UseGlobalTableOptions();
  FOptions->RowByName("vgrUseGlobal")->SetValue(global);
  // Under global settings the values stay loaded, but their categories are disabled and folded.
  EnableOptionCategories(!global);
  FOptions->EndUpdate();
  // FLoading is still set during this call, as the guard runs when the method ends.
  if (LoadMasterDetail) LoadMasterDetail(plain);
}

// Stores one edited row. The special rows are tried first and each returns once handled; what
// remains goes through KeyOf to the property of that name. An edit during a load leaves before the
// guard below exists, so loading an object does not report it as changed.
void TTableTab::vgTableEditValueChanged(TPropertyRow* ARow) {
  Made();
  const TZKTable t = FState.Current.GetCurrentTable();
  if (FLoading || !t || !ARow) return;
  const QString name = ARow->Name();
  // The tree's pictures and the table grid's row show what the edit changed.
  auto shown = qScopeGuard([&] {
    if (ObjectChanged) ObjectChanged(t.TableName());
  });
  for (const auto& [row, property] : ReturnRows())
    if (name == row) {
      // The row holds display text while the object holds a code; LoadTableOptions turns it back
      // with ReturnPageText.
      t.SetProperty(property, ReturnPageCode(ARow->Text()));
      return;
    }
  for (const auto& [row, property] : PropertyRows())
    if (name == row) {
      t.SetProperty(property, ARow->Value());
      return;
    }
  if (name == "vgrReturnOnRegister") {
    FState.Project.SetReturnOnRegister(ReturnPageCode(ARow->Text()));
    return;
  }
  if (name == "vgrRegisterMultiPage") {
    FState.Project.SetRegisterMultiPage(ARow->Value().toBool());
    return;
  }
  if (name == "vgrBasicSearchType") {
    const QString text = ARow->Text();
    t.SetSearchType(text.startsWith("Any") ? "OR" : text.startsWith("All") ? "AND" : QString());
    return;
  }
  const QString key = KeyOf(name);
  if (key.isEmpty()) return;
  // Turning Default on concerns the other objects as well and takes this path. Turning it off
  // changes this object alone and falls through to the plain store below.
  if (name == "vgrTblDefault" && ARow->Value().toBool()) {
    // The current object stays current: the others are cleared by position; every row of
    // the table grid shows its Default again.
    MakeDefaultObject(FState.LoadedDatabase(), t);
    // The guard would name this object alone, so it is dropped in favour of one call with an empty
    // name.
    shown.dismiss();
    if (ObjectChanged) ObjectChanged(QString());
    return;
  }
  // Tag 1 marks a row to be stored as a number: the text " 3 " is stored as 3, and text that is no
  // number as 0. Other rows store the value as the grid gives it.
  t.SetProperty(key, ARow->Tag() == 1 ? QVariant(ARow->Text().trimmed().toInt()) : ARow->Value());
}

// Stores one edited page option. Rows whose shown text differs from the stored form have their own
// branch, and the rest are written through the property named in OptionRows.
void TTableTab::vgTableOptionsEditValueChanged(TPropertyRow* ARow) {
  Made();
  const TZKTable t = FState.Current.GetCurrentTable();
  if (FLoading || !t || !ARow) return;
  const QString name = ARow->Name();
  if (name == "vgrUseGlobal") {
    const bool global = ARow->Value().toBool();
    t.SetUseGlobalTableOptions(global);
    // Copying is offered when the global settings are turned off and the object's own values
    // differ from them. If the user declines, the object's earlier values come back into use.
    if (!global && !TableOptionsEqualGlobal(FState.Project, t) &&
        MessageDlg(tr("Do you want to copy global settings as table-specific settings?"), mtConfirmation, mbYes | mbNo) == mrYes)
      CopyGlobalTableOptions(FState.Project, t);
    // The reload shows the values now in force and enables or disables the categories to match the
    // switch.
    LoadTableOptions();
    return;
  }
  const TOptionDef* d = OptionOf(name);
  if (!d) return;
  const QString text = ARow->Text();
  // Both page-size rows pass their text through StoredPageSizes before it reaches the object.
  if (name == "vgrPageSizes") t.SetPageSizes(StoredPageSizes(text));
  else if (name == "vgrGroupPageSizes") t.SetGroupPageSizes(StoredPageSizes(text));
  else if (name == "vgrPagerStyle") {
    // A text that is not in the list leaves the stored style alone.
    if (const int i = int(kPagerStyles.indexOf(text)); i >= 0) t.SetPagerStyle(i + 1);
  } else if (name == "vgrSortType") t.SetSortType(text == kSortTypes[0] ? 0 : text == kSortTypes[2] ? 2 : 1);
  else if (name == "vgrMultiColumn") t.SetMultiColumn(text.toInt());
  else if (name == "vgrRecPerPage") t.SetRecPerPage(ARow->Value().toInt());
  else if (name == "vgrGroupPerPage") t.SetGroupPerPage(ARow->Value().toInt());
  else if (name == "vgrExportType") {
    const int i = int(kExportTypes.indexOf(text));
    // Position 2 is "Selected records", which needs key fields to tell records apart. Without them
    // the row and the stored code are both set to the current page, so that the grid and the
    // object agree. A text outside the list is stored as an empty code.
    if (i == 2 && !HasKeyFields(t)) {
      FState.ShowAgainMessage(40, mtWarning,
                              tr("This table has no primary key, 'Selected records' export type is not applicable. "
                                 "Export type will be changed to 'Current page'."));
      ARow->SetValue(kExportTypes[1]);
      t.SetExportType("PAGE");
    } else t.SetExportType(i >= 0 ? kExportCodes[i] : QString());
  } else {
    t.SetProperty(d->Property, ARow->Value());
    // A report shows no value in its HTML row, so its HTML export setting follows Print.
    if (name == "vgrExportPrint" && t.TableType().compare("REPORT", Qt::CaseInsensitive) == 0)
      t.SetExportHTML(ARow->Value().toBool());
    // The note appears when PDF is turned on and not when it is turned off; the setting has been
    // stored by then either way.
    if (name == "vgrExportPDF" && ARow->Value().toBool())
      FState.ShowAgainMessage(41, mtWarning,
                              tr("Note that this feature requires PDF Export extension, click Tools->Extensions from the main "
                                 "menu to enable."));
  }
}

// The row is refreshed from the object when the builder reports success; otherwise it keeps its
// text.
void TTableTab::EditFilter() {
  Made();
  const TZKTable t = FState.Current.GetCurrentTable();
  if (TSQLBuilderForm::EditFilter(FState, t, this)) FTable->RowByName("vgrTblFilter")->SetValue(t.Filter());
}

void TTableTab::EditSort() {
  Made();
  const TZKTable t = FState.Current.GetCurrentTable();
  // The clause comes back from the wizard and is shown as given. On a false result the row keeps
  // the old one.
  if (QString clause; TfrmRptWiz::EditTableSort(FState, t, this, &clause)) FTable->RowByName("vgrTableSort")->SetValue(clause);
}

// Lets the user edit the page names as a list, with pages numbered from 1. A cancelled form
// changes neither the object nor the row. The object gets the names in the form made by
// FormatPageLabels, while the row shows them joined by commas.
void TTableTab::EditPageLabels() {
  Made();
  const TZKTable t = FState.Current.GetCurrentTable();
  if (!t) return;
  TfrmMultiPage form(this);
  form.setWindowTitle(form.windowTitle() + " - " + t.TableName());
  const QStringList labels = PageLabels(t);
  for (int i = 0; i < labels.size(); ++i) form.AddPage(i + 1, labels[i]);
  if (!form.Execute()) return;
  t.SetMultiPageLabels(FormatPageLabels(form.Captions()));
  FTable->RowByName("vgrMultiPageLabels")->SetValue(form.Captions().join(','));
}
