// Current objects and bookmarks, field lists, database kinds, caption, status panels,
// show-again messages, page restore and shortcuts.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include "app/fieldpredicates.h"
#include "apptest.h"
#include "ui/tqzmessageboxdlg.h"

namespace {

class FrameTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The state is filled before Create(), so the window starts with its tables in place.
    // Tables[0] is orders, and the extra table has no fields.
    AddDemoTables(*State);
    State->Tables << TFakeTable{"empty", {}, QString()};
    Form = &Create();
    // The names are registered separately from the model's tables, because the window looks up a
    // table's kind here. The kinds 1, 2 and 5 stand for a table, a view and a custom file in these
    // tests.
    ObjectNames.Add("orders", 1);
    ObjectNames.Add("customers", 2);
    ObjectNames.Add("empty", 5);
  }
  TMainForm* Form = nullptr;
};

}  // namespace

TEST_F(FrameTest, NestedBookmarksRestoreInReverseOrder) {
  State->CurrentTable = "orders";
  State->Tables[0].CurrentField = "customer";
  Form->SetBookmark();
  State->CurrentTable = "customers";
  Form->SetBookmark();
  State->CurrentTable = "empty";
  // Bookmarks work as a stack. With orders saved first and customers second, the first goto
  // returns to customers and the next to orders, after which the depth is 0.
  Form->GotoBookmark();
  EXPECT_EQ(State->CurrentTable, "customers");
  Form->GotoBookmark();
  EXPECT_EQ(State->CurrentTable, "orders");
  EXPECT_EQ(State->Tables[0].CurrentField, "customer");
  EXPECT_EQ(Form->BookmarkDepth(), 0);
}

TEST_F(FrameTest, InnerBookmarkWithoutCurrentTableKeepsTheOuterOne) {
  State->CurrentTable = "orders";
  Form->SetBookmark();
  State->CurrentTable.clear();
  // Without this empty entry the next goto would use up the outer bookmark, and the caller that
  // set it would come back to the wrong table.
  Form->SetBookmark();  // pushes an empty entry
  EXPECT_EQ(Form->BookmarkDepth(), 2);
  State->CurrentTable = "customers";
  Form->GotoBookmark();  // pops it, nothing to restore
  EXPECT_EQ(State->CurrentTable, "customers");
  Form->GotoBookmark();
  EXPECT_EQ(State->CurrentTable, "orders");
  EXPECT_EQ(Form->BookmarkDepth(), 0);
  Form->GotoBookmark();  // an unmatched goto does nothing
  EXPECT_EQ(State->CurrentTable, "orders");
}

TEST_F(FrameTest, FieldListsStartEmptyAndKeepTheCurrentTable) {
  State->CurrentTable = "customers";
  QStringList list;
  QList<int> types;
  // The name is given in capitals although the table is "orders", so the lookup ignores case. The
  // types run in parallel to the names, with 0 for the blank first entry.
  Form->GetFld("ORDERS", list, nullptr, &types);
  EXPECT_EQ(list, (QStringList{"", "id", "customer"}));
  EXPECT_EQ(types, (QList<int>{0, 3, 202}));
  EXPECT_EQ(State->CurrentTable, "customers");
  // The same list is passed in again, and the result shows that it is replaced and not appended
  // to.
  Form->GetFld6("customers", list);
  EXPECT_EQ(list, (QStringList{"", "notes"}));
  Form->GetFld3("customers", list, true);
  EXPECT_EQ(list, (QStringList{"", "id"}));
  // Unknown to the object list, or to the component: only the empty entry.
  Form->GetFld("nosuch", list, nullptr);
  EXPECT_EQ(list, QStringList{""});
  // This name passes the object list but has no table in the state, so the second of the two
  // lookups is the one that fails.
  ObjectNames.Add("ghost", 1);
  Form->GetFld("ghost", list, nullptr);
  EXPECT_EQ(list, QStringList{""});
  // Reading fields moves the current table for a while. The depth of 0 shows that the bookmark is
  // also taken back when the table is not found.
  EXPECT_EQ(Form->BookmarkDepth(), 0);
  EXPECT_EQ(State->CurrentTable, "customers");
}

