// The User Values and Lookup Table panels on the real component: what they show of the current
// field and what their buttons and rows store.
#include <QMainWindow>
#include <QTableWidget>
#include <QTreeWidget>

#include <QSignalSpy>

#include "libs/ui/tfrmchecklist.h"
#include "program/dialogs/tfrmautofill.h"
#include "program/dialogs/tfrmchildfield.h"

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
#include "libs/ui/tqzmessageboxdlg.h"
#include "program/dialogs/tsqlbuilderform.h"
#include <QPlainTextEdit>
#include <optional>
#include <tuple>

namespace {

// Runs the User Values and Lookup Table panels, and the dialogs their buttons open, on a project
// with a visits and a regions table. A test makes a field of visits current, sets its lookup or
// its values, loads the panel and then clicks or posts. The result is read back from the project
// through the field's handle. Dialog answers are queued before the click, since the click returns
// only when the dialog has been answered. Messages with a show-again choice need UseMessageBox
// first; the box belongs to the fixture and is taken out of State in TearDown.
class LookupDocksTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    // The key and the region field are both of type 3, while note and name are of type 202; the
    // link field check compares these types.
    OpenInComponent(ProjectsFile("Docks.vnx", testsupport::ProjectXml("Docks", {"visits:TABLE=id:3:0:16:pk,region:3:0:4,note:202:50:4",
                                                                             "regions:TABLE=region_id:3:0:16:pk,name:202:50:4"})));
    for (const char* Name : {"visits", "regions"}) State->ObjectNames.Add(Name, 1);
    // The panels work on the current table's current field, so visits is made current here and
    // each test picks the field.
    Tables().SetCurrent("visits");
  }
  // State lets go of the box before the base fixture is taken down and before the box itself is
  // destroyed.
  void TearDown() override {
    State->MessageBoxDlg = nullptr;
    TAppFixture::TearDown();
  }
  // Message boxes of the show-again kind go through the fixture's box until the test ends.
  void UseMessageBox() { State->MessageBoxDlg = &Box; }
  // Fetched from the project at each call, so a check sees what is stored now.
  TZKTables Tables() const { return State->Project.Database().Tables(); }
  // Makes the field current and returns a handle on it; loading a panel afterwards shows this
  // field.
  TZKField Current(const QString& AField) const {
    Tables().Item("visits").Fields().SetCurrent(AField);
    return Tables().Item("visits").Fields().Item(AField);
  }
  // Turns the list into value=label texts, so its order and content are compared in one step.
  QStringList Shown(const TUserValuesDock& ADock) const {
    QStringList rows;
    for (int i = 0; i < ADock.List()->topLevelItemCount(); ++i)
      rows << ADock.List()->topLevelItem(i)->text(0) + "=" + ADock.List()->topLevelItem(i)->text(1);
    return rows;
  }
  // A member and not a local, so it outlives the test body, where State may still point at it.
  TqzMessageBoxDlg Box;
};

}  // namespace

TEST_F(LookupDocksTest, ThePanelsAreMadeWhenFirstShown) {
  QMainWindow window;
  // The window is the parent and destroys both panels, so the test does not delete them.
  auto* values = new TUserValuesDock(*State, &window);
  auto* lookup = new TLookupTableDock(*State, &window);
  for (QDockWidget* dock : std::initializer_list<QDockWidget*>{values, lookup}) {
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    // Hidden before the window is shown; otherwise the panels would appear with it, and the checks
    // for missing contents would come too late.
    dock->hide();
  }
  window.resize(800, 600);
  window.show();
  EXPECT_EQ(values->findChild<QTreeWidget*>("tlUserValues"), nullptr);
  EXPECT_EQ(lookup->findChild<TPropertyGrid*>("vgLookupTable"), nullptr);
  values->show();
  lookup->show();
  // Fatal, because List is used in the next lines and must exist by then.
  ASSERT_NE(values->findChild<QTreeWidget*>("tlUserValues"), nullptr);
  EXPECT_TRUE(values->List()->isVisible());
  // The height shows that the list, made after the window was laid out, really fills the panel and
  // is not left as a thin strip.
  EXPECT_GT(values->List()->height(), 50);
  ASSERT_NE(lookup->findChild<TPropertyGrid*>("vgLookupTable"), nullptr);
  EXPECT_TRUE(lookup->Grid()->isVisible());
  EXPECT_GT(lookup->Grid()->height(), 50);
}

