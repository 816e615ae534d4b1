// The User Values and Lookup Table panels on the real component: what they show of the current
// field and what their buttons and rows store.
#include <QTreeWidget>

#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tpropgridrow.h"
#include "program/core/tlookupsettings.h"
#include "program/core/tuservalues.h"
#include "program/panels/tags/ttagdocks.h"
#include "projectmodel/api/tzkfields.h"
#include "projectmodel/api/tzklanguage.h"
#include "projectmodel/api/tzkproject.h"
#include "projectmodel/api/tzktables.h"
#include "support/appfixture.h"
#include "support/testsupport.h"
#include "support/shownmessages.h"

namespace {

class LookupDocksTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    OpenInComponent(ProjectsFile("Docks.vnx", testsupport::ProjectXml("Docks", {"visits:TABLE=id:3:0:16:pk,region:3:0:4,note:202:50:4",
                                                                             "regions:TABLE=region_id:3:0:16:pk,name:202:50:4"})));
    Tables().SetCurrent("visits");
  }
  TZKTables Tables() const { return State->Project.Database().Tables(); }
  TZKField Current(const QString& AField) const {
    Tables().Item("visits").Fields().SetCurrent(AField);
    return Tables().Item("visits").Fields().Item(AField);
  }
  QStringList Shown(const TUserValuesDock& ADock) const {
    QStringList rows;
    for (int i = 0; i < ADock.List()->topLevelItemCount(); ++i)
      rows << ADock.List()->topLevelItem(i)->text(0) + "=" + ADock.List()->topLevelItem(i)->text(1);
    return rows;
  }
};

}  // namespace

TEST_F(LookupDocksTest, UserValuesButtonsStoreTheListAndMoveTranslationsAlong) {
  const TZKField note = Current("note");
  note.SetUserValues(R"("a","A"|"b","B"|"c","C")");
  State->BaseFolder = testsupport::SourceDir() + "/basefolder/";
  const TZKLanguage store = State->Project.Language();
  for (int i = 1; i <= 3; ++i) store.SetFieldCaption("de-DE", "visits", "note", UserValueCaptionKey(i), QString("tr%1").arg(i));
  TUserValuesDock dock(*State, nullptr);
  dock.LoadUserValues();
  EXPECT_EQ(Shown(dock), (QStringList{"a=A", "b=B", "c=C"}));
  dock.List()->setCurrentItem(dock.List()->topLevelItem(0));
  dock.dxBarDownClick();
  EXPECT_EQ(note.UserValues(), R"("b","B"|"a","A"|"c","C")");
  EXPECT_EQ(store.GetFieldCaption("de-DE", "visits", "note", UserValueCaptionKey(1)), "tr2");
  EXPECT_EQ(store.GetFieldCaption("de-DE", "visits", "note", UserValueCaptionKey(2)), "tr1");
  dock.List()->setCurrentItem(dock.List()->topLevelItem(2));
  dock.dxBarDownClick();  // the last row stays
  dock.dxBarBtnRemoveClick();
  EXPECT_EQ(note.UserValues(), R"("b","B"|"a","A")");
  EXPECT_EQ(store.GetFieldCaption("de-DE", "visits", "note", UserValueCaptionKey(3)), "") << "the removed label's translation goes";
  dock.dxBarBtnAddClick();
  dock.List()->topLevelItem(2)->setText(0, "d,e");
  dock.List()->topLevelItem(2)->setText(1, "D|E");
  EXPECT_EQ(note.UserValues(), R"("b","B"|"a","A"|"d&#44;e","D&#124;E")");
}

TEST_F(LookupDocksTest, TheLookupPanelShowsAndStoresTheCurrentFieldsLookup) {
  const TZKField region = Current("region");
  region.SetLinkTable("regions");
  region.SetLinkFld("region_id");
  region.SetLinkDispFld("name");
  SetLookupText(region, "FilterFld2", "name");
  TLookupTableDock dock(*State, nullptr);
  dock.LoadLookupTable();
  TPropertyGrid& g = *dock.Grid();
  EXPECT_EQ(g.RowByName("vgrLinkTableName")->Text(), "regions");
  EXPECT_EQ(g.RowByName("vgrLinkDispFld1")->Text(), "name");
  EXPECT_TRUE(g.RowByName("vgrParentFilterFld2")->Expanded());
  EXPECT_FALSE(g.RowByName("vgrParentFilterFld3")->Expanded());
  EXPECT_FALSE(g.RowByName("vgrParentTbl1")->Visible()) << "no relationship makes visits a detail table";
  EXPECT_TRUE(dock.ChildLookupAction()->isEnabled());
  EXPECT_EQ(g.RowByName("vgrAllowSort")->Text(), "False");

  // A filter grays the sort/search boxes; ticking one still stores it, with the warning.
  TShownMessages shown(*Dialogs);
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrLinkFilter"), "name <> ''"));
  EXPECT_EQ(LookupText(region, "LinkFilter"), "name <> ''");
  EXPECT_TRUE(g.RowByName("vgrAllowSort")->IsNull());
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrAllowSort"), "True"));
  EXPECT_TRUE(LookupBool(region, "AllowSort"));
  EXPECT_EQ(shown.Take(), QStringList{"Allow Search/Sort does not support lookup table filter."});

  // Another lookup table: the old one's columns go, and the child command with them.
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrLinkTableName"), "visits"));
  EXPECT_EQ(region.LinkFld(), "");
  EXPECT_EQ(LookupText(region, "FilterFld2"), "");
  EXPECT_EQ(g.RowByName("vgrLinkDispFld1")->Text(), "");
  EXPECT_FALSE(dock.ChildLookupAction()->isEnabled());
}
