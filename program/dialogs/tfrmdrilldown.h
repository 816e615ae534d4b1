#pragma once
// The drill-down dialog: the detail report a report field (or a chart) links to and the pairs
// of fields that filter it, a field of the current report with a field of the detail report.
// It reads the project model and writes nothing to it; the caller writes the three values.
#include <QDialog>
#include <QStringList>

#include "projectmodel/api/tzkfield.h"

class QComboBox;
class QTableWidget;
class TAppState;

class TfrmDrillDown : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmDrillDown(TAppState& AState, QWidget* AParent = nullptr);

  // The values as the caller stores them: the lists joined by "||", entry i of one belonging to
  // entry i of the other. Reading the lists takes the grid's complete pairs (and keeps them).
  QString DetailReport;
  QString SourceFields();
  QString TargetFields();
  void SetSourceFields(const QString& AText) { FSourceFields = AText; }
  void SetTargetFields(const QString& AText) { FTargetFields = AText; }

  // The current object must stay current while the dialog is open.
  bool Execute();
  // A detail report chosen in the box (its text).
  void ChooseDetailReport(const QString& AName);

  // The field grid's detail-report cell for a field of the current report: on OK the link is
  // stored on the field, the detail report is generated and its target fields become its
  // drill-down parameters. ADetail: the detail report's name when one was chosen.
  static bool EditFieldDrillDown(TAppState& AState, const TZKField& AField, QWidget* AParent, QString* ADetail);

  QComboBox* cbDetailReport;
  QTableWidget* grdFields;
  // The drop-down of a cell (column 0 source, 1 target).
  QComboBox* CellBox(int ARow, int AColumn) const;

 private:
  void LoadGrid();
  QString Pairs(int AColumn);
  TAppState& S;
  QString FSourceFields;
  QString FTargetFields;
  bool FLoading = false;
};