TEST_F(LookupDocksTest, UserValuesButtonsStoreTheListAndMoveTranslationsAlong) {
  const TZKField note = Current("note");
  // Each entry is a quoted value and label with a comma between them, and a bar parts the entries.
  note.SetUserValues(R"("a","A"|"b","B"|"c","C")");
  State->BaseFolder = testsupport::SourceDir() + "/basefolder/";
  const TZKLanguage store = State->Project.Language();
  // Translations are kept by the position of the entry, not by its value, so moving or removing a
  // row has to move them too.
  for (int i = 1; i <= 3; ++i) store.SetFieldCaption("de-DE", "visits", "note", UserValueCaptionKey(i), QString("tr%1").arg(i));
  TUserValuesDock dock(*State, nullptr);
  dock.LoadUserValues();
  EXPECT_EQ(Shown(dock), (QStringList{"a=A", "b=B", "c=C"}));
  dock.List()->setCurrentItem(dock.List()->topLevelItem(0));
  dock.dxBarDownClick();
  EXPECT_EQ(note.UserValues(), R"("b","B"|"a","A"|"c","C")");
  // Rows a and b changed places, so the first position now has b's tr2 and the second a's tr1. A
  // translation left in place would be shown for the wrong label.
  EXPECT_EQ(store.GetFieldCaption("de-DE", "visits", "note", UserValueCaptionKey(1)), "tr2");
  EXPECT_EQ(store.GetFieldCaption("de-DE", "visits", "note", UserValueCaptionKey(2)), "tr1");
  dock.List()->setCurrentItem(dock.List()->topLevelItem(2));
  dock.dxBarDownClick();  // the last row stays
  // The move before it did nothing and left c selected, so c is the row removed.
  dock.dxBarBtnRemoveClick();
  EXPECT_EQ(note.UserValues(), R"("b","B"|"a","A")");
  EXPECT_EQ(store.GetFieldCaption("de-DE", "visits", "note", UserValueCaptionKey(3)), "") << "the removed label's translation goes";
  dock.dxBarBtnAddClick();
  // No button follows the two edits: changing a cell's text stores the list by itself.
  dock.List()->topLevelItem(2)->setText(0, "d,e");
  dock.List()->topLevelItem(2)->setText(1, "D|E");
  // A comma and a bar are the format's own separators, so inside a value or label they are stored
  // as &#44; and &#124;.
  EXPECT_EQ(note.UserValues(), R"("b","B"|"a","A"|"d&#44;e","D&#124;E")");
}

TEST_F(LookupDocksTest, TheLookupPanelShowsAndStoresTheCurrentFieldsLookup) {
  const TZKField region = Current("region");
  region.SetLinkTable("regions");
  region.SetLinkFld("region_id");
  region.SetLinkDispFld("name");
  // Only the second filter slot is filled, which is why its group is open after loading while the
  // third stays closed.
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
  // Read before a filter is set, so that the row is seen to change from False to no value at all
  // below.
  EXPECT_EQ(g.RowByName("vgrAllowSort")->Text(), "False");

  // A filter grays the sort/search boxes; ticking one still stores it, with the warning.
  UseMessageBox();
  TShownMessages shown(*Dialogs);
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrLinkFilter"), "name <> ''"));
  EXPECT_EQ(LookupText(region, "LinkFilter"), "name <> ''");
  // A null value is the grayed state and differs from False. It does not lock the row: the next
  // post stores True.
  EXPECT_TRUE(g.RowByName("vgrAllowSort")->IsNull());
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrAllowSort"), "True"));
  EXPECT_TRUE(LookupBool(region, "AllowSort"));
  // One message for both steps, so posting the filter itself gave no warning.
  EXPECT_EQ(shown.Take(), QStringList{"Allow Search/Sort does not support lookup table filter."});

  // Another lookup table is stored alone: every other row keeps what it holds.
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrLinkTableName"), "visits"));
  // The link field, parent filter and display field still name fields of the old table. They are
  // kept, so choosing the first table again brings back a working lookup.
  EXPECT_EQ(region.LinkTable(), "visits");
  EXPECT_EQ(region.LinkFld(), "region_id");
  EXPECT_EQ(LookupText(region, "FilterFld2"), "name");
  EXPECT_EQ(LookupText(region, "LinkFilter"), "name <> ''");
  EXPECT_EQ(g.RowByName("vgrLinkDispFld1")->Text(), "name");
  EXPECT_TRUE(dock.ChildLookupAction()->isEnabled());
}

namespace {

// The region field looking up the regions, current.
TZKField RegionLookup(LookupDocksTest& ATest, const TZKField& ARegion) {
  // Sets the edit tag, the lookup source, the table, and the link and display fields together, as
  // the dialogs refuse a field whose lookup is not complete.
  ARegion.SetEditTag("SELECT");
  ARegion.SetLookupSource("Table");
  ARegion.SetLinkTable("regions");
  ARegion.SetLinkFld("region_id");
  ARegion.SetLinkDispFld("name");
  (void)ATest;
  // The same handle comes back, so the call can be used where the field is declared.
  return ARegion;
}

}  // namespace

TEST_F(LookupDocksTest, TheChildFieldsDialogEditsEveryChildAndRefreshesTheEditTags) {
  const TZKField region = RegionLookup(*this, Current("region"));
  const TZKField note = Tables().Item("visits").Fields().Item("note");
  // The first parent slot is already taken by another field, so the link to region has to go into
  // the second.
  SetLookupText(note, "ParentFld1", "other");
  TLookupTableDock dock(*State, nullptr);
  // Counts the signal over the three dialogs of this test.
  QSignalSpy refreshed(&dock, &TLookupTableDock::EditTagColumnChanged);
  QString caption;
  Dialogs->AnswerDialog([&](QDialog& ADialog) {
    auto& d = static_cast<TfrmChildField&>(ADialog);
    caption = d.windowTitle();
    EXPECT_EQ(d.RecordCount(), 3) << "one record per field that can be a child";
    d.SetValue(0, TfrmChildField::rField, "note");
    d.SetValue(0, TfrmChildField::rEditTag, "RADIO");
    // The order matters: the choices for the link field come from the lookup table, so before one
    // is set the value is refused and stays empty. The same call succeeds after the table is set.
    d.SetValue(0, TfrmChildField::rLinkField, "region_id");
    EXPECT_EQ(d.Value(0, TfrmChildField::rLinkField), "") << "no lookup table yet, so no field list";
    d.SetValue(0, TfrmChildField::rLookupTable, "regions");
    EXPECT_TRUE(d.Items(TfrmChildField::rFilterField).contains("name"));
    d.SetValue(0, TfrmChildField::rLinkField, "region_id");
    d.SetValue(0, TfrmChildField::rDisplayField1, "name");
    d.SetValue(0, TfrmChildField::rFilterField, "region_id");
    d.SetValue(1, TfrmChildField::rField, "no such field");
    EXPECT_EQ(d.Value(1, TfrmChildField::rField), "") << "only a listed field";
    return int(QDialog::Accepted);
  });
  // The dialog runs inside this click and its changes are stored before it returns, so the checks
  // can follow directly.
  dock.dxBarBtnLookupAdvancedClick();
  EXPECT_EQ(caption, "Child Fields (Parent Field - region)");
  EXPECT_EQ(note.EditTag(), "RADIO");
  EXPECT_EQ(note.LinkTable(), "regions");
  EXPECT_EQ(LookupText(note, "ParentFld1"), "other") << "the slot of another parent stays";
  EXPECT_EQ(LookupText(note, "ParentFld2"), "region");
  // The filter field goes into the slot with the same number as the parent, here 2; the two are
  // read as a pair.
  EXPECT_EQ(LookupText(note, "FilterFld2"), "region_id");
  EXPECT_TRUE(note.IsChildField());
  EXPECT_EQ(refreshed.count(), 1);
  // The click edits other fields of the table, but the panel still shows region, so region must be
  // current afterwards.
  EXPECT_EQ(State->Current.GetCurrentField().FieldName(), "region");

  // Blanking the child and confirming unlinks it; a cancel changes nothing but still refreshes.
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    auto& d = static_cast<TfrmChildField&>(ADialog);
    EXPECT_EQ(d.Value(0, TfrmChildField::rField), "note");
    // Removing works on the focused record, so the first record is focused before it.
    d.FocusRecord(0);
    d.RemoveCurrentField();
    return int(QDialog::Accepted);
  });
  dock.dxBarBtnLookupAdvancedClick();
  // Both halves of slot 2 are cleared, so no filter field is left without its parent.
  EXPECT_EQ(LookupText(note, "ParentFld2"), "");
  EXPECT_EQ(LookupText(note, "FilterFld2"), "");
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    static_cast<TfrmChildField&>(ADialog).btnClearClick();
    return int(QDialog::Rejected);
  });
  dock.dxBarBtnLookupAdvancedClick();
  // One for each of the three dialogs, the cancelled one included.
  EXPECT_EQ(refreshed.count(), 3);
}

