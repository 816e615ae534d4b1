// The Advanced Security dialog's levels and permission grid on the real component.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "libs/ui/tfrmchecklist.h"
#include "program/core/objectkinds.h"
#include "program/dialogs/tfrmcreatetable.h"
#include "program/panels/security/tfrmadvsecu.h"
#include "program/panels/security/tfrmuserlevel.h"
#include "projectmodel/api/tzkdatabase.h"
#include "projectmodel/api/tzktables.h"
#include "support/appfixture.h"
#include "support/openedurls.h"
#include "support/testsupport.h"
#include "../../shell/scratchserver.h"

namespace {

class AdvSecuTest : public TAppFixture {
 protected:
  // The shop with Sales stored before Default and the view customers as the user table.
  void SetUp() override {
    TAppFixture::SetUp();
    OpenInComponent(ShopProject());
    State->Project.SetSecurityTable("customers");
    Db().SetDefaultUserLevels(R"(0,"Sales",109;1,"Default",8)");
    Table("orders").SetUserLevelPermissions(R"(0,"Sales",111;1,"Default",40)");
    Table("orders").SetAnonymousUserLevel(8);
    // The object names the main window lists (its tree is not built here).
    State->ObjectNames.Add("orders", 1);
    State->ObjectNames.Add("customers", 2);
  }
  TZKDatabase Db() const { return State->LoadedDatabase(); }
  TZKTable Table(const QString& AName) const { return Db().Tables().Item(AName); }
  // The permission grid's row of an object.
  int Row(const TfrmAdvSecu& ADialog, const QString& AObject) const {
    for (int r = 0; r < ADialog.TableGrid->rowCount(); ++r)
      if (ADialog.TableGrid->item(r, 0)->text() == AObject) return r;
    return -1;
  }
};

}  // namespace

TEST_F(AdvSecuTest, ADamagedTextIsNamedAndNothingIsWritten) {
  Table("customers").SetUserLevelPermissions(R"(0,"Default",8;1,"Sales",many)");
  TfrmAdvSecu dialog(*State);
  Dialogs->AnswerMessage(mrOK);
  EXPECT_FALSE(dialog.Execute());
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_TRUE(Dialogs->MessageTexts()[0].startsWith("customers: The user level entry \"1,\"Sales\",many\" is damaged"))
      << Dialogs->MessageTexts()[0].toStdString();
  EXPECT_EQ(Table("orders").UserLevelPermissions(), R"(0,"Sales",111;1,"Default",40)");
}

TEST_F(AdvSecuTest, AnOkWithoutEditsPutsDefaultFirstWithEveryLevelKeepingItsPermissions) {
  TfrmAdvSecu dialog(*State);
  Dialogs->AnswerDialog([](QDialog& d) {
    auto& shown = static_cast<TfrmAdvSecu&>(d);
    QTreeWidgetItem* levels = shown.TreeView1->topLevelItem(1);
    EXPECT_EQ(levels->text(0), "User Levels");
    EXPECT_EQ(levels->child(2)->text(0), "Default") << "Default first among the levels";
    EXPECT_EQ(levels->child(3)->text(0), "Sales");
    return int(QDialog::Accepted);
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(Db().DefaultUserLevels(), R"(0,"Default",8;1,"Sales",109)");
  EXPECT_EQ(Table("orders").UserLevelPermissions(), R"(0,"Default",40;1,"Sales",111)");
  EXPECT_EQ(Table("empty").UserLevelPermissions(), R"(0,"Default",0;1,"Sales",0)");
  // Stored with Default first, a second OK keeps every text.
  TfrmAdvSecu again(*State);
  Dialogs->AnswerDialog([](QDialog&) { return int(QDialog::Accepted); });
  ASSERT_TRUE(again.Execute());
  EXPECT_EQ(Table("orders").UserLevelPermissions(), R"(0,"Default",40;1,"Sales",111)");
}

TEST_F(AdvSecuTest, TheGridTogglesTheSelectedLevelsRightsAndWarnsOfTheUserTableForACellAndSelectAll) {
  State->ObjectNames.Add("empty", 1);
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  dialog.dxBarCbUserLevelField->setCurrentIndex(1);
  ASSERT_TRUE(dialog.SelectLevel("Default"));
  const int orders = Row(dialog, "orders"), customers = Row(dialog, "customers");
  // By kind, each in the database's order: the tables (empty listed as one here), then the view.
  EXPECT_EQ(orders, 0);
  EXPECT_EQ(Row(dialog, "empty"), 1);
  EXPECT_EQ(customers, 2);
  ASSERT_EQ(dialog.UserIDGrid->rowCount(), 3) << "the User ID page lists them in the same order";
  EXPECT_EQ(dialog.UserIDGrid->item(0, 0)->text(), "orders");
  EXPECT_EQ(dialog.UserIDGrid->item(2, 0)->text(), "customers");
  // Each name after the picture of its kind, in both grids: the report's is not the tables'.
  const auto picture = [](const QTableWidget* AGrid, int ARow) { return AGrid->item(ARow, 0)->data(Qt::UserRole).toInt(); };
  for (const char* name : {"orders", "empty", "customers"}) {
    EXPECT_EQ(picture(dialog.TableGrid, Row(dialog, name)), ObjectPicture(Table(name))) << name;
    EXPECT_FALSE(dialog.TableGrid->item(Row(dialog, name), 0)->icon().isNull()) << name;
  }
  EXPECT_NE(picture(dialog.TableGrid, Row(dialog, "empty")), picture(dialog.TableGrid, orders));
  EXPECT_EQ(picture(dialog.UserIDGrid, 0), ObjectPicture(Table("orders")));
  EXPECT_EQ(dialog.TableGrid->item(orders, 4)->checkState(), Qt::Checked) << "List";
  EXPECT_EQ(dialog.TableGrid->item(orders, 7)->checkState(), Qt::Checked) << "View";
  EXPECT_TRUE(dialog.ToggleCell(orders, 5));  // Lookup
  EXPECT_EQ(dialog.Levels.Permit("orders", "Default"), 40 | urLookup);
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());

  // The user table: a grant of a cell asks first; No changes nothing.
  const QString warning = "'customers' is user table which should be accessible to administrators only. "
                          "Are you really sure you want to grant permissions to 'Default' user level?";
  Dialogs->AnswerMessage(mrNo);
  EXPECT_FALSE(dialog.ToggleCell(customers, 1));
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{warning});
  EXPECT_EQ(dialog.Levels.Permit("customers", "Default") & urAdd, 0);
  // "Select all" asks for Anonymous only.
  EXPECT_TRUE(dialog.SetColumn(8, true));
  EXPECT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_EQ(dialog.Levels.Permit("customers", "Default"), urImport);
  EXPECT_TRUE(dialog.SetColumn(8, false));
  ASSERT_TRUE(dialog.SelectLevel("Anonymous"));
  Dialogs->AnswerMessage(mrNo);
  EXPECT_FALSE(dialog.SetColumn(8, true));
  EXPECT_EQ(Dialogs->MessageTexts().last(), QString(warning).replace("'Default'", "'Anonymous'"));
  Dialogs->AnswerMessage(mrYes);
  EXPECT_TRUE(dialog.SetColumn(8, true));
  EXPECT_EQ(dialog.Levels.Anonymous("customers"), urImport);
  EXPECT_EQ(Dialogs->MessageTexts().size(), 3);
  EXPECT_TRUE(dialog.SetColumn(8, false)) << "unselecting asks nothing";
  EXPECT_EQ(Dialogs->MessageTexts().size(), 3);

  // A report that is no custom file has a list only.
  const int report = Row(dialog, "empty");
  Dialogs->AnswerMessage(mrOK);
  EXPECT_FALSE(dialog.ToggleCell(report, 1));
  EXPECT_EQ(Dialogs->MessageTexts().last(), "Use the 'List' column only for Reports.");
  EXPECT_TRUE(dialog.ToggleCell(report, 4));
  EXPECT_EQ(dialog.Levels.Anonymous("empty"), urList);
  Table("empty").SetReportType("custom");
  EXPECT_TRUE(dialog.ToggleCell(report, 1)) << "a custom file takes every column";
  ASSERT_TRUE(dialog.SelectLevel("Default"));

  ASSERT_TRUE(dialog.SelectLevel("Administrator"));
  Dialogs->AnswerMessage(mrOK);
  EXPECT_FALSE(dialog.ToggleCell(orders, 1));
  EXPECT_EQ(Dialogs->MessageTexts().last(), "Administrator level has all permissions and cannot be edited.");
  dialog.Store();
  EXPECT_EQ(Table("orders").UserLevelPermissions(), R"(0,"Default",296;1,"Sales",111)");
}

