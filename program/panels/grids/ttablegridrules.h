#pragma once
// What a click or an edit in the table grid does to the project: the toggles with their
// couplings, refusals and warnings, the folder toggles, the one default object, the text
// cells, the editing rights of a cell and the refresh of all rows. Functions over the
// component and the grid's model, so they run without a window.
#include <functional>

#include "program/core/ttablegridrows.h"

class TAppState;

class TTableGridRules {
 public:
  TTableGridRules(TAppState& AState, TTreeGridModel* AGrid) : S(AState), FGrid(AGrid) {}

  // The tree's boxes follow a Generate change (name, or empty for all).
  std::function<void(const QString&)> UpdateGenerateStates;
  // An object loaded on demand: its tree node and its row are rebuilt.
  std::function<void(const TZKTable&, TTreeGridNode*)> ObjectLoaded;

  // A left click (or the space key) on a cell.
  void CellClicked(TTreeGridNode* ARow, int AColumn);
  // Whether the cell may be edited in place.
  bool CellEditable(const TTreeGridNode* ARow, int AColumn) const;
  // An in-place edit ended with AText in the cell.
  void EditValueChanged(TTreeGridNode* ARow, int AColumn, const QString& AText);
  // The search default value's editor closed.
  void Edited(TTreeGridNode* ARow, int AColumn);
  // Every object row from the model again, folders recomputed.
  void RefreshAllRows();

  // The view warning's text.
  static QString ViewWarning();

 private:
  void FolderToggle(TTreeGridNode* AFolder, int AColumn);
  void RowToggle(TTreeGridNode* ARow, int AColumn);
  void Set(const TZKTable& ATable, TTreeGridNode* ARow, int AColumn, bool AOn);
  // Warnings before switching on a column (AViewLike: a view or custom view is concerned).
  void WarnSwitchOn(int AColumn, bool AViewLike, const TZKTable* ATable);
  bool CaptchaMissing() const;
  TAppState& S;
  TTreeGridModel* FGrid;
};
