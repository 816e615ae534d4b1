// The linked-table dialog in the real window: a second SQLite database added through it, its
// tables linked under names of their own, the names it refuses and the tree afterwards.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUuid>

#include "program/shell/apptest.h"
#include "libs/schemaengine/scratchdb.h"
#include "serverkinds.h"
#include "sqlitefile.h"
#include "program/panels/database/tdatabasetab.h"
#include "support/testsupport.h"
#include "program/panels/database/tfrmdatabase.h"
#include "program/panels/database/tfrmlinktable.h"
#include "program/panels/database/tobjecttreedock.h"
#include "libs/datamodule/tdmunidac.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/ttreegrid.h"
#include "libs/ui/ttreegridmodel.h"

namespace {

// The texts come back in the list's own row order, which is why the tests sort the result before
// comparing it unless the whole list is expected to hold the same text.
QStringList Rows(const QTreeWidget* AList, int AColumn) {
  QStringList texts;
  for (int i = 0; i < AList->topLevelItemCount(); ++i) texts << AList->topLevelItem(i)->text(AColumn);
  return texts;
}

// Looks the row up by its source table name and gives null when there is none. Check() turns that
// null into a test failure; a caller that uses the result directly needs the row to be there.
QTreeWidgetItem* Row(QTreeWidget* AList, const QString& ATable) {
  const auto found = AList->findItems(ATable, Qt::MatchExactly, TfrmLinkTable::colTableName);
  return found.isEmpty() ? nullptr : found.first();
}

// The fixture connects a project to shop.db and keeps stock.db as the database to link from. A
// test queues its dialog answers first and then triggers the action, because the dialogs run
// inside trigger() and call the answers back from there. Other tests build TfrmLinkTable directly
// on State and skip the action.
class LinkTableTest : public AppTest {
 protected:
  // The order matters: both files have to exist before the connect click reads the project
  // database, and the type list is taken from the tab once that connection is made. The messages
  // are cleared last, so a test that compares message texts sees its own alone.
  void SetUp() override {
    AppTest::SetUp();
    File = FDir.path() + "/shop.db";
    Other = FDir.path() + "/stock.db";
    // The name orders exists in both files on purpose: linking the second one has to find another
    // name. MakeSqlite answers with an empty string when all went well.
    ASSERT_EQ(MakeSqlite(File, {"CREATE TABLE orders (id INTEGER PRIMARY KEY)", "CREATE TABLE items (id INTEGER)"}), "");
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
    // If the connection failed, the count is not 1 and the texts shown by the dialogs are printed
    // as the reason.
    ASSERT_EQ(State->ProjectModel.DatabaseCount(), 1) << Dialogs->MessageTexts().join(" | ").toStdString();
    Types = tab->DbTypes();
    Dialogs->Clear();
  }
  TObjectTreeDock* Tree() { return Window->findChild<TObjectTreeDock*>(); }
  // A missing folder and an empty one both give an empty list, since the loop condition tests the
  // folder pointer before it asks for the child count.
  QStringList LinkedInTree() {
    QStringList names;
    const TTreeGridNode* folder = Tree()->FolderNode("Linked Tables");
    for (int i = 0; folder && i < folder->ChildCount(); ++i) names << folder->Child(i)->Text(0);
    return names;
  }
  // Clicks the real OK button instead of calling accept(), so the dialog's own checks run and may
  // keep it open. Callers read dlg.result() afterwards to learn which of the two happened.
  static void Ok(QDialog& ADlg) {
    ADlg.findChild<QDialogButtonBox*>("DlgBtns")->button(QDialogButtonBox::Ok)->click();
  }
  // The connection dialog's answer: the second database as a SQLite file.
  void AnswerConnection(const QString& APath) {
    // The path is captured by value because the answer runs later, when this function has long
    // returned.
    Dialogs->AnswerDialog([APath](QDialog& ADlg) {
      // The cast is to a reference, so it throws if some other dialog takes this answer; answers
      // queued in the wrong order cannot pass unnoticed.
      auto& dlg = dynamic_cast<TfrmDatabase&>(ADlg);
      dlg.Fields()->cbDbType->setCurrentText("SQLite");
      dlg.Fields()->FileOpenEdit->setEditText(APath);
      Ok(dlg);
      return dlg.result();
    });
  }
  // The second SQLite database as a linked database of the project; its id.
  QString AddStock() {
    // Goes straight to the model without any dialog. An empty id means it failed, and callers
    // assert on that before they use it.
    TZKConnectionValues v;
    v.DbType = "SQLite";
    v.DbName = "stock.db";
    v.DbPhyPath = Other;
    return State->ProjectModel.AddLinkDatabase(v);
  }
  // The ASSERT leaves this helper only, not the test that called it: the failure is recorded and
  // the caller carries on with its next statement.
  void Check(QTreeWidgetItem* ARow, bool AOn) {
    ASSERT_TRUE(ARow);
    ARow->setCheckState(TfrmLinkTable::colTableName, AOn ? Qt::Checked : Qt::Unchecked);
  }
  // The directory and both database files in it are removed when the fixture is destroyed.
  QTemporaryDir FDir;
  QString File, Other;
  // The tab's list of database types, which the dialogs built directly in the tests take as a
  // constructor argument.
  QStringList Types;
  TMainForm* Form = nullptr;
};

}  // namespace

