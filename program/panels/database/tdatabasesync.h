#pragma once
// Synchronising the project with its database: the whole database from the Tools command,
// one object from the tree, and the quiet merge other commands run after they changed the
// database themselves.
#include <QString>
#include <functional>

class TTreeGridNode;
class TAppState;
class TDatabaseTab;
class TObjectTreeDock;

class TDatabaseSync {
 public:
  TDatabaseSync(TAppState& AState, TDatabaseTab& ATab, TObjectTreeDock& ATree) : S(AState), Tab(ATab), Tree(ATree) {}

  // Opens the synchronisation report (the desktop's text editor).
  std::function<void(const QString&)> ViewReport;
  // Selects the tree's root: the settings page in front.
  std::function<void()> SelectRoot;
  // Enables or disables the Synchronize command while it runs.
  std::function<void(bool)> EnableSync;

  // The project's database type and the type box allow a synchronisation.
  static bool TypeAllowed(const QString& ABoxText, const QString& ADbType, const QString& AConnStr);

  void dxBarBtnSyncClick();
  // AFromCommand false: only the refresh of the selected object (the custom-field commands).
  void dxBarBtnSyncTableClick(bool AFromCommand);
  bool SynchronizeDB(bool ACheckLinkDb);

 private:
  void Refresh(TTreeGridNode* ANode, const QString& AName);
  // The error text joined with the report question; the report on Yes.
  void OfferReport(const QString& AText, int AType);

  TAppState& S;
  TDatabaseTab& Tab;
  TObjectTreeDock& Tree;
};