TEST_F(AdvSecuTest, TheUserIdGridListsOnlyLoadedObjectsWhileTheLoadedObjectsFilterIsOn) {
  TScratch scratch("SQLite", {}, Home());
  ASSERT_EQ(NewOnDemandProject(*State, scratch, "Dyn"), QString());
  State->ObjectNames.Clear();
  State->ObjectNames.Add("picked", okCustomView);
  State->ObjectNames.Add("orders", okTable);
  const auto listed = [this] {
    TfrmAdvSecu dialog(*State);
    EXPECT_TRUE(dialog.Load());
    QStringList names;
    for (int r = 0; r < dialog.UserIDGrid->rowCount(); ++r) names << dialog.UserIDGrid->item(r, 0)->text();
    return names;
  };
  // The filter off: every object, the tables first.
  EXPECT_EQ(listed(), (QStringList{"orders", "picked"}));
  State->Model().SetSetting("ShowLoadedTablesOnly", true);
  ASSERT_FALSE(State->LoadedDatabase().IsLoaded("orders"));
  EXPECT_EQ(listed(), QStringList{"picked"});
  ASSERT_TRUE(State->Model().LoadTable("orders")) << State->Project.LastError().toStdString();
  EXPECT_EQ(listed(), (QStringList{"orders", "picked"}));
}

// The Help button opens the security page the base folder ships.
TEST_F(AdvSecuTest, HelpOpensTheSecurityPage) {
  State->BaseFolder = testsupport::SourceDir() + "/basefolder/";
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  TOpenedUrls opened;
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Help));
  buttons->button(QDialogButtonBox::Help)->click();
  const QString page = State->BaseFolder + "help/securitysetup.htm";
  EXPECT_EQ(opened.Urls, QList<QUrl>{QUrl::fromLocalFile(page)});
  EXPECT_TRUE(testsupport::ReadAll(page).contains("<title>Security</title>"));
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join('\n').toStdString();
}

