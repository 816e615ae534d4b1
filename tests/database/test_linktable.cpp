// The linked-table dialog in the real window: a second SQLite database added through it, its
// tables linked under names of their own, the names it refuses and the tree afterwards.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUuid>

#include "../app/apptest.h"
#include "sqlitefile.h"
#include "database/tdatabasetab.h"
#include "database/tfrmdatabase.h"
#include "database/tfrmlinktable.h"
#include "database/tobjecttreedock.h"
#include "datamodule/tdmunidac.h"
#include "ui/ttreegrid.h"
#include "ui/ttreegridmodel.h"

namespace {

// Works the linked-table dialog against two real SQLite files, one as the project's database and
// one to link from. The dialogs run inside the call that opens them, so a test queues its answers
// with Dialogs first and then triggers the window's action. The queued functions operate the
// dialog's controls, and message texts are collected for comparison. Afterwards the outcome is
// read from the project in State and from the object tree. Some tests create the dialog themselves
// to reach its methods and set its current database directly.
QStringList Rows(const QTreeWidget* AList, int AColumn) {
  QStringList texts;
  for (int i = 0; i < AList->topLevelItemCount(); ++i) texts << AList->topLevelItem(i)->text(AColumn);
  return texts;
}

// Matches the whole text of the table name column and gives null when no row has it.
QTreeWidgetItem* Row(QTreeWidget* AList, const QString& ATable) {
  const auto found = AList->findItems(ATable, Qt::MatchExactly, TfrmLinkTable::colTableName);
  return found.isEmpty() ? nullptr : found.first();
}

class LinkTableTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    File = FDir.path() + "/shop.db";
    Other = FDir.path() + "/stock.db";
    // The project's file has a table called orders, as has the second file, so linking that one
    // needs a new name.
    ASSERT_EQ(MakeSqlite(File, {"CREATE TABLE orders (id INTEGER PRIMARY KEY)", "CREATE TABLE items (id INTEGER)"}), "");
    // Two tables and a view: this is why the dialog is expected to list three rows.
    ASSERT_EQ(MakeSqlite(Other, {"CREATE TABLE orders (id INTEGER PRIMARY KEY, qty INTEGER)",
                                 "CREATE TABLE depots (code VARCHAR(8), city VARCHAR(40))",
                                 "CREATE VIEW big_depots AS SELECT code FROM depots"}),
              "");
    State->dmUniDac = std::make_unique<TdmUniDac>();
    Form = &Create();
    auto* tab = Find<TDatabaseTab>("tabDatabase");
    tab->cbDbType->setCurrentText("SQLite");
    tab->FileOpenEdit->setEditText(File);
    Form->BtnConnectClick();
    ASSERT_EQ(State->ProjectModel.DatabaseCount(), 1) << Dialogs->MessageTexts().join(" | ").toStdString();
    // Kept for the tests that construct the dialog themselves, since its constructor takes the
    // list of types.
    Types = tab->DbTypes();
    // Drops the messages from connecting, so that a test compares only those of its own steps.
    Dialogs->Clear();
  }
  TObjectTreeDock* Tree() { return Window->findChild<TObjectTreeDock*>(); }
  QStringList LinkedInTree() {
    QStringList names;
    // The folder may be missing when nothing is linked; the loop then does not run and the list
    // stays empty.
    const TTreeGridNode* folder = Tree()->FolderNode("Linked Tables");
    for (int i = 0; folder && i < folder->ChildCount(); ++i) names << folder->Child(i)->Text(0);
    return names;
  }
  static void Ok(QDialog& ADlg) {
    // Clicks the real button, so the dialog's own checks run and a refused input leaves it without
    // an accepted result.
    ADlg.findChild<QDialogButtonBox*>("DlgBtns")->button(QDialogButtonBox::Ok)->click();
  }
  // The connection dialog's answer: the second database as a SQLite file.
  void AnswerConnection(const QString& APath) {
    // The path is captured by value because the function runs later, when this method has already
    // returned.
    Dialogs->AnswerDialog([APath](QDialog& ADlg) {
      auto& dlg = dynamic_cast<TfrmDatabase&>(ADlg);
      dlg.Fields()->cbDbType->setCurrentText("SQLite");
      dlg.Fields()->FileOpenEdit->setEditText(APath);
      Ok(dlg);
      return dlg.result();
    });
  }
  void Check(QTreeWidgetItem* ARow, bool AOn) {
    // Stops here on a missing row, before the pointer is used.
    ASSERT_TRUE(ARow);
    ARow->setCheckState(TfrmLinkTable::colTableName, AOn ? Qt::Checked : Qt::Unchecked);
  }
  QTemporaryDir FDir;
  QString File, Other;
  QStringList Types;
  TMainForm* Form = nullptr;
};

}  // namespace

