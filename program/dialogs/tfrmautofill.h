#pragma once
// The auto-fill dialog: one row per target field of the table, each with the lookup table's
// source field it takes its value from (chosen from the caller's list). The caller fills it,
// runs it and reads the pairs on OK.
#include <QDialog>
#include <QList>
#include <QStringList>

#include "program/core/tlookupsettings.h"

class QTreeWidget;

class TfrmAutoFill : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAutoFill(QWidget* AParent = nullptr);
  void SetColumnCaptions(const QString& ATarget, const QString& ASource);
  // The source fields a row may take (an empty entry leaves a row without one).
  void SetSourceItems(const QStringList& AItems);
  QStringList SourceItems() const { return FSources; }
  void AddRow(const QString& ATarget, const QString& ASource);
  int RowCount() const;
  // A source outside the list is not taken: the row keeps what it had.
  void SetSource(int ARow, const QString& ASource);
  // The rows with both a target and a source, in row order.
  QList<TAutoFillPair> Pairs() const;
  bool Execute();
  QTreeWidget* tlAutoFill() const { return FRows; }

 private:
  QTreeWidget* FRows;
  QStringList FSources;
};