TEST_F(FrameTest, FieldPredicatesAndTypeNames) {
  struct Case {
    TFakeField Field;
    // The second argument is the current field, which matters only to predicates that compare with
    // it; the cases below pass null.
    bool (*Predicate)(TPmField&, TPmField*);
    bool Expected;
  };
  // The values are name, type, flags and size. The copies below change one property each, so a
  // different result can only come from that property.
  TFakeField lookup{"l", 202, 4, 50};
  lookup.LookupSource = "Table";
  lookup.LinkTable = "customers";
  lookup.EditTag = "TEXT";
  TFakeField forced = lookup;
  forced.ForceSelection = true;
  TFakeField radio = lookup;
  radio.EditTag = "RADIO";
  // A field of type 202 counts as text to update with size 0 but not with size 50, while type 201
  // counts even with size 50. Flags 4 means updatable and 0 means not. A lookup edited as TEXT is
  // a table lookup only when selection is forced; as RADIO it is one without that.
  const Case cases[] = {
      {{"t", 202, 4, 0}, IsUpdatableTextField, true},
      {{"t", 202, 4, 50}, IsUpdatableTextField, false},
      {{"m", 201, 4, 50}, IsUpdatableTextField, true},
      {{"m", 201, 0, 0}, IsUpdatableTextField, false},
      {{"n", 3, 8, 0}, IsUpdatableNumericField, true},  // unknown whether updatable counts
      {{"b", 205, 4, 0}, IsLinkableField, false},
      {{"u", 132, 4, 0}, IsLinkableField, false},
      {{"d", 135, 4, 0}, IsSimpleTypeField, true},
      {{"d", 145, 4, 0}, IsSimpleTypeField, false},
      {{"x", 300, 4, 0}, IsNumericField, false},
      {lookup, IsTableLookupField, false},
      {forced, IsTableLookupField, true},
      {radio, IsTableLookupField, true},
  };
  for (const Case& c : cases) {
    // Each case gets its own state and model, so no current table or field carries over from the
    // case before.
    auto state = std::make_shared<TFakeState>();
    state->Tables << TFakeTable{"t", {c.Field}, QString()};
    state->HasDatabase = true;
    TFakeProjectModel model(state);
    // Items are numbered from 1, so this is the only field of the table.
    TPmFieldPtr f = model.Project()->Database()->Table("t")->Fields()->Item(1);
    EXPECT_EQ(c.Predicate(*f, nullptr), c.Expected) << c.Field.Name.toStdString() << c.Field.Type;
  }
  // The auto-fill target drops the current field itself, not one differing only in case.
  auto state = std::make_shared<TFakeState>();
  state->HasDatabase = true;
  state->Tables << TFakeTable{"t", {{"Name", 202, 4, 0}, {"name", 202, 4, 0}}, QString()};
  TFakeProjectModel model(state);
  TPmFieldsPtr fields = model.Project()->Database()->Table("t")->Fields();
  EXPECT_FALSE(IsAutoFillTargetField(*fields->Item(1), fields->Item(1).get()));
  EXPECT_TRUE(IsAutoFillTargetField(*fields->Item(2), fields->Item(1).get()));

  // A code without a name comes back as its digits, so an unfamiliar type still shows something.
  EXPECT_EQ(TMainForm::DataTypeToText(15), "15");
  EXPECT_EQ(TMainForm::DataTypeToText(64), "adFileTime");
  EXPECT_EQ(TMainForm::DataTypeToText(202), "adVarWChar");
  EXPECT_EQ(TMainForm::DataTypeToText(139), "adVarNumeric");
}

