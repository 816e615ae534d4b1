/*
 * A static table describes each column of the object grid once: its id, captions, band, kind and,
 * for most check columns, the getter behind it. The column builder, the check column set and the
 * row writer loop over that table, so a new setting needs one entry there. WriteObjectRow fills an
 * object's row from its TZKTable, and the folder functions then derive each folder's cell from the
 * row texts, so rows have to be written before folders are updated. ApplyTableGridOrder works the
 * other way and stores the grid's row order in the objects.
 */
#include "program/core/ttablegridrows.h"

#include <algorithm>

#include "program/core/objectkinds.h"
#include "libs/platform/text/textroutines.h"
#include "libs/ui/ticontable.h"

namespace {

using K = TGridColumnKind;

// Has to stay in step with the captions in TableGridBands: a column carries this number as its
// band, and bdSearch, for example, is 8 and belongs to the ninth caption there.
enum TBand { bdTable, bdGeneral, bdList, bdView, bdAdd, bdDelete, bdEdit, bdMultiUpdate, bdSearch, bdAudit, bdEmail };

// One column's fixed description. An entry that names a getter must also give its property index,
// because WriteObjectRow uses Index to look up TableAppliesTo as soon as Get is set, and the
// default of -1 would read before the array.
struct TColumnDef {
  TTableColumn Id;
  const char* Name;
  const char* Caption;
  TBand Band;
  TGridColumnKind Kind;
  const char* Property;
  bool Gated;  // reports and custom files read "False"
  // A check column's property, read through its member.
  int Index = -1;
  // Null for columns whose cell is not a plain yes/no property. WriteObjectRow skips those in its
  // loop and writes the ones it needs by hand.
  bool (TZKTable::*Get)() const = nullptr;
};

// What each table property applies to (TModelApplies), by its index.
constexpr unsigned TableAppliesTo[] = {
#define PM_PROP(N, T, D, F, A, K) unsigned(A),
#include "projectmodel/api/props_table.def"
#undef PM_PROP
};

// Entries must follow the order of TTableColumn, since TableColumnProperty uses the id as the
// index here. One entry too many fails to compile, but a missing one does not: it leaves a last
// element with id 0 and a null name. Several columns share a caption, such as "Modal" or
// "Confirm", so a caption alone does not identify a column; the id and the name do.
const TColumnDef Columns[TableColumnCount] = {
    {colTableName, "colTableName", "Table Name", bdTable, K::ReadOnly, "", false},
    {colGenerate, "colGenerate", "Generate", bdGeneral, K::Check,
     "Generate", false, TblP_Generate, &TZKTable::Generate},
    {colTableCaption, "colTableCaption", "Caption", bdGeneral, K::Button, "Caption", false},
    {colFilter, "colFilter", "Filter", bdGeneral, K::Ellipsis, "Filter", false},
    {colTableSort, "colTableSort", "Sort", bdGeneral, K::Ellipsis, "", false},
    {colDefault, "colDefault", "Default", bdGeneral, K::Check, "Default", false, TblP_Default, &TZKTable::Default},
    {colInlineAdd, "colInlineAdd", "Inline Add", bdList, K::Check,
     "InlineAdd", true, TblP_InlineAdd, &TZKTable::InlineAdd},
    {colInlineCopy, "colInlineCopy", "Inline Copy", bdList, K::Check,
     "InlineCopy", true, TblP_InlineCopy, &TZKTable::InlineCopy},
    {colInlineEdit, "colInlineEdit", "Inline Edit", bdList, K::Check,
     "InlineEdit", true, TblP_InlineEdit, &TZKTable::InlineEdit},
    {colGridAdd, "colGridAdd", "Grid Add", bdList, K::Check, "GridAdd", true, TblP_GridAdd, &TZKTable::GridAdd},
    {colGridEdit, "colGridEdit", "Grid Edit", bdList, K::Check, "GridEdit", true, TblP_GridEdit, &TZKTable::GridEdit},
    {colDetailAdd, "colDetailAdd", "Detail Add", bdList, K::Check,
     "DetailAdd", true, TblP_DetailAdd, &TZKTable::DetailAdd},
    {colDetailEdit, "colDetailEdit", "Detail Edit", bdList, K::Check,
     "DetailEdit", true, TblP_DetailEdit, &TZKTable::DetailEdit},
    {colDetailView, "colDetailView", "Detail View", bdList, K::Check,
     "DetailView", false, TblP_DetailView, &TZKTable::DetailView},
    {colMultipleDetailTables, "colMultipleDetailTables", "Multiple Detail Tables", bdList, K::Check,
     "MultipleDetailTables", false, TblP_MultipleDetailTables, &TZKTable::MultipleDetailTables},
    {colDetailRecordCount, "colDetailRecordCount", "Detail Record Count", bdList, K::Check,
     "DetailRecordCount", false, TblP_DetailRecordCount, &TZKTable::DetailRecordCount},
    {colSequenceNo, "colSequenceNo", "Sequence No.", bdGeneral, K::Check,
     "SequenceNo", false, TblP_SequenceNo, &TZKTable::SequenceNo},
    {colSearchCriteria, "colSearchCriteria", "Requires Search Criteria", bdList, K::Check,
     "SearchCriteria", true, TblP_SearchCriteria, &TZKTable::SearchCriteria},
    {colTableView, "colTableView", "View", bdView, K::Check, "View", true, TblP_View, &TZKTable::View},
    {colTableViewModal, "colTableViewModal", "Modal", bdView, K::Check,
     "ViewModal", true, TblP_ViewModal, &TZKTable::ViewModal},
    {colTableAdd, "colTableAdd", "Add", bdAdd, K::Check, "Add", true, TblP_Add, &TZKTable::Add},
    {colTableCopy, "colTableCopy", "Copy", bdAdd, K::Check, "Copy", true, TblP_Copy, &TZKTable::Copy},
    {colTableAddCaptcha, "colTableAddCaptcha", "CAPTCHA", bdAdd, K::Check,
     "AddCaptcha", true, TblP_AddCaptcha, &TZKTable::AddCaptcha},
    {colTableAddConfirm, "colTableAddConfirm", "Confirm", bdAdd, K::Check,
     "AddConfirm", true, TblP_AddConfirm, &TZKTable::AddConfirm},
    {colTableAddModal, "colTableAddModal", "Modal", bdAdd, K::Check,
     "AddModal", true, TblP_AddModal, &TZKTable::AddModal},
    {colTableDelete, "colTableDelete", "Delete", bdDelete, K::Check, "Delete", true, TblP_Delete, &TZKTable::Delete},
    {colTableDeleteModal, "colTableDeleteModal", "Inline (Modal)", bdDelete, K::Check,
     "DeleteModal", true, TblP_DeleteModal, &TZKTable::DeleteModal},
    {colTableEdit, "colTableEdit", "Edit", bdEdit, K::Check, "Edit", true, TblP_Edit, &TZKTable::Edit},
    {colTableEditCaptcha, "colTableEditCaptcha", "CAPTCHA", bdEdit, K::Check,
     "EditCaptcha", true, TblP_EditCaptcha, &TZKTable::EditCaptcha},
    {colTableEditConfirm, "colTableEditConfirm", "Confirm", bdEdit, K::Check,
     "EditConfirm", true, TblP_EditConfirm, &TZKTable::EditConfirm},
    {colCheckConflicts, "colCheckConflicts", "Check Conflicts", bdEdit, K::Check,
     "CheckConflicts", true, TblP_CheckConflicts, &TZKTable::CheckConflicts},
    {colTableEditModal, "colTableEditModal", "Modal", bdEdit, K::Check,
     "EditModal", true, TblP_EditModal, &TZKTable::EditModal},
    {colTableMultiUpdate, "colTableMultiUpdate", "Multi-Update", bdMultiUpdate, K::Check,
     "MultiUpdate", true, TblP_MultiUpdate, &TZKTable::MultiUpdate},
    {colMultiUpdateConfirm, "colMultiUpdateConfirm", "Confirm", bdMultiUpdate, K::Check,
     "MultiUpdateConfirm", true, TblP_MultiUpdateConfirm, &TZKTable::MultiUpdateConfirm},
    {colTableMultiUpdateModal, "colTableMultiUpdateModal", "Modal", bdMultiUpdate, K::Check,
     "MultiUpdateModal", true, TblP_MultiUpdateModal, &TZKTable::MultiUpdateModal},
    {colTableSearch, "colTableSearch", "Search", bdSearch, K::Check, "", false},
    {colTableQuickSearch, "colTableQuickSearch", "Quick", bdSearch, K::Check,
     "QuickSearch", true, TblP_QuickSearch, &TZKTable::QuickSearch},
    {colTableSearchDefault, "colTableSearchDefault", "Default Value", bdSearch, K::Text, "SearchDefault", false},
    {colTableSearchType, "colTableSearchType", "Search type", bdSearch, K::FixedList, "SearchType", false},
    {colTableExtendedSearch, "colTableExtendedSearch", "Extended", bdSearch, K::Check,
     "ExtendedSearch", true, TblP_ExtendedSearch, &TZKTable::ExtendedSearch},
    {colTableSearchFieldsPerRow, "colTableSearchFieldsPerRow", "Fields Per Row", bdSearch, K::Spin,
     "SearchFieldsPerRow", false},
    {colTableAdvancedSearch, "colTableAdvancedSearch", "Advanced", bdSearch, K::Check,
     "AdvancedSearch", true, TblP_AdvancedSearch, &TZKTable::AdvancedSearch},
    {colTableSearchModal, "colTableSearchModal", "Modal", bdSearch, K::Check,
     "SearchModal", true, TblP_SearchModal, &TZKTable::SearchModal},
    {colTableSearchHighlight, "colTableSearchHighlight", "Highlight", bdSearch, K::Check,
     "SearchHighlight", true, TblP_SearchHighlight, &TZKTable::SearchHighlight},
    {colAuditTrail, "colAuditTrail", "Audit Trail", bdAudit, K::Check,
     "AuditTrail", true, TblP_AuditTrail, &TZKTable::AuditTrail},
    {colEmailOnAdd, "colEmailOnAdd", "On Add", bdEmail, K::Check,
     "EmailOnAdd", true, TblP_EmailOnAdd, &TZKTable::EmailOnAdd},
    {colEmailOnDelete, "colEmailOnDelete", "On Delete", bdEmail, K::Check,
     "EmailOnDelete", true, TblP_EmailOnDelete, &TZKTable::EmailOnDelete},
    {colEmailOnEdit, "colEmailOnEdit", "On Edit", bdEmail, K::Check,
     "EmailOnEdit", true, TblP_EmailOnEdit, &TZKTable::EmailOnEdit},
};

}  // namespace

