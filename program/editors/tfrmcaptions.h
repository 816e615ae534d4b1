#pragma once
// The caption editor of a multi-language project ("Unicode Property Editor"): for one
// translatable property at a time (table and field captions, chart titles, menu texts, the
// site title ...) a grid with one row per object and one column per language of the project,
// written into the component's caption store. Switching properties, exporting and closing
// save the shown property after a question when something changed.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "program/dialogs/tlanguages.h"
#include "libs/ui/tformplacement.h"

class QAction;
class QLineEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TAppState;
class TTreeGrid;
class TTreeGridModel;
class TTreeGridNode;
class TZKTable;

// One editable cell: the object, the field or chart, the property (for a menu row the menu
// item's id) and the language it stands for.
struct TCellProp {
  QString TableName;
  QString FieldName;
  QString PropId;
  QString LangId;
};

class TfrmCaptions : public QDialog {
  Q_OBJECT
 public:
  // Row pictures of the dialog.
  enum {
    imgTable = 0, imgField = 1, imgMenu = 4, imgImportedMenu = 5, imgView = 6, imgCustomView = 7, imgReport = 8,
    imgValue = 9, imgPage = 10, imgCrosstab = 13, imgChart = 15, imgCustomReport = 16, imgLinkTable = 19,
    imgDashboard = 20
  };
  // The property names of the ids 1 to 19 (empty for another id).
  static QString PropertyName(int AId);

  explicit TfrmCaptions(TAppState& AState, QWidget* AParent = nullptr);
  ~TfrmCaptions() override;

  // Runs the dialog modally (through the dialog service); it has no OK button.
  bool Execute();

  // Selects the property node whose caption equals ACaption ignoring case, which loads it;
  // false when there is none.
  bool SelectProperty(const QString& ACaption);
  // The selected property's id; 0 without one.
  int PropertyId() const;

  void LoadProperty(int AId);
  // Asks and writes the texts of property AId when the grid changed since it was loaded.
  void SaveProperty(int AId);
  // Whether the store holds customised texts of property AId (drawn bold in the tree).
  bool IsCustomised(int AId) const;

  void miResetClick();
  void miImportClick();
  void miExportClick();
  void miFindCurChange(const QString& AText);
  void miNextClick();
  void miPrevClick();
  void miFindExit();
  void miFullExpandClick();
  void miFullCollapseClick();

  // The languages shown, in column order (column j + 1 is language j).
  const QList<TLangProp>& Languages() const { return FLanguages; }
  // The cell data of a grid cell; nullptr for a row without cells or column 0.
  const TCellProp* CellProp(const TTreeGridNode* ANode, int AColumn) const;
  QTreeWidget* tvProperty() const { return FTree; }
  TTreeGrid* Grid() const { return FGrid; }
  TTreeGridModel* GridModel() const { return FModel; }
  QLineEdit* edFind() const { return FFind; }
  QAction* Action(const QString& AName) const;

 protected:
  // Every way out (Close, Escape, the window's close box) saves the shown property first.
  void done(int AResult) override;

 private:
  // How a row's cells are written back.
  enum TRowKind { rkTable, rkField, rkChart, rkMenu, rkProject };
  struct TRowCells {
    TRowKind Kind;
    QList<TCellProp> Cells;  // one per language column
  };

  void FormCreate();
  void FormClose();
  void tvPropertyChange(QTreeWidgetItem* ACurrent, QTreeWidgetItem* APrevious);
  void GridFocusedNodeChanged(TTreeGridNode* ANode);
  void UpdateMarks();
  void ClearGrid();
  QStringList Snapshot() const;
  int IdOf(const QTreeWidgetItem* AItem) const;

  // Row filling.
  TTreeGridNode* AddRow(TTreeGridNode* AParent, const QString& AText, int APicture);
  void SetCells(TTreeGridNode* ANode, TRowKind AKind, const QString& ATable, const QString& AItem,
                const QString& AProp, const std::function<QString(const QString& ALang)>& AText);
  void AddObjects(int AId, const QString& AKind);
  void AddObject(int AId, const TZKTable& ATable);
  void AddProjectRow(int AId);
  // A project property's own text: its named setting, else the project's value.
  QString ProjectText(const QString& AProp) const;
  void AddMenuRows(TTreeGridNode* AParent, int AParentId, QList<int>& APlaced);
  int ObjectImage(const TZKTable& ATable) const;

  TAppState& FState;
  TFormPlacement FPlacement{this, QStringLiteral("CaptionEditor")};
  QList<TLangProp> FLanguages;
  QTreeWidget* FTree = nullptr;
  TTreeGrid* FGrid = nullptr;
  TTreeGridModel* FModel = nullptr;
  QToolBar* FToolBar = nullptr;
  QLineEdit* FFind = nullptr;
  QString FFindText;
  std::vector<TRowCells> FRows;  // a node's Tag is its entry + 1; 0 for a row without cells
  QStringList FLoaded;           // the grid's texts when the property was loaded
  int FShownId = 0;
  bool FClosing = false;
};