TEST_F(LinkTableTest, ATableOfASecondDatabaseIsLinkedThroughTheDialogAndShownInTheTree) {
  QStringList listed, proposed, refusals;
  bool editorOnRow = false;
  // Captures by reference are fine here, since the answer runs within the trigger() call below,
  // while these locals are still alive.
  Dialogs->AnswerDialog([&](QDialog& ADlg) {
    auto& dlg = dynamic_cast<TfrmLinkTable&>(ADlg);
    EXPECT_EQ(dlg.windowTitle(), "Add Linked Tables");
    EXPECT_EQ(dlg.edDatabase->count(), 0);
    EXPECT_FALSE(dlg.btnRemoveDb->isEnabled());
    Ok(dlg);  // nothing chosen yet
    // Rejected is also the result a QDialog starts with, so this shows that OK did not accept the
    // dialog.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // Opens the connection dialog from within this answer, which uses up the second queued answer
    // before click() returns.
    dlg.btnAddDb->click();
    EXPECT_EQ(dlg.edDatabase->count(), 1);
    EXPECT_TRUE(dlg.edDatabase->currentText().startsWith("stock.db (var: ")) << dlg.edDatabase->currentText().toStdString();
    EXPECT_TRUE(dlg.btnRemoveDb->isEnabled());
    listed = Rows(dlg.tlTables, TfrmLinkTable::colTableName);
    // A row has no link name until it is ticked; ticking is what fills in a proposal.
    EXPECT_EQ(Rows(dlg.tlTables, TfrmLinkTable::colLinkTableName), QStringList({"", "", ""}));
    // The project holds orders already: the proposal takes the next free number.
    Check(Row(dlg.tlTables, "orders"), true);
    Check(Row(dlg.tlTables, "depots"), true);
    proposed = Rows(dlg.tlTables, TfrmLinkTable::colLinkTableName);
    // A name in use in another letter case, then a blank one, are refused on the row.
    QTreeWidgetItem* orders = Row(dlg.tlTables, "orders");
    orders->setText(TfrmLinkTable::colLinkTableName, "ITEMS");
    Ok(dlg);
    orders->setText(TfrmLinkTable::colLinkTableName, "  ");
    Ok(dlg);
    // Read while the dialog is still open: after the refused blank name, the current cell has to
    // be the one the user must correct.
    editorOnRow = dlg.tlTables->currentItem() == orders && dlg.tlTables->currentColumn() == TfrmLinkTable::colLinkTableName;
    // Copied before the last OK. The comparison after the dialog then proves that the accepted OK
    // added no further message.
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
  // The view was never ticked, so its proposal is still empty. Without it the two ticked rows
  // remain: depots was free and keeps its name, orders was taken and became orders2.
  proposed.removeAll("");
  proposed.sort();
  EXPECT_EQ(proposed, QStringList({"depots", "orders2"}));
  EXPECT_EQ(refusals, QStringList({"Please select or create a database connection.",
                                   "The table name 'ITEMS' already exists in the project.",
                                   "Please enter Linked Table Name for 'orders'"}));
  EXPECT_TRUE(editorOnRow);
  // Nothing pending means both answers were used, so the connection dialog really was opened.
  EXPECT_EQ(Dialogs->Pending(), 0);
  ASSERT_EQ(Dialogs->MessageTexts(), refusals);

  QStringList inTree = LinkedInTree();
  inTree.sort();
  EXPECT_EQ(inTree, QStringList({"depots", "stock_orders"}));
  const TZKTable linked = State->Project.Database().Table("stock_orders");
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked.TableType(), "LINKTABLE");
  // Item() counts from 1, so this is the first and only linked database.
  EXPECT_EQ(linked.LinkDatabaseId(), State->Project.LinkDatabases().Item(1).Id());
  // The new name also has to reach ObjectNames, the list the free-name test fills to mark names as
  // taken.
  EXPECT_GE(State->ObjectNames.IndexOf("stock_orders"), 0);
  // The first added table's node is selected.
  const TTreeGridNode* selected = Tree()->SelectedNode();
  ASSERT_TRUE(selected);
  ASSERT_EQ(selected->Level(), 2);
  EXPECT_EQ(selected->Parent()->Text(0), "Linked Tables");
  // Either table is accepted, because the test does not fix the order in which the dialog adds the
  // ticked rows.
  EXPECT_TRUE(selected->Text(0) == "stock_orders" || selected->Text(0) == "depots") << selected->Text(0).toStdString();
}

TEST_F(LinkTableTest, TheComponentRefusesASecondRowUnderTheSameNameAndRemovalIsRefusedWhileLinked) {
  Dialogs->AnswerDialog([&](QDialog& ADlg) {
    auto& dlg = dynamic_cast<TfrmLinkTable&>(ADlg);
    dlg.btnAddDb->click();
    for (const char* table : {"orders", "depots"}) {
      Check(Row(dlg.tlTables, table), true);
      // Both rows get the same name. It is still free in the project when OK is clicked, so the
      // clash arises only once the first of the two has been linked. That first link stays and the
      // second is refused.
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
  // The second link was made in the model directly, so the form has to read the project again.
  Form->BrowseData();
  // Cancel comes first, then OK. Both leave the database in place, but only OK gets past the
  // question to the check for linked tables, which adds the second message.
  for (const bool ok : {false, true}) {
    Dialogs->Clear();
    TfrmLinkTable dlg(*State, Types, Window.get());
    // Db is set before the list is filled, because filling selects the entry that belongs to it.
    // Item(1) becomes index 0 here, and Item(2) further down becomes index 1.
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
  // The same file under another name. It can be listed like stock.db, yet no table is linked
  // through this entry, so nothing stands in the way of removing it.
  v.DbPhyPath = Other;
  ASSERT_FALSE(State->ProjectModel.AddLinkDatabase(v).isEmpty());
  Dialogs->Clear();
  TfrmLinkTable dlg(*State, Types, Window.get());
  dlg.Db = State->Project.LinkDatabases().Item(2);
  dlg.FillDatabaseList();
  ASSERT_EQ(dlg.edDatabase->currentIndex(), 1);
  // Three rows are the two tables and the view of the file, which shows that selecting the entry
  // also loaded its tables.
  EXPECT_EQ(dlg.tlTables->topLevelItemCount(), 3);
  Dialogs->AnswerMessage(mrOK);
  dlg.btnRemoveDb->click();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Remove 'spare.db' from this project?"});
  ASSERT_EQ(State->Project.LinkDatabases().Count(), 1);
  EXPECT_EQ(State->Project.LinkDatabases().Item(1).DbName(), "stock.db");
  EXPECT_EQ(dlg.edDatabase->count(), 1);
  // The table list is emptied with the removal, so no rows of the removed database stay behind to
  // be ticked.
  EXPECT_EQ(dlg.tlTables->topLevelItemCount(), 0);
}

TEST_F(LinkTableTest, FreeLinkedNamesAndQuotedNames) {
  TfrmLinkTable dlg(*State, Types, Window.get());
  struct TCase {
    QStringList Present;
    QString Base, Expected;
  };
  // Names added by one case stay for the next ones. The project holds orders and items, so Depots
  // is free and returned unchanged. With Orders2 added, Orders tries 2 and ends at Orders3; with
  // ORDERS3 added as well, orders ends at orders4. The comparison ignores case, while the result
  // keeps the letter case of the base name.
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
    // The name differs for each type, so the five entries do not collide in the project. Type and
    // name are enough to add one.
    v.DbName = "db_" + type;
    const QString id = State->ProjectModel.AddLinkDatabase(v);
    ASSERT_FALSE(id.isEmpty()) << State->ProjectModel.LastError().toStdString();
    dlg.Db = State->Project.LinkDatabases().ItemById(id);
    // Both start as x, so an empty result proves that the call wrote to them and did not just
    // leave them alone.
    QString open = "x", close = "x";
    dlg.GetLinkQuotes(open, close);
    EXPECT_EQ(open + close, quotes) << type.toStdString();
  }
}

TEST_F(LinkTableTest, CancelRebuildsTheTreeOnlyAfterASynchronize) {
  const QString id = AddStock();
  ASSERT_FALSE(id.isEmpty()) << State->ProjectModel.LastError().toStdString();
  // Linked behind the tree's back: only a rebuild shows it.
  ASSERT_TRUE(State->ProjectModel.AddLinkTable(id, "depots", "far_depots")) << State->ProjectModel.LastError().toStdString();
  // The pass without synchronising has to come first: it checks that the tree still lacks
  // far_depots, and the second pass rebuilds the tree for good.
  for (const bool sync : {false, true}) {
    Dialogs->Clear();
    QString okText;
    Dialogs->AnswerDialog([&](QDialog& ADlg) {
      auto& dlg = dynamic_cast<TfrmLinkTable&>(ADlg);
      // Selecting the entry loads its tables, which the row count of 3 confirms.
      dlg.edDatabase->setCurrentIndex(0);
      EXPECT_EQ(Rows(dlg.tlTables, TfrmLinkTable::colTableName).size(), 3);
      if (sync) dlg.btnSyncDb->click();
      return int(QDialog::Rejected);
    });
    // The second answer is queued only when the Synchronize button will be clicked. In the other
    // pass it would stay unused and the check for pending answers would fail.
    if (sync)
      Dialogs->AnswerDialog([&](QDialog& ADlg) {
        // The connection dialog is the same one as for adding, with its OK button relabelled. If
        // it never opens, okText stays empty, which is what the first pass expects.
        okText = dynamic_cast<TfrmDatabase&>(ADlg).OkButton()->text();
        return int(QDialog::Rejected);
      });
    Window->Action(actAddLinkTable)->trigger();
    EXPECT_EQ(Dialogs->Pending(), 0);
    EXPECT_EQ(okText, sync ? "Synchronize" : "");
    // Both dialogs are rejected in the second pass as well, so having clicked the Synchronize
    // button is enough for the rebuild.
    EXPECT_EQ(LinkedInTree(), sync ? QStringList{"far_depots"} : QStringList()) << sync;
  }
}

namespace {

// The connection dialog's answer for a database on a test server.
void AnswerServerConnection(TScriptedDialogService& ADialogs, const QString& AType, const testsupport::ServerFacts& AFacts,
                            const QString& ADatabase, const QString& ASchema = QString()) {
  // Everything is captured by copy, the server facts included, because the answer runs after this
  // function has returned and its arguments may be gone.
  ADialogs.AnswerDialog([=](QDialog& ADlg) {
    auto& dlg = dynamic_cast<TfrmDatabase&>(ADlg);
    TDatabaseTab* f = dlg.Fields();
    f->cbDbType->setCurrentText(AType);
    f->cbDbServer->setEditText(AFacts.host);
    f->edDbPort->setText(QString::number(AFacts.port));
    f->edUID->setText(AFacts.user);
    f->edPWD->setText(AFacts.password);
    f->cbDbName->setEditText(ADatabase);
    // Without a schema the field is left as the dialog filled it.
    if (!ASchema.isEmpty()) f->cbSchema->setEditText(ASchema);
    dlg.findChild<QDialogButtonBox*>("DlgBtns")->button(QDialogButtonBox::Ok)->click();
    return dlg.result();
  });
}

}  // namespace

// A second database on each server: its tables listed through the dialog, one linked and
// read, then synchronised after the table changed on the server.
TEST_F(LinkTableTest, TablesOfADatabaseOnTheServersAreListedLinkedAndSynchronised) {
  for (const TServerKind& k : ServerKinds()) {
    SCOPED_TRACE(k.Type);
    REQUIRE_SERVER(k.Facts, "the test");
    TScratchDb far(k.Driver, k.Facts, QString());
    ASSERT_EQ(far.Error(), "");
    ASSERT_EQ(far.Exec("CREATE TABLE stock (code VARCHAR(8) PRIMARY KEY, qty INTEGER)"), "");
    ASSERT_EQ(far.Exec("CREATE TABLE orders (id INTEGER PRIMARY KEY)"), "");
    ASSERT_EQ(far.Exec("CREATE VIEW low_stock AS SELECT code FROM stock WHERE qty < 5"), "");
    QStringList listed, errors;
    Dialogs->Clear();
    Dialogs->AnswerDialog([&](QDialog& ADlg) {
      auto& dlg = dynamic_cast<TfrmLinkTable&>(ADlg);
      dlg.btnAddDb->click();
      // Taken right after connecting and listing, so an error there can be told apart from one
      // raised later while linking.
      errors = Dialogs->MessageTexts();
      listed = Rows(dlg.tlTables, TfrmLinkTable::colTableName);
      Check(Row(dlg.tlTables, "stock"), true);
      Check(Row(dlg.tlTables, "orders"), true);
      Ok(dlg);
      return dlg.result();
    });
    AnswerServerConnection(*Dialogs, k.Type, k.Facts, far.Name());
    Window->Action(actAddLinkTable)->trigger();
    EXPECT_EQ(errors, QStringList());
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"low_stock", "orders", "stock"}));
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList()) << Dialogs->MessageTexts().join(" | ").toStdString();
    // Item() counts from 1, so the count is also the position of the last entry, the one just
    // added.
    const TZKLinkDatabase linkDb = State->Project.LinkDatabases().Item(State->Project.LinkDatabases().Count());
    ASSERT_TRUE(linkDb);
    EXPECT_EQ(linkDb.DbName(), far.Name());
    const TZKTable stock = State->Project.Database().Tables().Item("stock");
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock.TableType(), "LINKTABLE");
    EXPECT_EQ(stock.LinkDatabaseId(), linkDb.Id());
    QStringList fields;
    // Fields are numbered from 1 as well, hence the loop up to and including the count.
    for (int i = 1; i <= stock.Fields().Count(); ++i) fields << stock.Fields().ItemByIndex(i).FieldName();
    EXPECT_EQ(fields, (QStringList{"code", "qty"}));
    // The project's own orders holds the name: the second one came in as orders2.
    ASSERT_TRUE(State->Project.Database().Tables().Item("orders2"));
    // Only the name in the project changes; the source table keeps the name it has on the server.
    EXPECT_EQ(State->Project.Database().Tables().Item("orders2").SourceTable(), "orders");
    QStringList inTree = LinkedInTree();
    inTree.sort();
    EXPECT_EQ(inTree, (QStringList{"orders2", "stock"}));

    // Synchronise: the dialog's Synchronize keeps the connection, the tree is rebuilt, and
    // the model's synchronisation reads the new column.
    ASSERT_EQ(far.Exec("ALTER TABLE stock ADD COLUMN depot VARCHAR(20)"), "");
    Dialogs->Clear();
    Dialogs->AnswerDialog([&](QDialog& ADlg) {
      auto& dlg = dynamic_cast<TfrmLinkTable&>(ADlg);
      // The last entry is the database linked in this pass.
      dlg.edDatabase->setCurrentIndex(dlg.edDatabase->count() - 1);
      dlg.btnSyncDb->click();
      return int(QDialog::Rejected);
    });
    Dialogs->AnswerDialog([&](QDialog& ADlg) {
      auto& dlg = dynamic_cast<TfrmDatabase&>(ADlg);
      // The dialog has to open with the linked database's own values, since the answer confirms
      // them without typing anything.
      EXPECT_EQ(dlg.Fields()->cbDbName->currentText(), far.Name());
      dlg.OkButton()->click();
      return dlg.result();
    });
    Window->Action(actAddLinkTable)->trigger();
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList()) << Dialogs->MessageTexts().join(" | ").toStdString();
    ASSERT_TRUE(State->ProjectModel.RefreshLinkTable("stock")) << State->ProjectModel.LastError().toStdString();
    EXPECT_TRUE(State->Project.Database().Tables().Item("stock").Fields().Item("depot"));
    // Gone again before the next kind: its linked tables go with it.
    ASSERT_TRUE(State->ProjectModel.RemoveLinkDatabase(linkDb.Id()));
    // The next pass expects the names stock and orders2 again and an exact tree, so nothing of
    // this pass may be left in the project or the form.
    Form->BrowseData();
  }
}

