#pragma once
// The tree editor of the site menu: the menu table as a tree with its caption, icon class,
// URL and three check columns, a state box per row for Show, a toolbar to add, delete, edit,
// move and filter the rows, the import of a related report project's menu items and the
// multi-language captions of the menu.
#include <QDialog>
#include <QSet>
#include <functional>
#include <utility>

#include "libs/ui/ttreegrid.h"

class QAction;
class QBoxLayout;
class QDialogButtonBox;
class QMenu;
class QToolBar;
class TMenuEditor;
class TMenuTable;

// The grid's model: the URL of a row that points to a project object is drawn in grey, but in
// the selected row while another of its cells has the focus (where it stands on the highlight).
class TMenuGridModel : public TTreeGridModel {
 public:
  using TTreeGridModel::TTreeGridModel;
  QVariant data(const QModelIndex& AIndex, int ARole) const override;
  // The focused row and column of the grid's view.
  std::function<std::pair<const TTreeGridNode*, int>()> Focused;
};

class TfrmDbTree : public QDialog {
  Q_OBJECT
 public:
  // The columns by id; the last is hidden and holds CustomUrl for the drawing and the rules.
  enum { colText, colIconClass, colUrl, colAnonymous, colGroup, colNavbar, colCustomUrl };
  // The row pictures and the state box (ticked, not ticked).
  enum { stShown = 1, stHidden = 2 };
  // The side of the dialog the toolbar stands on.
  enum TToolBarDock { tbdTop, tbdBottom, tbdLeft, tbdRight };

  // AEditor: the main window's menu command whose table the dialog edits.
  explicit TfrmDbTree(TMenuEditor& AEditor, QWidget* AParent = nullptr);

  QToolBar* ToolBar;
  QAction *btnAdd, *btnAddChild, *btnDelete, *btnEdit, *btnMoveUpOneLevel, *btnMoveDownOneLevel, *btnMoveUp,
      *btnMoveDown, *btnFullExpand, *btnFullCollapse, *btnImport, *btnDeleteImported, *btnMultiLanguage,
      *btnShowChecked;
  TTreeGrid* tlMenu;
  QDialogButtonBox* DlgBtns;
  QMenu* HeaderMenu;
  QAction *miSelectAll, *miUnselectAll;

  QString ItemDescription = QStringLiteral("Menu Item");
  // The related report project (its file); the import and its removal use it.
  QString RelatedProject;
  QString FRelatedProgram = QStringLiteral("Sorbel");
  QString FRelatedProgramShortName = QStringLiteral("Sorbel");
  QString FRelatedProjectExt = FRelatedProgram + " Project (*.sbr)|*.SBR";
  // Opens the multi-language property editor on a property id.
  std::function<void(int)> OnShowPropertyEditor;

  // The roles of the menu table's fields ("Id", "ParentId", "DisplayOrder", "Level" as the
  // menu editor binds them). A parent field that is blank or the key field makes a flat list:
  // no expanding, no lines, no dragging and none of the commands that change levels or order;
  // a blank sequence field keeps the table's order and hides Move Up and Move Down; a blank
  // level field writes no levels on OK. A name the menu table lacks for the role is refused.
  QString KeyField() const { return FKeyField; }
  void SetKeyField(const QString& AName);
  QString ParentField() const { return FParentField; }
  void SetParentField(const QString& AName);
  QString SeqField() const { return FSeqField; }
  void SetSeqField(const QString& AName);
  QString LevelField() const { return FLevelField; }
  void SetLevelField(const QString& AName);
  bool IsFlat() const;
  // Lines between the cells, both ways: in a tree of more than one visible column.
  bool GridLinesShown() const { return FGridLines; }
  // The dialog's buttons: shown or not; OK with Cancel, or a single "Close" that answers OK.
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool AOn);
  bool ShowCancelButton() const { return FShowCancelButton; }
  void SetShowCancelButton(bool AOn);
  // The first column's title.
  QString ListFieldCaption() const;
  void SetListFieldCaption(const QString& ACaption);
  TToolBarDock ToolBarDockStyle() const { return FToolBarDock; }
  void SetToolBarDockStyle(TToolBarDock ADock);
  // The dialog became the active window: the tree takes the focus (a cell being edited keeps it).
  void FormActivate();

  // Shows the dialog; on OK the open edit is written and the tree's levels are saved.
  bool Execute();
  TTreeGridModel* Grid() const { return FGrid; }
  // The grid's node of a row id; null when the row is not shown.
  TTreeGridNode* NodeOfId(int AId) const;
  int FocusedId() const;
  void FocusId(int AId);

  void AddItem(bool AChild);
  void DeleteItem();
  void EditItem();
  void MoveUpOneLevel();
  void MoveDownOneLevel();
  void MoveItem(bool AUp);
  void ShowCheckedClick();
  void MultiLanguageClick();
  void UpdateMenuEditorButtons();
  // A click on a row's state box, or on one of its check cells.
  void StateBoxClicked(TTreeGridNode* ANode);
  void CellClicked(TTreeGridNode* ANode, int AColumn);
  QRect StateBoxRect(TTreeGridNode* ANode) const;
  // The header popup of a column: its two items enabled on check columns only.
  void PrepareHeaderMenu(int AColumn);
  // Sets a check column of every shown row to its checked or unchecked value.
  void SetColumnValues(int AColumn, bool AChecked);

  // The related project's menu items into the project, and out again.
  void btnImportClick();
  void btnDeleteImportedClick();
  void ReloadMenuItems();

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  bool event(QEvent* AEvent) override;

 private:
  TMenuTable& Table() const;
  // Draws the tree from the table again, keeping collapsed rows collapsed; focuses AFocusId.
  void Rebuild(int AFocusId);
  // The row to focus after the rows changed: AFocused while it is shown, else the first
  // shown row (0 for none).
  int FocusAfterChange(int AFocused) const;
  void FillRow(TTreeGridNode* ANode, int AId);
  void CellEdited(TTreeGridNode* ANode, int AColumn, const QString& AText);
  void RowsDropped();
  // Writes an open edit and the tree's levels (before the rows go elsewhere).
  void PostAndSaveLevels();
  void ApplyFilter(bool AOn);
  // The tree or the flat list, as the parent and sequence fields make it.
  void ApplyMode();

  TMenuEditor& FEditor;
  TMenuGridModel* FGrid;
  int FHeaderColumn = -1;
  QSet<int> FCollapsed;
  QBoxLayout* FBody;
  QString FKeyField = QStringLiteral("Id");
  QString FParentField = QStringLiteral("ParentId");
  QString FSeqField = QStringLiteral("DisplayOrder");
  QString FLevelField = QStringLiteral("Level");
  bool FGridLines = false;
  bool FShowButtons = true;
  bool FShowCancelButton = true;
  TToolBarDock FToolBarDock = tbdTop;
};
