// The audit-trail table: made in real SQLite, PostgreSQL and MariaDB databases from the
// template's statement, the project synchronised and its names recorded; the statement
// texts of the kinds without a server here; the table list and the field-name dialog.
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

#include "program/core/tappstate.h"
#include "program/panels/options/taudittrail.h"
#include "program/panels/options/toptionstab.h"
#include "program/dialogs/tfrmsetting.h"
#include "apptest.h"
#include "program/panels/database/tobjecttreedock.h"
#include "libs/ui/ttreegridmodel.h"
#include "program/dialogs/tfrmcreatetable.h"
#include "support/testsupport.h"
#include "scratchserver.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertygrid.h"

namespace {

// Runs the audit-trail commands against a real window and project. Dialog answers are queued first
// and the command run afterwards, because the dialog opens and closes inside the command. Form is
// a plain pointer to the window that the base class owns, so another Create call or TearDown
// leaves it dangling.
class AuditTrailTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Form = &Create();
  }
  // A new project on the scratch database, its tree built.
  void Connect(const TScratch& AScratch) {
    // An ASSERT that fails in this helper ends only the helper; the calling test carries on with
    // its next line.
    const TZK& model = State->Model();
    ASSERT_TRUE(model.NewProject("Audit"));
    State->FetchProject();
    State->SetProjectName("Audit");
    ASSERT_TRUE(model.Connect(AScratch.Values())) << model.LastError().toStdString();
    State->FetchProject();
    Form->BrowseData();
  }
  // The window's quiet synchronisation: the component re-reads the database, the tree follows.
  void UseWindowSync(TAuditTrail& AAudit) {
    // The tree is rebuilt only after a successful synchronisation, and the result goes back to the
    // command. The lambda holds the fixture's pointer, so AAudit must not outlive the test.
    AAudit.Synchronize = [this] {
      const bool ok = State->Model().SynchronizeDatabase(false);
      if (ok) Form->BrowseData();
      return ok;
    };
  }
  // Answers the create-table dialog: the table name and the name of one field typed in.
  void AnswerNames(const QString& ATable, const QString& AFieldId, const QString& AFieldName,
                   QStringList* ARows = nullptr) {
    // The answer runs after this method has returned, so the names are captured by copy. ARows is
    // copied as a pointer only: the caller's list must still exist when the dialog opens.
    Dialogs->AnswerDialog([=](QDialog& ADialog) {
      // EXPECT is used here because ASSERT returns no value and the lambda must return a dialog
      // result. An unexpected dialog is recorded as a failure and rejected, so the command can
      // still finish.
      auto* dlg = qobject_cast<TfrmCreateTable*>(&ADialog);
      EXPECT_TRUE(dlg);
      if (!dlg) return int(QDialog::Rejected);
      // The single top-level item is the table and its children are the fields. Column 0 holds the
      // caption, column 1 the name that can be changed and column 2 the id, as in
      // "User|User|AuditTrailUser".
      QTreeWidgetItem* table = dlg->tlNames()->topLevelItem(0);
      EXPECT_TRUE(table);
      if (!table) return int(QDialog::Rejected);
      // Copied before anything is typed, so the caller sees the names the dialog proposes: the
      // table first, then its fields in order.
      if (ARows) {
        *ARows << table->text(0) + "|" + table->text(1) + "|" + table->text(2);
        for (int i = 0; i < table->childCount(); ++i)
          *ARows << table->child(i)->text(0) + "|" + table->child(i)->text(1) + "|" + table->child(i)->text(2);
      }
      table->setText(1, ATable);
      // The field is found by its id, not by its caption or proposed name. An id that matches no
      // row changes nothing and raises no failure here.
      for (int i = 0; i < table->childCount(); ++i)
        if (table->child(i)->text(2) == AFieldId) table->child(i)->setText(1, AFieldName);
      return int(QDialog::Accepted);
    });
  }
  // Reads the names from the object tree, not from the model, so it shows whether the window
  // followed a change. Without a "Tables" folder the list is empty.
  QStringList TreeTables() const {
    QStringList names;
    if (TTreeGridNode* tables = Find<TObjectTreeDock>()->FolderNode("Tables"))
      for (int c = 0; c < tables->ChildCount(); ++c) names << tables->Child(c)->Text(0);
    return names;
  }
  TMainForm* Form = nullptr;
};

}  // namespace