// A PostgreSQL database with a schema chosen: the schema's tables, under their plain names,
// each one the component can link.
TEST_F(LinkTableTest, APostgreSqlSchemaListsOnlyItsOwnTables) {
  const testsupport::ServerFacts facts = testsupport::PostgreSQL();
  REQUIRE_SERVER(facts, "PostgreSQL");
  TScratchDb far("QPSQL", facts, QString());
  ASSERT_EQ(far.Error(), "");
  // This table lies outside the chosen schema and must not appear in the list.
  ASSERT_EQ(far.Exec("CREATE TABLE stock (code VARCHAR(8) PRIMARY KEY)"), "");
  ASSERT_EQ(far.Exec("CREATE SCHEMA depot"), "");
  ASSERT_EQ(far.Exec("CREATE TABLE depot.bins (bin INTEGER PRIMARY KEY, place VARCHAR(20))"), "");
  ASSERT_EQ(far.Exec("CREATE VIEW depot.big_bins AS SELECT bin FROM depot.bins WHERE bin > 100"), "");
  QStringList listed, entry;
  Dialogs->AnswerDialog([&](QDialog& ADlg) {
    auto& dlg = dynamic_cast<TfrmLinkTable&>(ADlg);
    dlg.btnAddDb->click();
    // Appended, not assigned, so the size check below also shows that this answer ran exactly
    // once.
    entry << dlg.edDatabase->currentText();
    listed = Rows(dlg.tlTables, TfrmLinkTable::colTableName);
    Check(Row(dlg.tlTables, "bins"), true);
    Ok(dlg);
    return dlg.result();
  });
  AnswerServerConnection(*Dialogs, "PostgreSQL", facts, far.Name(), "depot");
  Window->Action(actAddLinkTable)->trigger();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList()) << Dialogs->MessageTexts().join(" | ").toStdString();
  ASSERT_EQ(entry.size(), 1);
  // Only the end is compared, because the entry starts with the scratch database's name, which is
  // not fixed here.
  EXPECT_TRUE(entry.first().endsWith(", type: PostgreSQL, schema: depot)")) << entry.first().toStdString();
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"big_bins", "bins"}));
  const TZKTable bins = State->Project.Database().Tables().Item("bins");
  ASSERT_TRUE(bins);
  EXPECT_EQ(bins.Fields().Count(), 2);
  EXPECT_EQ(LinkedInTree(), QStringList{"bins"});
}