TEST_F(AdvSecuTest, LevelsAreAddedCopiedEditedRenamedAndDeletedOnlyWithAUserLevelField) {
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  QTreeWidgetItem* levels = dialog.TreeView1->topLevelItem(1);
  const auto node = [&](int i) { return levels->child(i); };
  // Without a user level field: no Add, every level but Anonymous disabled; the one shown
  // when the field goes shows an empty grid.
  EXPECT_FALSE(dialog.BarBtnUserLevelAdd->isEnabled());
  EXPECT_FALSE(node(0)->isDisabled());
  EXPECT_TRUE(node(1)->isDisabled() && node(2)->isDisabled() && node(3)->isDisabled());
  ASSERT_TRUE(dialog.SelectLevel("Anonymous"));
  EXPECT_EQ(dialog.TableGrid->rowCount(), 3) << "anonymous permissions can still be set";
  ASSERT_GT(dialog.dxBarCbUserLevelField->count(), 1);
  dialog.dxBarCbUserLevelField->setCurrentIndex(1);
  EXPECT_TRUE(dialog.BarBtnUserLevelAdd->isEnabled());
  EXPECT_FALSE(node(3)->isDisabled());
  ASSERT_TRUE(dialog.SelectLevel("Default"));
  EXPECT_EQ(dialog.TableGrid->rowCount(), 3);
  dialog.dxBarCbUserLevelField->setCurrentIndex(0);
  EXPECT_TRUE(node(2)->isDisabled());
  EXPECT_EQ(dialog.TableGrid->rowCount(), 0);
  EXPECT_FALSE(dialog.BarBtnUserLevelAdd->isEnabled());
  dialog.dxBarCbUserLevelField->setCurrentIndex(1);

  // Added through the level editor: every object gets the editor's permissions.
  Dialogs->AnswerDialog([](QDialog& d) {
    auto& editor = static_cast<TfrmUserLevel&>(d);
    editor.edDesc->setText(" Guests ");
    editor.chkList->setChecked(true);
    editor.chkView->setChecked(true);
    return int(QDialog::Accepted);
  });
  dialog.AddLevel();
  EXPECT_EQ(dialog.CurrentLevel(), "Guests");
  EXPECT_EQ(dialog.Levels.Levels(), (QStringList{"Default", "Sales", "Guests"}));
  EXPECT_EQ(dialog.Levels.Permit("orders", "Guests"), 40);

  // Copied: the editor starts from the level's permissions with an empty name, and the copy
  // carries what the editor gives back, on every object.
  ASSERT_TRUE(dialog.SelectLevel("Sales"));
  Dialogs->AnswerDialog([](QDialog& d) {
    auto& editor = static_cast<TfrmUserLevel&>(d);
    EXPECT_EQ(editor.edDesc->text(), "");
    EXPECT_TRUE(editor.chkAdd->isChecked() && editor.chkSearch->isChecked() && !editor.chkDelete->isChecked()) << "Sales: 109";
    editor.edDesc->setText("Sales 2");
    editor.chkAdd->setChecked(false);
    return int(QDialog::Accepted);
  });
  dialog.CopyLevel();
  EXPECT_EQ(dialog.Levels.DefaultPermit("Sales 2"), 108);
  EXPECT_EQ(dialog.Levels.Permit("orders", "Sales 2"), 108) << "not the 111 Sales has on orders";
  EXPECT_EQ(dialog.Levels.Permit("customers", "Sales 2"), 108);

  // Edited: a new name, and every object takes the level's default permissions.
  ASSERT_TRUE(dialog.SelectLevel("Sales"));
  Dialogs->AnswerDialog([](QDialog& d) {
    static_cast<TfrmUserLevel&>(d).edDesc->setText("Field");
    return int(QDialog::Accepted);
  });
  dialog.EditLevel();
  EXPECT_EQ(dialog.Levels.Permit("orders", "Field"), 109);

  // Renamed in place to a fixed level: refused, the node keeps its name.
  QTreeWidgetItem* current = dialog.TreeView1->currentItem();
  ASSERT_EQ(current->text(0), "Field");
  Dialogs->AnswerMessage(mrOK);
  current->setText(0, "Anonymous");
  EXPECT_EQ(Dialogs->MessageTexts().last(), "User level \"Anonymous\" already exists.");
  EXPECT_EQ(dialog.CurrentLevel(), "Field");
  EXPECT_TRUE(dialog.BarBtnUserLevelDelete->isEnabled());
  ASSERT_TRUE(dialog.SelectLevel("Default"));
  EXPECT_FALSE(dialog.BarBtnUserLevelDelete->isEnabled()) << "only own levels are deleted";

  for (const char* gone : {"Guests", "Sales 2"}) {
    ASSERT_TRUE(dialog.SelectLevel(gone));
    dialog.DeleteLevel();
  }
  dialog.Store();
  EXPECT_EQ(Db().DefaultUserLevels(), R"(0,"Default",8;1,"Field",109)");
  EXPECT_EQ(Table("orders").UserLevelPermissions(), R"(0,"Default",40;1,"Field",109)");
  EXPECT_EQ(Table("orders").AnonymousUserLevel(), 8);
}

// The tree's menu offers the level commands (those of an own level only on one); the sort
// buttons order the top-level nodes, the levels keep theirs.
TEST_F(AdvSecuTest, TheTreesMenuAndSortButtons) {
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  dialog.dxBarCbUserLevelField->setCurrentIndex(1);
  QStringList captions;
  for (QAction* a : dialog.PopupMenu1->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"&Add user level", "&Delete user level", "&Edit user level", "&Copy user level"}));
  const auto enabled = [&] {
    QList<bool> r;
    for (QAction* a : dialog.PopupMenu1->actions()) r << a->isEnabled();
    return r;
  };
  ASSERT_TRUE(dialog.SelectLevel("Default"));
  EXPECT_EQ(enabled(), (QList<bool>{true, false, false, false}));
  ASSERT_TRUE(dialog.SelectLevel("Sales"));
  EXPECT_EQ(enabled(), (QList<bool>{true, true, true, true}));

  const auto top = [&] {
    QStringList r;
    for (int i = 0; i < dialog.TreeView1->topLevelItemCount(); ++i) r << dialog.TreeView1->topLevelItem(i)->text(0);
    return r;
  };
  dialog.dxBarBtnSortDesc->click();
  EXPECT_EQ(top(), (QStringList{"User Login Options", "User Levels", "User ID"}));
  dialog.dxBarBtnSortAsc->click();
  EXPECT_EQ(top(), (QStringList{"User ID", "User Levels", "User Login Options"}));
  QTreeWidgetItem* levels = dialog.TreeView1->topLevelItem(1);
  EXPECT_EQ(levels->child(0)->text(0), "Anonymous");
  EXPECT_EQ(levels->child(3)->text(0), "Sales");
  EXPECT_EQ(dialog.CurrentLevel(), "Sales") << "the selection stays";
}

