// The import of a related report project's menu items into the model.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "pmtesthelpers.h"
#include "projectmodel/core/tmodel.h"

namespace {

// Each test starts with a model holding one menu item of its own, writes a small project file into
// the temporary directory and imports it. The results are compared as one string per item, so ids,
// parents, order and source are checked together. The own item has id 17 and display order 300,
// which is why imported items start at id 18 and top-level ones at order 400.
class PmMenuImport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    qputenv("CORVANE_SECRET_STORE", "file");
    pmtest::BuildTables(M, {"Orders"}, 1);
    TModelMenuItemValues own;
    own.Id = 17;
    own.Text = "Own";
    own.DisplayOrder = 300;
    ASSERT_TRUE(M.Project()->AddMenuItem(own));
  }
  // Writes over a file of the same name and returns its full path, which the model records as the
  // import source.
  QString Related(const QString& AName, const QByteArray& AContent) {
    const QString path = Dir.filePath(AName);
    pmtest::WriteAll(path, AContent);
    return path;
  }
  // Every item as "Id:Text:ParentId:DisplayOrder:Source:Type", in list order.
  QStringList Items() const {
    QStringList items;
    for (const auto& I : M.Project()->Menus().Items())
      items << QString("%1:%2:%3:%4:%5:%6")
                   .arg(I->Id())
                   .arg(I->Text(MnuP_Text))
                   .arg(I->Int(MnuP_ParentId))
                   .arg(I->Int(MnuP_DisplayOrder))
                   .arg(I->Text(MnuP_Source), I->Text(MnuP_Type));
    return items;
  }
  QTemporaryDir Dir;
  TModel M;
};

TEST_F(PmMenuImport, ItemsJoinWithNewIdsTheirParentsAndTheProjectsIdAndASecondImportReplacesThem) {
  // The child comes before its parent, so parents can only be resolved once all new ids are known:
  // 90 becomes 18, 91 becomes 19, and the child's ParentId 91 turns into 19. The lower-case tag
  // and attribute must be read as well.
  const QString file = Related("r.sbr",
                               "<Project Version=\"11.2\" ProjID=\"p-42\"><Menus>"
                               "<menuitem Id=\"90\" ParentId=\"91\" text=\"Child\" DisplayOrder=\"100\" Type=\"Report\"/>"
                               "<MenuItem Id=\"91\" ParentId=\"-1\" Text=\"Reports\" DisplayOrder=\"200\" "
                               "CustomUrl=\"True\" Show=\"False\" Anonymous=\"72\"/>"
                               "</Menus></Project>");
  ASSERT_TRUE(M.ImportRelatedMenu(file)) << M.LastError().toStdString();
  // (The list is in display order.)
  EXPECT_EQ(Items(), (QStringList{"18:Child:19:100:p-42:Report", "17:Own:-1:300::", "19:Reports:-1:400:p-42:"}));
  const auto reports = M.Project()->Menus().Find("19");
  EXPECT_TRUE(reports->Bool(MnuP_CustomUrl));
  EXPECT_FALSE(reports->Bool(MnuP_Show));
  EXPECT_EQ(reports->Int(MnuP_Anonymous), 72);
  EXPECT_EQ(M.Project()->Text(PrjP_MenuImportSource), file);
  EXPECT_TRUE(M.Modified());

  // Again, with one item less: the earlier items of that project go first.
  pmtest::WriteAll(file, "<Project Version=\"12\" ProjID=\"P-42\"><MenuItem Id=\"1\" Text=\"Only\"/></Project>");
  ASSERT_TRUE(M.ImportRelatedMenu(file)) << M.LastError().toStdString();
  EXPECT_EQ(Items(), (QStringList{"17:Own:-1:300::", "18:Only:-1:400:P-42:"}));
  // Without a project id the items are Sorbel's.
  ASSERT_TRUE(M.ImportRelatedMenu(Related("n.sbr", "<Project Version=\"11\"><MenuItem Id=\"4\" Text=\"N\"/></Project>")));
  // The item from P-42 still holds id 18, as this import has a different source, so the new item
  // gets 19.
  EXPECT_EQ(M.Project()->Menus().Find("19")->Text(MnuP_Source), "Sorbel");
  EXPECT_EQ(M.Project()->RemoveImportedMenuItems("sorbel"), 1);
}

TEST_F(PmMenuImport, FilesThatAreNotRelatedProjectsAreRefusedAndChangeNothing) {
  struct TCase {
    const char* Content;
    const char* Error;
  };
  // Each case fails for one reason: a version below 11.0, a wrong root element with a sufficient
  // version, a document type declaration in an otherwise valid project, and an element that is
  // never closed.
  for (const TCase& c : {TCase{"<Project Version=\"10.9\"><MenuItem Id=\"1\"/></Project>",
                               "Sorbel 11.0 project (or later) is required."},
                         TCase{"<Report Version=\"12\"/>", "is not a Sorbel project file"},
                         TCase{"<?xml version=\"1.0\"?><!DOCTYPE Project [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                               "<Project Version=\"12\"><MenuItem Id=\"1\" Text=\"&x;\"/></Project>",
                               "a document type declaration is not allowed"},
                         TCase{"<Project Version=\"12\"><MenuItem Id=\"1\"></Project>", "cannot be read"}}) {
    SCOPED_TRACE(c.Content);
    EXPECT_FALSE(M.ImportRelatedMenu(Related("bad.sbr", c.Content)));
    EXPECT_TRUE(M.LastError().contains(c.Error)) << M.LastError().toStdString();
    // All cases share one model, so anything a refused file left behind would also show in the
    // cases after it.
    EXPECT_EQ(Items(), QStringList{"17:Own:-1:300::"});
    // The source path is recorded only by an import that succeeds.
    EXPECT_TRUE(M.Project()->Text(PrjP_MenuImportSource).isEmpty());
  }
  EXPECT_FALSE(M.ImportRelatedMenu(Dir.filePath("missing.sbr")));
  EXPECT_TRUE(M.LastError().contains("not found"));
}

}  // namespace