// SQL Server's schema listing, where no server runs here: its statement, run on the
// information schema of the two servers that have one, lists exactly the schema's tables
// and views; the dialog names the database with its schema and reports a failed listing.
TEST_F(LinkTableTest, TheSchemaListingStatementAndASqlServerDatabaseWithASchema) {
  EXPECT_EQ(LinkSchemaTablesStatement(),
            "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_TYPE IN ('BASE TABLE', "
            "'VIEW') ORDER BY TABLE_NAME");
  const struct {
    const char* Driver;
    testsupport::ServerFacts Facts;
    bool Schema;  // a schema inside the database (PostgreSQL) or the database itself (MariaDB)
  } kinds[] = {{"QPSQL", testsupport::PostgreSQL(), true}, {"QMYSQL", testsupport::MariaDB(), false}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.Driver);
    REQUIRE_SERVER(k.Facts, "the test");
    TScratchDb far(k.Driver, k.Facts, QString());
    TScratchDb other(k.Driver, k.Facts, QString());
    ASSERT_EQ(far.Error(), "");
    ASSERT_EQ(other.Error(), "");
    // On MariaDB the information schema covers the other databases of the server too, so this
    // table would show up if the statement did not filter by schema. For PostgreSQL the table
    // named outside does that job, as its information schema stays within one database.
    ASSERT_EQ(other.Exec("CREATE TABLE elsewhere (id INTEGER)"), "");
    QString schema = far.Name();
    if (k.Schema) {
      schema = "sales";
      ASSERT_EQ(far.Exec("CREATE TABLE outside (id INTEGER)"), "");
      ASSERT_EQ(far.Exec("CREATE SCHEMA sales"), "");
    }
    const QString prefix = k.Schema ? "sales." : "";
    ASSERT_EQ(far.Exec("CREATE TABLE " + prefix + "regions (id INTEGER)"), "");
    ASSERT_EQ(far.Exec("CREATE TABLE " + prefix + "agents (id INTEGER, region INTEGER)"), "");
    ASSERT_EQ(far.Exec("CREATE VIEW " + prefix + "busy_agents AS SELECT id FROM " + prefix + "agents"), "");
    // A named connection of its own, so that the application's connections are not touched.
    QSqlDatabase db = QSqlDatabase::addDatabase(k.Driver, "schema_listing");
    {
      db.setHostName(k.Facts.host);
      db.setPort(k.Facts.port);
      db.setUserName(k.Facts.user);
      db.setPassword(k.Facts.password);
      db.setDatabaseName(far.Name());
      ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
      // The query lives inside the block so that it is destroyed before the connection is removed;
      // Qt warns and breaks queries that still use a removed connection.
      QSqlQuery q(db);
      ASSERT_TRUE(q.prepare(LinkSchemaTablesStatement())) << q.lastError().text().toStdString();
      q.addBindValue(schema);
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
      QStringList names;
      while (q.next()) names << q.value(0).toString();
      // Not sorted here on purpose: the order checks the statement's ORDER BY, and the three names
      // check that tables and views both come through.
      EXPECT_EQ(names, (QStringList{"agents", "busy_agents", "regions"}));
      db.close();
    }
    // The local handle has to let go of the connection too before removeDatabase() is called.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("schema_listing");
  }

  TZKConnectionValues v;
  v.DbType = "Microsoft SQL Server";
  v.DbName = "crm";
  v.DbSchema = "sales";
  // Host and port are chosen so that no server is expected to answer, because the listing further
  // down has to fail.
  v.DbHost = "127.0.0.1";
  v.DbPort = "1";
  v.DbUID = "sa";
  const QString id = State->ProjectModel.AddLinkDatabase(v);
  ASSERT_FALSE(id.isEmpty()) << State->ProjectModel.LastError().toStdString();
  TfrmLinkTable dlg(*State, Types, Window.get());
  dlg.FillDatabaseList();
  ASSERT_EQ(dlg.edDatabase->count(), 1);
  EXPECT_EQ(dlg.edDatabase->itemText(0), "crm (var: CRM, type: Microsoft SQL Server, schema: sales)");
  // A row planted by hand. It must still be there after the failed listing, which shows that an
  // error leaves the table list as it was. The list owns the item.
  new QTreeWidgetItem(dlg.tlTables, {"kept"});
  Dialogs->Clear();
  // This selection starts the listing. The messages were cleared just before, so the single one
  // counted below comes from it.
  dlg.edDatabase->setCurrentIndex(0);
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  const QString error = Dialogs->MessageTexts().first();
  EXPECT_FALSE(error.isEmpty());
  // The error text must reach the user without stray blanks or line ends around it.
  EXPECT_EQ(error, error.trimmed());
  EXPECT_EQ(Dialogs->Prompts().first().Type, mtError);
  EXPECT_EQ(Rows(dlg.tlTables, TfrmLinkTable::colTableName), QStringList{"kept"});
  EXPECT_TRUE(dlg.IsLinkMSSQL());
  QString open, close;
  dlg.GetLinkQuotes(open, close);
  EXPECT_EQ(open + close, "");  // by the server type, which the values leave empty
}

