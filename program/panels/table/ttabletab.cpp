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
  TPropEditorKind Kind = ekCheck;
};
struct TCategoryDef {
  const char* Name;
  const char* Caption;
  QList<TRowDef> Rows;
};

const QList<TCategoryDef>& TableRows() {
  static const QList<TCategoryDef> rows = {
      {"catGeneral", "General",
       {{"vgrTableName", "Name", ekText},
        {"vgrTblGen", "Generate"},
        {"vgrTblCaption", "Caption", ekButtonText},
        {"vgrTblFilter", "Filter", ekButtonText},
        {"vgrTableSort", "Sort", ekButtonText},
        {"vgrTblDefault", "Default"}}},
      {"catList", "List Page",
       {{"vgrTblInlineAdd", "Inline Add"},
        {"vgrTblInlineCopy", "Inline Copy"},
        {"vgrTblInlineEdit", "Inline Edit"},
        {"vgrTblGridAdd", "Grid Add"},
        {"vgrTblGridEdit", "Grid Edit"},
        {"vgrTblImport", "Import"},
        {"vgrTblShowBlankListPage", "Requires search criteria"},
        {"vgrTblDisplayRowCount", "Sequence number"}}},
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
      {"catMultiPage", "Multi-Page",
       {{"vgrTblMultiPageType", "Multi-Page Type", ekList},
        {"vgrMultiPageLabels", "Page labels", ekButtonText},
        {"vgrTblMultiPageAdd", "Add page"},
        {"vgrTblMultiPageEdit", "Edit page"},
        {"vgrTblMultiPageView", "View page"},
        {"vgrTblMultiPageSearch", "Search page"}}},
      {"catReturn", "Return Pages",
       {{"vgrReturnOnAdd", "After add", ekEditList},
        {"vgrReturnOnEdit", "After edit", ekEditList},
        {"vgrReturnOnGridAdd", "After Grid-Add", ekEditList},
        {"vgrReturnOnGridEdit", "After Grid-Edit", ekEditList}}},
  };
  return rows;
}

// The return-page rows and the object's properties they hold, as codes.
const QList<QPair<QString, QString>>& ReturnRows() {
  static const QList<QPair<QString, QString>> rows = {{"vgrReturnOnAdd", "ReturnOnAdd"},
                                                      {"vgrReturnOnEdit", "ReturnOnEdit"},
                                                      {"vgrReturnOnGridAdd", "ReturnOnGridAdd"},
                                                      {"vgrReturnOnGridEdit", "ReturnOnGridEdit"}};
  return rows;
}

QString KeyOf(const QString& ARow) { return ARow.startsWith("vgrTbl") ? ARow.mid(3) : QString(); }

const QStringList kPagerStyles = {"NumericPage", "NextPrev"};
const QStringList kSortTypes = {"None", "Single column", "Multiple column"};
const QStringList kExportTypes = {"All pages", "Current page", "Selected records"};
const QStringList kExportCodes = {"ALL", "PAGE", "SELECTED"};

// The rows of the page options grid: category, row name, caption, kind, the object's property.
struct TOptionDef {
  const char* Category;
  const char* Name;
  const char* Caption;
  TPropEditorKind Kind;
  const char* Property;
};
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
  };
  return rows;
}

const TOptionDef* OptionOf(const QString& ARow) {
  for (const TOptionDef& d : OptionRows())
    if (ARow == d.Name) return &d;
  return nullptr;
}

}  // namespace

TTableTab::TTableTab(TAppState& AState, QWidget* AParent) : TMadeOnUse(AParent), FState(AState) {
  (new QHBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
}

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
  FOptions->OnEditing = FTable->OnEditing;
  connect(FTable, &TPropertyGrid::EditValueChanged, this, &TTableTab::vgTableEditValueChanged);
  connect(FOptions, &TPropertyGrid::EditValueChanged, this, &TTableTab::vgTableOptionsEditValueChanged);
  connect(FTable, &TPropertyGrid::ButtonClicked, this, [this](TPropertyRow* ARow, int) {
    if (ARow->Name() == "vgrTblFilter") EditFilter();
    else if (ARow->Name() == "vgrTableSort") EditSort();
    else if (ARow->Name() == "vgrMultiPageLabels") EditPageLabels();
  });
  ShowMadeContent(this, {FTable, FOptions});
}