QList<TGridColumn> TableGridColumns() {
  QList<TGridColumn> columns;
  for (const TColumnDef& def : Columns) {
    TGridColumn column = GridColumn(def.Id, def.Name, def.Caption, def.Band, def.Kind);
    if (def.Id == colTableSearchType) column.Items = {"NONE", "BASIC", "ADVANCED", "BOTH"};
    // Search and its type are never shown.
    column.Visible = def.Id != colTableSearch && def.Id != colTableSearchType;
    // One default object per project: a folder has no default of its own.
    column.FolderAggregate = def.Id != colDefault && def.Id != colTableSearch;
    // Appending in table order makes a column's place in the list equal to its id, which is what
    // SetCell and Text are given as the column number.
    columns << column;
  }
  return columns;
}

QList<TGridBand> TableGridBands() {
  return GridBands({"Table", "General", "List", "View", "Add", "Delete", "Edit", "Multi-Update", "Search", "Audit Trail",
                    "Email Notification"});
}

// There is no range check, so AColumn must be from 0 to TableColumnCount - 1.
QString TableColumnProperty(int AColumn) { return QLatin1String(Columns[AColumn].Property); }

// Built on the first call and shared afterwards. Default is left out because a folder has no
// default of its own, and Search because it has no getter, so WriteObjectRow puts nothing in its
// cells that could be summed up. A QSet has no fixed order, so callers must not depend on the
// sequence of the columns.
const QSet<int>& TableCheckColumns() {
  static const QSet<int> set = [] {
    QSet<int> s;
    for (const TColumnDef& def : Columns)
      if (def.Kind == K::Check && def.Id != colDefault && def.Id != colTableSearch) s << def.Id;
    return s;
  }();
  return set;
}

