// The table and field panels together in the window: a kind chosen in the field grid shows its
// tag page at once, and an edit on the Table tab shows in the object tree and the table grid.
#include <QAction>
#include <QToolBar>

#include "apptest.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tpropgrideditor.h"
#include "libs/ui/ttreegrid.h"
#include "program/panels/database/tobjecttreedock.h"
#include "program/panels/grids/tgridpage.h"
#include "program/panels/table/ttabletab.h"
#include "program/panels/tags/ttagdocks.h"

namespace {

// Checks that an edit made in one panel of the main window reaches the others without a reload in
// between. SetUp opens the Shop project and keeps the window, object tree and grid page for the
// tests. Each test first selects a tree node, because the tag pages and the Table tab work on the
// current field or table, then edits through a grid and reads the result from the project and the
// neighbouring panels.
class FieldSettingsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Form = &Create();
    Form->OpenProjFile(ShopProject(), true);
    ASSERT_EQ(State->ProjectName(), "Shop");
    Tree = Find<TObjectTreeDock>();
    Page = Find<TGridPage>();
  }
  TTreeGridNode* FieldRow(const QString& AName) { return Page->FieldModel().FindChild(nullptr, AName, Qt::CaseSensitive); }
  // Writes through the model with the edit role, as a cell editor does when it commits, so no
  // editor or focus is needed. The result of setData is dropped; a refused edit shows up only in
  // the checks that follow.
  void Edit(const QString& AField, int AColumn, const QString& AText) {
    Page->FieldModel().setData(Page->FieldModel().IndexOf(FieldRow(AField), AColumn), AText, Qt::EditRole);
  }
  // Borrowed pointers, filled by SetUp and not deleted here.
  TMainForm* Form = nullptr;
  TObjectTreeDock* Tree = nullptr;
  TGridPage* Page = nullptr;
};

}  // namespace

TEST_F(FieldSettingsTest, AKindChosenInTheFieldGridShowsItsPageAtOnce) {
  Tree->SelectNode(Tree->FolderNode("Tables")->Child(0)->Child(1));  // orders.customer
  // The node was picked by position, so this stops the test if the project's tables or fields
  // change order.
  ASSERT_EQ(State->Current.GetCurrentField().FieldName(), "customer");
  auto* edit = Find<TEditTagDock>();
  auto* view = Find<TViewTagDock>();
  // The starting state is asserted so that the checks after the edit prove a change.
  ASSERT_EQ(edit->GetTagToolbarKind(), "Text");
  ASSERT_FALSE(edit->Grid()->RowByName("vgrRepeatColumns")->Visible());
  Edit("customer", colEditTag, "RADIO");
  EXPECT_EQ(State->Current.GetCurrentField().EditTag(), "RADIO");
  EXPECT_EQ(edit->GetTagToolbarKind(), "Radio");
  EXPECT_TRUE(edit->Grid()->RowByName("vgrRepeatColumns")->Visible()) << "the radio page";
  // One grid holds the rows of several kinds, so a switch must hide the old kind's rows as well as
  // show the new one's.
  EXPECT_FALSE(edit->Grid()->RowByName("vgrInputTagSize")->Visible());
  Edit("customer", colEditTag, "TEXTAREA");
  EXPECT_EQ(edit->GetTagToolbarKind(), "TextArea");
  EXPECT_TRUE(edit->Grid()->RowByName("vgrTACols")->Visible());
  // The view format decides whether the edit page offers a date/time picker.
  Edit("customer", colEditTag, "TEXT");
  Edit("customer", colViewTag, "FORMATTED TEXT");
  ASSERT_FALSE(edit->Grid()->RowByName("vgrPopupCalendar")->Visible());
  TPropertyGrid* viewGrid = view->Grid();
  // Focusing the row comes first, because Editor() belongs to the focused row.
  ASSERT_TRUE(viewGrid->SetFocusedRow(viewGrid->RowByName("vgrFormat")));
  ASSERT_TRUE(viewGrid->Editor());
  // The value travels from the view panel's editor to the field's Format property, and from there
  // to the calendar row of the edit panel.
  viewGrid->Editor()->Post("Date/Time", true);
  EXPECT_EQ(State->Current.GetCurrentField().GetProperty("Format").toString(), "Date/Time");
  EXPECT_TRUE(edit->Grid()->RowByName("vgrPopupCalendar")->Visible());
  ASSERT_TRUE(viewGrid->SetFocusedRow(viewGrid->RowByName("vgrFormat")));
  // Going back to None proves the row is hidden again, not just shown once.
  viewGrid->Editor()->Post("None", true);
  EXPECT_FALSE(edit->Grid()->RowByName("vgrPopupCalendar")->Visible());
  // The Error message and Alt buttons: the multi-language property editor on their property.
  State->Project.SetMultiLanguage(true);
  // Emitting the signal stands in for a click on the row's button. The latest prompt's caption
  // then tells which property the editor was opened for.
  emit edit->Grid()->ButtonClicked(edit->Grid()->RowByName("vgrErrorMsg"), 0);
  EXPECT_EQ(Dialogs->Prompts().last().Caption, "Multi-Language Property Editor (Field Error Message)");
  Edit("customer", colViewTag, "IMAGE");
  EXPECT_EQ(State->Current.GetCurrentField().ViewTag(), "IMAGE");
  EXPECT_EQ(view->GetTagToolbarKind(), "Image");
  EXPECT_TRUE(view->Grid()->RowByName("vgrAlt")->Visible());
  emit view->Grid()->ButtonClicked(view->Grid()->RowByName("vgrAlt"), 0);
  EXPECT_EQ(Dialogs->Prompts().last().Caption, "Multi-Language Property Editor (Field Image Tag Alt)");
}

