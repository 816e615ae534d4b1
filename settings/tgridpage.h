#pragma once
// The grid page of the main window: the Tables, Fields, Table, Charts, Code and Unsupported
// Fields tabs with their grids, the chart inspector and the code tree and editor.
#include <QList>
#include <QTimer>
#include <QWidget>

#include "projectmodel/wrappers/tzktable.h"

class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class TAppState;

class TGridPage : public QWidget {
  Q_OBJECT
 public:
  TGridPage(TAppState& AState, QWidget* AParent);

  enum TTab { gtTables, gtFields, gtTable, gtCharts, gtCode, gtUnsupported };
  TTab CurrentTab() const;

  // The grids' column positions by fixed column id (-1: no such column), recorded at start.
  void UpdateTableGridIndexes();
  void UpdateFieldGridIndexes();
  const QList<int>& TableColumnIndex() const { return FTableColumnIndex; }
  const QList<int>& FieldColumnIndex() const { return FFieldColumnIndex; }
  // The auto-update values the field grid offers: an empty entry, then the registry's list.
  void LoadAutoUpdateValues();
  QStringList AutoUpdateValues() const;
  // The code base's tree on the Code tab, from the base folder (empty when unreadable).
  void LoadCodeBase();
  // The chart inspector's type row from the state's chart types.
  void LoadChartTypes();
  void SetWordWrap(bool AWrap);
  void SetEditorPixelSize(int ASize);

  // Shows the page of AIndex when its tab is visible, else the first visible one.
  void RestorePage(int AIndex);
  // Only the Tables tab, shown; false (nothing changed) while the table grid is empty.
  bool ShowTablesOnly();
  // The chart page control on its first tab.
  void ShowFirstChartTab();
  // The table grid or one of its children has the focus.
  bool TableGridHasFocus() const;

  void LoadCharts(const TZKTable& ATable);
  void StoreEditedCode();

 signals:
  void TabChanged();

 private:
  TAppState& FState;
  QTabWidget* pcGrid;
  QWidget* tabTables;
  QWidget* tabFields;
  QWidget* tabTable;
  QWidget* tabCharts;
  QWidget* tabCode;
  QWidget* tabUnsupported;
  QTreeWidget* tlTables;
  QTreeWidget* tlFields;
  QTreeWidget* UnSupFieldGrid;
  QComboBox* cbAutoUpdateValue;
  QTabWidget* pcChart;
  QComboBox* cbChartType;
  QTreeWidget* tvEvents;
  QPlainTextEdit* smEvent;
  QTimer Timer3;  // stores the code being edited
  QList<int> FTableColumnIndex;
  QList<int> FFieldColumnIndex;
};