const QSet<int>& ReportColumns() {
  static const QSet<int> set{colGenerate, colTableCaption, colDefault, colFilter, colTableSort};
  return set;
}

// The collection counts from 1, the returned list from 0. A null table or a null field collection
// ends as count 0 and gives an empty list. Items are passed on unchecked, so whoever walks the
// list tests each field, as GetTableSortClause does.
QList<TZKField> TableFields(const TZKTable& ATable) {
  QList<TZKField> result;
  TZKFields fields = ATable ? ATable.Fields() : TZKFields();
  const int count = fields ? fields.Count() : 0;
  result.reserve(count);
  for (int i = 1; i <= count; ++i) result << fields.ItemByIndex(i);
  return result;
}

// An object without a field collection gives an empty clause; otherwise the fields are listed and
// the other overload does the work. Callers that already hold the list can call that one directly
// and save a second walk.
QString GetTableSortClause(const TZKTable& ATable, const QString& AQuoteStart, const QString& AQuoteEnd) {
  if (!ATable || !ATable.Fields()) return {};
  return GetTableSortClause(TableFields(ATable), AQuoteStart, AQuoteEnd);
}

// Puts each sort field into the slot of its position, then joins the slots in ascending order, so
// the order of AFields matters only between fields that claim the same position. With quotes [ and
// ], Name at position 2 with order "ASC" and Id at position 1 with order "DESC" give "[Id] DESC,
// [Name] ASC".
QString GetTableSortClause(const QList<TZKField>& AFields, const QString& AQuoteStart, const QString& AQuoteEnd) {
  // Seven slots let positions 1 to 6 be used as indexes directly; slot 0 stays unused. A null
  // string marks a free slot.
  QString byPosition[7];
  QString order[7];
  for (const TZKField& field : AFields) {
    if (!field) continue;
    const int seq = field.SortSeq();
    if (seq < 1 || seq > 6 || !byPosition[seq].isNull()) continue;  // the first field of a position
    QString name = field.FieldName();
    // A closing quote inside a name would end the quoted name early, so it is doubled: with [ and
    // ], the name a]b becomes [a]]b].
    if (!AQuoteEnd.isEmpty()) name.replace(AQuoteEnd, AQuoteEnd + AQuoteEnd);
    byPosition[seq] = AQuoteStart + name + AQuoteEnd;
    order[seq] = field.SortOrder();
  }
  QStringList parts;
  // Gaps are passed over, so positions 1 and 3 alone still give two parts with a single comma
  // between them.
  for (int seq = 1; seq <= 6; ++seq)
    if (!byPosition[seq].isNull()) parts << byPosition[seq] + " " + order[seq];
  return parts.join(", ");
}

