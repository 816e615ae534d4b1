#pragma once
// The table grid's columns and rows: what the object tree's rebuild writes into each row and
// what every refresh of the grid rewrites. Columns are addressed by these ids, which are the
// columns' numbers in the grid's model, never by a number written at the place of use.
#include <QList>
#include <QSet>
#include <QString>

#include "projectmodel/api/tzkdatabase.h"
#include "libs/ui/ttreegridmodel.h"

enum TTableColumn : int {
  colTableName, colGenerate, colTableCaption, colFilter, colTableSort, colDefault, colInlineAdd, colInlineCopy,
  colInlineEdit, colGridAdd, colGridEdit, colDetailAdd, colDetailEdit, colDetailView, colMultipleDetailTables,
  colDetailRecordCount, colSequenceNo, colSearchCriteria, colTableView, colTableViewModal, colTableAdd, colTableCopy,
  colTableAddCaptcha, colTableAddConfirm, colTableAddModal, colTableDelete, colTableDeleteModal, colTableEdit,
  colTableEditCaptcha, colTableEditConfirm, colCheckConflicts, colTableEditModal, colTableMultiUpdate,
  colMultiUpdateConfirm, colTableMultiUpdateModal, colTableSearch, colTableQuickSearch, colTableSearchDefault,
  colTableSearchType, colTableExtendedSearch, colTableSearchFieldsPerRow, colTableAdvancedSearch, colTableSearchModal,
  colTableSearchHighlight, colAuditTrail, colEmailOnAdd, colEmailOnDelete, colEmailOnEdit,
  TableColumnCount
};

// The value every folder cell starts from that is neither all nor none of its rows.
inline const QString MixedCheckValue;

// The grid's columns and bands, with the component property behind each column (empty for
// Table Name, Sort and the hidden Search column).
QList<TGridColumn> TableGridColumns();
QList<TGridBand> TableGridBands();
QString TableColumnProperty(int AColumn);
// The check columns a folder click sets as a whole, and the settings reports keep.
const QSet<int>& TableCheckColumns();
const QSet<int>& ReportColumns();

// The sort clause of an object: its sort fields (positions 1 to 6) quoted with the
// database's quotes, each followed by its order, joined by ", ".
QString GetTableSortClause(const TZKTable& ATable, const QString& AQuoteStart, const QString& AQuoteEnd);
// The same of the object's fields, in their order, as TableFields gives them.
QString GetTableSortClause(const QList<TZKField>& AFields, const QString& AQuoteStart, const QString& AQuoteEnd);
// The object's fields in their order (none for a null object).
QList<TZKField> TableFields(const TZKTable& ATable);

// Writes an object's cells into its grid row. AWithSearchTexts also writes the search
// default, type and fields per row, which only the row's builder writes.
void WriteObjectRow(TTreeGridModel* AGrid, TTreeGridNode* ARow, const TZKTable& ATable, const QString& ASortClause,
                    bool AWithSearchTexts);
// A folder's cell of AColumn: "True" when it has rows and all read "True", "False" when
// none does, the mixed value otherwise.
void UpdateFolderRows(TTreeGridModel* AGrid, int AColumn);
void UpdateAllFolderRows(TTreeGridModel* AGrid);
// The folder row of a caption (ignoring case) and an object row by name (ignoring case).
TTreeGridNode* FindFolderRow(TTreeGridModel* AGrid, const QString& ACaption);
TTreeGridNode* FindObjectRow(TTreeGridModel* AGrid, const QString& AFolderCaption, const QString& AName);

// Gives each folder's objects the folder's display orders in the grid's row order.
void ApplyTableGridOrder(TTreeGridModel* AGrid, const TZKDatabase& ADatabase);
