/*
 * Translates return-page codes to and from their display texts, strips page sizes for storage,
 * moves the default flag of a database to one object, and relates a table's options to the
 * project's. The last job runs on one list, GlobalOptions, which pairs a table's property name
 * with a getter on the project; comparing and copying both walk it and both ask Applies whether a
 * row concerns the table. A new option is therefore added as one row, whose flags decide whether
 * it is compared and whether it is limited to reports.
 */
#include "program/core/tableoptions.h"

#include <functional>

#include "program/core/objectkinds.h"
#include "program/core/tpropertyops.h"

namespace {

// Both directions search this list and take the first match, so codes and texts must each stay
// unique when letter case is ignored.
const QList<QPair<QString, QString>>& ReturnPages() {
  static const QList<QPair<QString, QString>> pages = {
      {"_LIST", "List Page"}, {"_GRIDADD", "List Page (Grid-Add)"}, {"_GRIDEDIT", "List Page (Grid-Edit)"},
      {"_VIEW", "View Page"}, {"_EDIT", "Edit Page"},               {"_DELETE", "Delete Page"},
      {"_ADD", "Add Page"}};
  return pages;
}

// A table option (by its property name) and the project's value of its global counterpart.
struct TGlobalOption {
  const char* Table;
  // QVariant lets getters of different types share one list, and the type it holds also picks the
  // way SameOption compares.
  std::function<QVariant(const TZKProject&)> Global;
  // False leaves the option out of TableOptionsEqualGlobal while CopyGlobalTableOptions still
  // writes it, as with DeleteModal.
  bool Compared = true;
  bool ReportsOnly = false;  // an option of summary and crosstab reports
};

const QList<TGlobalOption>& GlobalOptions() {
  using P = TZKProject;
  static const QList<TGlobalOption> options = {
      {"RecPerPage", [](const P& p) { return QVariant(p.RecPerPage()); }},
      {"PageSizes", [](const P& p) { return QVariant(p.PageSizes()); }},
      {"GroupPerPage", [](const P& p) { return QVariant(p.GroupsPerPage()); }, true, true},
      {"GroupPageSizes", [](const P& p) { return QVariant(p.GroupPageSizes()); }, true, true},
      {"PagerStyle", [](const P& p) { return QVariant(p.PagerStyle()); }},
      {"TopPager", [](const P& p) { return QVariant(p.PageLinkAtTop()); }},
      {"BottomPager", [](const P& p) { return QVariant(p.PageLinkAtBottom()); }},
      {"MultiDelete", [](const P& p) { return QVariant(p.MultipleDel()); }},
      {"MultiColumn", [](const P& p) { return QVariant(p.RecPerRow()); }},
      {"SortType", [](const P& p) { return QVariant(p.SortType()); }},
      {"LinksOnLeft", [](const P& p) { return QVariant(p.LinkOnLeft()); }},
      {"LinkButton", [](const P& p) { return QVariant(p.LinkButton()); }},
      {"ListOptionBtnDropdown", [](const P& p) { return QVariant(p.ListOptionBtnDropdown()); }},
      {"ExportOptionBtnDropdown", [](const P& p) { return QVariant(p.ExportBtnDropdown()); }},
      {"PagerBtnDropdown", [](const P& p) { return QVariant(p.PagerBtnDropdown()); }},
      {"ExportPrint", [](const P& p) { return QVariant(p.ExportPrint()); }},
      {"ExportHTML", [](const P& p) { return QVariant(p.ExportHTML()); }},
      {"ExportWord", [](const P& p) { return QVariant(p.ExportWord()); }},
      {"ExportExcel", [](const P& p) { return QVariant(p.ExportExcel()); }},
      {"ExportPDF", [](const P& p) { return QVariant(p.ExportPdf()); }},
      {"ExportXML", [](const P& p) { return QVariant(p.ExportXml()); }},
      {"ExportCSV", [](const P& p) { return QVariant(p.ExportCsv()); }},
      {"ExportEmail", [](const P& p) { return QVariant(p.ExportEmail()); }},
      {"ExportType", [](const P& p) { return QVariant(p.ExportType()); }},
      {"ViewPagePager", [](const P& p) { return QVariant(p.ViewPaging()); }},
      {"EditPagePager", [](const P& p) { return QVariant(p.EditPaging()); }},
      {"ViewPageExport", [](const P& p) { return QVariant(p.ViewExport()); }},
      {"ListPageExport", [](const P& p) { return QVariant(p.ListExport()); }},
      {"DeleteModal", [](const P& p) { return QVariant(p.InlineDelete()); }, false},
  };
  return options;
}

bool Applies(const TGlobalOption& AOption, const TZKTable& ATable) {
  // For an ordinary table the report rows are skipped, so a differing GroupPerPage neither makes
  // it unequal nor gets written.
  return !AOption.ReportsOnly || IsSummaryReport(ATable) || IsCrosstabReport(ATable);
}

bool SameOption(const QVariant& AGlobal, const QVariant& ATable) {
  // The global value's type decides: a global true equals a table value of 1 because both go
  // through toBool, whereas the texts "true" and "1" would differ.
  if (AGlobal.metaType().id() == QMetaType::Bool) return AGlobal.toBool() == ATable.toBool();
  return AGlobal.toString() == ATable.toString();
}

}  // namespace

