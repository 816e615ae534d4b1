// The Master/Detail diagram dialog on the real component, under the offscreen platform: boxes
// by drop and by relationship, self links through the second box, links read back as
// relationships, hand-drawn links checked as AddLink checks them, Delete at once, Clear.
#include <QAction>
#include <QTreeWidget>

#include "program/core/tappstate.h"
#include "program/editors/tfrmrelationships.h"
#include "support/appfixture.h"

namespace {

// Drives the relationships dialog through its canvas model and checks what comes back as
// relationship records. SetUp opens a project with two tables, enters both names in
// State->ObjectNames and then builds the dialog, whose diagram starts without boxes. The tests
// fill the diagram by dropping tables, adding boxes or adding whole relationships, select and link
// through the model that Diagram() returns, and read the outcome back with Read. Each test runs on
// a fixture of its own, so no box or link carries over.
class RelationshipsDialogTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    OpenInComponent(ProjectsFile("Rel.vnx", testsupport::ProjectXml("Rel", {"orders:TABLE=id:3:0:4:pk,customer:3:0,parent:3:0",
                                                                             "lines:TABLE=order_id:3:0,no:3:0,Item:202:50"})));
    // The dialog's tree is expected to show exactly these two names, and a drop of any name
    // outside them, such as "customers", is refused.
    State->ObjectNames.Add("orders", 1);
    State->ObjectNames.Add("lines", 1);
    Dialog = std::make_unique<TfrmRelationships>(*State);
    Dialog->SetCaption("orders");
  }
  static TRelationship Rel(const QString& M, const QString& D, const QString& MF, const QString& DF) {
    TRelationship R;
    R.MasterTbl = M;
    R.DetailTbl = D;
    R.MasterFlds = MF;
    R.DetailFlds = DF;
    return R;
  }
  // Starts from an empty list at each call, so the result holds the diagram as it stands at that
  // moment and nothing from an earlier read.
  QList<TRelationship> Read() const {
    QList<TRelationship> L;
    Dialog->GetRelationships(L);
    return L;
  }
  std::unique_ptr<TfrmRelationships> Dialog;
};

TEST_F(RelationshipsDialogTest, ListsTheObjectsAndTakesTheDialogsTableTwiceOthersOnce) {
  ASSERT_EQ(Dialog->Tables()->topLevelItemCount(), 2);
  EXPECT_EQ(Dialog->Tables()->topLevelItem(0)->text(0), "lines") << "in name order";
  EXPECT_EQ(Dialog->windowTitle(), "Master/Detail - orders");
  TCanvasModel& M = Dialog->Diagram();
  // The first drop gives the original box and the second the duplicate, which a self link needs as
  // its other end. Only the table named by SetCaption gets that second box, so "lines" is refused
  // at its second drop.
  EXPECT_TRUE(M.Drop("orders", {}));
  EXPECT_TRUE(M.Drop("orders", {}));
  EXPECT_FALSE(M.Drop("orders", {})) << "a third box of the table";
  EXPECT_TRUE(M.Drop("lines", {}));
  EXPECT_FALSE(M.Drop("lines", {}));
  EXPECT_FALSE(M.Drop("customers", {})) << "no object of the project";
  EXPECT_TRUE(Dialog->FindTable("orders", itDuplicate));
  EXPECT_EQ(M.Box(Dialog->FindTable("lines", itOriginal))->Lines, (QStringList{"order_id", "no", "Item"}));
  Dialog->SetCaption(QString());
  EXPECT_EQ(Dialog->windowTitle(), "Master/Detail");
}

