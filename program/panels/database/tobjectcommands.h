#pragma once
// The commands on the project's objects from the object tree and the grids: properties,
// removing objects and custom fields, the report pictures after a removal and free names.
#include <QString>
#include <QStringList>
#include <functional>

class TAppState;
class TObjectTreeDock;
class TTreeGridNode;

// The folder caption of an object kind code ("Tables" for tables and unknown codes).
QString ObjectKindFolder(int AKind);

class TObjectCommands {
 public:
  struct THooks {
    // The view statements of the project's database (see TViewStatements::DoView).
    std::function<bool(const QString&, QString&, QString&)> DoView;
    // The refresh step of synchronising the selected object.
    std::function<void()> SyncTable;
    // After objects went: the status bar.
    std::function<void()> ObjectsRemoved;
  };

  TObjectCommands(TAppState& AState, TObjectTreeDock& ATree) : S(AState), FTree(ATree) {}
  THooks Hooks;

  void dxBarBtnPropertiesClick();
  // Custom view, report, view or linked table of the selected node.
  void dxBarBtnDeleteCustomViewClick();
  void dxBarBtnDeleteFileClick();
  void dxBarBtnDeleteCustomFieldClick();
  // The custom fields AFieldNames of the current table (the field grid's selection).
  void dxBarBtnDeleteCustomFieldsClick(const QStringList& AFieldNames);
  void dxBarBtnDeleteInvalidObjectsClick();
  void RefreshOrphanReportPictures();
  // Add Dashboard Report and the dashboard's editor (the current object).
  void dxBarBtnAddReportDClick();
  void EditDashboardReport();
  // A report's node and grid row under "Reports": added for a new report (AOld empty), or
  // renamed from AOld with its entry of ObjectNames; refreshed, then selected.
  void ShowReport(const QString& AOld, const QString& AName);
  // ABaseName with the smallest number from 1 that no object has, in any letter case.
  QString GetNewName(const QString& ABaseName) const;

 private:
  // Confirms deleting AName (Yes and No); false only on No.
  bool ConfirmDelete(const QString& AName) const;
  // Removes AName from the model with the relationships that name it; answers its kind code
  // (0 when ObjectNames does not hold it).
  int RemoveObject(const QString& AName);
  // The tree and the grid rows again after removals, the folder AFolder selected.
  void ObjectsGone(const QString& AFolder, bool AReportPictures);
  TAppState& S;
  TObjectTreeDock& FTree;
};