// Three tool bars, all shown: the level commands and the user level field above the
// permission grid, the user ID fields above the User ID grid.
TEST_F(AdvSecuTest, TheToolBarsHoldTheirItemsAboveTheirGrids) {
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  dialog.show();
  QMap<QString, QToolBar*> bars;
  for (QToolBar* bar : dialog.findChildren<QToolBar*>()) bars.insert(bar->windowTitle(), bar);
  ASSERT_EQ(bars.keys(), (QStringList{"User ID Field", "User Level", "User Level 2"}));
  const auto items = [](QToolBar* ABar) {
    QStringList r;
    for (QAction* a : ABar->actions())
      if (QWidget* w = ABar->widgetForAction(a); w && !a->isSeparator() && !qobject_cast<QLabel*>(w)) r << w->objectName();
    return r;
  };
  EXPECT_EQ(items(bars["User Level"]), (QStringList{"BarBtnUserLevelAdd", "BarBtnUserLevelDelete", "BarBtnUserLevelEdit",
                                                    "BarBtnUserLevelCopy", "dxBarBtnSortAsc", "dxBarBtnSortDesc"}));
  EXPECT_EQ(items(bars["User Level 2"]), QStringList{"dxBarCbUserLevelField"});
  EXPECT_EQ(items(bars["User ID Field"]), (QStringList{"dxBarCbUserIDField", "dxBarCbParentUserIDField"}));
  const auto above = [&](QWidget* ABar, QWidget* AGrid) {
    return ABar->parentWidget() == AGrid->parentWidget() && ABar->geometry().bottom() < AGrid->geometry().top();
  };
  // "User ID" is selected at first: its page shows its bar; a level shows the other two.
  EXPECT_TRUE(bars["User ID Field"]->isVisible());
  EXPECT_TRUE(above(bars["User ID Field"], dialog.UserIDGrid));
  dialog.dxBarCbUserLevelField->setCurrentIndex(1);
  ASSERT_TRUE(dialog.SelectLevel("Default"));
  EXPECT_TRUE(bars["User Level"]->isVisible());
  EXPECT_TRUE(above(bars["User Level"], dialog.TableGrid));
  // The level field's bar stays in sight on the dynamic levels' page as well.
  for (int page : {0, 1}) {
    dialog.pcUserLevels->setCurrentIndex(page);
    EXPECT_TRUE(bars["User Level 2"]->isVisible()) << page;
    EXPECT_TRUE(above(bars["User Level 2"], dialog.pcUserLevels)) << page;
  }
}

TEST_F(AdvSecuTest, LoginOptionsAreCheckedOnOkAndNumbersStoredOnlyWithin32Bits) {
  State->Project.SetMaxLoginRetry(3);
  State->Project.SetTimeWindow(20);
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  EXPECT_EQ(dialog.NumberRow("edMaxLoginRetry")->text(), "3");
  struct Case {
    const char* on;
    const char* message;
  } cases[] = {
      {"SetPasswordExpired", "You have enabled 'Set password expired' but 'Enable password expiry' is not enabled."},
      {"chkPwdRecoveryPage", "Please select User Email Address Field."},
      {"chkCheckLoginRetry", "Please select User Profile Field."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.on);
    dialog.SwitchRow(c.on)->setChecked(true);
    Dialogs->AnswerMessage(mrOK);
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(Dialogs->MessageTexts().last(), c.message);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.SwitchRow(c.on)->setChecked(false);
  }
  dialog.FieldRow("cbEmailField")->setCurrentText("name");
  dialog.FieldRow("cbActivatedField")->setCurrentText("name");
  dialog.SwitchRow("chkRegPageActivate")->setChecked(true);
  EXPECT_EQ(dialog.LoginOptionsProblem(), "User Activated Field should not be the same as User Email Address Field.");
  dialog.SwitchRow("chkRegPageActivate")->setChecked(false);

  dialog.SwitchRow("chkMd5")->setChecked(true);
  dialog.NumberRow("edMaxLoginRetry")->setText("4294967301");  // 64-bit text: the setting keeps 3
  dialog.NumberRow("edTimeWindow")->setText(" 45 ");
  EXPECT_EQ(dialog.LoginOptionsProblem(), "");
  dialog.Store();
  EXPECT_TRUE(State->Project.Md5());
  EXPECT_EQ(State->Project.MaxLoginRetry(), 3);
  EXPECT_EQ(State->Project.TimeWindow(), 45);
  EXPECT_EQ(State->Project.EmailField(), "name");
}

TEST_F(AdvSecuTest, TheParentUserIdNeedsAUserIdOfItsKindAndOkStoresBoth) {
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  EXPECT_EQ(dialog.dxBarCbUserIDField->itemText(0), "(Disabled)");
  const auto shown = [&] { return dialog.TreeView1->currentItem()->text(0); };
  // Choosing the parent field in the shown dialog checks it at once, on the User ID page.
  ASSERT_TRUE(dialog.SelectLevel("Default"));
  Dialogs->AnswerMessage(mrOK);
  dialog.dxBarCbParentUserIDField->setCurrentText("id");
  ASSERT_FALSE(Dialogs->MessageTexts().isEmpty());
  EXPECT_EQ(Dialogs->MessageTexts().last(), "User ID field is disabled.");
  EXPECT_EQ(shown(), "User ID");
  ASSERT_TRUE(dialog.SelectLevel("Default"));
  Dialogs->AnswerMessage(mrOK);
  EXPECT_EQ(dialog.CheckParentUserIDField(), dialog.dxBarCbUserIDField);
  EXPECT_EQ(Dialogs->MessageTexts().last(), "User ID field is disabled.");
  EXPECT_EQ(shown(), "User ID");
  dialog.dxBarCbUserIDField->setCurrentText("name");
  ASSERT_TRUE(dialog.SelectLevel("Default"));
  Dialogs->AnswerMessage(mrOK);
  EXPECT_EQ(dialog.CheckParentUserIDField(), dialog.dxBarCbParentUserIDField);
  EXPECT_TRUE(Dialogs->MessageTexts().last().startsWith("Data types not matching. The data type of User ID field is "))
      << Dialogs->MessageTexts().last().toStdString();
  EXPECT_EQ(shown(), "User ID");
  dialog.dxBarCbUserIDField->setCurrentText("id");
  EXPECT_EQ(dialog.CheckParentUserIDField(), nullptr);
  dialog.Store();
  EXPECT_EQ(Db().UserIDField(), "id");
  EXPECT_EQ(Db().ParentUserIDField(), "id");
  EXPECT_EQ(Db().UserLevelField(), "");
  EXPECT_EQ(Table("customers").UserIDField(), "id");
}

