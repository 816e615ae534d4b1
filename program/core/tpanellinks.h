#pragma once
// What two panels ask of each other, so that neither includes the other: the object tree and
// the grid page meet here, and the main window joins them.
#include <QString>
#include <QStringList>

class TTreeGridModel;
class TTreeGridNode;
class TZKTable;

// What the tree asks of the grid page (the settings subsystem implements it).
class TObjectTreeGrids {
 public:
  virtual ~TObjectTreeGrids() = default;
  virtual TTreeGridModel* TableGridModel() = 0;
  virtual void ShowTableGrid() = 0;
  virtual void LoadTableOptions() = 0;
  // The object name the Table tab shows.
  virtual QString TableOptionsName() const = 0;
  virtual void FillFieldGrid(const QString& ATableName, bool AClearFirst) = 0;
  virtual int FieldGridRowCount() const = 0;
  virtual void BeginFieldGridUpdate() = 0;
  virtual void EndFieldGridUpdate() = 0;
  // Focuses the field row of that name and runs its focus handler; false without one.
  virtual bool FocusFieldRow(const QString& AFieldName) = 0;
  // The tabs an object shows, the field grid fitted, the grids page in front.
  virtual void ShowObjectPages(const TZKTable& ATable, bool AObjectNode) = 0;
  // Open in-place editors write their values (before a rebuild or a save).
  virtual void PostEditors() = 0;
  // The index of the tab shown, -1 for none.
  virtual int CurrentPageIndex() const = 0;
  // The Fields or the Code tab is in front of the grids page.
  virtual bool WorkingOnFieldsOrCode() const = 0;
};

// What the grid page asks of the object tree (the Database dock implements it).
class TObjectTreeLink {
 public:
  virtual ~TObjectTreeLink() = default;
  // The grid page the tree fills and asks.
  virtual void SetGrids(TObjectTreeGrids* AGrids) = 0;
  // Selects a folder, object or field node without running the selection handling.
  virtual void SelectQuietly(const QString& AFolder, const QString& AObject = {}, const QString& AField = {}) = 0;
  // A field node's picture after its key flag changed.
  virtual void SetFieldNodeKey(const QString& AObject, const QString& AField, bool AKey) = 0;
  // The generate boxes of all object nodes (AName empty) or of the first one of that name.
  virtual void UpdateGenerateStates(const QString& AName) = 0;
  // The nodes of a folder (by caption) or, with "FIELD", of the selected object's fields.
  virtual void UpdateTreeViewOrder(const QString& AType) = 0;
  // An object's grid row again, with its tree node.
  virtual void RefreshObject(const TZKTable& ATable, TTreeGridNode* ARow) = 0;
  // While set, the tree ignores its own selection changes.
  virtual void SetTreeUpdating(bool AUpdating) = 0;
};

// What the grid page asks of the Code tab it hosts (the code panel implements it).
class TCodeTabLink {
 public:
  virtual ~TCodeTabLink() = default;
  // The code base's tree from the base folder; without a readable one a message, then an
  // empty, read-only tab.
  virtual void LoadCodeBase() = 0;
  virtual void SetWordWrap(bool AWrap) = 0;
  virtual void SetEditorPixelSize(int ASize) = 0;
  // Stores an edit still waiting for its delay (before a save, a table change, a rebuild).
  virtual void FlushCode() = 0;
};

// What the grid page asks of the Charts tab it hosts (the charts panel implements it).
class TChartsTabLink {
 public:
  virtual ~TChartsTabLink() = default;
  // The field lists and the chart list of a summary or crosstab report, its first chart shown.
  virtual void LoadCharts(const TZKTable& ATable) = 0;
  // The names the inspector's Chart type row offers, in the type list's order.
  virtual void SetChartTypeItems(const QStringList& ANames) = 0;
  // The chart pages on their first page.
  virtual void ShowFirstChartPage() = 0;
};