TEST_F(FieldSettingsTest, ATableTabEditShowsInTheTreeAndTheTableGrid) {
  TTreeGridNode* orders = Tree->FolderNode("Tables")->Child(0);
  Tree->SelectNode(orders);
  auto* tab = Find<TTableTab>();
  tab->LoadTableOptions();
  ASSERT_EQ(tab->vgTable()->RowByName("vgrTableName")->Text(), "orders");
  TTreeGridModel& grid = *Page->TableGridModel();
  // This row and the tree node above are held across the edits below, so those edits must update
  // both in place; a rebuild would leave the pointers dangling.
  TTreeGridNode* row = FindObjectRow(&grid, "Tables", "orders");
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->Text(colGenerate), "True");
  // Picture 1 goes with Generate on and 2 with it off, so the post below must move it from 1 to 2.
  ASSERT_EQ(orders->StatePicture, 1);
  ASSERT_TRUE(tab->vgTable()->PostValue(tab->vgTable()->RowByName("vgrTblGen"), false));
  EXPECT_FALSE(State->Project.Database().Tables().Item("orders").Generate());
  EXPECT_EQ(orders->StatePicture, 2) << "the tree's box";
  EXPECT_EQ(row->Text(colGenerate), "False") << "the table grid's cell";
  ASSERT_TRUE(tab->vgTable()->PostValue(tab->vgTable()->RowByName("vgrTblInlineEdit"), true));
  EXPECT_EQ(row->Text(colInlineEdit), "True");
  // The Caption button: the multi-language property editor on the table captions.
  State->Project.SetMultiLanguage(true);
  emit tab->vgTable()->ButtonClicked(tab->vgTable()->RowByName("vgrTblCaption"), 0);
  EXPECT_EQ(Dialogs->Prompts().last().DialogClass, "TfrmCaptions");
  EXPECT_EQ(Dialogs->Prompts().last().Caption, "Multi-Language Property Editor (Table Captions)");
  // The toolbar's Table-specific Options command shows and hides the page options.
  QAction* options = Form->Action(actTableSpecific);
  ASSERT_TRUE(options->isCheckable());
  EXPECT_TRUE(options->isChecked());
  // setChecked does not emit triggered, so the handler is called by hand, after the check state it
  // depends on has been set.
  options->setChecked(false);
  Form->dxBarBtnTableSpecificClick();
  // isHidden tells whether the grid itself was hidden, even when its window is not on screen; this
  // fixture does not call show.
  EXPECT_TRUE(tab->vgTableOptions()->isHidden());
  options->setChecked(true);
  Form->dxBarBtnTableSpecificClick();
  EXPECT_FALSE(tab->vgTableOptions()->isHidden());
}
