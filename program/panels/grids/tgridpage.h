#pragma once
// The grid page of the main window: the Tables, Fields, Table, Charts, Code and Unsupported
// Fields tabs with their grids, the chart inspector and the code tree and editor.
#include <QList>
#include <functional>
#include <QTimer>
#include <QWidget>

#include "program/core/tactionrows.h"
#include "program/core/tpanellinks.h"
#include "projectmodel/api/tzktable.h"
#include "program/panels/grids/tfieldgridrules.h"
#include "program/panels/grids/ttablegridrules.h"
#include "libs/ui/ttreegridmodel.h"

class QComboBox;
class QMenu;
class TTreeGrid;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class TAppState;
class TUnsupportedPage;

class TGridPage : public QWidget, public TObjectTreeGrids {
  Q_OBJECT
 public:
  TGridPage(TAppState& AState, QWidget* AParent);
  ~TGridPage() override;
  // The object tree the grids keep in step with (set once by the main window).
  void SetObjectTree(TObjectTreeLink* ATree);

  // What the object tree asks of the grids.
  TTreeGridModel* TableGridModel() override { return &FTables; }
  void ShowTableGrid() override;
  void LoadTableOptions() override;
  QString TableOptionsName() const override { return FOptionsTableName; }
  void FillFieldGrid(const QString& ATableName, bool AClearFirst) override;
  int FieldGridRowCount() const override { return FFields.RowCount(); }
  void BeginFieldGridUpdate() override;
  void EndFieldGridUpdate() override;
  bool FocusFieldRow(const QString& AFieldName) override;
  void ShowObjectPages(const TZKTable& ATable, bool AObjectNode) override;
  void PostEditors() override;
  int CurrentPageIndex() const override { return int(CurrentTab()); }
  bool WorkingOnFieldsOrCode() const override;

  // Grid events.
  void tlTablesFocusedNodeChanged(TTreeGridNode* ANode);
  void tlTablesFocusedColumnChanged(int AColumn);
  void tlTablesEndDrag();
  void tlFieldsFocusedNodeChanged(TTreeGridNode* ANode);
  void tlFieldsFocusedColumnChanged(int AColumn);
  void tlFieldsEndDrag();
  // "Set field properties...": the ticked settings of the field settings dialog for every selected field.
  void dxBarBtnSetFieldPropClick();
  void TableButtonClicked(TTreeGridNode* ARow, int AColumn);
  void FieldButtonClicked(TTreeGridNode* ARow, int AColumn);
  void FieldGridSetAll(bool AValue);
  // The grid page's own commands.
  TActionRowList ActionRows();
  // The row menu's items: the commands of the window's table (without it the menu is empty).
  void SetActions(TActionRows& ARows);
  // The row menu's items enabled for the selected rows.
  void FieldGridMultiSelectPopupMenuPopup();
  QMenu* FieldRowMenu() const { return FieldGridMultiSelectPopupMenu; }
  // The multi-language property editor on property AId (the main window opens it).
  void ShowPropertyEditor(int AId);
  // The table grid's row of an object from the project again (empty name: every row), its
  // folder's cells recomputed.
  void RefreshObjectRows(const QString& AName);
  // The operator lists of the current field again, and its row's operator cells from the
  // field (its lookup's sort setting changed what it offers).
  void RefreshSearchOperators();
  // The field grid's Edit Tag cells from the project ("NO" shows as empty).
  void RefreshEditTagColumn();
  // The focused field row's Edit Tag or View Tag cell (a tag panel wrote the kind).
  void SetFocusedFieldTag(bool AEditTag, const QString& AKind);

  TTreeGrid* TableGrid() const { return tlTables; }
  // The Table tab's page, which the main window fills with the table options panel, and what
  // loads that panel when the current object changes.
  QWidget* TablePage() const { return tabTable; }
  std::function<void()> OnLoadTableOptions;
  TTreeGrid* FieldGrid() const { return tlFields; }
  TTreeGridModel& FieldModel() { return FFields; }
  TTreeGridModel& UnsupportedModel() { return FUnsupported; }
  TTreeGrid* UnsupportedGrid() const;
  TTableGridRules& TableRules() { return FTableRules; }
  TFieldGridRules& FieldRules() { return FFieldRules; }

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
  // The Code tab's widget, placed into the tab; the calls below reach it.
  void SetCodeTab(QWidget* AWidget, TCodeTabLink* ATab);
  // The Charts tab's panel, hosted in the Charts tab.
  void SetChartsTab(QWidget* AWidget, TChartsTabLink* ATab);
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
  // The grids page is to be in front of the settings area.
  void GridsPageRequested();
  // The multi-language property editor is asked for, on property AId.
  void PropertyEditorRequested(int AId);
  // A command of another panel is asked for.
  void CommandTriggered(TActionId AId);
  // Another field row got the focus: its Edit Tag, View Tag, Data Type and Edit cells, which
  // the tag panels' toolbars follow.
  void FieldRowFocused(const QString& AEditTag, const QString& AViewTag, const QString& ADataType, const QString& AEdit);
  // The focused row's Edit Tag or View Tag was chosen in the grid, or its Ext. Search toggled:
  // the tag panels are rebuilt from its cells as for a focus.
  void FieldTagsChanged(const QString& AEditTag, const QString& AViewTag, const QString& ADataType, const QString& AEdit);

 private:
  // Opens the in-place list of a list cell and drops it down.
  void OpenCellList(TTreeGridNode* ARow, int AColumn);
  void TagsChanged(TTreeGridNode* ARow);
  TAppState& FState;
  QTabWidget* pcGrid;
  QWidget* tabTables;
  QWidget* tabFields;
  QWidget* tabTable;
  QWidget* tabCharts;
  QWidget* tabCode;
  TUnsupportedPage* tabUnsupported;
  TTreeGridModel FTables;
  TTreeGridModel FFields;
  TTreeGridModel FUnsupported;
  TTreeGrid* tlTables;
  TTreeGrid* tlFields;
  QMenu* TableGridPopupMenu;
  QMenu* FieldGridPopupMenu;
  QMenu* FieldGridMultiSelectPopupMenu;
  TActionRows* FActions = nullptr;
  TObjectTreeLink* FTree = nullptr;
  TTableGridRules FTableRules;
  TFieldGridRules FFieldRules;
  QString FOptionsTableName;
  QComboBox* cbAutoUpdateValue;
  QComboBox* cbChartType;
  TCodeTabLink* FCodeTab = nullptr;  // the Code tab's own panel, which the main window adds
  TChartsTabLink* FChartsTab = nullptr;  // the Charts tab's own panel
  QList<int> FTableColumnIndex;
  QList<int> FFieldColumnIndex;
};
