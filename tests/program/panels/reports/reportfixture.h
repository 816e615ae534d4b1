#pragma once
// A project with a table of every field kind the report editors tell apart (text, number,
// date, binary, a name holding the list separators), the object tree over it, and the scripted
// answers of the report dialogs.
#include <QListWidget>
#include <memory>

#include "program/dialogs/tfrmrptwiz.h"
#include "program/panels/database/tobjectcommands.h"
#include "program/panels/database/tobjecttreedock.h"
#include "support/appfixture.h"

class ReportFixture : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    OpenInComponent(ProjectsFile(
        "Sales.vnx", testsupport::ProjectXml("Sales", {"sales:TABLE=id:3:0:4:pk,region:202:20,city:202:20,amount:131,"
                                                       "sold:135,a=b&#44;c&amp;#61;:202:10,photo:205",
                                                       "regions:TABLE=region:202:20,manager:202:20"})));
    Tree = std::make_unique<TObjectTreeDock>(*State, nullptr);
    Tree->BrowseData();
    Objects = std::make_unique<TObjectCommands>(*State, *Tree);
  }
  void TearDown() override {
    Objects.reset();
    Tree.reset();
    TAppFixture::TearDown();
  }
  TZKTables Tables() const { return State->Project.Database().Tables(); }
  TZKField Field(const QString& ATable, const QString& AField) const { return Tables().Item(ATable).Fields().Item(AField); }

  // Selects the items of these names in a list box.
  static void Select(QListWidget* AList, const QStringList& ANames) {
    for (int i = 0; i < AList->count(); ++i) AList->item(i)->setSelected(ANames.contains(AList->item(i)->text()));
  }

  std::unique_ptr<TObjectTreeDock> Tree;
  std::unique_ptr<TObjectCommands> Objects;
};