// Deleting a linked table takes its relationships; its report shows as invalid. A database
// with one linked table left is refused with the singular text.
TEST_F(LinkTableTest, DeletingALinkedTableAndTheRefusalWithOneTableLinked) {
  const QString id = AddStock();
  ASSERT_FALSE(id.isEmpty()) << State->ProjectModel.LastError().toStdString();
  ASSERT_TRUE(State->ProjectModel.AddLinkTable(id, "depots", "far_depots"));
  ASSERT_TRUE(State->ProjectModel.AddLinkTable(id, "orders", "far_orders"));
  ASSERT_TRUE(State->ProjectModel.AddReport("DepotReport", "far_depots"));
  // The report type decides which invalid picture is expected at the end, so it is set before the
  // tree is built.
  State->Project.Database().Tables().Item("DepotReport").SetReportType("summary");
  // The linked table stands once on each side of a relationship, and the third relationship does
  // not involve it. After the deletion only that third one, orders to items, may be left.
  ASSERT_TRUE(State->Project.AddRelationship("far_depots", "items"));
  ASSERT_TRUE(State->Project.AddRelationship("orders", "far_depots"));
  ASSERT_TRUE(State->Project.AddRelationship("orders", "items"));
  // The links, the report and the relationships were made in the model, so the tree needs them
  // before a node can be selected.
  Form->BrowseData();
  TTreeGridNode* node = Tree()->TreeModel()->FindChild(Tree()->FolderNode("Linked Tables"), "far_depots", Qt::CaseInsensitive);
  ASSERT_TRUE(node);
  // The delete action works on the selected node, so the selection has to come before the trigger.
  Tree()->SelectQuietly("Linked Tables", "far_depots");
  // Queued beforehand, because the question is asked inside trigger().
  Dialogs->AnswerMessage(mrYes);
  Window->Action(actDeleteLinkTable)->trigger();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Are you sure you want to delete 'far_depots'?"});
  EXPECT_FALSE(State->Project.Database().Tables().Item("far_depots"));
  EXPECT_EQ(LinkedInTree(), QStringList{"far_orders"});
  ASSERT_EQ(State->Project.RelationshipCount(), 1);
  EXPECT_EQ(State->Project.Relationship(1).MasterTable(), "orders");
  const TTreeGridNode* report = Tree()->TreeModel()->FindChild(Tree()->FolderNode("Reports"), "DepotReport", Qt::CaseInsensitive);
  ASSERT_TRUE(report);
  // The report outlives its table and stays in the tree, marked with the invalid picture for
  // summary reports.
  EXPECT_EQ(report->Picture, picInvalidSummaryReport);

  Dialogs->Clear();
  TfrmLinkTable dlg(*State, Types, Window.get());
  // far_orders is the one table still linked to this database, which leads to the singular text.
  dlg.Db = State->Project.LinkDatabases().Item(1);
  dlg.FillDatabaseList();
  Dialogs->AnswerMessage(mrOK);
  dlg.btnRemoveDb->click();
  EXPECT_EQ(Dialogs->MessageTexts(), (QStringList{"Remove 'stock.db' from this project?",
                                                  "The database cannot be removed since the following table is linked "
                                                  "to it: far_orders"}));
  EXPECT_EQ(State->Project.LinkDatabases().Count(), 1);
}