QString ReturnPageText(const QString& ACode) {
  for (const auto& [code, text] : ReturnPages())
    if (code.compare(ACode, Qt::CaseInsensitive) == 0) return text;
  return ACode;
}

QString ReturnPageCode(const QString& AText) {
  for (const auto& [code, text] : ReturnPages())
    if (text.compare(AText, Qt::CaseInsensitive) == 0) return code;
  return AText;
}

QString StoredPageSizes(const QString& AText) {
  QString sizes;
  // "10, 20, 50" becomes "10,20,50"; isSpace also catches tabs and line breaks.
  for (QChar c : AText)
    if (!c.isSpace()) sizes += c;
  return sizes;
}

void MakeDefaultObject(const TZKDatabase& ADatabase, const TZKTable& ATable) {
  if (!ADatabase || !ATable) return;
  const QString name = ATable.TableName();
  const TZKTables all = ADatabase.Tables();
  // Positions run from 1 to Count, and a null list counts as 0.
  for (int i = 1, count = all ? all.Count() : 0; i <= count; ++i)
    if (TZKTable other = all.ItemByIndex(i); other && other.TableName() != name) other.SetDefault(false);
  // Set outside the loop, so the table gets the flag even if the database's list does not contain
  // it; the loop tells it from the others by name, with letter case.
  ATable.SetDefault(true);
}

bool TableOptionsEqualGlobal(const TZKProject& AProject, const TZKTable& ATable) {
  for (const TGlobalOption& o : GlobalOptions())
    if (o.Compared && Applies(o, ATable) && !SameOption(o.Global(AProject), ATable.GetProperty(o.Table))) return false;
  return true;
}

void CopyGlobalTableOptions(const TZKProject& AProject, const TZKTable& ATable) {
  // This goes by the table type alone and is separate from the summary and crosstab test in
  // Applies.
  const bool report = ATable.TableType().compare("REPORT", Qt::CaseInsensitive) == 0;
  for (const TGlobalOption& o : GlobalOptions()) {
    if (!Applies(o, ATable)) continue;
    const QString name = o.Table;
    // A local copy: the adjustments below change what the table receives and leave the project's
    // value alone.
    QVariant value = o.Global(AProject);
    if (report && (name == "ExportXML" || name == "ExportCSV")) value = false;
    if (name == "ExportType" && value.toString() == "SELECTED" && !HasKeyFields(ATable)) value = QString("PAGE");
    ATable.SetProperty(name, value);
  }
}