// Rewrites an existing row in place and leaves the folder's cells alone; these need
// UpdateFolderRows or UpdateAllFolderRows afterwards.
void WriteObjectRow(TTreeGridModel* AGrid, TTreeGridNode* ARow, const TZKTable& ATable, const QString& ASortClause,
                    bool AWithSearchTexts) {
  const QString type = ATable.TableType();
  const bool editable = type != QLatin1String("REPORT");
  // A property that does not apply to the object's kind reads False, as it reads Null by name.
  const unsigned kind = PmKindMaskOf(type, editable ? QString() : ATable.ReportType());
  AGrid->SetCell(ARow, colTableName, ATable.TableName());
  for (const TColumnDef& def : Columns) {
    if (!def.Get) continue;
    // The getter is called last, only when the column is open to this object and the property
    // applies to its kind. For a report, Inline Add is gated and reads False whatever is stored,
    // while Generate is not gated and depends on the kind mask and the stored value.
    const bool value = (editable || !def.Gated) && (TableAppliesTo[def.Index] & kind) && (ATable.*def.Get)();
    AGrid->SetCell(ARow, def.Id, BoolToText(value));
  }
  AGrid->SetCell(ARow, colTableCaption, ATable.Caption());
  AGrid->SetCell(ARow, colFilter, ATable.Filter());
  AGrid->SetCell(ARow, colTableSort, ASortClause);
  // Without the flag these three cells keep what they held before. Reports get empty texts and a 0
  // instead of their stored values.
  if (AWithSearchTexts) {
    AGrid->SetCell(ARow, colTableSearchDefault, editable ? ATable.SearchDefault() : QString());
    AGrid->SetCell(ARow, colTableSearchType, editable ? ATable.SearchType() : QString());
    AGrid->SetCell(ARow, colTableSearchFieldsPerRow, QString::number(editable ? ATable.SearchFieldsPerRow() : 0));
  }
  AGrid->SetPicture(ARow, ObjectPicture(ATable));
}

