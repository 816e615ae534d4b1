// The Master/Detail dock on the real component: the current table's relationships with their
// preview, a ticked flag written at once, moves, and "Modify..." replacing the table's
// relationships with what the diagram returns.
#include <QAction>
#include <QLabel>
#include <QTreeWidget>

#include "program/core/tappstate.h"
#include "program/panels/masterdetail/tmasterdetaildock.h"
#include "support/appfixture.h"

namespace {

class MasterDetailDockTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    OpenInComponent(ProjectsFile("Rel.vnx", testsupport::ProjectXml("Rel", {"orders:TABLE=id:3:0:4:pk,customer:3:0",
                                                                             "customers:TABLE=id:3:0:4:pk",
                                                                             "lines:TABLE=order_id:3:0,no:3:0"})));
    TZKRelationship R = State->Project.AddRelationship("customers", "orders");
    R.AddFieldPair("id", "customer");
    R = State->Project.AddRelationship("orders", "lines");
    R.AddFieldPair("id", "order_id");
    R.AddFieldPair("customer", "no");
    State->Project.Database().Tables().SetCurrent("orders");
    State->Project.Database().SetQuoteStart("[");
    State->Project.Database().SetQuoteEnd("]");
    Dock = std::make_unique<TMasterDetailDock>(*State, nullptr);
    Dock->Load();
  }
  std::unique_ptr<TMasterDetailDock> Dock;
};

TEST_F(MasterDetailDockTest, ShowsTheTablesRelationshipsWithTheirJoinsAndPostsAFlagAtOnce) {
  QTreeWidget* G = Dock->Grid();
  ASSERT_EQ(G->topLevelItemCount(), 2);
  EXPECT_EQ(G->topLevelItem(1)->text(1), "lines");
  ASSERT_EQ(G->topLevelItem(1)->childCount(), 1);
  EXPECT_EQ(G->topLevelItem(1)->child(0)->text(0), "[orders].[id] = [lines].[order_id]\n[orders].[customer] = [lines].[no]");
  G->topLevelItem(1)->setCheckState(3, Qt::Checked);
  EXPECT_TRUE(State->Project.AddRelationship("orders", "lines").CascadeDelete());
  EXPECT_FALSE(State->Project.AddRelationship("orders", "lines").CascadeUpdate());
}

TEST_F(MasterDetailDockTest, MovesSwapTheOrderAndModifyWritesTheDiagramsRelationships) {
  QTreeWidget* G = Dock->Grid();
  G->setCurrentItem(G->topLevelItem(0));
  EXPECT_FALSE(Dock->MoveUpAction()->isEnabled());
  ASSERT_TRUE(Dock->MoveDownAction()->isEnabled());
  Dock->MoveDownAction()->trigger();
  EXPECT_EQ(G->topLevelItem(1)->text(0), "customers");
  EXPECT_EQ(G->indexOfTopLevelItem(G->currentItem()), 1) << "the moved row keeps the focus";
  EXPECT_EQ(State->Project.AddRelationship("customers", "orders").DisplayOrder(), 2);

  // The diagram hands back one relationship: the other goes, flags and fields as drawn.
  QList<TRelationship> Seen;
  Dock->EditRelationships = [&](const QString& T, const QList<TRelationship>& C, QList<TRelationship>& R) {
    EXPECT_EQ(T, "orders");
    Seen = C;
    TRelationship L = C[0];
    L.MasterFlds = "\"id\"";
    L.DetailFlds = "\"order_id\"";
    L.Update = true;
    L.Seq = 0;
    R = {L};
    return true;
  };
  Dock->ModifyAction()->trigger();
  ASSERT_EQ(Seen.size(), 2);
  EXPECT_EQ(State->Project.RelationshipCount(), 1);
  const TZKRelationship R = State->Project.Relationship(1);
  EXPECT_EQ(R.MasterTable() + ">" + R.DetailTable(), "orders>lines");
  EXPECT_EQ(R.FieldCount(), 1);
  EXPECT_TRUE(R.CascadeUpdate());
  ASSERT_EQ(G->topLevelItemCount(), 1);
  EXPECT_EQ(Dock->Rows().Rows()[0].Rel.Seq, 3) << "numbered on from the tag";
}

// Loaded again with nothing changed, the list keeps its items and focus; a changed flag, another
// quote or another table draws it again.
TEST_F(MasterDetailDockTest, DrawsTheListAgainOnlyWhenWhatItShowsChanged) {
  QTreeWidget* G = Dock->Grid();
  G->setCurrentItem(G->topLevelItem(1));
  QTreeWidgetItem* Lines = G->topLevelItem(1);
  Dock->Load();
  EXPECT_EQ(G->topLevelItem(1), Lines);
  EXPECT_EQ(G->indexOfTopLevelItem(G->currentItem()), 1) << "the focus kept";

  State->Project.AddRelationship("orders", "lines").SetCascadeUpdate(true);
  Dock->Load();
  ASSERT_EQ(G->topLevelItemCount(), 2);
  EXPECT_EQ(G->topLevelItem(1)->checkState(4), Qt::Checked);
  State->Project.Database().SetQuoteStart("\"");
  State->Project.Database().SetQuoteEnd("\"");
  Dock->Load();
  EXPECT_EQ(G->topLevelItem(0)->child(0)->text(0), "\"customers\".\"id\" = \"orders\".\"customer\"");
  State->Project.Database().Tables().SetCurrent("customers");
  Dock->Load();
  ASSERT_EQ(G->topLevelItemCount(), 1);
  EXPECT_EQ(G->topLevelItem(0)->text(1), "orders");
}

}  // namespace

namespace {

// The hint names the detail table's settings that show it, and the details of this master
// that are not shown yet; it follows a change of the detail's setting when the list loads again.
TEST_F(MasterDetailDockTest, TheHintNamesTheDetailSettingsThatShowADetail) {
  const QString Hint = Dock->Hint()->text();
  for (const char* Row : {"\"Master/Detail View (as Detail)\"", "\"Master/Detail Add (as Detail)\"",
                          "\"Master/Detail Edit (as Detail)\"", "\"Multiple detail tables\"", "\"Detail record count\""})
    EXPECT_TRUE(Hint.contains(Row)) << Row;
  EXPECT_TRUE(Hint.endsWith("Not shown yet (\"Master/Detail View (as Detail)\" is off): lines.")) << Hint.toStdString();
  EXPECT_FALSE(Hint.contains("customers")) << "orders is the detail of customers, not its master";
  State->Project.Database().Tables().Item("lines").SetDetailView(true);
  Dock->Load();
  EXPECT_FALSE(Dock->Hint()->text().contains("Not shown yet")) << Dock->Hint()->text().toStdString();
}

}  // namespace