// Creates the table twice on each server: the first run must succeed and be recorded, the second
// must fail on the existing table and leave the recorded names alone.
TEST_F(AuditTrailTest, CreatedWithAnOddNameOnEveryServerThenSynchronisedAndRecorded) {
  // Both quote characters, blanks and mixed case: every kind must quote what it is given.
  const QString odd = "Audit \"Trail\" `Log` 2026";
  // SQLite is always among the cases. PostgreSQL and MariaDB join only when their server is
  // available; in CI an absent one is a failure instead of being passed over.
  for (const TServerCase& c : ServerCases()) {
    SCOPED_TRACE(c.Kind.toStdString());
    TScratch scratch(c.Kind, c.Facts, Home());
    ASSERT_EQ(scratch.Error(), QString());
    Connect(scratch);
    // Turned on so that the checks after each run can tell whether the command leaves the
    // project's own choice as it was.
    State->Project.SetDynamicLoad(true);
    TAuditTrail audit(*State);
    UseWindowSync(audit);
    // The expected spelling depends on the kind: "Who Did It" stays as typed on SQLite and becomes
    // "who did it" on the two servers.
    const QString table = c.Lower ? odd.toLower() : odd;
    const QString who = c.Lower ? "who did it" : "Who Did It";

    QStringList rows;
    AnswerNames(odd, "AuditTrailUser", "Who Did It", &rows);
    QString shown;
    EXPECT_TRUE(RunHandler([&] { shown = audit.CreateTable(); }));
    EXPECT_EQ(rows.value(0), "Audit trail table|AuditTrail|AuditTrail");
    // Row 0 is the table, so row 4 is the fourth field. The 11 rows are one table and ten fields,
    // which agrees with the field count read back from the database below.
    EXPECT_EQ(rows.value(4), "User|User|AuditTrailUser");
    EXPECT_EQ(rows.size(), 11);
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Table has been created successfully."});
    EXPECT_EQ(shown, table);
    EXPECT_TRUE(scratch.Tables().contains(table)) << scratch.Tables().join('|').toStdString();

    // Recorded as the kind keeps the names; the project and its tree hold the new table.
    EXPECT_EQ(State->Project.AuditTrailTable(), table);
    // The settings must hold the folded names, since those are the ones the created table really
    // has; the proposed names that were not edited are folded too.
    EXPECT_EQ(State->Model().GetSetting("AuditTrailUser").toString(), who);
    EXPECT_EQ(State->Model().GetSetting("AuditTrailId").toString(), c.Lower ? "id" : "Id");
    EXPECT_EQ(State->Model().GetSetting("AuditTrailNewValue").toString(), c.Lower ? "newvalue" : "NewValue");
    const TZKDatabase db = State->LoadedDatabase();
    ASSERT_TRUE(db.IsLoaded(table));
    const TZKFields fields = db.Table(table).Fields();
    EXPECT_EQ(fields.Count(), 10);
    EXPECT_TRUE(fields.Item(who)) << "field " << who.toStdString();
    EXPECT_TRUE(TreeTables().contains(table)) << TreeTables().join('|').toStdString();
    EXPECT_TRUE(audit.TableItems().contains(table));
    EXPECT_TRUE(State->Project.DynamicLoad());  // put back

    // Made again: the database's refusal ends the command; nothing else changes.
    Dialogs->Clear();
    // A marker that differs from the first run's result. Without it, a failed run that wrote the
    // same table name again would go unnoticed; "Someone Else" does the same for the field.
    State->Project.SetAuditTrailTable("kept");
    AnswerNames(odd, "AuditTrailUser", "Someone Else");
    shown = "unset";
    EXPECT_FALSE(RunHandler([&] { shown = audit.CreateTable(); }));
    // The marker survives because the assignment is never reached: the refused command does not
    // return a value to the handler.
    EXPECT_EQ(shown, "unset");
    ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
    EXPECT_TRUE(Dialogs->MessageTexts().first().contains("already exists", Qt::CaseInsensitive))
        << Dialogs->MessageTexts().first().toStdString();
    EXPECT_EQ(State->Project.AuditTrailTable(), "kept");
    EXPECT_EQ(State->Model().GetSetting("AuditTrailUser").toString(), who);
    EXPECT_TRUE(State->Project.DynamicLoad());
    // The queued answer was used, so the dialog did open and the refusal came after it.
    EXPECT_EQ(Dialogs->Pending(), 0);
    Dialogs->Clear();
    // The project is cleared while the scratch database still exists; the destructor drops it at
    // the end of this loop pass.
    State->Model().ClearProject();
    State->FetchProject();
  }
}