TEST_F(LookupDocksTest, TheChildFieldsGridShowsTheLookupTableAndDisplayFieldsCategories) {
  TfrmChildField d;
  // The dialog asks this function for the fields of a lookup table; the test gives a fixed list
  // and needs no project.
  d.LinkFields = [](const QString&) { return QStringList{"region_id", "name"}; };
  d.SetItems(TfrmChildField::rLookupTable, {"", "regions"});
  // Two empty records, so the checks can tell the second record's column from the first's.
  d.SetRecords({TChildField(), TChildField()});
  QTableWidget* grid = d.vgChildField();
  QStringList captions;
  // The captions are trimmed because the headers are indented with blanks to show their level.
  for (int g = 0; g < grid->rowCount(); ++g) captions << grid->verticalHeaderItem(g)->text().trimmed();
  EXPECT_EQ(captions, QStringList({"Child field", "Edit tag", "Lookup Table", "Table name", "Link field", "Display Fields",
                                   "Display field #1", "Display field #2", "Display field #3", "Display field #4", "Filter field"}));
  // Each row sits under its category: Display Fields under Lookup Table, its four fields under it.
  const auto depth = [&](int g) { const QString t = grid->verticalHeaderItem(g)->text(); return t.size() - t.trimmed().size(); };
  EXPECT_LT(depth(2), depth(3));
  EXPECT_EQ(depth(5), depth(4));
  EXPECT_LT(depth(5), depth(6));
  EXPECT_EQ(depth(10), depth(3));
  EXPECT_TRUE(grid->verticalHeaderItem(2)->font().bold() && grid->verticalHeaderItem(5)->font().bold());
  // The category rows hold no value and take no edit; the data rows keep their places.
  for (int g : {2, 5}) {
    // Grid rows and data rows are numbered differently because of the two category rows, 2 and 5.
    // A category has no data row and answers -1, so code must convert with DataRow and GridRow.
    EXPECT_EQ(TfrmChildField::DataRow(g), -1);
    EXPECT_FALSE(grid->item(g, 1)->flags() & Qt::ItemIsEditable);
  }
  d.FocusRecord(1);
  // The table is set first, so that its fields are among the choices for the two values that
  // follow.
  d.SetValue(1, TfrmChildField::rLookupTable, "regions");
  d.SetValue(1, TfrmChildField::rDisplayField1, "name");
  d.SetValue(1, TfrmChildField::rFilterField, "region_id");
  // Column 1 is record 1, counted from 0. GridRow gives 6 for the first display field: the
  // category rows 2 and 5 both lie above it.
  EXPECT_EQ(grid->item(TfrmChildField::GridRow(TfrmChildField::rDisplayField1), 1)->text(), "name");
  EXPECT_EQ(grid->item(6, 1)->text(), "name");
  EXPECT_EQ(grid->item(10, 1)->text(), "region_id");
  EXPECT_EQ(grid->item(5, 1)->text(), "");
  EXPECT_EQ(d.Records().at(1).DisplayFields[0], "name");
  EXPECT_EQ(d.Records().at(1).FilterField, "region_id");
  d.btnClearClick();
  // Read from the records, which shows that clearing reaches the data and not just the cells.
  EXPECT_EQ(d.Records().at(1).LookupTable, "");
}