TEST_F(AdvSecuTest, MigrateCopiesTheLevelsAsTheDialogHoldsThemIntoTheNamedTables) {
  QTemporaryDir dir;
  const QString file = dir.filePath("shop.db");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "advsecu");
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE levels (id INTEGER PRIMARY KEY, name TEXT)"));
    ASSERT_TRUE(q.exec("CREATE TABLE perms (tbl TEXT, lvl INTEGER, p INTEGER)"));
  }
  QSqlDatabase::removeDatabase("advsecu");
  Db().SetDbPhyPath(file);
  State->Project.SetProjectId("{P}");
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  dialog.chkUseDynamicUserLevel->setChecked(true);
  EXPECT_FALSE(dialog.btnMigrate->isEnabled()) << "the tables are not named yet";
  const QStringList names{"levels", "id", "name", "perms", "tbl", "lvl", "p"};
  for (int i = 0; i < names.size(); ++i) dialog.DynamicCombos()[i]->setCurrentText(names[i]);
  EXPECT_TRUE(dialog.btnMigrate->isEnabled());
  ASSERT_TRUE(dialog.Levels.RenameLevel("Sales", "Field").isEmpty());

  Dialogs->AnswerMessage(mrNo);
  EXPECT_FALSE(dialog.btnMigrateClick());
  Dialogs->AnswerMessage(mrYes);
  Dialogs->AnswerMessage(mrOK);
  ASSERT_TRUE(dialog.btnMigrateClick()) << Dialogs->MessageTexts().join("\n").toStdString();
  EXPECT_TRUE(Dialogs->MessageTexts().last().startsWith("User Level permissions have been migrated successfully"));
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "advsecu");
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT p FROM perms JOIN levels ON levels.id = perms.lvl WHERE tbl = '{P}orders' AND name = 'Field'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 111);
  }
  QSqlDatabase::removeDatabase("advsecu");

  // With the dynamic levels on, every combo is needed on OK.
  dialog.cbUserLevelPrivFld->setCurrentText("");
  Dialogs->AnswerMessage(mrOK);
  dialog.done(QDialog::Accepted);
  EXPECT_EQ(Dialogs->MessageTexts().last(), "Please select Permission Field.");
}

TEST_F(AdvSecuTest, MigrateRefusesALinkedTableBeforeWritingAnything) {
  OpenInComponent(ProjectsFile("Linked.vnx", testsupport::ProjectXml("Linked", {"users:TABLE=id:3:0:4:pk,level:3",
                                                                               "remote:LINKTABLE=id:3,name:202:50"})));
  State->Project.SetSecurityTable("users");
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  dialog.chkUseDynamicUserLevel->setChecked(true);
  const QStringList names{"remote", "id", "name", "perms", "tbl", "lvl", "p"};
  for (int i = 0; i < names.size(); ++i) dialog.DynamicCombos()[i]->setCurrentText(names[i]);
  Dialogs->AnswerMessage(mrYes);
  Dialogs->AnswerMessage(mrOK);
  EXPECT_FALSE(dialog.btnMigrateClick());
  EXPECT_EQ(Dialogs->MessageTexts().last(), "Migrating data to Linked Table is not supported.");
}

TEST_F(AdvSecuTest, ALevelDroppedOntoAnotherMovesInFrontOfItAndTheUserIdGridStoresAllowViewAll) {
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  dialog.dxBarCbUserLevelField->setCurrentIndex(1);
  EXPECT_FALSE(dialog.DropLevel("Administrator", "Default"));
  EXPECT_FALSE(dialog.DropLevel("Sales", "Anonymous"));
  EXPECT_FALSE(dialog.DropLevel("Default", "Sales")) << "Default stands in front of Sales already";
  EXPECT_TRUE(dialog.DropLevel("Sales", "Default"));
  EXPECT_EQ(dialog.CurrentLevel(), "Sales");

  int orders = -1;
  for (int r = 0; r < dialog.UserIDGrid->rowCount(); ++r)
    if (dialog.UserIDGrid->item(r, 0)->text() == "orders") orders = r;
  ASSERT_GE(orders, 0);
  static_cast<QComboBox*>(dialog.UserIDGrid->cellWidget(orders, 1))->setCurrentText("customer");
  dialog.UserIDGrid->item(orders, 2)->setCheckState(Qt::Checked);
  dialog.Store();
  // The ids follow the new order; the permissions stay with their levels.
  EXPECT_EQ(Table("orders").UserLevelPermissions(), R"(0,"Sales",111;1,"Default",40)");
  EXPECT_EQ(Table("orders").UserIDField(), "customer");
  EXPECT_EQ(Table("orders").UserIDAllow(), 104);
}

TEST_F(AdvSecuTest, CreateTablesIsRefusedOnAKindTheDefinitionsDoNotServe) {
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  Dialogs->AnswerMessage(mrOK);
  EXPECT_FALSE(dialog.btnCreateTablesClick());
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Database type not supported."});
  EXPECT_EQ(Dialogs->Prompts().size(), 1) << "no create-table dialog";
  EXPECT_FALSE(dialog.btnCreateTables->isHidden()) << "a kind the program knows shows it";
  // A database of no kind the program knows: the button is not offered at all.
  Db().SetServerType("Firebird");
  Db().SetDbType("Firebird");
  TfrmAdvSecu other(*State);
  ASSERT_TRUE(other.Load());
  EXPECT_TRUE(other.btnCreateTables->isHidden());
}

