#pragma once
// The Generate dialog: which files a generation writes. One row per object to generate with
// the files the component plans for it, plus "Other files"; per file an Output tick and a
// No header/footer tick, stored back into the component when the dialog closes.
#include <QDialog>
#include <QVariant>

#include "libs/ui/tformplacement.h"

class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TAppState;

class TfrmGenerate : public QDialog {
  Q_OBJECT
 public:
  enum TColumn { colFile = 0, colOutput = 1, colNoHeaderFooter = 2, colRemark = 3, colId = 4 };

  TfrmGenerate(TAppState& AState, QWidget* AParent = nullptr);

  // Fills the tree, runs the dialog modally (through the dialog service), stores the choices;
  // true when it closed with "&Generate".
  bool Execute();
  void FormShow();
  // Stores the ticks (on every close); with AOk, whether the dialog may close.
  bool FormClose(bool AOk);

  // A left click on a check cell of the row.
  void CellClicked(QTreeWidgetItem* AItem, int AColumn);
  // Ticks or clears the column in Tag (1 or 2) in every row.
  void SetColumnChecks(bool AValue);
  void SelectAll(bool AValue);  // the toolbar's: the Output column
  void ExpandAll(bool AExpand);

  // A check cell: "True", "False", or null (mixed, or no such option).
  static QVariant Cell(const QTreeWidgetItem* AItem, int AColumn);
  static void SetCell(QTreeWidgetItem* AItem, int AColumn, const QVariant& AValue);
  void UpdateParentCheck(QTreeWidgetItem* AItem, int AColumn);
  // The comma text of id=flags entries ("a b=1" quoted, as a comma list writes it).
  static QString CommaText(const QStringList& AEntries);

  QTreeWidget* tlGenerate = nullptr;
  QMenu* PopupMenu = nullptr;
  int Tag = 0;  // the column the pop-up menu acts on

  void accept() override;
  void reject() override;

 private:
  void AddObjectRows(const QString& AKind);
  void AddFileRow(QTreeWidgetItem* AParent, const QVariant& AFileName, const QVariant& ARemark, const QVariant& AId);
  void LoadOutputStates();
  bool HasTableGen() const;
  bool HasOutput() const;

  TAppState& FState;
  TFormPlacement FPlacement{this, QStringLiteral("GenerateForm")};
};