// Each bad name must stop the command before it reaches the database: one message, no
// synchronisation, the same tables and no recorded name.
TEST_F(AuditTrailTest, ANameTheKindCannotHoldIsRefusedBeforeAnythingRuns) {
  const QString longName = QString(64, 'a');  // one byte more than PostgreSQL keeps
  struct TCase {
    QString Kind, Table, Field, Message;
  };
  // The limits count different units. PostgreSQL counts bytes: 32 letters of U+00E9 take two UTF-8
  // bytes each, so 64 bytes exceed 63 although there are only 32 characters. MySQL counts
  // characters, so 65 are needed to pass its limit of 64. A name of blanks alone counts as empty.
  QList<TCase> cases = {
      {"SQLite", "  ", "Who", "A table or field name is empty."},
      {"SQLite", "audit", "Who\tdid", "The name \"Who\tdid\" cannot be used: it holds a control character."},
      {"PostgreSQL", longName, "who",
       "The name \"" + longName + "\" cannot be used: it is longer than the 63 bytes the database allows."},
      {"PostgreSQL", "audit", QString(32, QChar(0x00e9)),
       "The name \"" + QString(32, QChar(0x00e9)) + "\" cannot be used: it is longer than the 63 bytes the database allows."},
      {"MySQL", "audit ", "who", "The name \"audit \" cannot be used: it ends with a blank."},
      {"MySQL", QString(65, 'b'), "who",
       "The name \"" + QString(65, 'b') + "\" cannot be used: it is longer than the 64 characters the database allows."},
  };
  for (const TServerCase& server : ServerCases()) {
    TScratch scratch(server.Kind, server.Facts, Home());
    ASSERT_EQ(scratch.Error(), QString());
    Connect(scratch);
    const QStringList before = scratch.Tables();
    State->Project.SetDynamicLoad(true);
    for (const TCase& c : cases) {
      // Cases for a server that is not available are never reached, because the outer loop holds
      // only the available kinds.
      if (c.Kind != server.Kind) continue;
      SCOPED_TRACE((c.Kind + " " + c.Table + "/" + c.Field).toStdString());
      Dialogs->Clear();
      TAuditTrail audit(*State);
      bool synchronised = false;
      audit.Synchronize = [&] { return synchronised = true; };
      AnswerNames(c.Table, "AuditTrailUser", c.Field);
      EXPECT_FALSE(RunHandler([&] { audit.CreateTable(); }));
      EXPECT_EQ(Dialogs->MessageTexts(), QStringList{c.Message});
      EXPECT_FALSE(synchronised);
      EXPECT_EQ(scratch.Tables(), before);
      EXPECT_TRUE(State->Project.DynamicLoad());
      EXPECT_EQ(State->Project.AuditTrailTable(), QString());
    }
    State->Model().ClearProject();
    State->FetchProject();
  }
}

