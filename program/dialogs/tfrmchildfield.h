#pragma once
// The child fields dialog: the children of a parent lookup field, one column each, with the
// child field, its edit tag, lookup table, link field, display fields 1-4 and filter field.
// The caller gives the records and the lists of the first three rows; the dialog lists the
// focused record's lookup table fields (LinkFields) for the other six.
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

#include "program/core/tlookupsettings.h"

class QTableWidget;

class TfrmChildField : public QDialog {
  Q_OBJECT
 public:
  // The rows in their order.
  enum TRow { rField, rEditTag, rLookupTable, rLinkField, rDisplayField1, rDisplayField4 = rDisplayField1 + 3, rFilterField, rCount };

  explicit TfrmChildField(QWidget* AParent = nullptr);
  void SetRecords(const QList<TChildField>& ARecords);
  QList<TChildField> Records() const;
  int RecordCount() const;
  // The lists of the Child field, Edit tag and Table name rows.
  void SetItems(TRow ARow, const QStringList& AItems);
  // The fields a lookup table links by (the lists of the six field rows).
  std::function<QStringList(const QString& ATable)> LinkFields;
  // The list a row of the focused record offers.
  QStringList Items(TRow ARow) const;
  // Fills the six field lists from the focused record's lookup table (empty without one).
  void LoadLookupTableFields();

  QString Value(int ARecord, TRow ARow) const;
  // A value outside the row's list is not taken; choosing another table refills the lists.
  void SetValue(int ARecord, TRow ARow, const QString& AValue);
  void FocusRecord(int ARecord);
  int FocusedRecord() const;
  // Blanks the focused record, or every record (they stay, blank).
  void RemoveCurrentField();
  void btnClearClick();
  bool Execute();

  QTableWidget* vgChildField() const { return FGrid; }
  // The grid's row of a data row: the grid shows the category rows "Lookup Table" and
  // "Display Fields" between them. A category row is no data row (-1).
  static int GridRow(TRow ARow);
  static int DataRow(int AGridRow);

 private:
  QTableWidget* FGrid;
  QStringList FItems[rCount];
};