TEST_F(LookupDocksTest, AutoFillAndFieldsToAddAskForAProperLookupFirst) {
  const TZKField region = Current("region");
  TLookupTableDock dock(*State, nullptr);
  // Each refusal is a message box and needs its own answer queued before the click that brings it
  // up.
  Dialogs->AnswerMessage(mrOK);
  dock.vgrAutoFillEditPropertiesButtonClick();
  Dialogs->AnswerMessage(mrOK);
  dock.vgrAllowAddEditPropertiesButtonClick();
  const QStringList refusals = Dialogs->MessageTexts();
  ASSERT_EQ(refusals.size(), 2);
  EXPECT_TRUE(refusals.at(0).startsWith("The current field has not been properly setup as parent field."));
  EXPECT_EQ(refusals.at(1), "Please setup lookup table for current field first.");

  // Completes the lookup that was missing above; from here on the same buttons open their dialogs.
  RegionLookup(*this, region);
  // Targets and sources are two lists parted by a double bar and paired by position: note is
  // filled from name, and id from gone.
  region.SetAutoFillTargetFields("note||id");
  region.SetAutoFillSourceFields("name||gone");
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    auto& d = static_cast<TfrmAutoFill&>(ADialog);
    EXPECT_TRUE(d.SourceItems().contains("name"));
    // The targets are the updatable fields but the lookup itself; a stored pair comes back
    // on its target's row, one whose target no longer qualifies (the key) is gone.
    QStringList rows;
    for (int i = 0; i < d.RowCount(); ++i) rows << d.tlAutoFill()->topLevelItem(i)->text(0) + "=" + d.tlAutoFill()->topLevelItem(i)->text(1);
    // One row is left: id is the key and region is the lookup itself, so neither is a target.
    EXPECT_EQ(rows, (QStringList{"note=name"}));
    d.SetSource(0, "gone");
    EXPECT_EQ(d.tlAutoFill()->topLevelItem(0)->text(1), "name") << "a source outside the list is not taken";
    d.SetSource(0, "region_id");
    return int(QDialog::Accepted);
  });
  dock.vgrAutoFillEditPropertiesButtonClick();
  // OK rewrites both lists from the rows, so the old pair for id disappears from the stored lists
  // as well.
  EXPECT_EQ(region.AutoFillTargetFields(), "note");
  EXPECT_EQ(region.AutoFillSourceFields(), "region_id");

  // The fields to add: the display field ticked, the key (not updatable) listed but not tickable.
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    auto& d = static_cast<TfrmCheckList&>(ADialog);
    EXPECT_EQ(d.windowTitle(), "Select Fields to Add");
    EXPECT_TRUE(d.Checked(d.IndexOf("name")));
    // The key was not ticked by the dialog, and its flag is still false after OK.
    EXPECT_FALSE(d.Checked(d.IndexOf("region_id")));
    return int(QDialog::Accepted);
  });
  dock.vgrAllowAddEditPropertiesButtonClick();
  const TZKFields regions = Tables().Item("regions").Fields();
  // The choice is stored on the fields of the lookup table and not on region, whose row opened the
  // dialog.
  EXPECT_TRUE(LookupBool(regions.Item("name"), "AllowAddEdit"));
  EXPECT_FALSE(LookupBool(regions.Item("region_id"), "AllowAddEdit"));
  // Storing to the fields of regions must leave visits the current table, or the panel's next edit
  // would go astray.
  EXPECT_EQ(State->Current.GetCurrentTable().TableName(), "visits");
}