// Checks the text alone, so no server is needed: the loaded shop database is told to be another
// kind and the dialog builds the statement for it.
TEST_F(AuditTrailTest, TheStatementOfEachKindQuotesFoldsAndTypesItsNames) {
  OpenInComponent(ShopProject());
  const TZKDatabase db = State->LoadedDatabase();
  struct TCase {
    QString ServerType, QuoteStart, QuoteEnd, Schema;
    QString Expected;  // the first three lines of the statement
    QString Table = "Audit]Log", Field = "Id] x";
  };
  // A closing quote inside a name is doubled: "Audit]Log" becomes [Audit]]Log]. Oracle folds to
  // upper case and PostgreSQL to lower case, the fixed field names included. The schema is written
  // for SQL Server, left out when empty, and not written for Oracle even when set.
  const QList<TCase> cases = {
      {"MICROSOFT SQL SERVER", "[", "]", "sales",
       "CREATE TABLE [sales].[Audit]]Log] (\n  [Id]] x] INT IDENTITY(1,1) NOT NULL PRIMARY KEY,\n  "
       "[DateTime] DATETIME NOT NULL,"},
      {"MICROSOFT SQL SERVER", "[", "]", "",
       "CREATE TABLE [Audit]]Log] (\n  [Id]] x] INT IDENTITY(1,1) NOT NULL PRIMARY KEY,\n  [DateTime] DATETIME NOT NULL,"},
      {"ORACLE", "\"", "\"", "sales",
       "CREATE TABLE \"AUDIT]LOG\" (\n  \"ID] X\" NUMBER(10) GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,\n  "
       "\"DATETIME\" DATE NOT NULL,"},
      // Access holds no "]" in a name.
      {"ACCESS", "[", "]", "", "CREATE TABLE [Audit Log] (\n  [Id x] COUNTER PRIMARY KEY,\n  [DateTime] DATETIME NOT NULL,",
       "Audit Log", "Id x"},
      // Without quotes of its own the database gets the kind's.
      {"POSTGRESQL", "", "", "", "CREATE TABLE \"audit]log\" (\n  \"id] x\" SERIAL PRIMARY KEY,\n  \"datetime\" TIMESTAMP NOT NULL,"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.ServerType.toStdString() + " " + c.Schema.toStdString());
    // The settings stay on the loaded database from one case to the next, so each case sets all
    // five, empty values included, before its dialog is built.
    db.SetServerType(c.ServerType);
    db.SetDbType(c.ServerType == "POSTGRESQL" ? "PostgreSQL" : c.ServerType);
    db.SetQuoteStart(c.QuoteStart);
    db.SetQuoteEnd(c.QuoteEnd);
    db.SetDbSchema(c.Schema);
    TfrmCreateTable dlg(*State);
    EXPECT_EQ(dlg.AddStatement("AuditTrail"), 0);
    // An unknown statement still takes an index, here 1. Its text and name are then empty, just as
    // the text is for index 2, which was never added.
    EXPECT_EQ(dlg.AddStatement("NoSuchStatement"), 1);
    AnswerNames(c.Table, "AuditTrailId", c.Field);
    ASSERT_TRUE(dlg.Execute());
    const QString sql = dlg.GetSQL(0);
    EXPECT_EQ(sql.section('\n', 0, 2), c.Expected);
    // Ids that begin with the table's id are replaced whole, each once.
    EXPECT_FALSE(sql.contains(':')) << sql.toStdString();
    EXPECT_EQ(dlg.GetSQL(1), QString());
    EXPECT_EQ(dlg.GetSQL(2), QString());
    EXPECT_EQ(dlg.GetName(1), QString());
    EXPECT_EQ(dlg.GetName(0, "NoSuchField"), QString());
    // The expected name is cut from the case itself: the text before " (" less the 13 characters
    // of "CREATE TABLE " leaves, for example, [sales].[Audit]]Log]. The id with an extra "x" must
    // stay, since only whole ids are replaced.
    EXPECT_EQ(dlg.GetSQL(0, "DROP TABLE :AuditTrail; :AuditTrailx"),
              "DROP TABLE " + c.Expected.section(" (", 0, 0).mid(13) + "; :AuditTrailx");
  }
  // An empty result means the name is acceptable. The SQL Server pair tests both sides of the
  // limit: 129 characters are refused, 128 pass.
  EXPECT_EQ(TfrmCreateTable::NameProblem(dbAccess, "a]b"), "The name \"a]b\" cannot be used: it holds \"]\".");
  EXPECT_EQ(TfrmCreateTable::NameProblem(dbAccess, " ab"), "The name \" ab\" cannot be used: it begins with a blank.");
  EXPECT_EQ(TfrmCreateTable::NameProblem(dbMSSQL, QString(129, 'c')),
            "The name \"" + QString(129, 'c') + "\" cannot be used: it is longer than the 128 characters the database allows.");
  EXPECT_EQ(TfrmCreateTable::NameProblem(dbMSSQL, QString(128, 'c')), QString());
  EXPECT_EQ(TfrmCreateTable::NameProblem(dbSQLite, QString(300, 'c') + "]\"`"), QString());
  // The Access key constraint is named PrimaryKey; other kinds keep the statement.
  const QString keyed = "CREATE TABLE t (a INT, CONSTRAINT PK_t PRIMARY KEY (a)); CONSTRAINT k\nPRIMARY KEY (b)";
  // The kind is matched without regard to case, both constraints are renamed, and the line break
  // before the second PRIMARY KEY becomes a blank.
  EXPECT_EQ(TAuditTrail::PrepareStatement("access", keyed),
            "CREATE TABLE t (a INT, CONSTRAINT PrimaryKey PRIMARY KEY (a)); CONSTRAINT PrimaryKey PRIMARY KEY (b)");
  EXPECT_EQ(TAuditTrail::PrepareStatement("MICROSOFT SQL SERVER", keyed), keyed);
  // The constraint must come before PRIMARY KEY to be renamed; in the reverse order the text stays
  // as it is.
  EXPECT_EQ(TAuditTrail::PrepareStatement("ACCESS", "PRIMARY KEY (a) CONSTRAINT x"), "PRIMARY KEY (a) CONSTRAINT x");
}