TEST_F(LinkTableTest, ATableOfASecondDatabaseIsLinkedThroughTheDialogAndShownInTheTree) {
  QStringList listed, proposed, refusals;
  bool editorOnRow = false;
  // The function fills local variables by reference. That works because it runs inside the trigger
  // call below, while they are still alive.
  Dialogs->AnswerDialog([&](QDialog& ADlg) {
    auto& dlg = dynamic_cast<TfrmLinkTable&>(ADlg);
    EXPECT_EQ(dlg.windowTitle(), "Add Linked Tables");
    EXPECT_EQ(dlg.edDatabase->count(), 0);
    EXPECT_FALSE(dlg.btnRemoveDb->isEnabled());
    Ok(dlg);  // nothing chosen yet
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // Opens the connection dialog, which takes the second queued answer. The answers are used in
    // the order they were queued, so this one must be queued after the outer dialog's.
    dlg.btnAddDb->click();
    EXPECT_EQ(dlg.edDatabase->count(), 1);
    EXPECT_TRUE(dlg.edDatabase->currentText().startsWith("stock.db (var: ")) << dlg.edDatabase->currentText().toStdString();
    EXPECT_TRUE(dlg.btnRemoveDb->isEnabled());
    listed = Rows(dlg.tlTables, TfrmLinkTable::colTableName);
    EXPECT_EQ(Rows(dlg.tlTables, TfrmLinkTable::colLinkTableName), QStringList({"", "", ""}));
    // The project holds orders already: the proposal takes the next free number.
    Check(Row(dlg.tlTables, "orders"), true);
    Check(Row(dlg.tlTables, "depots"), true);
    // Ticking a row makes the dialog propose a name: depots is free and stays as it is, while
    // orders is taken and becomes orders2.
    proposed = Rows(dlg.tlTables, TfrmLinkTable::colLinkTableName);
    // A name in use in another letter case, then a blank one, are refused on the row.
    QTreeWidgetItem* orders = Row(dlg.tlTables, "orders");
    orders->setText(TfrmLinkTable::colLinkTableName, "ITEMS");
    Ok(dlg);
    orders->setText(TfrmLinkTable::colLinkTableName, "  ");
    Ok(dlg);
    // After the blank name is refused, the current cell must be the link name of that row, so the
    // user can type there directly.
    editorOnRow = dlg.tlTables->currentItem() == orders && dlg.tlTables->currentColumn() == TfrmLinkTable::colLinkTableName;
    // Taken before the valid name is entered. Comparing it again after the dialog has closed shows
    // that the accepted click gave no further message.
    refusals = Dialogs->MessageTexts();
    orders->setText(TfrmLinkTable::colLinkTableName, "stock_orders");
    Ok(dlg);
    return dlg.result();
  });
  AnswerConnection(Other);  // the connection dialog runs inside the first one
  Window->Action(actAddLinkTable)->trigger();

  EXPECT_EQ(Window->Action(actAddLinkTable)->objectName(), "dxBarBtnAddLinkTable");
  listed.sort();
  EXPECT_EQ(listed, QStringList({"big_depots", "depots", "orders"}));
  // The view was not ticked, so its proposed name is empty and is removed before the comparison.
  proposed.removeAll("");
  proposed.sort();
  EXPECT_EQ(proposed, QStringList({"depots", "orders2"}));
  EXPECT_EQ(refusals, QStringList({"Please select or create a database connection.",
                                   "The table name 'ITEMS' already exists in the project.",
                                   "Please enter Linked Table Name for 'orders'"}));
  EXPECT_TRUE(editorOnRow);
  EXPECT_EQ(Dialogs->Pending(), 0);
  ASSERT_EQ(Dialogs->MessageTexts(), refusals);

  QStringList inTree = LinkedInTree();
  inTree.sort();
  EXPECT_EQ(inTree, QStringList({"depots", "stock_orders"}));
  const TZKTable linked = State->Project.Database().Table("stock_orders");
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked.TableType(), "LINKTABLE");
  // The project's link databases are counted from 1, unlike the entries of the dialog's box, which
  // start at 0.
  EXPECT_EQ(linked.LinkDatabaseId(), State->Project.LinkDatabases().Item(1).Id());
  EXPECT_GE(State->ObjectNames.IndexOf("stock_orders"), 0);
  // The first added table's node is selected.
  const TTreeGridNode* selected = Tree()->SelectedNode();
  ASSERT_TRUE(selected);
  ASSERT_EQ(selected->Level(), 2);
  EXPECT_EQ(selected->Parent()->Text(0), "Linked Tables");
  // Either name is accepted, because the test does not fix the order in which the dialog lists the
  // tables.
  EXPECT_TRUE(selected->Text(0) == "stock_orders" || selected->Text(0) == "depots") << selected->Text(0).toStdString();
}