// Counts the rows reading exactly "True" among each folder's direct children. The first one turns
// the result from "False" to mixed, and only a full count turns it to "True": 2 of 3 rows stay
// mixed, 3 of 3 give "True".
void UpdateFolderRows(TTreeGridModel* AGrid, int AColumn) {
  TTreeGridNode* root = AGrid->Root();
  for (int f = 0; f < root->ChildCount(); ++f) {
    TTreeGridNode* folder = root->Child(f);
    QString value = QStringLiteral("False");
    int on = 0;
    for (int i = 0; i < folder->ChildCount(); ++i) {
      if (folder->Child(i)->Text(AColumn) == QLatin1String("True")) {
        value = MixedCheckValue;
        ++on;
      }
    }
    // The test on > 0 keeps an empty folder at "False", since 0 would otherwise equal its child
    // count.
    if (on > 0 && on == folder->ChildCount()) value = QStringLiteral("True");
    AGrid->SetCell(folder, AColumn, value);
  }
}

// Covers only the columns of TableCheckColumns, so the folder cells of Default and Search are not
// touched. The update bracket groups the many cell writes into one change of the grid.
void UpdateAllFolderRows(TTreeGridModel* AGrid) {
  AGrid->BeginUpdate();
  for (int column : TableCheckColumns()) UpdateFolderRows(AGrid, column);
  AGrid->EndUpdate();
}

TTreeGridNode* FindFolderRow(TTreeGridModel* AGrid, const QString& ACaption) {
  return AGrid->FindChild(nullptr, ACaption, Qt::CaseInsensitive);
}

// The search stays inside the one folder, so a row of the same name elsewhere is not returned. A
// missing folder must end here: a null parent is what FindFolderRow passes to search the folder
// captions, and the object name would be compared with those.
TTreeGridNode* FindObjectRow(TTreeGridModel* AGrid, const QString& AFolderCaption, const QString& AName) {
  TTreeGridNode* folder = FindFolderRow(AGrid, AFolderCaption);
  return folder ? AGrid->FindChild(folder, AName, Qt::CaseInsensitive) : nullptr;
}

// Does nothing when the database has no table collection. Afterwards the orders are distinct as
// long as each object has one row at most, and each folder has merely redistributed the numbers
// its own objects held.
void ApplyTableGridOrder(TTreeGridModel* AGrid, const TZKDatabase& ADatabase) {
  TZKTables tables = ADatabase.Tables();
  if (!tables) return;
  // First 1..n in the model's order, so that equal orders cannot hide a move; the order of
  // the objects among each other stays as it was.
  QList<TZKTable> all;
  // All handles are collected before the first number is written, so the walk does not depend on
  // what a changed display order does to the collection.
  for (int i = 1, count = tables.Count(); i <= count; ++i) all << tables.ItemByIndex(i);
  for (int i = 0; i < all.size(); ++i)
    if (all[i]) all[i].SetDisplayOrder(i + 1);
  // Then each folder's numbers go to its rows in the grid's order; other folders keep theirs.
  TTreeGridNode* root = AGrid->Root();
  // Example: A, B, C and D hold 1 to 4, and one folder shows C above A. Its orders are read as 3
  // and 1, sorted to 1 and 3, and handed out by row, so C gets 1 and A gets 3 while B and D keep 2
  // and 4.
  for (int f = 0; f < root->ChildCount(); ++f) {
    TTreeGridNode* folder = root->Child(f);
    QList<int> orders;
    QList<TZKTable> objects;
    for (int i = 0; i < folder->ChildCount(); ++i) {
      // The object is found by the text of its name cell, so that cell must match the name in the
      // model. A row without an object is skipped and uses up no number.
      TZKTable table = tables.Item(folder->Child(i)->Text(colTableName));
      if (!table) continue;
      objects << table;
      orders << table.DisplayOrder();
    }
    std::sort(orders.begin(), orders.end());
    // Both lists grew together in the loop above, so there is exactly one number for each object.
    for (int i = 0; i < objects.size(); ++i) objects[i].SetDisplayOrder(orders.at(i));
  }
}