void TTableTab::BuildTableRows() {
  for (const TCategoryDef& c : TableRows()) {
    TPropertyRow* category = FTable->AddCategory(c.Name, tr(c.Caption));
    for (const TRowDef& r : c.Rows) {
      TPropertyRow* row = FTable->AddRow(r.Name, tr(r.Caption), r.Kind, category);
      if (r.Kind == ekButtonText) row->SetButtonCount(1);
    }
  }
  FTable->RowByName("vgrTableName")->SetReadOnly(true);
  FTable->RowByName("vgrTableSort")->SetReadOnly(true);
  FTable->RowByName("vgrMultiPageLabels")->SetReadOnly(true);
  FTable->RowByName("vgrTblMultiPageType")->SetItems({"Tabs", "Pills", "Accordion"});
  for (const auto& [row, property] : ReturnRows())
    FTable->RowByName(row)->SetItems(FState.ReturnPageChoices.value(FTable->RowByName(row)->Caption()));
}

void TTableTab::BuildOptionRows() {
  FOptions->AddRow("vgrUseGlobal", tr("Use global settings"), ekCheck);
  for (const TOptionDef& d : OptionRows()) {
    TPropertyRow* category = FOptions->RowByCaption(tr(d.Category));
    if (!category || !category->IsCategory()) category = FOptions->AddCategory({}, tr(d.Category));
    FOptions->AddRow(d.Name, tr(d.Caption), d.Kind, category);
  }
  FOptions->RowByName("vgrPagerStyle")->SetItems(kPagerStyles);
  FOptions->RowByName("vgrSortType")->SetItems(kSortTypes);
  FOptions->RowByName("vgrMultiColumn")->SetItems({"0", "1", "2", "3", "4", "6", "12"});
}

void TTableTab::EnableOptionCategories(bool AEnabled) {
  for (TPropertyRow* row : FOptions->TopRows())
    if (row->IsCategory()) {
      row->SetEnabled(AEnabled);
      row->SetExpanded(AEnabled);
    }
}

void TTableTab::LoadTableOptions() {
  const TZKTable t = FState.Current.GetCurrentTable();
  if (!t) return;
  Made();
  FLoading = true;
  auto done = qScopeGuard([this] { FLoading = false; });
  const bool report = t.TableType().compare("REPORT", Qt::CaseInsensitive) == 0;
  const bool plain = !IsDashboardReport(t) && !IsCrosstabReport(t) && !IsSummaryReport(t) && !IsCustomReport(t);
  FTable->BeginUpdate();
  for (TPropertyRow* row : FTable->Rows()) {
    if (row->IsCategory()) {
      row->SetVisible(row->Name() == "catGeneral" || !report);
      continue;
    }
    const QString key = KeyOf(row->Name());
    if (!key.isEmpty()) row->SetValue(t.GetProperty(key));
  }
  FTable->RowByName("vgrTableName")->SetValue(t.TableName());
  QString quoteStart, quoteEnd;
  FState.DbKind.GetSQLQuote(quoteStart, quoteEnd);
  FTable->RowByName("vgrTableSort")->SetValue(GetTableSortClause(t, quoteStart, quoteEnd));
  FTable->RowByName("vgrTblFilter")->SetVisible(!report);
  const QStringList labels = PageLabels(t);
  FTable->RowByName("vgrMultiPageLabels")->SetValue(labels.size() < 2 ? QString() : labels.join(','));
  for (const auto& [row, property] : ReturnRows())
    FTable->RowByName(row)->SetValue(ReturnPageText(t.GetProperty(property).toString()));
  FTable->EndUpdate();

  FOptions->BeginUpdate();
  FOptions->setEnabled(plain || (!IsDashboardReport(t) && !IsCustomReport(t)));
  for (const TOptionDef& d : OptionRows()) {
    TPropertyRow* row = FOptions->RowByName(d.Name);
    const QVariant v = t.GetProperty(d.Property);
    if (row->Name() == "vgrPagerStyle") row->SetValue(kPagerStyles.value(v.toInt() - 1));
    else if (row->Name() == "vgrSortType") row->SetValue(v.toInt() == 0 ? kSortTypes[0] : v.toInt() == 2 ? kSortTypes[2] : kSortTypes[1]);
    else if (row->Name() == "vgrMultiColumn") row->SetValue(QString::number(v.toInt()));
    else if (row->Name() == "vgrExportType") row->SetValue(kExportTypes.value(int(kExportCodes.indexOf(v.toString()))));
    else if (report && (row->Name() == "vgrExportHTML" || row->Name() == "vgrExportXML" || row->Name() == "vgrExportCSV"))
      row->SetValue(QVariant());
    else row->SetValue(v);
  }
  // "Selected records" only for a plain object.
  FOptions->RowByName("vgrExportType")->SetItems(plain ? kExportTypes : kExportTypes.mid(0, 2));
  const bool global = t.UseGlobalTableOptions();
  FOptions->RowByName("vgrUseGlobal")->SetValue(global);
  EnableOptionCategories(!global);
  FOptions->EndUpdate();
  if (LoadMasterDetail) LoadMasterDetail(plain);
}