TEST_F(LinkTableTest, TheComponentRefusesASecondRowUnderTheSameNameAndRemovalIsRefusedWhileLinked) {
  Dialogs->AnswerDialog([&](QDialog& ADlg) {
    auto& dlg = dynamic_cast<TfrmLinkTable&>(ADlg);
    dlg.btnAddDb->click();
    // Both rows get the name ext. Orders is linked first and takes it, then depots is refused, so
    // the project ends with one ext whose source is orders. A refusal on the second row does not
    // undo the first.
    for (const char* table : {"orders", "depots"}) {
      Check(Row(dlg.tlTables, table), true);
      Row(dlg.tlTables, table)->setText(TfrmLinkTable::colLinkTableName, "ext");
    }
    Ok(dlg);
    return dlg.result();
  });
  AnswerConnection(Other);  // the connection dialog runs inside the first one
  Window->Action(actAddLinkTable)->trigger();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"The table name 'ext' already exists in the project."});
  EXPECT_EQ(LinkedInTree(), QStringList{"ext"});
  EXPECT_EQ(State->Project.Database().Table("ext").SourceTable(), "orders");

  // A second one from the same database: removing it is refused with the count and names.
  ASSERT_TRUE(State->ProjectModel.AddLinkTable(State->Project.LinkDatabases().Item(1).Id(), "depots", "ext_depots"));
  Form->BrowseData();
  // The first pass cancels the question and the second confirms it. Both leave the database in the
  // project, but only the confirmed one goes on to the message that counts and names the linked
  // tables.
  for (const bool ok : {false, true}) {
    Dialogs->Clear();
    TfrmLinkTable dlg(*State, Types, Window.get());
    // Db must be set before FillDatabaseList, which selects the entry that belongs to it: Item(1)
    // is found at index 0 here, and Item(2) at index 1 further down.
    dlg.Db = State->Project.LinkDatabases().Item(1);
    dlg.FillDatabaseList();
    ASSERT_EQ(dlg.edDatabase->currentIndex(), 0);
    Dialogs->AnswerMessage(ok ? mrOK : mrCancel);
    dlg.btnRemoveDb->click();
    QStringList expected{"Remove 'stock.db' from this project?"};
    if (ok) expected << "The database cannot be removed since the following 2 tables are linked to it: ext, ext_depots";
    EXPECT_EQ(Dialogs->MessageTexts(), expected);
    EXPECT_EQ(State->Project.LinkDatabases().Count(), 1);
  }
  // One with nothing linked to it goes, and the list shows the rest.
  TZKConnectionValues v;
  v.DbType = "SQLite";
  v.DbName = "spare.db";
  // The same file under a second name. It counts as a database of its own, so it can be removed
  // although tables are linked to stock.db.
  v.DbPhyPath = Other;
  ASSERT_FALSE(State->ProjectModel.AddLinkDatabase(v).isEmpty());
  Dialogs->Clear();
  TfrmLinkTable dlg(*State, Types, Window.get());
  dlg.Db = State->Project.LinkDatabases().Item(2);
  dlg.FillDatabaseList();
  ASSERT_EQ(dlg.edDatabase->currentIndex(), 1);
  EXPECT_EQ(dlg.tlTables->topLevelItemCount(), 3);
  Dialogs->AnswerMessage(mrOK);
  dlg.btnRemoveDb->click();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Remove 'spare.db' from this project?"});
  ASSERT_EQ(State->Project.LinkDatabases().Count(), 1);
  EXPECT_EQ(State->Project.LinkDatabases().Item(1).DbName(), "stock.db");
  EXPECT_EQ(dlg.edDatabase->count(), 1);
  // The table list is emptied after the removal even though stock.db is still in the box.
  EXPECT_EQ(dlg.tlTables->topLevelItemCount(), 0);
}