TEST_F(FrameTest, DatabaseKindFromServerTypeAndTypeText) {
  struct Case {
    const char* Server;
    const char* Type;
    TdbType Kind;
    const char* QuoteStart;
  };
  // The server text decides when there is one, and an empty one leaves the decision to the type
  // text. "MySQL on Microsoft SQL" contains both names and must give MySQL, so that name has to
  // win over the other. ODBC and unknown kinds have no quote character.
  const Case cases[] = {
      {"Microsoft SQL Server", "", dbMSSQL, "["},  {"Microsoft Access", "", dbAccess, "["},
      {"MySQL on Microsoft SQL", "", dbMySQL, "`"}, {"", "SQLITE", dbSQLite, "\""},
      {"", "PostgreSQL", dbPostgreSQL, "\""},       {"", "Oracle", dbOracle, "\""},
      {"", "ODBC", dbODBC, ""},                     {"", "CONNECTIONSTRING", dbOther, ""},
  };
  for (const Case& c : cases) {
    State->ServerType = c.Server;
    State->DbType = c.Type;
    EXPECT_EQ(Form->GetDbType(), c.Kind) << c.Server << c.Type;
    QString s, e;
    Form->GetSQLQuote(s, e);
    EXPECT_EQ(s, c.QuoteStart) << c.Server << c.Type;
  }
  State->ServerType.clear();
  State->DbType = "SQLITE";
  EXPECT_TRUE(Form->IsSQLite());
  // No database: the kind is dbOther, the predicates read the type box alone.
  State->HasDatabase = false;
  // DbType in the state is still SQLITE. IsSQLite() being false therefore shows that the predicate
  // no longer looks at the project once the database is gone.
  Form->cbDbType->setCurrentText("MySQL");
  EXPECT_EQ(Form->GetDbType(), dbOther);
  EXPECT_TRUE(Form->IsMySQL());
  EXPECT_FALSE(Form->IsSQLite());
  EXPECT_FALSE(Form->IsPostgreSQL());
}

TEST_F(FrameTest, OracleSchemaIsSelectedAfterConnect) {
  State->DbType = "Oracle";
  State->DbSchema = "SALES\"X";
  // A quote inside the name is doubled, so SALES"X becomes "SALES""X" and stays a single
  // identifier.
  EXPECT_EQ(Form->CurrentSchemaStatement(), "ALTER SESSION SET CURRENT_SCHEMA = \"SALES\"\"X\"");
  // A schema of blanks counts as none, so no statement is built for it.
  State->DbSchema = "  ";
  EXPECT_EQ(Form->CurrentSchemaStatement(), "");
  State->DbSchema = "SALES";
  State->DbType = "PostgreSQL";
  EXPECT_EQ(Form->CurrentSchemaStatement(), "");
  // Nothing runs on a connection when there is nothing to select.
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "afterconnect");
  db.setDatabaseName(":memory:");
  ASSERT_TRUE(db.open());
  // The type is PostgreSQL at this point, so the statement is empty although a schema is set.
  EXPECT_NO_THROW(Form->ADOConnectionAfterConnect(db));
  State->DbType = "Oracle";
  // The exception is the proof that the statement was really sent. It also shows that a failed
  // schema change is reported instead of leaving the connection on another schema.
  EXPECT_THROW(Form->ADOConnectionAfterConnect(db), std::runtime_error);  // SQLite refuses it
  db.close();
  // The handle has to let go of the connection first, because Qt warns about removing a connection
  // that is still in use.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase("afterconnect");
}

TEST_F(FrameTest, CaptionFollowsNameAndFile) {
  ProjectName = "Shop";
  ProjectFileName.clear();
  Form->UpdateCaption();
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - Shop");
  ProjectFileName = "/work/Shop.vnx";
  Form->UpdateCaption();
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle() + " - Shop [Shop.vnx]");
  // The file name is still set, so the name alone decides: without one the title shows neither.
  ProjectName.clear();
  Form->UpdateCaption();
  EXPECT_EQ(Form->windowTitle(), ApplicationTitle());
}