TEST_F(AdvSecuTest, OkMarksEveryDynamicLevelFieldRequiredInItsTableEvenWithStaticLevels) {
  const auto required = [this](const char* table, const char* field) { return bool(Table(table).Fields().Item(field).ValidateRequired()); };
  ASSERT_FALSE(required("orders", "id"));
  ASSERT_FALSE(required("customers", "notes"));
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  ASSERT_FALSE(dialog.chkUseDynamicUserLevel->isChecked());
  // The level table's id and name fields, and the permission table's three.
  const QStringList names{"orders", "id", "customer", "customers", "name", "id", "nosuch"};
  for (int i = 0; i < names.size(); ++i) dialog.DynamicCombos()[i]->setCurrentText(names[i]);
  dialog.Store();
  EXPECT_EQ(Db().UserLevelPrivFld(), "nosuch");
  EXPECT_TRUE(required("orders", "id"));
  EXPECT_TRUE(required("orders", "customer"));
  EXPECT_TRUE(required("customers", "name"));
  EXPECT_TRUE(required("customers", "id"));
  EXPECT_FALSE(required("customers", "notes")) << "a field no setting names stays as it was";
}

TEST_F(AdvSecuTest, TheRegistrationFieldsArePickedWithAProposalAndWrittenAtOnce) {
  State->Project.SetLoginNameField("name");
  State->Project.SetLoginPasswordField("notes");
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  EXPECT_EQ(dialog.edFields->text(), "");
  // With no field marked, the login name and password are proposed; the user adds id.
  QStringList proposed, title;
  Dialogs->AnswerDialog([&](QDialog& d) {
    auto& picker = static_cast<TfrmCheckList&>(d);
    title << picker.windowTitle();
    for (int i = 0; i < picker.Count(); ++i)
      if (picker.Checked(i)) proposed << picker.Caption(i);
    picker.SetChecked(picker.IndexOf("id"), true);
    return int(QDialog::Accepted);
  });
  dialog.edFieldsEditPropertiesButtonClick();
  EXPECT_EQ(title, QStringList{"Select Fields for Registration Page"});
  EXPECT_EQ(proposed, (QStringList{"name", "notes"}));
  EXPECT_EQ(dialog.edFields->text(), "id,name,notes");
  const auto registered = [this](const char* field) { return bool(Table("customers").Fields().Item(field).Register()); };
  EXPECT_TRUE(registered("id") && registered("name") && registered("notes")) << "written at once";

  // Marked fields are offered as they are, unmarked ones unchecked; a cancelled picker changes nothing.
  Dialogs->AnswerDialog([](QDialog& d) {
    auto& picker = static_cast<TfrmCheckList&>(d);
    EXPECT_TRUE(picker.Checked(picker.IndexOf("id")));
    picker.SetChecked(picker.IndexOf("name"), false);
    return int(QDialog::Rejected);
  });
  dialog.edFieldsEditPropertiesButtonClick();
  EXPECT_TRUE(registered("name"));
  EXPECT_EQ(dialog.edFields->text(), "id,name,notes");
  // The marks stay when the dialog is cancelled, and the next one shows them.
  dialog.done(QDialog::Rejected);
  TfrmAdvSecu next(*State);
  ASSERT_TRUE(next.Load());
  EXPECT_EQ(next.edFields->text(), "id,name,notes");
}

TEST_F(AdvSecuTest, TheClosingChecksRefuseMissingRegistrationFieldsAndUnknownFieldsAndAskForTheEmailField) {
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  const auto refusal = [&] {
    Dialogs->AnswerMessage(mrOK);
    dialog.done(QDialog::Accepted);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    return Dialogs->MessageTexts().value(Dialogs->MessageTexts().size() - 1);
  };
  dialog.SwitchRow("chkRegPage")->setChecked(true);
  EXPECT_EQ(refusal(), "Please select fields for registration page.");
  EXPECT_EQ(dialog.TreeView1->currentItem()->text(0), "User ID") << "this refusal selects no tree node";
  Table("customers").Fields().Item("name").SetRegister(true);

  // A named field the user table lacks, in the order of the rows.
  struct Case {
    const char *row, *message;
  } unknown[] = {{"cbProfileField", "Profile field does not exist in user table."},
                 {"cbActivatedField", "Activated field does not exist in user table."},
                 {"cbEmailField", "Email field does not exist in user table."}};
  for (const Case& c : unknown) {
    SCOPED_TRACE(c.row);
    dialog.FieldRow(c.row)->setCurrentText("nosuch");
    EXPECT_EQ(refusal(), c.message);
    EXPECT_EQ(dialog.TreeView1->currentItem()->text(0), "User Login Options");
  }
  for (const Case& c : unknown) dialog.FieldRow(c.row)->setCurrentText("");

  // Mails with an e-mail field not on the registration page: Cancel keeps the dialog open
  // without a message, No goes on, Yes marks the field at once and goes on.
  dialog.SwitchRow("chkRegPageEmail")->setChecked(true);
  dialog.FieldRow("cbEmailField")->setCurrentText("notes");
  const QString question = "You have enabled email sending features but the email field is not included in the registration page. "
                           "Do you want to add it?";
  const int before = int(Dialogs->MessageTexts().size());
  Dialogs->AnswerMessage(mrCancel);
  dialog.done(QDialog::Accepted);
  EXPECT_EQ(Dialogs->MessageTexts().mid(before), QStringList{question});
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  dialog.SwitchRow("SetPasswordExpired")->setChecked(true);
  Dialogs->AnswerMessage(mrNo);
  Dialogs->AnswerMessage(mrOK);
  dialog.done(QDialog::Accepted);
  EXPECT_EQ(Dialogs->MessageTexts().mid(before + 1),
            (QStringList{question, "You have enabled 'Set password expired' but 'Enable password expiry' is not enabled."}));
  EXPECT_FALSE(Table("customers").Fields().Item("notes").Register());
  dialog.SwitchRow("SetPasswordExpired")->setChecked(false);
  Dialogs->AnswerMessage(mrYes);
  dialog.done(QDialog::Accepted);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(Table("customers").Fields().Item("notes").Register());
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}