TEST_F(LinkTableTest, FreeLinkedNamesAndQuotedNames) {
  TfrmLinkTable dlg(*State, Types, Window.get());
  struct TCase {
    QStringList Present;
    QString Base, Expected;
  };
  // The added names stay for the rows after them. With orders and Orders2 present, Orders gives
  // Orders3; with ORDERS3 added as well, orders gives orders4, since letter case is ignored. A
  // free name such as Stock comes back unchanged, and the proposal keeps the spelling of its base.
  for (const TCase& c : {TCase{{}, "Depots", "Depots"}, TCase{{"Orders2"}, "Orders", "Orders3"},
                         TCase{{"ORDERS3"}, "orders", "orders4"}, TCase{{}, "Stock", "Stock"}}) {
    for (const QString& n : c.Present) State->ObjectNames.Add(n, 0);
    EXPECT_EQ(dlg.GetNewLinkName(c.Base), c.Expected) << c.Base.toStdString();
  }
  // The quote characters by the linked database's type; SQLite and others have none.
  for (const auto& [type, quotes] : QList<QPair<QString, QString>>{
           {"MySQL", "``"}, {"PostgreSQL", "\"\""}, {"ACCESS", "[]"}, {"SQLite", ""}, {"ODBC", ""}}) {
    TZKConnectionValues v;
    v.DbType = type;
    v.DbName = "db_" + type;
    const QString id = State->ProjectModel.AddLinkDatabase(v);
    ASSERT_FALSE(id.isEmpty()) << State->ProjectModel.LastError().toStdString();
    dlg.Db = State->Project.LinkDatabases().ItemById(id);
    // Both start as "x", so the empty result for SQLite and ODBC proves that GetLinkQuotes cleared
    // them; untouched they would give "xx".
    QString open = "x", close = "x";
    dlg.GetLinkQuotes(open, close);
    EXPECT_EQ(open + close, quotes) << type.toStdString();
  }
}

TEST_F(LinkTableTest, CancelRebuildsTheTreeOnlyAfterASynchronize) {
  TZKConnectionValues v;
  v.DbType = "SQLite";
  v.DbName = "stock.db";
  v.DbPhyPath = Other;
  const QString id = State->ProjectModel.AddLinkDatabase(v);
  ASSERT_FALSE(id.isEmpty()) << State->ProjectModel.LastError().toStdString();
  // Linked behind the tree's back: only a rebuild shows it.
  ASSERT_TRUE(State->ProjectModel.AddLinkTable(id, "depots", "far_depots")) << State->ProjectModel.LastError().toStdString();
  // The pass without synchronizing must come first: once the tree has been rebuilt it shows
  // far_depots, and the empty list could no longer be checked.
  for (const bool sync : {false, true}) {
    Dialogs->Clear();
    QString okText;
    Dialogs->AnswerDialog([&](QDialog& ADlg) {
      auto& dlg = dynamic_cast<TfrmLinkTable&>(ADlg);
      dlg.edDatabase->setCurrentIndex(0);
      EXPECT_EQ(Rows(dlg.tlTables, TfrmLinkTable::colTableName).size(), 3);
      if (sync) dlg.btnSyncDb->click();
      // The dialog is cancelled in both passes, so the click on btnSyncDb is the only thing that
      // can make the trees differ.
      return int(QDialog::Rejected);
    });
    // The connection dialog opens only through that click. An answer queued in the other pass
    // would be left over and fail the check that none is pending.
    if (sync)
      Dialogs->AnswerDialog([&](QDialog& ADlg) {
        okText = dynamic_cast<TfrmDatabase&>(ADlg).OkButton()->text();
        // The connection dialog is cancelled too, and the tree is still rebuilt afterwards.
        return int(QDialog::Rejected);
      });
    Window->Action(actAddLinkTable)->trigger();
    EXPECT_EQ(Dialogs->Pending(), 0);
    EXPECT_EQ(okText, sync ? "Synchronize" : "");
    EXPECT_EQ(LinkedInTree(), sync ? QStringList{"far_depots"} : QStringList()) << sync;
  }
}