TEST_F(FrameTest, StatusPanelsShowDatabaseTableAndField) {
  DatabaseName = "demo.db";
  State->CurrentTable = "orders";
  // The picture depends on the field: id is the primary key and gets 38, while customer gets 8.
  State->Tables[0].CurrentField = "id";
  Form->UpdateStatusBar(false);
  EXPECT_EQ(Form->StatusText(0), "demo.db");
  EXPECT_EQ(Form->StatusImage(0), 4);
  EXPECT_EQ(Form->StatusText(1), "orders");
  EXPECT_EQ(Form->StatusImage(1), 20);
  EXPECT_EQ(Form->StatusText(2), "id");
  EXPECT_EQ(Form->StatusImage(2), 38);  // primary key
  State->Tables[0].CurrentField = "customer";
  Form->UpdateStatusBar(false);
  EXPECT_EQ(Form->StatusImage(2), 8);

  State->CurrentTable = "customers";  // a view
  Form->UpdateStatusBar(false);
  EXPECT_EQ(Form->StatusImage(1), 27);
  // This table has no current field, so the panel loses its text and its picture, and nothing of
  // the orders field before it remains.
  EXPECT_EQ(Form->StatusText(2), "");
  EXPECT_EQ(Form->StatusImage(2), -1);

  State->CurrentTable = "empty";  // a custom file without fields
  Form->UpdateStatusBar(false);
  EXPECT_EQ(Form->StatusText(1), "empty");
  EXPECT_EQ(Form->StatusImage(1), 120);
  EXPECT_EQ(Form->StatusText(2), "");

  // With no current table the panel goes back to the picture for a plain table, so 120 must not
  // linger from the custom file.
  State->CurrentTable.clear();
  Form->UpdateStatusBar(false);
  EXPECT_EQ(Form->StatusText(1), "");
  EXPECT_EQ(Form->StatusImage(1), 20);

  Form->UpdateStatusBar(true);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Form->StatusText(i), "");
  EXPECT_EQ(Form->StatusImage(0), 4);  // pictures stay

  // The name is still set, but without a database the panel must not show it.
  DatabaseName = "kept";
  State->HasDatabase = false;
  Form->UpdateStatusBar(false);
  EXPECT_EQ(Form->StatusText(0), "");
  EXPECT_EQ(Form->StatusImage(1), -1);
}

TEST_F(FrameTest, PassingStatusTextClearsAfterItsTimer) {
  Form->ShowPassingStatus("Upload folder is relative to wwwroot", 7);
  EXPECT_EQ(Form->StatusText(3), "Upload folder is relative to wwwroot");
  EXPECT_TRUE(Form->Timer1.isActive());
  EXPECT_EQ(Form->Timer1.interval(), 5000);
  // The real 5000 ms have been checked above. The shorter interval only saves the test from
  // waiting, and start() makes it count from now.
  Form->Timer1.setInterval(10);
  Form->Timer1.start();
  QTRY_COMPARE_WITH_TIMEOUT(Form->StatusText(3), QString(), 2000);
  // The tag remembers who wrote the text. It has to go back to 0 on expiry, or the next message
  // from the same writer would be taken for a repeat.
  EXPECT_EQ(Form->Timer1Tag, 0u);

  // The same writer again while the timer runs does not restart it; another writer does.
  Form->Timer1.setInterval(5000);
  Form->ShowPassingStatus("first", 7);
  QTest::qWait(1500);
  // (A coarse timer may be due anywhere from 4750 to 5250 ms after its start; the margins
  // leave room for a busy machine.)
  Form->ShowPassingStatus("again", 7);
  // After 1500 ms at most 5250 - 1500 = 3750 ms can be left if the timer was not restarted. A
  // restart leaves at least about 4750 ms, so 4200 separates the two cases.
  EXPECT_LT(Form->Timer1.remainingTime(), 4200);
  Form->ShowPassingStatus("other", 9);
  EXPECT_GT(Form->Timer1.remainingTime(), 4200);
  EXPECT_EQ(Form->Timer1Tag, 9u);
}