TEST_F(LookupDocksTest, TheFilterEditorStoresTheLookupFilterAndTheRowsButtonsOpenTheirEditors) {
  const TZKField region = RegionLookup(*this, Current("region"));
  UseMessageBox();
  TLookupTableDock dock(*State, nullptr);
  dock.LoadLookupTable();
  TPropertyGrid& g = *dock.Grid();
  // The Filter button: the editor on the lookup table; OK stores the trimmed text and notes it.
  for (const bool ok : {false, true}) {
    // Filled inside the dialog and checked after the click, so a dialog that never opened fails as
    // an empty name.
    QString table;
    Dialogs->AnswerDialog([&, ok](QDialog& ADialog) {
      auto* form = qobject_cast<TSQLBuilderForm*>(&ADialog);
      EXPECT_NE(form, nullptr);
      // With another dialog the cast gives null; it is rejected here so that the click still
      // returns.
      if (!form) return int(QDialog::Rejected);
      table = form->FTableName;
      form->mmWhere()->setPlainText("  \"name <> ''\"  ");
      return int(ok ? QDialog::Accepted : QDialog::Rejected);
    });
    // Made in the OK round alone, since cancelling brings up no note; optional lets it live until
    // the end of the round.
    std::optional<TShownMessages> shown;
    if (ok) shown.emplace(*Dialogs, 1);
    emit g.ButtonClicked(g.RowByName("vgrLinkFilter"), 0);
    EXPECT_EQ(table, "regions");
    // Cancel comes first, so the filter is still empty there. After OK the blanks around the text
    // are gone, both in the field and in the row.
    EXPECT_EQ(LookupText(region, "LinkFilter"), ok ? "\"name <> ''\"" : "");
    EXPECT_EQ(g.RowByName("vgrLinkFilter")->Text(), ok ? "\"name <> ''\"" : "");
    if (ok)
      EXPECT_EQ(shown->Take(), QStringList{"Make sure that 'Filter' is a valid C# expression. If it is a string, it must be "
                                           "double-quoted."});
  }
  EXPECT_TRUE(g.RowByName("vgrAllowSort")->IsNull()) << "the sort/search rows follow the stored filter";
  // The display fields' buttons: their captions in the property editor (16 to 19).
  QSignalSpy editor(&dock, &TLookupTableDock::PropertyEditorRequested);
  // The four display rows ask for editors 16 to 19, so row i asks for 15 + i.
  for (int i = 1; i <= 4; ++i) emit g.ButtonClicked(g.RowByName(QString("vgrLinkDispFld%1").arg(i)), 0);
  ASSERT_EQ(editor.count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(editor.at(i).at(0).toInt(), 16 + i);
  // The Allow add and Auto fill rows carry the buttons of their dialogs.
  EXPECT_EQ(g.RowByName("vgrAllowAdd")->ButtonCount(), 1);
  EXPECT_EQ(g.RowByName("vgrAutoFill")->ButtonCount(), 1);
  QStringList titles;
  // Both answers are queued before the clicks; each dialog uses one, and two titles show that both
  // opened.
  for (int i = 0; i < 2; ++i)
    Dialogs->AnswerDialog([&](QDialog& ADialog) {
      titles << ADialog.windowTitle();
      return int(QDialog::Rejected);
    });
  emit g.ButtonClicked(g.RowByName("vgrAllowAdd"), 0);
  emit g.ButtonClicked(g.RowByName("vgrAutoFill"), 0);
  EXPECT_EQ(titles.value(0), "Select Fields to Add");
  EXPECT_EQ(titles.size(), 2);
  // With a filter, Allow add tells that a new option may be filtered out (once asked not again).
  TShownMessages shown(*Dialogs);
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrAllowAdd"), "True"));
  EXPECT_EQ(shown.Take(), QStringList{"If you use filter for the lookup table, make sure the new option added by user will "
                                      "not be excluded by the filter."});
  // The flag for message 25 is switched off as if the user had asked not to see it again.
  State->ShowAgainFlags[25] = false;
  // Back to False first, so that posting True is a change again and would bring up the message if
  // the flag were ignored.
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrAllowAdd"), "False"));
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrAllowAdd"), "True"));
  EXPECT_EQ(shown.Take(), QStringList{});
}

TEST_F(LookupDocksTest, TheEntryChecksWarnOfTheLinkAndParentFieldsAndSortFollowsTheOperators) {
  const TZKField region = RegionLookup(*this, Current("region"));
  UseMessageBox();
  TLookupTableDock dock(*State, nullptr);
  dock.LoadLookupTable();
  TPropertyGrid& g = *dock.Grid();
  TShownMessages shown(*Dialogs);
  // The region field has type 3, adInteger, and name has type 202, adVarWChar; the message names
  // both types.
  const QString mismatch = "Data types not matching. Data type of current field is adInteger but that of the selected "
                           "\"link field\"\r\nis adVarWChar. Lookup may not work properly.";
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrLinkFld"), "region_id"));
  // Both fields are integers here, so this is the quiet case against which the next entry is
  // compared.
  EXPECT_EQ(shown.Take(), QStringList{});
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrLinkFld"), "name"));
  EXPECT_EQ(shown.Take(), QStringList{mismatch}) << "the entry stands, with the warning";
  EXPECT_EQ(region.LinkFld(), "name");
  // A link field allowing several values is warned of; with message 9 declined, only that.
  Tables().Item("regions").Fields().Item("name").SetProperty("SelectMulti", true);
  // Declining message 9 silences the type warning but not the one about multiple selection, so
  // name brings up one message instead of two.
  State->ShowAgainFlags[9] = false;
  // Goes to the matching field first, so that entering name again is a real change.
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrLinkFld"), "region_id"));
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrLinkFld"), "name"));
  EXPECT_EQ(shown.Take(), QStringList{"Fields allowing multiple selection should not be used as Link Field."});
  // A parent field that is no lookup field.
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrParentFld1"), "note"));
  EXPECT_EQ(shown.Take(), QStringList{"The selected parent field 'note' has not been properly setup. Please make sure that the "
                                      "parent field uses\r\nlookup table. If it uses 'TEXT' Edit Tag, also make sure that "
                                      "'Force selection' is enabled."});
  // The warning does not undo the entry: the parent field is stored although it is no lookup
  // field.
  EXPECT_EQ(LookupText(region, "ParentFld1"), "note");
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrParentFld1"), "region"));
  EXPECT_EQ(shown.Take(), QStringList{}) << "a lookup field of the table";
  // Sort/search: the field grid is told, and the operator falls back where it is gone.
  region.SetLinkFld("region_id");
  // LIKE is set beforehand so that the fallback can be seen: once sorting is off again the
  // operator has become "=".
  region.SetSearchOperator("LIKE");
  QSignalSpy operators(&dock, &TLookupTableDock::SearchOperatorsChanged);
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrAllowSort"), "True"));
  ASSERT_TRUE(g.PostValue(g.RowByName("vgrAllowSort"), "False"));
  // One signal for ticking and one for unticking, so the field grid can refresh its choice of
  // operators both times.
  EXPECT_EQ(operators.count(), 2);
  EXPECT_EQ(region.SearchOperator(), "=");
  // A multiple select or a check box shows no sort/search rows.
  for (const auto& [tag, multi, shownRows] : {std::tuple{"SELECT", true, false}, {"SELECT", false, true}, {"CHECKBOX", false, false}}) {
    region.SetEditTag(tag);
    region.SetProperty("SelectMulti", multi);
    // Loaded again in each round because the tag and the multiple flag are set on the field
    // directly, and the panel decides which rows to show when it loads.
    dock.LoadLookupTable();
    EXPECT_EQ(g.RowByName("vgrAllowSort")->Visible(), shownRows) << tag << multi;
    EXPECT_EQ(g.RowByName("vgrAllowSearch")->Visible(), shownRows) << tag << multi;
  }
}