void TTableTab::vgTableEditValueChanged(TPropertyRow* ARow) {
  Made();
  const TZKTable t = FState.Current.GetCurrentTable();
  if (FLoading || !t || !ARow) return;
  const QString name = ARow->Name();
  for (const auto& [row, property] : ReturnRows())
    if (name == row) {
      t.SetProperty(property, ReturnPageCode(ARow->Text()));
      return;
    }
  const QString key = KeyOf(name);
  if (key.isEmpty()) return;
  if (name == "vgrTblDefault" && ARow->Value().toBool()) {
    // The current object stays current: the others are cleared by position.
    MakeDefaultObject(FState.LoadedDatabase(), t);
    return;
  }
  t.SetProperty(key, ARow->Value());
}

void TTableTab::vgTableOptionsEditValueChanged(TPropertyRow* ARow) {
  Made();
  const TZKTable t = FState.Current.GetCurrentTable();
  if (FLoading || !t || !ARow) return;
  const QString name = ARow->Name();
  if (name == "vgrUseGlobal") {
    const bool global = ARow->Value().toBool();
    t.SetUseGlobalTableOptions(global);
    if (!global && !TableOptionsEqualGlobal(FState.Project, t) &&
        MessageDlg(tr("Do you want to copy global settings as table-specific settings?"), mtConfirmation, mbYes | mbNo) == mrYes)
      CopyGlobalTableOptions(FState.Project, t);
    LoadTableOptions();
    return;
  }
  const TOptionDef* d = OptionOf(name);
  if (!d) return;
  const QString text = ARow->Text();
  if (name == "vgrPageSizes") t.SetPageSizes(StoredPageSizes(text));
  else if (name == "vgrPagerStyle") {
    if (const int i = int(kPagerStyles.indexOf(text)); i >= 0) t.SetPagerStyle(i + 1);
  } else if (name == "vgrSortType") t.SetSortType(text == kSortTypes[0] ? 0 : text == kSortTypes[2] ? 2 : 1);
  else if (name == "vgrMultiColumn") t.SetMultiColumn(text.toInt());
  else if (name == "vgrRecPerPage") t.SetRecPerPage(ARow->Value().toInt());
  else if (name == "vgrExportType") {
    const int i = int(kExportTypes.indexOf(text));
    if (i == 2 && !HasKeyFields(t)) {
      FState.ShowAgainMessage(40, mtWarning,
                              tr("This table has no primary key, 'Selected records' export type is not applicable. "
                                 "Export type will be changed to 'Current page'."));
      ARow->SetValue(kExportTypes[1]);
      t.SetExportType("PAGE");
    } else t.SetExportType(i >= 0 ? kExportCodes[i] : QString());
  } else {
    t.SetProperty(d->Property, ARow->Value());
    if (name == "vgrExportPrint" && t.TableType().compare("REPORT", Qt::CaseInsensitive) == 0)
      t.SetExportHTML(ARow->Value().toBool());
  }
}

void TTableTab::EditFilter() {
  Made();
  const TZKTable t = FState.Current.GetCurrentTable();
  if (TSQLBuilderForm::EditFilter(FState, t, this)) FTable->RowByName("vgrTblFilter")->SetValue(t.Filter());
}

void TTableTab::EditSort() {
  Made();
  const TZKTable t = FState.Current.GetCurrentTable();
  if (QString clause; TfrmRptWiz::EditTableSort(FState, t, this, &clause)) FTable->RowByName("vgrTableSort")->SetValue(clause);
}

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