TEST_F(FrameTest, ViewMenuFollowsTheProject) {
  State->Open = false;
  // The items are brought up to date when the menu opens, so the handler has to run again after
  // each change to the state.
  Form->ViewMenuPopup();
  QAction* loaded = Form->Action("dxBarBtnShowLoadedTablesOnly");
  EXPECT_FALSE(loaded->isEnabled());
  EXPECT_FALSE(loaded->isChecked());
  State->Open = true;
  // The setting is stored as the text "True", which has to be understood as a tick.
  State->Settings.insert("ShowLoadedTablesOnly", "True");
  Form->ViewMenuPopup();
  EXPECT_TRUE(loaded->isEnabled());
  EXPECT_TRUE(loaded->isChecked());
}

TEST_F(FrameTest, ShowAgainMessageStopsOnceTicked) {
  int shown = 0;
  auto answer = [&](bool tick) {
    // The inner function runs later, when the dialog opens, and by then the parameter of answer()
    // is gone. That is why tick is captured by value and only the outer variables by reference.
    Dialogs->AnswerDialog([&, tick](QDialog& dlg) {
      ++shown;
      if (tick) dlg.findChild<QCheckBox*>("ShowAgainBox")->click();
      dlg.findChild<QPushButton*>("OK")->click();
      return dlg.result();
    });
  };
  answer(false);
  Form->ShowAgainMessage(18, mtInformation, "The setting is not applicable to reports.");
  // True means the message is still wanted; ticking the box turns it to false.
  EXPECT_TRUE(ShowAgainFlags[18]);
  answer(true);
  Form->ShowAgainMessage(18, mtInformation, "The setting is not applicable to reports.");
  EXPECT_FALSE(ShowAgainFlags[18]);
  // No answer is queued for this call, since no dialog may open. The count stays at 2.
  Form->ShowAgainMessage(18, mtInformation, "The setting is not applicable to reports.");
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Dialogs->Unanswered(), 0);
  EXPECT_EQ(MessageBoxDlg->DlgType, mtInformation);
  // Another message is not affected.
  answer(false);
  // Each message has its own flag, so silencing number 18 leaves number 49 alone.
  Form->ShowAgainMessage(49, mtInformation, "The setting is not applicable to Custom Files.");
  EXPECT_EQ(shown, 3);
}

TEST_F(FrameTest, RestorePageFallsBackToTheFirstVisibleTab) {
  // With the first tab hidden, the fallback has to land on 1. A fixed fallback to index 0 would
  // show up here.
  Form->pcGrid->setTabVisible(0, false);
  Form->WMRestorePage(3);
  EXPECT_EQ(Form->pcGrid->currentIndex(), 3);
  Form->WMRestorePage(99);
  EXPECT_EQ(Form->pcGrid->currentIndex(), 1);
  Form->pcGrid->setTabVisible(2, false);
  // The index is in range but its tab is hidden, so it is treated like an unknown page.
  Form->WMRestorePage(2);
  EXPECT_EQ(Form->pcGrid->currentIndex(), 1);
}

TEST_F(FrameTest, TheObjectTreeAsksForAPageByWindowMessage) {
  ASSERT_GT(Form->Handle(), 0);
  EXPECT_TRUE(PostMessage(Form->Handle(), WM_RESTOREPAGE, 3, 0));
  // A posted message is handled only once the event loop runs, so the result is polled for.
  // SendMessage below returns after the handler has finished, and its effect can be checked at
  // once.
  QTRY_COMPARE_WITH_TIMEOUT(Form->pcGrid->currentIndex(), 3, 3000);
  EXPECT_EQ(SendMessage(Form->Handle(), WM_RESTOREPAGE, 42, 0), 0);
  // No page 42 exists and no tab is hidden in this test, so the fallback is the very first tab.
  EXPECT_EQ(Form->pcGrid->currentIndex(), 0);
}