TEST_F(AdvSecuTest, SwitchingDynamicLevelsOnWithoutALevelFieldWarnsButLoadingDoesNot) {
  Db().SetUseDynamicUserLevel(true);
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  // Shown: the level field's combo stands in a tool bar, which lays it out only then.
  dialog.show();
  EXPECT_TRUE(dialog.chkUseDynamicUserLevel->isChecked());
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << "the dialog's loading never warns";
  dialog.chkUseDynamicUserLevel->setChecked(false);
  Dialogs->AnswerMessage(mrOK);
  dialog.chkUseDynamicUserLevel->setChecked(true);
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"To enable User Level Security, you must select a User Level field."});
  EXPECT_EQ(dialog.focusWidget(), dialog.dxBarCbUserLevelField);
}

TEST_F(AdvSecuTest, ThePermissionSetupPagesObjectsArePickedByKindAndWrittenAtOnce) {
  State->ObjectNames.Add("nosuch", 1);
  Table("customers").SetPermissionSetupPage(true);
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  QStringList listed, checked;
  Dialogs->AnswerDialog([&](QDialog& d) {
    auto& picker = static_cast<TfrmCheckList&>(d);
    EXPECT_EQ(picker.windowTitle(), "Select Tables for Permission Setup Page");
    for (int i = 0; i < picker.Count(); ++i) {
      listed << picker.Caption(i);
      if (picker.Checked(i)) checked << picker.Caption(i);
    }
    picker.SetChecked(picker.IndexOf("orders"), true);
    picker.SetChecked(picker.IndexOf("customers"), false);
    return int(QDialog::Accepted);
  });
  dialog.cbTableNameFldButtonClick();
  EXPECT_EQ(listed, (QStringList{"orders", "customers"})) << "by kind, only what the project has";
  EXPECT_EQ(checked, QStringList{"customers"});
  EXPECT_TRUE(Table("orders").PermissionSetupPage());
  EXPECT_FALSE(Table("customers").PermissionSetupPage());
  // A cancelled picker writes nothing; the dialog's Cancel keeps what the picker wrote.
  Dialogs->AnswerDialog([](QDialog& d) {
    static_cast<TfrmCheckList&>(d).SetAllChecked(false);
    return int(QDialog::Rejected);
  });
  dialog.cbTableNameFldButtonClick();
  dialog.done(QDialog::Rejected);
  EXPECT_TRUE(Table("orders").PermissionSetupPage());
}

// The tree chooses the page and names it in the caption; a level shows the user levels' page.
TEST_F(AdvSecuTest, TheTreeShowsItsNodesPageInTheCaption) {
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  dialog.dxBarCbUserLevelField->setCurrentIndex(1);
  EXPECT_EQ(dialog.PageControl->currentIndex(), 0);
  EXPECT_EQ(dialog.windowTitle(), "Advanced Security - User ID");
  dialog.TreeView1->setCurrentItem(dialog.TreeView1->findItems("User Login Options", Qt::MatchExactly).value(0));
  EXPECT_EQ(dialog.PageControl->currentIndex(), 2);
  EXPECT_EQ(dialog.windowTitle(), "Advanced Security - User Login Options");
  ASSERT_TRUE(dialog.SelectLevel("Default"));
  EXPECT_EQ(dialog.PageControl->currentIndex(), 1);
  EXPECT_EQ(dialog.windowTitle(), "Advanced Security - User Levels (Default)");
  EXPECT_TRUE(dialog.PageControl->tabBar()->isHidden());
  // A level or "User Levels" leaves the focus in the tree.
  EXPECT_EQ(dialog.focusWidget(), dialog.TreeView1);
  dialog.TreeView1->setCurrentItem(dialog.TreeView1->topLevelItem(0));
  dialog.TableGrid->setFocus();
  dialog.TreeView1->setCurrentItem(dialog.TreeView1->topLevelItem(1));
  EXPECT_EQ(dialog.focusWidget(), dialog.TreeView1);
}

// OK makes the user level field a drop-down of the levels: a Table lookup on the level table
// with dynamic levels (which the generation script hands to the site's user form), the static
// levels as its values otherwise.
TEST_F(AdvSecuTest, OkMakesTheUserLevelFieldALookupOfTheLevelsThatTheGenerationScriptCarries) {
  for (const bool dynamic : {true, false}) {
    SCOPED_TRACE(dynamic ? "dynamic" : "static");
    Db().SetUseDynamicUserLevel(dynamic);
    TfrmAdvSecu dialog(*State);
    ASSERT_TRUE(dialog.Load());
    ASSERT_GE(dialog.dxBarCbUserLevelField->findText("id"), 1);
    dialog.dxBarCbUserLevelField->setCurrentText("id");
    const QStringList names{"orders", "id", "customer", "orders", "customer", "id", "id"};
    for (int i = 0; i < names.size(); ++i) dialog.DynamicCombos()[i]->setCurrentText(names[i]);
    dialog.Store();
    const TZKField level = Table("customers").Fields().Item("id");
    EXPECT_EQ(level.EditTag(), "SELECT");
    if (dynamic) {
      EXPECT_EQ(level.LookupSource(), "Table");
      EXPECT_EQ(level.LinkTable(), "orders");
      EXPECT_EQ(level.LinkFld(), "id");
      EXPECT_EQ(level.LinkDispFld(), "customer");
      continue;
    }
    EXPECT_EQ(level.LookupSource(), "Values");
    EXPECT_EQ(level.UserValues(), "\"-2\",\"Anonymous\"\r\n\"-1\",\"Administrator\"\r\n\"0\",\"Default\"\r\n\"1\",\"Sales\"\r\n");
  }
  // The generation script: the user table's level field with its lookup (written by the dynamic
  // round and kept by the static one, which sets only the values and the source).
  Db().SetUseDynamicUserLevel(true);
  {
    TfrmAdvSecu dialog(*State);
    ASSERT_TRUE(dialog.Load());
    dialog.dxBarCbUserLevelField->setCurrentText("id");
    const QStringList names{"orders", "id", "customer", "orders", "customer", "id", "id"};
    for (int i = 0; i < names.size(); ++i) dialog.DynamicCombos()[i]->setCurrentText(names[i]);
    dialog.Store();
  }
  const QString zip = Home() + "/aspnet.zip";
  ASSERT_TRUE(QFile::copy(testsupport::BinaryDir() + "/template/aspnet20200.zip", zip));
  State->Project.SetTemplateFile(zip);
  QDir().mkpath(Home() + "/site");
  State->Project.SetProjectFolder(Home() + "/site/");
  EXPECT_GE(State->Model().PrepareGeneration(), 0) << State->Model().LastError().toStdString();
  const QString script = State->Model().GenerationScript();
  ASSERT_FALSE(script.isEmpty()) << State->Model().LastError().toStdString();
  QFile file(script);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonArray objects = QJsonDocument::fromJson(file.readAll()).object().value("objects").toArray();
  QJsonObject field;
  for (const QJsonValue& o : objects)
    if (o.toObject().value("TableName") == "customers")
      for (const QJsonValue& f : o.toObject().value("Fields").toArray())
        if (f.toObject().value("FieldName") == "id") field = f.toObject();
  ASSERT_FALSE(field.isEmpty());
  EXPECT_EQ(field.value("LookupSource").toString(), "Table");
  EXPECT_EQ(field.value("LinkTable").toString(), "orders");
  EXPECT_EQ(field.value("LinkFld").toString(), "id");
  EXPECT_EQ(field.value("LinkDispFld").toString(), "customer");
  EXPECT_EQ(field.value("EditTag").toString(), "SELECT");
}

