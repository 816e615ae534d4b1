#pragma once
// The commands that add, edit and convert custom views and database views from the object
// tree: they prepare the view editor, run it and bring the tree up to date afterwards.
#include <QString>
#include <functional>
#include <memory>

#include "program/core/tdatabasekind.h"

class TAppState;
class TObjectTreeDock;
class TfrmQueryBuilder;

class TCustomViewCommands {
 public:
  struct THooks {
    // The view statements of the project's database (see TViewStatements::DoView).
    std::function<bool(const QString&, QString&, QString&)> DoView;
    // The connection string of the project's database with the database name.
    std::function<QString()> ConnStr;
    // A free object name from a base name (TObjectCommands::GetNewName).
    std::function<QString(const QString&)> GetNewName;
  };

  TCustomViewCommands(TAppState& AState, TObjectTreeDock& ATree, THooks AHooks);
  ~TCustomViewCommands();

  // The editor, made on its first run and kept for the program's life; its properties are
  // set before each run.
  TfrmQueryBuilder& QueryBuilder();

  // The editor's dialect and connection string from the project's database; the kind.
  TdbType PrepareQueryBuilder();
  void dxBarBtnAddCustomViewClick();
  void dxBarBtnAddViewClick();
  // Edit Custom View and Alter View on the selected node.
  void dxBarBtnEditCustomViewClick();
  void dxBarBtnConvertCustomViewClick();

 private:
  // Runs the editor for a new object and shows it in the folder AFolder after OK.
  void AddObject(const QString& AFolder);
  // The tree again from the model, the object AName selected under AFolder.
  void Rebuilt(const QString& AFolder, const QString& AName);
  // Every reference to AOld in the project's security settings, reports and lookups takes ANew.
  void RenameReferences(const QString& AOld, const QString& ANew);
  TAppState& S;
  TObjectTreeDock& FTree;
  THooks FHooks;
  std::unique_ptr<TfrmQueryBuilder> FQueryBuilder;  // see QueryBuilder()
};
