#pragma once
// The series fields dialog of a multi-series or combination chart: one row per series with
// its value field, summary function, Y axis (dual-Y types) and render style (combinations).
#include <QDialog>

#include "projectmodel/api/tzkchart.h"

class QLabel;
class QTableWidget;
class TAppState;

enum TChartType { ctMultiSeries, ctCombination, ctCandlestick };

class TfrmChartFields : public QDialog {
  Q_OBJECT
 public:
  enum TColumn { colSeries, colFieldName, colSummary, colYAxis, colRenderAs, colId };

  explicit TfrmChartFields(TAppState& AState, QWidget* AParent = nullptr);

  int ChartType = 0;  // set before SetMode
  QString ReportName;
  QString HelpPage;
  TChartType Mode() const { return FMode; }
  void SetMode(TChartType AMode);
  // One row per field of that object, its numeric fields as the Field Name items.
  void SetTableName(const QString& AName);
  QString TableName() const { return FTableName; }
  bool Execute();

  // The chart's series into the rows; the rows with a field back into the chart, answering
  // the field names as comma text.
  void LoadSeries(const TZKChart& AChart);
  QString StoreSeries(const TZKChart& AChart) const;

  QTableWidget* Grid() const { return tlFields; }
  // A cell's text, and setting it as the user does (with the defaults that follow a field).
  QString Cell(int ARow, int AColumn) const;
  void SetCell(int ARow, int AColumn, const QString& AText);

 protected:
  void showEvent(QShowEvent* AEvent) override;

 private:
  void tlFieldsEditValueChanged(int ARow, int AColumn);
  void PutCell(int ARow, int AColumn, const QString& AText);
  QString ModeCaption() const;

  TAppState& FState;
  TChartType FMode = ctMultiSeries;
  QString FTableName;
  QStringList FFieldItems;
  QStringList FRenderItems;
  QTableWidget* tlFields;
};