// The login options in their order under one heading each; Create tables is hidden where the
// project's kind has no definitions at all.
TEST_F(AdvSecuTest, TheLoginOptionsStandInTheirOrderUnderOneHeadingEach) {
  TfrmAdvSecu dialog(*State);
  ASSERT_TRUE(dialog.Load());
  QStringList order;
  for (QLabel* heading : dialog.findChildren<QLabel*>())
    if (heading->objectName().startsWith("heading ")) order << heading->objectName().mid(8);
  EXPECT_EQ(order, (QStringList{"Login", "Password", "User Registration Page", "Change Password Page", "Password Recovery Page",
                                "User Table Fields", "User Table List Page Options"}));
  // The rows of "Login", as the page shows them from the top.
  QStringList login;
  const auto y = [&](const char* name) { return dialog.findChild<QWidget*>(name)->mapTo(&dialog, QPoint()).y(); };
  dialog.show();
  const char* const rows[] = {"chkCheckLoginRetry",      "edMaxLoginRetry", "edTimeWindow", "chkNoConcurrentLogin",
                              "edConcurrentUserSessionCount", "edConcurrentUserTimeout", "chkLoginPageCaptcha", "ModalLogin",
                              "chkMd5"};
  for (size_t i = 1; i < std::size(rows); ++i) EXPECT_LT(y(rows[i - 1]), y(rows[i])) << rows[i];
  EXPECT_FALSE(dialog.btnCreateTables->isHidden()) << "SQLite: shown, and refused when used";
}

// The create-table dialog shows the queued statements' tables and fields under its instruction,
// and OK refuses a name with a blank, that name focused and open for editing.
TEST_F(AdvSecuTest, TheCreateTableDialogRefusesANameWithABlankAndKeepsItOpenOnThatName) {
  State->BaseFolder = testsupport::SourceDir() + "/basefolder/";
  TfrmCreateTable create(*State);
  EXPECT_EQ(create.AddStatement("UserLevels"), 0);
  EXPECT_EQ(create.AddStatement("UserLevelPermissions"), 1);
  Dialogs->AnswerDialog([&](QDialog& d) {
    auto& shown = static_cast<TfrmCreateTable&>(d);
    QTreeWidget* names = shown.tlNames();
    EXPECT_EQ(names->headerItem()->text(0), "Table/Field");
    EXPECT_EQ(names->headerItem()->text(1), "Table/Field name");
    EXPECT_EQ(shown.findChild<QLabel*>("lblHint")->text(),
              "Change the table/field names below if necessary, then click OK to create the table(s). ");
    EXPECT_EQ(names->topLevelItemCount(), 2);
    QTreeWidgetItem* field = names->topLevelItem(1)->child(1);
    EXPECT_EQ(field->text(2), "TableName");
    EXPECT_FALSE(names->topLevelItem(0)->icon(0).isNull());
    EXPECT_NE(names->topLevelItem(0)->icon(0).cacheKey(), field->icon(0).cacheKey()) << "tables and fields, each its picture";
    field->setText(1, "Table Name");
    Dialogs->AnswerMessage(mrOK);
    shown.show();
    shown.accept();
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Table/Field names should not contain spaces."});
    EXPECT_TRUE(shown.isVisible()) << "the dialog stays open";
    EXPECT_EQ(names->currentItem(), field);
    EXPECT_TRUE(names->viewport()->findChild<QLineEdit*>()) << "the name is open for editing";
    // Enter while editing posts the name and edits the next row; on the last row it stays.
    const auto enter = [&](const QString& AText) {
      QLineEdit* editor = nullptr;
      for (QLineEdit* open : names->viewport()->findChildren<QLineEdit*>())
        if (open->isVisible()) editor = open;
      EXPECT_TRUE(editor);
      if (!editor) return;
      if (!AText.isEmpty()) editor->setText(AText);
      QTest::keyClick(editor, Qt::Key_Return);
      QCoreApplication::processEvents();
    };
    enter("Table_Name");
    EXPECT_EQ(field->text(1), "Table_Name");
    QTreeWidgetItem* last = names->topLevelItem(1)->child(2);
    EXPECT_EQ(names->currentItem(), last);
    enter(QString());
    EXPECT_EQ(names->currentItem(), last) << "the last row keeps the focus";
    shown.accept();
    return shown.result();
  });
  ASSERT_TRUE(create.Execute());
  EXPECT_EQ(create.GetName(1, "TableName"), "Table_Name") << "SQLite keeps the letter case";
}
