#pragma once
// The crosstab dialog: a crosstab report's name, the table or view it reads, up to six row
// headings, one column heading (with a date interval for a date field), up to four value
// fields each with a summary function, and the summary options. Like the report wizard it
// never writes the project: its caller loads it (SetValues), runs Execute and writes Values().
#include <QDialog>

#include "program/core/treportsettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TAppState;

class TfrmCrosstab : public QDialog {
  Q_OBJECT
 public:
  enum TPage { pgGeneral, pgRows, pgColumn, pgValue };
  // The field boxes by number: rows 0-5, the column 6, the values 7-10.
  static constexpr int kColumnBox = 6, kFirstValueBox = 7, kBoxCount = 11;
  explicit TfrmCrosstab(TAppState& AState, QWidget* AParent = nullptr);

  bool Execute();
  QString ReportName() const;
  void SetReportName(const QString& AName);
  const QString& TableName() const { return FTableName; }
  // Selects the table's item while the table box is enabled (which resets the choices and
  // reads its fields).
  void SetTableName(const QString& AName);
  const TTypedNames& AvailableFields() const { return FAvailable; }

  // The controls' values; SetValues sets the boxes without their change checks (loading).
  TCrosstabValues Values() const;
  void SetValues(const TCrosstabValues& AValues);
  // A field box's text as chosen by the user: checked for duplicates (a refused text leaves
  // the box empty), then the summary box or the column page follows.
  void ChooseField(int ABox, const QString& AText);
  // The items of a field box's list when it drops down.
  QStringList FreeFieldItems() const;

  QTabWidget* pcCrosstab;
  QLineEdit* edName;
  QComboBox* cbTable;
  QComboBox* cbField[kBoxCount];
  QPushButton* btnRowOrder[6];
  QCheckBox* chkRowSummary[6];
  QCheckBox* chkShowEmptyRows;
  QPushButton* btnColumnOrder;
  QLabel* lbInterval;
  QComboBox* cbInterval;
  QCheckBox* chkYearFilter;
  QComboBox* cbFunction[4];
  QCheckBox* chkRowSums;
  QCheckBox* chkGrandSummary;
  QCheckBox* chkPageSummary;

  // OK's checks: the first that fails shows its page and message and focuses its control.
  void done(int AResult) override;
  QWidget* FocusOf(TCrosstabControl AControl) const;

 private:
  void TableChanged(int AIndex);
  void ResetChoices();
  void RefillFunctions(int AValue);
  void UpdateOptions();
  void UpdateColumnPage();
  int FieldType(const QString& AName) const;
  TAppState& S;
  QString FTableName;
  TTypedNames FAvailable;
  QString FStartName;
  bool FLoading = false;
};
