// The Master/Detail dock's rows on the real component: loading a table's relationships, posting
// flags, moving rows, the join preview and the write-back of the diagram's relationships.
#include "program/core/trelationshiprows.h"
#include "program/core/tappstate.h"
#include "support/appfixture.h"

namespace {

class RelationshipRowsTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    OpenInComponent(ProjectsFile("Rel.vnx", testsupport::ProjectXml("Rel", {"orders:TABLE=id:3:0:4:pk,customer:3:0",
                                                                             "customers:TABLE=id:3:0:4:pk,name:202:50",
                                                                             "lines:TABLE=order_id:3:0,no:3:0,item:202:50",
                                                                             "items:TABLE=id:3:0:4:pk"})));
    P = State->Project;
    Add("customers", "orders", {{"id", "customer"}});
    Add("orders", "lines", {{"id", "order_id"}});
    Add("items", "customers", {{"id", "id"}});
  }
  void Add(const QString& M, const QString& D, const QList<QPair<QString, QString>>& APairs) {
    // Asking again for a pair that already exists gives back that relationship, which the move
    // test uses to look up the display order by table names.
    const TZKRelationship R = P.AddRelationship(M, D);
    ASSERT_TRUE(R);
    for (const auto& [A, B] : APairs) R.AddFieldPair(A, B);
  }
  // The project's relationships as "master>detail(fields)[flags]" in their order.
  QStringList Project() const {
    QStringList L;
    // Relationships and their field pairs are both counted from 1, unlike the rows in Rows.Rows(),
    // which start at 0.
    for (int I = 1; I <= P.RelationshipCount(); ++I) {
      const TZKRelationship R = P.Relationship(I);
      QStringList F;
      for (int J = 1; J <= R.FieldCount(); ++J) F << R.MasterField(J) + "=" + R.DetailField(J);
      L << QString("%1>%2(%3)%4%5%6").arg(R.MasterTable(), R.DetailTable(), F.join(' '), R.Integrity() ? "I" : "",
                                         R.CascadeUpdate() ? "U" : "", R.CascadeDelete() ? "D" : "");
    }
    return L;
  }
  TZKProject P;
  TRelationshipRows Rows;
};

TEST_F(RelationshipRowsTest, ListsTheTablesRelationshipsAndWritesEachPostAtOnce) {
  Rows.Load(P, "orders");
  ASSERT_EQ(Rows.Rows().size(), 2);
  EXPECT_EQ(Rows.Rows()[0].Rel.MasterTbl, "customers");
  EXPECT_EQ(Rows.Rows()[1].Rel.DetailFlds, "order_id");
  EXPECT_EQ(Rows.Rows()[1].Rel.Seq, 2);
  // The tag is the next free sequence number across the whole project, not just this table: three
  // relationships exist, so it is 4 although only two rows are listed.
  EXPECT_EQ(Rows.Tag(), 4);
  TRelationship R = Rows.Rows()[1].Rel;
  R.Delete = true;
  // The row index is 1 but the project's relationship is number 2. Relationship 1 is checked as
  // well, so that a post reaching the wrong row would show.
  Rows.Post(P, 1, R);
  EXPECT_TRUE(P.Relationship(2).CascadeDelete());
  EXPECT_FALSE(P.Relationship(1).CascadeDelete());
}

TEST_F(RelationshipRowsTest, AMoveSwapsTheSequenceOfTwoRowsAndWritesBoth) {
  Rows.Load(P, "customers");
  ASSERT_EQ(Rows.Rows().size(), 2);
  EXPECT_FALSE(Rows.CanMoveUp(0));
  EXPECT_FALSE(Rows.CanMoveDown(1));
  EXPECT_TRUE(Rows.CanMoveDown(0));
  // The rows for customers hold sequences 1 (customers>orders) and 3 (items>customers), with 2
  // belonging to a table pair not listed here. The move exchanges 1 and 3 instead of renumbering,
  // so relationship 2 keeps its place. The return value is the moved row's new index.
  const int At = Rows.Move(P, 0, +1);
  EXPECT_EQ(At, 1);
  EXPECT_EQ(Rows.Rows()[1].Rel.DetailTbl, "orders") << "the moved row keeps the focus";
  EXPECT_EQ(Rows.Rows()[0].Rel.Seq, 1);
  EXPECT_EQ(P.AddRelationship("customers", "orders").DisplayOrder(), 3);
  EXPECT_EQ(P.AddRelationship("items", "customers").DisplayOrder(), 1);
}

TEST_F(RelationshipRowsTest, PreviewsOneJoinLinePerFieldPairBothListsHave) {
  TRelationship R;
  R.MasterTbl = "orders";
  R.DetailTbl = "lines";
  // The master list has three names and the detail list two, so "extra" has no partner and gets no
  // line. The quotes around "no x" belong to the stored list and are removed before the callback
  // adds its own brackets.
  R.MasterFlds = "id,\"no x\",extra";
  R.DetailFlds = "order_id,no";
  const auto Quoted = [](const QString& N) { return "[" + N + "]"; };
  EXPECT_EQ(TRelationshipRows::Preview(R, Quoted), "[orders].[id] = [lines].[order_id]\n[orders].[no x] = [lines].[no]");
}

TEST_F(RelationshipRowsTest, ReplacesOnlyTheTablesRelationshipsWithTheDiagrams) {
  Rows.Load(P, "orders");
  TRelationship Lines;
  Lines.MasterTbl = "orders";
  Lines.DetailTbl = "lines";
  Lines.MasterFlds = "id,customer";
  Lines.DetailFlds = "order_id,no";
  Lines.Integrity = true;
  TRelationship Self;
  Self.MasterTbl = Self.DetailTbl = "orders";
  Self.MasterFlds = "id";
  Self.DetailFlds = "customer";
  Self.Delete = true;
  // A relationship belongs to orders when the table is on either side, so customers>orders and
  // orders>lines both go and items>customers stays. The two new ones take 4 and 5 from the tag,
  // which ends at 6.
  Rows.Replace(P, "orders", {Lines, Self});
  EXPECT_EQ(Project(), (QStringList{"items>customers(id=id)", "orders>lines(id=order_id customer=no)I", "orders>orders(id=customer)D"}));
  ASSERT_EQ(Rows.Rows().size(), 2);
  EXPECT_EQ(Rows.Rows()[0].Rel.Seq, 4) << "numbered on from the tag";
  EXPECT_EQ(Rows.Rows()[1].Rel.Seq, 5);
  EXPECT_EQ(Rows.Tag(), 6);
}

}  // namespace
