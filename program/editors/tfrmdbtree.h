#pragma once
// The tree editor of the site menu: the menu table as a tree with its caption, icon class,
// URL and three check columns, a state box per row for Show, a toolbar to add, delete, edit,
// move and filter the rows, the import of a related report project's menu items and the
// multi-language captions of the menu.
#include <QDialog>
#include <QSet>
#include <functional>

#include "libs/ui/ttreegrid.h"

class QAction;
class QDialogButtonBox;
class QMenu;
class QToolBar;
class TMenuEditor;
class TMenuTable;

// The grid's model: the URL of a row that points to a project object is drawn in grey.
class TMenuGridModel : public TTreeGridModel {
 public:
  using TTreeGridModel::TTreeGridModel;
  QVariant data(const QModelIndex& AIndex, int ARole) const override;
};

class TfrmDbTree : public QDialog {
  Q_OBJECT
 public:
  // The columns by id; the last is hidden and holds CustomUrl for the drawing and the rules.
  enum { colText, colIconClass, colUrl, colAnonymous, colGroup, colNavbar, colCustomUrl };
  // The row pictures and the state box (ticked, not ticked).
  enum { stShown = 1, stHidden = 2 };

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

  TMenuEditor& FEditor;
  TMenuGridModel* FGrid;
  int FHeaderColumn = -1;
  QSet<int> FCollapsed;
};