TEST_F(RelationshipsDialogTest, DrawsRelationshipsAndReadsThemBackPerBoxPair) {
  // Three master fields stand against two detail fields, so id pairs with order_id, customer with
  // ITEM, and parent is left over: two links. ITEM finds the field in another letter case and
  // reads back in the table's own spelling, Item.
  TRelationship Lines = Rel("orders", "lines", "id,customer,parent", "order_id,ITEM");
  Lines.Integrity = Lines.Delete = true;
  ASSERT_NE(Dialog->AddLink(Lines), 0);
  EXPECT_EQ(Dialog->Diagram().LinkCount(), 2) << "only the pairs both lists have";
  EXPECT_NE(Dialog->AddLink(Rel("orders", "orders", "id", "parent")), 0);
  EXPECT_EQ(Dialog->AddLink(Rel("orders", "orders", "id", "parent")), 0) << "drawn already";
  // The opposite direction between the same tables counts as a relationship of its own. Four links
  // are drawn now, but Read gives three records, because the two links from orders to lines merge
  // into one.
  EXPECT_NE(Dialog->AddLink(Rel("lines", "orders", "no", "id")), 0);
  const QList<TRelationship> R = Read();
  ASSERT_EQ(R.size(), 3);
  EXPECT_EQ(R[0].MasterFlds, "\"id\",\"customer\"");
  EXPECT_EQ(R[0].DetailFlds, "\"order_id\",\"Item\"");
  EXPECT_TRUE(R[0].Integrity && R[0].Delete && !R[0].Update);
  EXPECT_EQ(R[0].Seq, 0);
  EXPECT_EQ(R[1].MasterTbl, "orders");
  EXPECT_EQ(R[1].DetailTbl, "orders");
  EXPECT_EQ(R[1].DetailFlds, "\"parent\"");
  EXPECT_EQ(R[2].MasterTbl, "lines");
}

TEST_F(RelationshipsDialogTest, HandDrawnLinksCarryNoFlagsAndAreNotDrawnTwice) {
  TCanvasModel& M = Dialog->Diagram();
  const int O = Dialog->AddTable("orders", itOriginal), D = Dialog->AddTable("orders", itDuplicate);
  const int L = Dialog->AddTable("lines", itOriginal);
  // The selected line is the start of the next link; CanLinkTo and DropLink name just the target.
  M.SelectBox(O, 0);
  EXPECT_FALSE(M.CanLinkTo(D, 2)) << "the two boxes of one table";
  ASSERT_NE(M.DropLink(L, 0), 0);
  EXPECT_EQ(M.DropLink(L, 0), 0) << "that pair is linked already";
  EXPECT_EQ(M.LinkCount(), 1);
  const QList<TRelationship> R = Read();
  ASSERT_EQ(R.size(), 1);
  EXPECT_FALSE(R[0].Integrity || R[0].Update || R[0].Delete);
}

TEST_F(RelationshipsDialogTest, DeleteRemovesTheSelectionAtOnceAndClearEmptiesTheDiagram) {
  ASSERT_NE(Dialog->AddLink(Rel("orders", "lines", "id", "order_id")), 0);
  TCanvasModel& M = Dialog->Diagram();
  EXPECT_EQ(Dialog->DeleteAction()->toolTip(), "Delete selected link or table");
  EXPECT_FALSE(Dialog->DeleteAction()->isEnabled());
  EXPECT_TRUE(Dialog->ClearAction()->isEnabled());
  M.SelectLink(M.LinkIds()[0]);
  ASSERT_TRUE(Dialog->DeleteAction()->isEnabled());
  Dialog->DeleteAction()->trigger();
  EXPECT_EQ(M.LinkCount(), 0);
  EXPECT_TRUE(Read().isEmpty()) << "an OK right after reads the diagram without it";
  // Deleting the link left both boxes standing. With the lines box gone too, the orders box
  // remains, so Clear stays enabled.
  M.SelectBox(Dialog->FindTable("lines", itOriginal));
  Dialog->DeleteAction()->trigger();
  EXPECT_EQ(M.BoxCount(), 1);
  EXPECT_TRUE(Dialog->ClearAction()->isEnabled());
  Dialog->ClearAction()->trigger();
  EXPECT_EQ(M.BoxCount(), 0);
  EXPECT_FALSE(Dialog->ClearAction()->isEnabled());
  EXPECT_FALSE(Dialog->DeleteAction()->isEnabled());
}

}  // namespace
