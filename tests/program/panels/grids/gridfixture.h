/*
 * Builds a project in memory, opens it in the component and puts the grid page and object tree on
 * the same State, so a choice in one shows in the other. SetUp adjusts the model first, links the
 * page to the tree, then browses. The helpers reach grid rows and click rules directly, without
 * mouse events.
 */
#pragma once
// The grid page and the object tree together on a project with an object of every kind, with
// the program's message box, as the main window holds them.
#include <memory>

#include "program/panels/database/tobjecttreedock.h"
#include "program/panels/grids/tgridpage.h"
#include "program/core/tpropertyops.h"
#include "support/appfixture.h"
#include "support/shownmessages.h"
#include "libs/ui/tqzmessageboxdlg.h"
#include "libs/ui/ttreegrid.h"

class GridFixture : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    Box = std::make_unique<TqzMessageBoxDlg>();
    Box->ShowAgainBox = true;
    OpenInComponent(ProjectsFile(
        "Grid.vnx",
        testsupport::ProjectXml(
            "Grid", {"orders:TABLE=id:3:0:4:pk:INTEGER,customer:202:50:4::varchar,photo:205:0,total:5,calc:3:0:0,blob:128:0,odd:0:0",
                     "items:TABLE=line:3", "totals:VIEW=n:3:0:4,label:202:10", "picked:CUSTOMVIEW=a:3",
                     "sales:REPORT=region:202:20,amount:5", "letter:REPORT=", "remote:LINKTABLE=k:3"})));
    State->MessageBoxDlg = Box.get();
    State->SetProjectName("Grid");
    Tables = State->Project.Database().Tables();
    Tables.Item("sales").SetReportType("summary");
    Tables.Item("letter").SetReportType("custom");
    // Of the seven fields in orders, this one goes to the unsupported grid, leaving six rows in
    // the field grid.
    Tables.Item("orders").Fields().Item("odd").SetAvailable(false);
    // An expression keeps its Edit cell, while Add and Multi-Update stay empty and refuse clicks.
    Tables.Item("orders").Fields().Item("calc").SetIsExpression(true);
    Page = std::make_unique<TGridPage>(*State, nullptr);
    Tree = std::make_unique<TObjectTreeDock>(*State, nullptr);
    Page->SetObjectTree(Tree.get());
    Tree->BrowseData();
    Messages = std::make_unique<TShownMessages>(*Dialogs);
  }
  void TearDown() override {
    Tree.reset();
    Page.reset();
    // State holds only a raw pointer; Box itself lives until the fixture is destroyed.
    State->MessageBoxDlg = nullptr;
    TAppFixture::TearDown();
  }
  TTreeGridModel& Grid() { return *Page->TableGridModel(); }
  TTreeGridNode* Folder(int AIndex) { return Grid().Root()->Child(AIndex); }
  TTreeGridNode* Row(int AFolder, int ARow) { return Folder(AFolder)->Child(ARow); }
  TTreeGridNode* FieldRow(const QString& AName) {
    return Page->FieldModel().FindChild(nullptr, AName, Qt::CaseSensitive);
  }
  // FieldGridTest declares its own Click, which hides this one there.
  void Click(TTreeGridNode* ARow, int AColumn) { Page->TableRules().CellClicked(ARow, AColumn); }

  std::unique_ptr<TqzMessageBoxDlg> Box;
  std::unique_ptr<TGridPage> Page;
  std::unique_ptr<TObjectTreeDock> Tree;
  std::unique_ptr<TShownMessages> Messages;
  // Shares its data with the component, so changes made by the page are visible through it.
  TZKTables Tables;
};