TEST_F(FrameTest, F9GeneratesAllOnlyWithAnOpenProject) {
  State->Open = false;
  // False means the key was not handled. Without a project, GenAll must not be written either, as
  // the check below shows.
  EXPECT_FALSE(Form->FormShortCut(Qt::Key_F9, Qt::NoModifier));
  EXPECT_FALSE(Form->FormShortCut(Qt::Key_F9, Qt::ControlModifier));
  EXPECT_FALSE(State->Settings.contains("GenAll"));
  State->Open = true;
  EXPECT_TRUE(Form->FormShortCut(Qt::Key_F9, Qt::NoModifier));
  EXPECT_EQ(State->Settings.value("GenAll"), QVariant(false));  // reset after the run
  EXPECT_EQ(Form->pcSettings->currentWidget(), Form->tabGenerate);
  // F9 alone generates everything, sets GenAll for that run and resets it to false. With Ctrl the
  // user's own selection counts, so the stored value has to survive the run unchanged.
  State->Settings.insert("GenAll", "True");
  EXPECT_TRUE(Form->FormShortCut(Qt::Key_F9, Qt::ControlModifier));
  EXPECT_EQ(State->Settings.value("GenAll"), QVariant("True"));  // the last selection stays
  // F3 is handled only in the object tree or the table grid.
  EXPECT_FALSE(Form->FormShortCut(Qt::Key_F3, Qt::NoModifier));
}

TEST_F(FrameTest, F9PressedInTheWindowRunsThroughTheShortcutHandler) {
  State->Open = true;
  Form->show();
  Form->activateWindow();
  // Key events need an active window with the focus inside it, so the test waits for that before
  // it sends the key.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
  Form->tvDatabase->setFocus();
  // Starts on another page, so that arriving on the Generate page can only be the work of the key.
  Form->pcSettings->setCurrentWidget(Form->tabDatabase);
  QTest::keyClick(Form->tvDatabase, Qt::Key_F9);
  EXPECT_EQ(Form->pcSettings->currentWidget(), Form->tabGenerate);
  EXPECT_EQ(State->Settings.value("GenAll"), QVariant(false));
}

TEST_F(FrameTest, NavigationShowsTheSettingsPages) {
  // Starts on the grid page, so the switch to the settings page is a visible change.
  Form->PageControl1->setCurrentWidget(Form->tsGrid);
  Form->dxBarBtnEmailSettingsClick();
  EXPECT_EQ(Form->PageControl1->currentWidget(), Form->tsSettings);
  EXPECT_EQ(Form->pcSettings->currentWidget(), Form->tabASP);
  // Index 2 is the third options page, the one for email.
  EXPECT_EQ(Form->pcOptions->currentIndex(), 2);
  Form->dxBarBtnStylesClick();
  EXPECT_EQ(Form->pcSettings->currentWidget(), Form->tabHTML);
  EXPECT_EQ(Form->pcHTML->currentIndex(), 1);
  EXPECT_TRUE(Form->Timer5.isActive());  // the HTML tab restarts the preview timer
  // View Tag and Edit Tag only on the Fields tab of the grid page.
  Form->PageControl1->setCurrentWidget(Form->tsGrid);
  // The actions follow the page change without further calls: both belong to the Fields tab and
  // have to be disabled on leaving it.
  Form->pcGrid->setCurrentWidget(Form->tabFields);
  EXPECT_TRUE(Form->Action("dxBarBtnEditTag")->isEnabled());
  Form->pcGrid->setCurrentWidget(Form->tabTables);
  EXPECT_FALSE(Form->Action("dxBarBtnViewTag")->isEnabled());
}

TEST_F(FrameTest, ReturningToTheProgramReloadsOnceAfterHalfASecond) {
  Form->ApplicationActivate();
  // The second activation restarts the same timer instead of adding another, so the two lead to a
  // single reload.
  Form->ApplicationActivate();
  EXPECT_EQ(Form->Timer4.interval(), 500);
  QTRY_VERIFY_WITH_TIMEOUT(!Form->Timer4.isActive(), 3000);
  EXPECT_EQ(State->Calls.count("Reload"), 1);
  Form->ApplicationActivate();
  Form->ApplicationDeactivate();
  // 700 ms is longer than the timer's 500, so a reload that was not cancelled by the deactivation
  // would have raised the count to 2.
  QTest::qWait(700);
  EXPECT_EQ(State->Calls.count("Reload"), 1);
}