TEST_F(AuditTrailTest, UnservedKindsCancelAndMissingDefinitionsChangeNothing) {
  OpenInComponent(ShopProject());
  const TZKDatabase db = State->LoadedDatabase();
  State->Project.SetDynamicLoad(true);
  TAuditTrail audit(*State);
  bool synchronised = false;
  audit.Synchronize = [&] { return synchronised = true; };

  db.SetServerType("ODBC");
  db.SetDbType("ODBC");
  EXPECT_EQ(audit.CreateTable(), QString());
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Database type not supported."});
  // A message counts as a prompt too, so exactly one prompt means that the message was all the
  // user saw.
  EXPECT_EQ(Dialogs->Prompts().size(), 1);  // no dialog

  db.SetServerType("SQLITE");
  db.SetDbType("SQLITE");
  Dialogs->Clear();
  Dialogs->AnswerDialog([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_EQ(audit.CreateTable(), QString());
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
  EXPECT_TRUE(State->Project.DynamicLoad());

  // The definitions missing, then not XML (or XML with a document type, which is refused).
  for (const QByteArray& content : {QByteArray(), QByteArray("<statements"),
                                    QByteArray("<!DOCTYPE s [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><statements>&e;</statements>")}) {
    Dialogs->Clear();
    // The content's length keeps the folders apart: the missing file uses base0 and the broken
    // "<statements" uses base11, so no case finds a file left by another.
    const QString base = Home() + "/base" + QString::number(content.size()) + "/";
    QDir().mkpath(base + "src");
    if (!content.isEmpty()) testsupport::WriteAll(base + "src/sql.xml", content);
    State->BaseFolder = base;
    const QString expected = content.isEmpty() ? "File " + base + "src/sql.xml not found."
                                               : "Failed to load " + base + "src/sql.xml.";
    EXPECT_EQ(audit.CreateTable(), QString());
    // True here does not mean that names were edited: the command also returns it when the
    // definitions cannot be read or the dialog is cancelled. False is what it gives for a blank
    // table name.
    EXPECT_TRUE(audit.EditFieldNames("orders"));
    EXPECT_EQ(Dialogs->MessageTexts(), (QStringList{expected, expected}));
    EXPECT_EQ(Dialogs->Prompts().size(), 2);
  }
  EXPECT_FALSE(synchronised);
}

TEST_F(AuditTrailTest, TheTableListOffersLoadedTablesViewsCustomViewsAndLinkedTables) {
  OpenInComponent(ProjectsFile(
      "Kinds.vnx", testsupport::ProjectXml("Kinds", {"orders:TABLE=id:3", "totals:VIEW=", "picked:CUSTOMVIEW=",
                                                     "sales:REPORT=", "remote:LINKTABLE=", "items:TABLE="})));
  Form->BrowseData();
  TAuditTrail audit(*State);
  // The list begins with an empty entry and keeps the project's order. Of the six objects only the
  // report "sales" is left out.
  EXPECT_EQ(audit.TableItems(), (QStringList{"", "orders", "totals", "picked", "remote", "items"}));

  // With the loaded-objects filter on, only what the database has read.
  TScratch scratch("SQLite", {}, Home());
  ASSERT_EQ(NewOnDemandProject(*State, scratch, "Dyn"), QString());
  Form->BrowseData();
  EXPECT_EQ(audit.TableItems(), (QStringList{"", "orders", "picked"}));
  State->Model().SetSetting("ShowLoadedTablesOnly", true);
  // Confirms the starting point: without it, the shorter list below could not be put down to
  // "orders" being unloaded. The custom view stays listed even with the filter on.
  ASSERT_FALSE(State->LoadedDatabase().IsLoaded("orders"));
  EXPECT_EQ(audit.TableItems(), (QStringList{"", "picked"}));
  ASSERT_TRUE(State->Model().LoadTable("orders")) << State->Project.LastError().toStdString();
  EXPECT_EQ(audit.TableItems(), (QStringList{"", "orders", "picked"}));
}

TEST_F(AuditTrailTest, FieldNamesAreSettingsChosenAmongTheTablesFields) {
  OpenInComponent(ShopProject());
  TAuditTrail audit(*State);
  EXPECT_FALSE(audit.EditFieldNames("  "));
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Please select the Audit Trail Table first."});
  EXPECT_EQ(Dialogs->Prompts().size(), 1);

  State->Project.SetAuditTrailTable("orders");
  QString shown;
  Dialogs->Clear();
  Dialogs->AnswerDialog([&](QDialog& ADialog) {
    auto* dlg = qobject_cast<TfrmSetting*>(&ADialog);
    EXPECT_TRUE(dlg);
    if (!dlg) return int(QDialog::Rejected);
    TPropertyGrid* grid = dlg->vgSetting();
    // Title, help page and row count are gathered into one string and compared after the dialog
    // closes; the last part is ten rows, one for each audit field.
    shown = dlg->windowTitle() + "|" + dlg->Help + QString("|%1").arg(grid->Rows().size());
    TPropertyRow* user = grid->RowByName("AuditTrailUser");
    EXPECT_TRUE(user);
    if (!user) return int(QDialog::Rejected);
    EXPECT_EQ(user->Caption(), "User");
    // The choices come from the table passed to the command: "customer" is a field of "orders".
    EXPECT_TRUE(user->Items().contains("customer"));
    grid->PostValue(user, "customer");
    grid->PostValue(grid->RowByName("AuditTrailId"), "id");
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(audit.EditFieldNames("orders"));
  EXPECT_EQ(shown, "Field Names (Audit Trail Table)|aspsetup.htm#audit|10");
  EXPECT_EQ(State->Model().GetSetting("AuditTrailUser").toString(), "customer");
  EXPECT_EQ(State->Model().GetSetting("AuditTrailId").toString(), "id");

  // Cancel writes nothing.
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    auto* dlg = qobject_cast<TfrmSetting*>(&ADialog);
    // Posts a value other than the stored "customer", so a cancelled dialog that still wrote its
    // rows would show up as "id".
    if (dlg) dlg->vgSetting()->PostValue(dlg->vgSetting()->RowByName("AuditTrailUser"), "id");
    return int(QDialog::Rejected);
  });
  EXPECT_TRUE(audit.EditFieldNames("orders"));
  EXPECT_EQ(State->Model().GetSetting("AuditTrailUser").toString(), "customer");
  EXPECT_EQ(Dialogs->Pending(), 0);
}

// The General Options page's audit-trail row: its second button makes the table through the
// window's synchronisation and shows it; its first refuses an empty row.
TEST_F(AuditTrailTest, TheOptionPageRowCreatesTheTableAndEditsItsFieldNames) {
  TScratch scratch("SQLite", {}, Home());
  ASSERT_EQ(scratch.Error(), QString());
  Connect(scratch);
  auto* options = Find<TOptionsTab>();
  options->TabASPShow();
  TPropertyGrid* grid = options->Grid(TOptionsTab::opGeneral);
  TPropertyRow* row = grid->RowByName("cbAuditTrailTable");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->ButtonCount(), 2);

  // Emitting the signal stands in for a click. Button 0 edits the field names, and with no table
  // chosen yet it must end in a single message.
  emit grid->ButtonClicked(row, 0);
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  Dialogs->Clear();

  AnswerNames("Audit Log", "AuditTrailUser", "Who");
  // No Synchronize function is set by this test, so the tree check at the end covers the one the
  // window supplies itself.
  emit grid->ButtonClicked(row, 1);
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Table has been created successfully."});
  EXPECT_EQ(State->Project.AuditTrailTable(), "Audit Log");
  // The row is looked up again by name, so the check does not depend on the earlier pointer
  // surviving the command.
  EXPECT_EQ(grid->RowByName("cbAuditTrailTable")->Value().toString(), "Audit Log");
  EXPECT_TRUE(scratch.Tables().contains("Audit Log"));
  EXPECT_TRUE(TreeTables().contains("Audit Log")) << TreeTables().join('|').toStdString();
}
