// Connecting a project through the Database tab of the real window to SQLite, PostgreSQL,
// MariaDB and an ODBC source; a refused login; view statements and synchronisation on each.
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "program/shell/apptest.h"
#include "sqlitefile.h"
#include "libs/schemaengine/scratchdb.h"
#include "program/core/approutines.h"
#include "program/core/tbackgroundread.h"
#include "program/panels/database/tdatabasetab.h"
#include "program/core/ttablegridrows.h"
#include "program/panels/database/tobjecttreedock.h"
#include "libs/ui/ttreegrid.h"
#include "libs/ui/ttreegridmodel.h"
#include "program/panels/database/tfrmdatabase.h"
#include "libs/datamodule/tdmunidac.h"
#include "support/testsupport.h"

namespace {

// The helpers below count on these names: ExpectConnected looks for "orders" and "big", and
// ExerciseViews selects id and customer. The statements are plain enough to run unchanged on
// SQLite, PostgreSQL and MariaDB.
const QStringList kSchema = {"CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(40))",
                             "CREATE VIEW big AS SELECT id FROM orders WHERE id > 10"};

// Reads the first column of the direct children only, in tree order. The parent must not be null,
// so callers check the folder first.
QStringList Texts(TTreeGridNode* AParent) {
  QStringList texts;
  for (int i = 0; i < AParent->ChildCount(); ++i) texts << AParent->Child(i)->Text(0);
  return texts;
}

// An ODBC driver registry and data source list of the test's own, with the SQLite driver.
class OdbcSources {
 public:
  // Saves the three variables before changing one of them, then writes and closes both files
  // before the environment points at them. The data source's "Driver=SQLite3" refers to the
  // section of that name in odbcinst.ini, so the two must stay the same.
  OdbcSources(const QString& ADsn, const QString& AFile) {
    // An unset variable comes back as a null array and a set but empty one does not; the
    // destructor relies on that difference.
    for (const char* v : {"ODBCSYSINI", "ODBCINI", "ODBCINSTINI"}) FOld.append({v, qgetenv(v)});
    QFile inst(FDir.path() + "/odbcinst.ini");
    inst.open(QIODevice::WriteOnly);
    inst.write("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" + Driver().toUtf8() + "\n");
    inst.close();
    QFile ini(FDir.path() + "/odbc.ini");
    ini.open(QIODevice::WriteOnly);
    ini.write(("[" + ADsn + "]\nDriver=SQLite3\nDatabase=" + AFile + "\n").toUtf8());
    ini.close();
    qputenv("ODBCSYSINI", FDir.path().toUtf8());
    qputenv("ODBCINSTINI", "odbcinst.ini");
    qputenv("ODBCINI", (FDir.path() + "/odbc.ini").toUtf8());
  }
  ~OdbcSources() {
    for (const auto& [name, value] : FOld) {
      // A variable that did not exist before is removed rather than left behind empty.
      if (value.isNull()) qunsetenv(name);
      else qputenv(name, value);
    }
  }
  // Tests look for this file before they use the class, and skip or pass over the ODBC part when
  // it is absent.
  static QString Driver() { return "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so"; }

 private:
  QTemporaryDir FDir;
  QList<QPair<const char*, QByteArray>> FOld;
};

// The demo's tables and view as a server kind writes them (no rows).
QStringList DemoSchema(bool APostgreSql) {
  // Cuts the script at each semicolon and keeps the pieces that begin with CREATE, so a CREATE
  // statement in the script must not contain a semicolon of its own. Other statements, such as
  // inserts, are dropped, which leaves the tables empty.
  const QString sql = QString::fromUtf8(testsupport::ReadAll(testsupport::SourceDir() + "/demo/demo.sql"));
  QStringList statements;
  for (const QString& part : sql.split(';')) {
    // Comment lines go first; otherwise a comment above a CREATE would make the piece start with
    // "--" and be skipped.
    QStringList lines;
    for (const QString& line : part.split('\n'))
      if (!line.trimmed().startsWith("--")) lines << line;
    QString s = lines.join('\n').trimmed();
    if (!s.startsWith("CREATE")) continue;
    // PostgreSQL takes no integer as the default of a BOOLEAN column and has no DATETIME type.
    // MariaDB accepts the script's spelling as it is.
    if (APostgreSql) {
      s.replace("BOOLEAN NOT NULL DEFAULT 1", "BOOLEAN NOT NULL DEFAULT TRUE");
      s.replace("BOOLEAN NOT NULL DEFAULT 0", "BOOLEAN NOT NULL DEFAULT FALSE");
      s.replace("DATETIME", "TIMESTAMP");
    }
    statements << s;
  }
  return statements;
}

// Fixture for driving the real window. A test opens the window, fills the tab with FillSqlite or
// FillServer, queues the answers to the questions it expects in Dialogs, clicks Connect and then
// checks State, the tree and the recorded messages. ExerciseViews and ExerciseSync need a window
// that is already connected.
class DbConnectTest : public AppTest {
 protected:
  TDatabaseTab* Tab() { return Find<TDatabaseTab>("tabDatabase"); }
  TObjectTreeDock* Dock() { return Find<TObjectTreeDock>(); }
  // Looks the folder up on each call, so a test does not hold on to a node across a rebuild.
  // ExpectConnected asserts that the result is not null before it reads the children.
  TTreeGridNode* Folder(const QString& ACaption) { return Dock()->FolderNode(ACaption); }
  // The window with the data module the program's start gives it.
  TMainForm& Open(const QStringList& AArgs = {}) {
    // Set before Create, so the window finds its data module in State from the start.
    State->dmUniDac = std::make_unique<TdmUniDac>();
    return Create(AArgs);
  }

  // Leaves the schema box alone; a test that needs a schema, or needs it empty, sets it itself.
  void FillServer(const QString& AType, const testsupport::ServerFacts& F, const QString& ADb) {
    TDatabaseTab* tab = Tab();
    tab->cbDbType->setCurrentText(AType);
    tab->cbDbServer->setEditText(F.host);
    tab->edDbPort->setText(QString::number(F.port));
    tab->edUID->setText(F.user);
    tab->edPWD->setText(F.password);
    tab->cbDbName->setEditText(ADb);
  }
  void FillSqlite(const QString& AFile) {
    Tab()->cbDbType->setCurrentText("SQLite");
    Tab()->FileOpenEdit->setEditText(AFile);
  }
  // Makes the file on the first call only. Later calls return the same path with whatever the test
  // has since changed in the database, so its content is not reset.
  QString SqliteFile() {
    const QString file = FDir.path() + "/shop.db";
    if (!QFileInfo::exists(file)) {
      EXPECT_EQ(MakeSqlite(file, kSchema), "");
    }
    return file;
  }

  // The window connected through the tab; false (with the failure recorded) when not.
  void ExpectConnected(const QString& ADbName, const QString& AType) {
    // No queued answer may be missing at this point. The ASSERT lines leave only this helper, so
    // after a failure the calling test still runs on. The database name and type are compared
    // exactly, for example "SHOP.DB" for the file shop.db, while object names are compared without
    // case because servers differ there.
    EXPECT_EQ(Dialogs->Unanswered(), 0) << Dialogs->MessageTexts().join(" | ").toStdString();
    ASSERT_EQ(State->ProjectModel.DatabaseCount(), 1) << Dialogs->MessageTexts().join(" | ").toStdString();
    EXPECT_EQ(State->DatabaseName, ADbName);
    EXPECT_EQ(State->Project.Database().DbType(), AType);
    ASSERT_TRUE(Folder("Tables"));
    ASSERT_TRUE(Folder("Views"));
    EXPECT_TRUE(Texts(Folder("Tables")).contains("orders", Qt::CaseInsensitive));
    EXPECT_TRUE(Texts(Folder("Views")).contains("big", Qt::CaseInsensitive));
    // A finished connect leaves the root selected and allows generating.
    EXPECT_EQ(Dock()->SelectedNode(), Dock()->RootNode());
    EXPECT_TRUE(Find<QPushButton>("BtnGenerate")->isEnabled());
  }

  // The window connected to the SQLite shop through the tab; the tree's tables.
  QStringList ConnectToShop() {
    // The returned table names let a test compare the tree before and after a connect that fails.
    TMainForm& form = Open();
    form.show();
    FillSqlite(SqliteFile());
    form.BtnConnectClick();
    ExpectConnected("SHOP.DB", "SQLITE");
    return Texts(Folder("Tables"));
  }

  // Create, show, alter (also a failing alter that keeps the view), drop, through DoView.
  // ACanShow false: an ODBC source, whose kind has no SHOW and takes ALTER VIEW as it is.
  void ExerciseViews(const QString& AName, bool ACanShow) {
    // Works on the open window, so the caller connects first. The old prompts are cleared because
    // the later steps count the messages exactly.
    TMainForm& form = *Window;
    QString name = AName;
    QString sql = "SELECT id, customer FROM orders";
    Dialogs->Clear();
    ASSERT_TRUE(form.DoView("CREATE", name, sql)) << Dialogs->MessageTexts().join(" | ").toStdString();
    // Compared without case, so a server that folds the name still passes.
    EXPECT_EQ(name.toLower(), AName.toLower());
    // Starts with text in it, so that the ODBC branch can see a refused SHOW empty it.
    QString shown = "before";
    if (!ACanShow) {
      EXPECT_FALSE(form.DoView("SHOW", name, shown));
      EXPECT_EQ(shown, "");
      EXPECT_TRUE(Dialogs->Prompts().isEmpty());
    } else {
      ASSERT_TRUE(form.DoView("SHOW", name, shown)) << Dialogs->MessageTexts().join(" | ").toStdString();
      // SHOW hands back the bare SELECT, without the CREATE VIEW around it, in a form that ALTER
      // can take again.
      EXPECT_TRUE(shown.contains("customer", Qt::CaseInsensitive)) << shown.toStdString();
      EXPECT_FALSE(shown.contains("CREATE", Qt::CaseInsensitive)) << shown.toStdString();
    }
    // Drops customer from the column list, so the word's absence from the next SHOW proves that
    // the new statement was stored.
    QString altered = "SELECT id FROM orders WHERE id > 1";
    if (!ACanShow) {
      // SQLite behind ODBC has no ALTER VIEW: its own error, with the view's name.
      EXPECT_FALSE(form.DoView("ALTER", name, altered));
      EXPECT_EQ(Dialogs->MessageTexts().size(), 1);
      // Reading with value(0) yields an empty string when there is no message, so the check fails
      // instead of reading past the end.
      EXPECT_TRUE(Dialogs->MessageTexts().value(0).startsWith(name + ": ")) << Dialogs->MessageTexts().value(0).toStdString();
      QString none;
      // The failed ALTER did not remove the view, so there is still one to drop. This branch ends
      // here because the remaining steps need a working ALTER.
      EXPECT_TRUE(form.DoView("DROP", name, none)) << Dialogs->MessageTexts().join(" | ").toStdString();
      Dialogs->Clear();
      return;
    }
    ASSERT_TRUE(form.DoView("ALTER", name, altered)) << Dialogs->MessageTexts().join(" | ").toStdString();
    if (ACanShow) {
      ASSERT_TRUE(form.DoView("SHOW", name, shown));
      EXPECT_FALSE(shown.contains("customer", Qt::CaseInsensitive)) << shown.toStdString();
    }
    // A CREATE that fails leaves the old view in place.
    QString broken = "SELECT id FROM orders WHERE";
    EXPECT_FALSE(form.DoView("ALTER", name, broken));
    // The steps before this one raised no message since the clear at the top, so the error of the
    // failed ALTER is the only one.
    ASSERT_EQ(Dialogs->Prompts().size(), 1);
    EXPECT_TRUE(Dialogs->Prompts().last().Text.startsWith(name + ": ")) << Dialogs->Prompts().last().Text.toStdString();
    EXPECT_EQ(Dialogs->Prompts().last().Type, mtError);
    if (ACanShow) {
      ASSERT_TRUE(form.DoView("SHOW", name, shown));
      // The "> 1" belongs to the last ALTER that succeeded, so finding it shows that the failed
      // one did not touch the view.
      EXPECT_TRUE(shown.contains("> 1", Qt::CaseInsensitive)) << shown.toStdString();
    }
    // Two statements are refused before anything runs.
    QString two = "SELECT 1; DROP TABLE orders";
    // A different name, so the message can be told apart from those about the first view. Were the
    // second statement run, the orders table that later steps need would be gone.
    QString other = "second";
    EXPECT_FALSE(form.DoView("CREATE", other, two));
    // Takes the last prompt because the error of the failed ALTER is still in the list.
    EXPECT_EQ(Dialogs->Prompts().last().Text, "second: The view's statement must be one SELECT statement.");
    QString none;
    EXPECT_TRUE(form.DoView("DROP", name, none)) << Dialogs->MessageTexts().join(" | ").toStdString();
    Dialogs->Clear();
    // Dropping a view that no longer exists must fail with exactly one message, led by the view's
    // name.
    EXPECT_FALSE(form.DoView("DROP", name, none));  // gone
    ASSERT_EQ(Dialogs->Prompts().size(), 1);
    EXPECT_TRUE(Dialogs->Prompts().first().Text.startsWith(name + ": "));
    Dialogs->Clear();
  }

  // After the table got a column: the tab's synchronisation finds it and merges it.
  void ExerciseSync(const std::function<QString(const QString&)>& AExec) {
    // AExec runs a statement on the database without going through the window and returns the
    // error text, empty on success. That way the program can learn of the new column only by
    // comparing.
    ASSERT_EQ(AExec("ALTER TABLE orders ADD note VARCHAR(20)"), "");
    Dialogs->Clear();
    // Answers are used in the order they are queued, so they must match the order of the
    // questions: first the merge, then the report.
    Dialogs->AnswerMessage(mrYes);  // synchronise
    Dialogs->AnswerMessage(mrNo);   // no report
    Window->dxBarBtnSyncClick();
    const QStringList texts = Dialogs->MessageTexts();
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_EQ(texts[0], "The database has been altered. Do you want to synchronize this project with it?");
    EXPECT_EQ(texts[1], "Project has been successfully synchronized with the database.\r\n\r\nDo you want to view "
                        "the report of synchronization?");
    // The merge is checked in three places: the project's own fields, the written report, and the
    // sync command, which must be usable again.
    TZKTable orders = State->Project.Database().Tables().Item("orders");
    ASSERT_TRUE(orders);
    EXPECT_TRUE(orders.Fields().Item("note")) << "the new column is a field";
    const QString report = QString::fromUtf8(testsupport::ReadAll(State->Project.SyncReportFile()));
    EXPECT_TRUE(report.contains("field note: added", Qt::CaseInsensitive)) << report.toStdString();
    EXPECT_TRUE(Window->Action(actSync)->isEnabled());
    // Nothing more to merge.
    Dialogs->Clear();
    // With project and database equal, one plain message comes and neither question is asked, so
    // no answer is queued.
    Window->dxBarBtnSyncClick();
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"The database has not been altered."});
    Dialogs->Clear();
  }

  // Each test has a fixture object of its own, so files with the same name in different tests do
  // not meet. The directory is removed with the fixture.
  QTemporaryDir FDir;
};

}  // namespace

TEST_F(DbConnectTest, SqliteThroughTheTabWithViewsAndSync) {
  TMainForm& form = Open();
  form.show();
  const QString file = SqliteFile();
  FillSqlite(file);
  form.BtnConnectClick();
  ExpectConnected("SHOP.DB", "SQLITE");
  EXPECT_FALSE(State->ProjectName().isEmpty());  // a new project was started for it
  EXPECT_EQ(form.StatusText(0), "SHOP.DB");

  // The type box shows the project's kind when the tab is loaded again, whatever it showed.
  Tab()->cbDbType->setCurrentText("MySQL");
  Tab()->FileOpenEdit->setEditText("/elsewhere.db");
  // Loads the fields from the project again, which must throw away the type and file put there
  // just before.
  form.TabDatabaseShow();
  EXPECT_EQ(Tab()->cbDbType->currentText(), "SQLite");
  EXPECT_EQ(Tab()->FileOpenEdit->currentText(), file);
  // Characters that are quotes for the database are doubled inside the quoted name: it's "odd"
  // becomes "it's ""odd""", with the apostrophe unchanged.
  EXPECT_EQ(form.QuotedName("it's \"odd\""), "\"it's \"\"odd\"\"\"");

  // The name holds an apostrophe, a blank and double quotes, so each view statement has to quote
  // it properly.
  ExerciseViews("it's a \"view\"", true);
  // The column is added straight in the file, outside the window's connection.
  ExerciseSync([&](const QString& ASql) { return MakeSqlite(file, {ASql}); });
}

// File > New after a connected project: the tab's fields start empty, and connecting the new
// project stores nothing of the one before (its site path, its file).
TEST_F(DbConnectTest, ANewProjectAfterAnotherStartsWithEmptyConnectionFields) {
  TMainForm& form = Open();
  form.show();
  FillSqlite(SqliteFile());
  // Gives the first project a site path and a user, so there is something that could leak into the
  // next one.
  Tab()->edMappath->setText("App_Data/shop.db");
  Tab()->edUID->setText("someone");
  form.BtnConnectClick();
  ExpectConnected("SHOP.DB", "SQLITE");
  // Without a stored path here, the check for an empty path in the second project would prove
  // nothing.
  ASSERT_FALSE(State->Project.Database().DbPath().isEmpty());

  Dialogs->Clear();
  // The question about saving comes only for a modified project, so the answer is queued only
  // then.
  if (State->ProjectModel.Modified()) Dialogs->AnswerMessage(mrNo);  // not saved
  form.FileNew();
  ASSERT_TRUE(State->HasProject());
  // The new project has no database, and the tab must show that at once, before anything is
  // connected.
  EXPECT_EQ(State->ProjectModel.DatabaseCount(), 0);
  EXPECT_EQ(Tab()->FileOpenEdit->currentText(), "");
  EXPECT_EQ(Tab()->edMappath->text(), "");
  EXPECT_EQ(Tab()->edUID->text(), "");

  const QString second = FDir.path() + "/second.db";
  ASSERT_EQ(MakeSqlite(second, kSchema), "");
  FillSqlite(second);
  form.BtnConnectClick();
  ExpectConnected("SECOND.DB", "SQLITE");
  // The second project takes its own file, and its site path stays empty although the first one
  // had "App_Data/shop.db".
  EXPECT_EQ(State->Project.Database().DbPhyPath(), second);
  EXPECT_EQ(State->Project.Database().DbPath(), "");
  // Shown again, the tab gives back the new project's database.
  form.TabDatabaseShow();
  EXPECT_EQ(Tab()->FileOpenEdit->currentText(), second);
}

TEST_F(DbConnectTest, TheDemoProjectShowsItsKind) {
  const QString demo = testsupport::BinaryDir() + "/demo/demo.vnx";
  ASSERT_TRUE(QFileInfo::exists(demo));
  // Works on a copy, so the demo in the build directory is not changed by opening it.
  const QString copy = FDir.path() + "/demo.vnx";
  ASSERT_TRUE(QFile::copy(demo, copy));
  // A failed copy is accepted only when there is no demo.db to copy.
  ASSERT_TRUE(QFile::copy(QFileInfo(demo).absolutePath() + "/demo.db", FDir.path() + "/demo.db") ||
              !QFileInfo::exists(QFileInfo(demo).absolutePath() + "/demo.db"));
  // The path goes in as a program argument, so the window opens the project as it does when
  // started with a file.
  TMainForm& form = Open({copy});
  form.show();
  // Lets work that was queued while opening run before the fields are read.
  QCoreApplication::processEvents();
  EXPECT_EQ(Tab()->cbDbType->currentText(), "SQLite");
  EXPECT_EQ(Tab()->FileOpenEdit->currentText(), State->Project.Database().DbPhyPath());
  EXPECT_EQ(State->DbTypeChoice, "SQLite");
}

TEST_F(DbConnectTest, ServersThroughTheTabWithViewsAndSync) {
  // Type is the text in the tab's box and Driver the name of the Qt SQL plugin. Each view name
  // contains the quote character of its server, double quotes for PostgreSQL and backticks for
  // MySQL, so the name works only if that character is doubled.
  const struct {
    const char* Type;
    const char* Driver;
    testsupport::ServerFacts Facts;
    const char* ViewName;
  } kinds[] = {{"PostgreSQL", "QPSQL", testsupport::PostgreSQL(), "it's a \"view\""},
               {"MySQL", "QMYSQL", testsupport::MariaDB(), "it's a `view`"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.Type);
    REQUIRE_SERVER(k.Facts, "the test");
    // A database of the test's own, filled over a separate connection. The same object later adds
    // the column for the sync check.
    TScratchDb db(k.Driver, k.Facts, QString());
    ASSERT_EQ(db.Error(), "");
    for (const QString& s : kSchema) ASSERT_EQ(db.Exec(s), "");
    TMainForm& form = Open();
    form.show();
    FillServer(k.Type, k.Facts, db.Name());
    form.BtnConnectClick();
    ExpectConnected(db.Name(), k.Type);
    EXPECT_EQ(State->Project.Database().DbHost(), k.Facts.host);
    // Loading the tab again gives back the server, port, user and database.
    Tab()->cbDbServer->setEditText("other");
    Tab()->cbDbType->setCurrentText("SQLite");
    form.TabDatabaseShow();
    EXPECT_EQ(Tab()->cbDbType->currentText(), k.Type);
    EXPECT_EQ(Tab()->cbDbServer->currentText(), k.Facts.host);
    EXPECT_EQ(Tab()->edDbPort->text(), QString::number(k.Facts.port));
    EXPECT_EQ(Tab()->cbDbName->currentText(), db.Name());
    // The password must stay masked after the tab was loaded from a project.
    EXPECT_EQ(Tab()->edPWD->echoMode(), QLineEdit::Password);
    // The server's databases for the drop-down.
    Tab()->cbDbName->DropDown();
    EXPECT_TRUE(ComboItems(Tab()->cbDbName).contains(db.Name())) << ComboItems(Tab()->cbDbName).join(",").toStdString();
    if (QString(k.Type) == "PostgreSQL") {
      Tab()->cbSchema->DropDown();
      EXPECT_TRUE(ComboItems(Tab()->cbSchema).contains("public")) << ComboItems(Tab()->cbSchema).join(",").toStdString();
      // System schemas are left out of the choice.
      EXPECT_FALSE(ComboItems(Tab()->cbSchema).contains("pg_catalog"));
      EXPECT_FALSE(State->dmUniDac->Connected());  // the data module is left closed
    }
    ExerciseViews(k.ViewName, true);
    ExerciseSync([&](const QString& ASql) { return db.Exec(ASql); });
    // Destroys this window while its scratch database still exists; the next kind then opens a new
    // one.
    Window.reset();
  }
}

TEST_F(DbConnectTest, OdbcSourceThroughTheTab) {
  if (!QFileInfo::exists(OdbcSources::Driver())) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
  const QString file = SqliteFile();
  // Built before the window opens, so that the driver manager finds the test's registry and data
  // source.
  OdbcSources sources("corv_shop", file);
  TMainForm& form = Open();
  form.show();
  Tab()->cbDbType->setCurrentText("ODBC");
  // The data source names are read when the box opens.
  Tab()->edDSN->DropDown();
  EXPECT_TRUE(ComboItems(Tab()->edDSN).contains("corv_shop")) << ComboItems(Tab()->edDSN).join(",").toStdString();
  Tab()->edDSN->setEditText("corv_shop");
  // The semicolon would end the value in a connection string, and the brace would end a quoted
  // one.
  Tab()->edPWD->setText("p;w}=d");  // reaches the driver as one value
  form.BtnConnectClick();
  ExpectConnected("CORV_SHOP", "ODBC");
  // The password is put in braces and its closing brace is doubled: p;w}=d becomes {p;w}}=d}. The
  // semicolon and the equals sign need no change inside the braces.
  EXPECT_EQ(State->Project.Database().DbConnStr(), "DSN=corv_shop;UID=;PWD={p;w}}=d}");
  form.TabDatabaseShow();
  EXPECT_EQ(Tab()->cbDbType->currentText(), "ODBC");
  // The box shows the upper-case database name, while the connection string keeps the name as it
  // was typed.
  EXPECT_EQ(Tab()->edDSN->currentText(), "CORV_SHOP");
  // Loading undoes the quoting, so the password comes back exactly as entered.
  EXPECT_EQ(Tab()->edPWD->text(), "p;w}=d");
  // The source tells no identifier quote: an odd name is refused before anything runs.
  QString odd = "it's an \"odbc\" view";
  QString select = "SELECT id FROM orders";
  Dialogs->Clear();
  EXPECT_FALSE(form.DoView("CREATE", odd, select));
  EXPECT_EQ(Dialogs->MessageTexts(),
            QStringList{odd + ": The database has no identifier quotes, so a view name must be letters, digits and \"_\"."});
  // A name of letters and an underscore needs no quoting, so it passes the check that refused the
  // odd one. False selects the branch without SHOW and ALTER.
  ExerciseViews("odbc_view", false);
  // The change is made in the SQLite file under the data source, not through ODBC.
  ExerciseSync([&](const QString& ASql) { return MakeSqlite(file, {ASql}); });
}

TEST_F(DbConnectTest, ARefusedLoginLeavesTheProjectAsItWas) {
  const testsupport::ServerFacts pg = testsupport::PostgreSQL();
  REQUIRE_SERVER(pg, "PostgreSQL");
  // A working SQLite connection comes first, so the refused one has something to damage. The table
  // names are kept for comparison.
  const QStringList before = ConnectToShop();
  TMainForm& form = *Window;

  testsupport::ServerFacts wrong = pg;
  // Putting text in front of the real password guarantees a different one, whatever the server's
  // is.
  wrong.password = "not-" + pg.password;
  FillServer("PostgreSQL", wrong, pg.database);
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrOK);  // replace the connected database
  form.BtnConnectClick();
  const QStringList texts = Dialogs->MessageTexts();
  // Exactly two prompts: the question about replacing the database, then the error. The question
  // comes before the login is tried.
  ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
  EXPECT_EQ(texts[0], "Are you sure you want to remove the current database 'SHOP.DB' and connect to '" + pg.database +
                          "'?\r\n\r\nWARNING: If you continue, all current settings (except project level settings) "
                          "will be lost.");
  EXPECT_EQ(Dialogs->Prompts()[1].Type, mtError);
  EXPECT_TRUE(texts[1].startsWith("Cannot connect to database " + pg.database + " on " + pg.host + ": "))
      << texts[1].toStdString();
  EXPECT_TRUE(texts[1].contains("password authentication failed")) << texts[1].toStdString();
  // The error text comes partly from the driver, and the password that was tried must not show up
  // in it.
  EXPECT_FALSE(texts[1].contains(wrong.password));
  // Still the SQLite database, in the component and in the window.
  EXPECT_EQ(State->ProjectModel.DatabaseCount(), 1);
  EXPECT_EQ(State->Project.Database().DbType(), "SQLITE");
  EXPECT_EQ(State->DatabaseName, "SHOP.DB");
  EXPECT_EQ(Texts(Folder("Tables")), before);
  EXPECT_TRUE(Tab()->BtnConnect->isEnabled());

  // A type changed on the tab refuses the synchronisation.
  Dialogs->Clear();
  // The failed connect left PostgreSQL in the type box while the project is still SQLite. Sync
  // compares the two and stops before it contacts a database.
  Window->dxBarBtnSyncClick();
  EXPECT_EQ(Dialogs->MessageTexts(),
            QStringList{"Changing database type of a project is not allowed. Synchronization cancelled."});
  EXPECT_TRUE(Window->Action(actSync)->isEnabled());
}

TEST_F(DbConnectTest, FieldChecksComeBeforeAnyConnect) {
  TMainForm& form = Open();
  form.show();
  // One row for each check. A single blank counts as an empty server or database name. Fields that
  // a type does not use are left empty.
  const struct {
    const char* Type;
    const char* File;
    const char* Server;
    const char* Database;
    const char* Message;
  } cases[] = {
      {"SQLite", "", "", "", "Please select a database first."},
      {"SQLite", "/no/such/file.db", "", "", "Database does not exist."},
      {"ODBC", "", "", "", "Please select a database first."},
      {"PostgreSQL", "", " ", "x", "Please enter server name or IP."},
      {"MySQL", "", "localhost", " ", "Please enter database name."},
  };
  for (const auto& c : cases) {
    Dialogs->Clear();
    Tab()->cbDbType->setCurrentText(c.Type);
    Tab()->FileOpenEdit->setEditText(c.File);
    Tab()->cbDbServer->setEditText(c.Server);
    Tab()->cbDbName->setEditText(c.Database);
    // Emptied for each case, which is what makes the ODBC row fail.
    Tab()->edDSN->setEditText("");
    form.BtnConnectClick();
    // The whole list is compared, so a connect stops at its first failing check with one message
    // and adds no database.
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{c.Message}) << c.Type;
    EXPECT_EQ(State->ProjectModel.DatabaseCount(), 0);
  }
  // The port box says at once when it holds no number.
  Dialogs->Clear();
  Tab()->edDbPort->setText("54x");
  // Setting the text from code does not emit textEdited, which Qt sends only for the user's
  // typing, so the test emits it itself.
  emit Tab()->edDbPort->textEdited("54x");
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Port number is not a valid integer"});
  Dialogs->Clear();
  // Blanks around the number are accepted: " 5432 " raises no message.
  Tab()->edDbPort->setText(" 5432 ");
  emit Tab()->edDbPort->textEdited(" 5432 ");
  EXPECT_TRUE(Dialogs->Prompts().isEmpty()) << Dialogs->MessageTexts().join(" | ").toStdString();
}

TEST_F(DbConnectTest, OneObjectSyncAndAFailedSyncKeepTheStoredValues) {
  TMainForm& form = Open();
  form.show();
  const QString file = SqliteFile();
  FillSqlite(file);
  // Dynamic loading is off so that the objects are read in full and the table's fields are there.
  Tab()->chkDynamicLoad->setChecked(false);
  form.BtnConnectClick();
  ExpectConnected("SHOP.DB", "SQLITE");
  ASSERT_EQ(MakeSqlite(file, {"ALTER TABLE orders ADD placed DATE"}), "");

  // A field node stands for its object.
  TTreeGridNode* orders = nullptr;
  for (int i = 0; i < Folder("Tables")->ChildCount(); ++i)
    if (Folder("Tables")->Child(i)->Text(0) == "orders") orders = Folder("Tables")->Child(i);
  ASSERT_TRUE(orders);
  // Focuses the table's first field when it has one, so the command must climb to the table by
  // itself. Without fields the table's own node is used.
  Dock()->Tree()->FocusNode(orders->ChildCount() > 0 ? orders->Child(0) : orders);
  Dialogs->Clear();
  form.dxBarBtnSyncTableClick(true);
  EXPECT_EQ(Dialogs->MessageTexts(),
            QStringList{"The table 'orders' has been successfully synchronized with the database."});
  EXPECT_TRUE(State->Project.Database().Tables().Item("orders").Fields().Item("placed"));
  Dialogs->Clear();
  // A second run finds nothing new, which shows that the first one stored the column.
  form.dxBarBtnSyncTableClick(true);
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"The table 'orders' has not been altered."});

  // The tab now names a file that is no database: the synchronisation fails with the
  // component's error and the project keeps the file it had.
  const QString junk = FDir.path() + "/junk.db";
  // A page of the letter x does not begin with the header of an SQLite file, so SQLite refuses to
  // read it.
  testsupport::WriteAll(junk, QByteArray(4096, 'x'));
  Tab()->FileOpenEdit->setEditText(junk);
  Dialogs->Clear();
  // Only the report question is answered. The failure comes before the merge question, and the
  // error text and the report question share one prompt.
  Dialogs->AnswerMessage(mrNo);  // no report
  form.dxBarBtnSyncClick();
  ASSERT_EQ(Dialogs->Prompts().size(), 1) << Dialogs->MessageTexts().join(" | ").toStdString();
  EXPECT_EQ(Dialogs->Prompts()[0].Type, mtError);
  EXPECT_TRUE(Dialogs->Prompts()[0].Text.endsWith("\r\n\r\nDo you want to view the report of synchronization?"));
  // The tab still names the junk file, but the project must keep the path it was connected with.
  EXPECT_EQ(State->Project.Database().DbPhyPath(), file);
  EXPECT_EQ(State->DatabaseName, "SHOP.DB");
  EXPECT_TRUE(Window->Action(actSync)->isEnabled());
}

// Everything a rebuild of the tree decides, row by row: texts, pictures, boxes, expansion (in
// the nodes and in the view), and the names and kinds the window keeps in the same order.
QStringList Shape(TTreeGridModel* AModel, const TTreeGrid* AView) {
  // Turns each row into one line of text, so two states of a tree can be compared as lists and a
  // mismatch shows the row that differs. Without a view, as for the table grid, the view's half of
  // the expansion reads 0.
  QStringList lines;
  for (TTreeGridNode* n : AModel->AllRows()) {
    QStringList cells;
    for (int c = 0; c < AModel->ColumnCount(); ++c) cells << n->Text(c);
    lines << QStringLiteral("%1 %2 picture %3 box %4 enabled %5 expanded %6/%7 folder %8 tag %9")
                 .arg(n->Level())
                 .arg(cells.join('|'))
                 .arg(n->Picture)
                 .arg(n->StatePicture)
                 .arg(n->Enabled)
                 .arg(n->Expanded)
                 .arg(AView && AView->isExpanded(AModel->IndexOf(n)))
                 .arg(n->Folder)
                 .arg(n->Tag);
  }
  return lines;
}

// The tab's synchronisation shows again only what the merge changed, and the tree, the table
// grid's rows and the object names come out as a rebuild makes them: tables added, dropped and
// changed, a view that became a table, a report whose table went, and a user's expanded
// object and selected field before.
TEST_F(DbConnectTest, ASyncShowsTheObjectsAsARebuildDoes) {
  TMainForm& form = Open();
  form.show();
  const QString file = SqliteFile();
  // The starting tables play different parts: gone will be dropped, kept and items stay unchanged,
  // and orders from the common schema will get a column.
  ASSERT_EQ(MakeSqlite(file, {"CREATE TABLE items (line INTEGER PRIMARY KEY, text TEXT)", "CREATE TABLE gone (a INTEGER)",
                              "CREATE TABLE kept (a INTEGER PRIMARY KEY, b TEXT)"}),
            "");
  FillSqlite(file);
  Tab()->chkDynamicLoad->setChecked(false);
  form.BtnConnectClick();
  ExpectConnected("SHOP.DB", "SQLITE");
  // The report is built on the table that is about to vanish. BrowseData rebuilds the tree so that
  // the report is in it before the sync.
  ASSERT_TRUE(State->ProjectModel.AddReport("gone_list", "gone"));
  Dock()->BrowseData();
  // Taken after the rebuild, because the address of this node is compared again after the sync.
  TTreeGridNode* kept = Dock()->TreeModel()->FindChild(Folder("Tables"), "kept", Qt::CaseSensitive);
  TTreeGridNode* items = Dock()->TreeModel()->FindChild(Folder("Tables"), "items", Qt::CaseSensitive);
  // With exactly two children, Child(1) below is the second field of items.
  ASSERT_TRUE(kept && items && items->ChildCount() == 2);
  // Imitates a user who opened one table and selected a field of another. The node's own Expanded
  // flag must follow the view.
  Dock()->Tree()->expand(Dock()->TreeModel()->IndexOf(kept));
  ASSERT_TRUE(kept->Expanded);
  Dock()->Tree()->FocusNode(items->Child(1));

  // Covers the different kinds of change in one sync: a table dropped, one added, one altered, and
  // the name big moving from a view to a table.
  ASSERT_EQ(MakeSqlite(file, {"DROP TABLE gone", "CREATE TABLE fresh (id INTEGER PRIMARY KEY, x TEXT)",
                              "ALTER TABLE orders ADD note TEXT", "DROP VIEW big", "CREATE TABLE big (id INTEGER)"}),
            "");
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrYes);  // merge
  Dialogs->AnswerMessage(mrNo);   // no report
  form.dxBarBtnSyncClick();
  ASSERT_EQ(Dialogs->MessageTexts().size(), 2) << Dialogs->MessageTexts().join(" | ").toStdString();
  // The focus was on a field of items, and after the sync the root is selected.
  EXPECT_EQ(Dock()->SelectedNode(), Dock()->RootNode());
  // An object the merge left alone keeps its node.
  EXPECT_EQ(Dock()->TreeModel()->FindChild(Folder("Tables"), "kept", Qt::CaseSensitive), kept);
  // Numbered by name at the connect; the synchronisation puts the new ones after them.
  EXPECT_EQ(Texts(Folder("Tables")), QStringList({"items", "kept", "orders", "fresh", "big"}));
  EXPECT_EQ(Texts(Folder("Views")), QStringList());

  // Writes each object as name and kind, such as "orders:" followed by its number, so order and
  // kind are compared together.
  const auto names = [&] {
    QStringList r;
    for (int i = 0; i < State->ObjectNames.Count(); ++i)
      r << State->ObjectNames.Name(i) + ":" + QString::number(State->ObjectNames.Kind(i));
    return r;
  };
  // These three are taken from what the sync left on screen, before BrowseData builds everything
  // again as the reference. Taken later, they would compare the rebuild with itself.
  const QStringList tree = Shape(Dock()->TreeModel(), Dock()->Tree());
  const QStringList grid = Shape(Dock()->TableGridModel(), nullptr);
  const QStringList objects = names();
  Dock()->BrowseData();
  EXPECT_EQ(tree, Shape(Dock()->TreeModel(), Dock()->Tree()));
  EXPECT_EQ(grid, Shape(Dock()->TableGridModel(), nullptr));
  EXPECT_EQ(objects, names());
}

// The objects a sync changed come one name a line (CR LF): an object whose name holds a CR LF
// is shown as a rebuild shows it, not taken for the objects its lines name.
TEST_F(DbConnectTest, ASyncOfAnObjectWithALineBreakInItsNameShowsItAsARebuildDoes) {
  TMainForm& form = Open();
  form.show();
  const QString file = SqliteFile();
  // Both kept and items exist as tables of their own, so a changed name cut at its line break
  // would point at two real but unchanged objects.
  ASSERT_EQ(MakeSqlite(file, {"CREATE TABLE items (line INTEGER PRIMARY KEY, text TEXT)", "CREATE TABLE kept (a INTEGER)"}),
            "");
  FillSqlite(file);
  Tab()->chkDynamicLoad->setChecked(false);
  form.BtnConnectClick();
  ExpectConnected("SHOP.DB", "SQLITE");
  // In a quoted identifier SQLite accepts the line break as part of the name, so this is one
  // table.
  ASSERT_EQ(MakeSqlite(file, {"CREATE TABLE \"kept\r\nitems\" (a INTEGER)"}), "");
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrYes);  // merge
  Dialogs->AnswerMessage(mrNo);   // no report
  form.dxBarBtnSyncClick();
  EXPECT_TRUE(Texts(Folder("Tables")).contains("kept\r\nitems")) << Texts(Folder("Tables")).join(" | ").toStdString();
  // The tree as the sync left it is compared with a full rebuild, which does not depend on the
  // list of changed names.
  const QStringList tree = Shape(Dock()->TreeModel(), Dock()->Tree());
  Dock()->BrowseData();
  EXPECT_EQ(tree, Shape(Dock()->TreeModel(), Dock()->Tree()));
}

TEST_F(DbConnectTest, TheConnectionDialogAddsAndChangesALinkedDatabase) {
  TMainForm& form = Open();
  form.show();
  FillSqlite(SqliteFile());
  form.BtnConnectClick();
  ExpectConnected("SHOP.DB", "SQLITE");
  const QString other = FDir.path() + "/Other.db";
  ASSERT_EQ(MakeSqlite(other, {"CREATE TABLE t (a INTEGER)"}), "");

  TfrmDatabase dlg(*State, Tab()->DbTypes(), &form);
  EXPECT_EQ(dlg.windowTitle(), "Database Connection");
  EXPECT_EQ(dlg.OkButton()->text(), "Connect");
  EXPECT_EQ(ComboItems(dlg.Fields()->cbDbType), Tab()->DbTypes());
  // An empty linked database means a new one is being entered.
  dlg.SetConnectionInfo(TZKLinkDatabase());
  dlg.Fields()->cbDbType->setCurrentText("SQLite");
  // The dialog's own checks and names.
  Dialogs->Clear();
  // Nothing has been typed yet, so validation must fail with its message before a file is looked
  // for.
  EXPECT_FALSE(dlg.ValidateConnection(true));
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Please select a database first."});
  dlg.Fields()->FileOpenEdit->setEditText(other);
  // The tab would name the same file "OTHER.DB".
  EXPECT_EQ(dlg.GetDialogDbName(), "Other.db");  // as typed, unlike the tab
  Dialogs->Clear();
  // Saving adds the linked database to the project and leaves it in Db, which the checks below
  // read.
  ASSERT_TRUE(dlg.SaveLinkDatabase()) << State->ProjectModel.LastError().toStdString();
  ASSERT_TRUE(dlg.Db);
  EXPECT_EQ(dlg.Db.DbType(), "SQLITE");
  EXPECT_EQ(dlg.Db.DbPhyPath(), other);
  EXPECT_EQ(dlg.Db.DbName(), "Other.db");
  // The id is what finds the same entry again after the dialog has changed it.
  const QString id = dlg.Db.Id();

  // Loaded again and changed: the same linked database.
  TfrmDatabase again(*State, Tab()->DbTypes(), &form);
  // Loading an existing entry fills the fields from it, and saving then changes that entry under
  // the same id.
  again.SetConnectionInfo(State->Project.LinkDatabases().ItemById(id));
  EXPECT_EQ(again.Fields()->cbDbType->currentText(), "SQLite");
  EXPECT_EQ(again.Fields()->FileOpenEdit->currentText(), other);
  again.Fields()->edMappath->setText("data/");
  ASSERT_TRUE(again.SaveLinkDatabase());
  EXPECT_EQ(State->Project.LinkDatabases().ItemById(id).DbPath(), "data/");
  EXPECT_TRUE(Dialogs->Prompts().isEmpty()) << Dialogs->MessageTexts().join(" | ").toStdString();

  // A MySQL linked database loads its stored values before its connection string.
  TZKConnectionValues v;
  v.DbType = "MySQL";
  v.DbName = "stored_db";
  v.DbHost = "stored.host";
  v.DbPort = "3307";
  v.DbUID = "u";
  v.DbConnStr = "Driver={};Server=string.host;Database=string_db;Uid=x;Pwd=y";
  const QString mysqlId = State->ProjectModel.AddLinkDatabase(v);
  ASSERT_FALSE(mysqlId.isEmpty()) << State->ProjectModel.LastError().toStdString();
  TfrmDatabase third(*State, Tab()->DbTypes(), &form);
  third.SetConnectionInfo(State->Project.LinkDatabases().ItemById(mysqlId));
  EXPECT_EQ(third.Fields()->cbDbType->currentText(), "MySQL");
  EXPECT_EQ(third.Fields()->cbDbServer->currentText(), "stored.host");
  EXPECT_EQ(third.Fields()->cbDbName->currentText(), "stored_db");
  EXPECT_EQ(third.Fields()->edDbPort->text(), "3307");
}

TEST_F(DbConnectTest, TheOdbcButtonMakesTheUsersOdbcIniWhenMissing) {
  const QByteArray old = qgetenv("ODBCINI");
  const QString ini = FDir.path() + "/user-odbc.ini";
  // Names a file that does not exist yet, in the test's own directory, so the user's real odbc.ini
  // is not touched.
  qputenv("ODBCINI", ini.toUtf8());
  TMainForm& form = Open();
  form.show();
  Tab()->cbDbType->setCurrentText("ODBC");
  Dialogs->Clear();
  Tab()->edDSNButtonClick();
  EXPECT_TRUE(QFileInfo::exists(ini));
  // Neither the group nor others may read the new file, since an odbc.ini can hold passwords.
  EXPECT_EQ(QFile(ini).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
  // Opened with the desktop's application where there is one (the offscreen platform has none).
  if (Dialogs->Prompts().isEmpty())
    EXPECT_TRUE(form.StatusText(3).contains(ini)) << form.StatusText(3).toStdString();
  else
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"No application opens " + ini + "."});
  // The environment belongs to the whole process, so it is put back for later tests; a null value
  // means the variable was not set.
  if (old.isNull()) qunsetenv("ODBCINI");
  else qputenv("ODBCINI", old);
}

TEST_F(DbConnectTest, TabFieldsWriteTheProjectAndRemovingTheDatabaseEmptiesTheWindow) {
  TMainForm& form = Open();
  form.show();
  FillSqlite(SqliteFile());
  form.BtnConnectClick();
  ExpectConnected("SHOP.DB", "SQLITE");
  // The box writes to the project at once, in both directions, without a connect or a save.
  Tab()->chkDynamicLoad->setChecked(true);
  EXPECT_TRUE(State->Project.DynamicLoad());
  Tab()->chkDynamicLoad->setChecked(false);
  EXPECT_FALSE(State->Project.DynamicLoad());
  Tab()->edMappath->setText("db//data/");
  emit Tab()->edMappath->textEdited("db//data/");
  // A run of slashes becomes a single backslash: "db//data/" is stored as "db\data\". The signal
  // is emitted by hand because setting the text does not send it.
  EXPECT_EQ(State->Project.Database().DbPath(), "db\\data\\");

  // Free names go by the object list, ignoring case.
  State->ObjectNames.Add("CustomView1", 3);
  State->ObjectNames.Add("customview2", 3);
  // CustomView1 is taken, and customview2 blocks number 2 because case is ignored, so the next
  // free number is 3. No object is called Report1, so that name starts at 1.
  EXPECT_EQ(form.GetNewName("CustomView"), "CustomView3");
  EXPECT_EQ(form.GetNewName("Report"), "Report1");

  // Connecting the same database again asks first; Cancel keeps it.
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrCancel);
  form.BtnConnectClick();
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_TRUE(Dialogs->MessageTexts()[0].startsWith("Are you sure you want to connect to the database 'SHOP.DB' again?"));
  EXPECT_EQ(State->ProjectModel.DatabaseCount(), 1);

  // The remove command asks first; Cancel keeps the database.
  const QString question = "Are you sure you want to remove database 'SHOP.DB' from this project?\r\n\r\n"
                           "WARNING: If you proceed, all current settings (except project level settings) will be lost.";
  // Set so that the removal has a security type to reduce; Cancel must come first and leave the
  // database in place.
  State->Project.SetSecurityType("Both");
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrCancel);
  form.RemoveDatabaseClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{question});
  EXPECT_EQ(State->ProjectModel.DatabaseCount(), 1);
  auto* settings = Find<QTabWidget>("pcSettings");
  ASSERT_TRUE(settings);
  // Moves to another settings page, so that the check further down can see the removal bring the
  // Database tab back to the front.
  settings->setCurrentIndex(settings->indexOf(Tab()) == 0 ? 1 : 0);
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrOK);
  form.RemoveDatabaseClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{question});
  EXPECT_EQ(State->ProjectModel.DatabaseCount(), 0);
  EXPECT_EQ(State->DatabaseName, "");
  // The removal clears what the window showed of the database: the name, the tree, the status text
  // and the right to generate.
  EXPECT_EQ(Dock()->TreeModel()->rowCount(), 0);
  EXPECT_FALSE(Find<QPushButton>("BtnGenerate")->isEnabled());
  EXPECT_EQ(form.StatusText(0), "");
  EXPECT_EQ(settings->currentWidget(), Tab());
  // The user table went with the database; the hard-coded administrator stays.
  EXPECT_EQ(State->Project.SecurityType(), "Hard Code");
  // Without a database nothing more happens: no question, the security type alone.
  State->Project.SetSecurityType("Use Table");
  Dialogs->Clear();
  form.RemoveDatabaseClick();
  // With no database left, both the command and the direct call return without a prompt, and "Use
  // Table" stays. The security type is therefore changed only when a database is really removed.
  form.RemoveDB(false);
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());
  EXPECT_EQ(State->ProjectModel.DatabaseCount(), 0);
  EXPECT_EQ(State->Project.SecurityType(), "Use Table");
}

TEST_F(DbConnectTest, ASilentServerTimesOutAndLeavesTheProjectAsItWas) {
  // Takes connections and never says a word.
  QTcpServer silent;
  // The system completes the TCP connection for a listening socket, so the client gets through and
  // then waits for a greeting that does not come.
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  TMainForm& form = Open();
  form.show();
  FillSqlite(SqliteFile());
  form.BtnConnectClick();
  ExpectConnected("SHOP.DB", "SQLITE");
  // In milliseconds: 400 gives the "0.4 seconds" in the message expected below.
  Tab()->ServerAnswerTimeout = 400;
  // The window keeps answering while it waits: its timers tick, the input it takes in is
  // turned away, and a request to close it is refused until the connect is over.
  int ticks = 0;
  bool reading = false;
  // The counter runs on from earlier use, so only the difference from this value counts.
  const int held = InputHeldAside();
  QTimer ticker;
  ticker.setInterval(20);
  // Runs while BtnConnectClick is still waiting, which is possible only if the window keeps
  // handling events. Each tick sends one key press and remembers whether a background read was
  // seen.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    ++ticks;
    reading = reading || ReadingAside();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(&form, &key);
    // Three ticks of 20 ms fall well inside the first wait of 400 ms, so the close request arrives
    // in the middle of a connect and must be refused.
    if (ticks == 3) {
      EXPECT_FALSE(form.close());
    }
  });
  ticker.start();
  for (const char* kind : {"PostgreSQL", "MySQL"}) {
    testsupport::ServerFacts facts;
    facts.host = "127.0.0.1";
    facts.port = silent.serverPort();
    facts.user = "u";
    facts.password = "p";
    FillServer(kind, facts, "quiet");
    Dialogs->Clear();
    Dialogs->AnswerMessage(mrOK);  // replace the connected database
    QElapsedTimer timer;
    timer.start();
    form.BtnConnectClick();
    // Far above the 400 ms limit, to leave room for a slow machine, but short enough to catch a
    // wait that ignores the limit.
    EXPECT_LT(timer.elapsed(), 3000) << kind;
    const QStringList texts = Dialogs->MessageTexts();
    ASSERT_EQ(texts.size(), 2) << kind << texts.join(" | ").toStdString();
    EXPECT_EQ(texts[1], QString("Cannot connect to database quiet on 127.0.0.1: the server at 127.0.0.1:%1 does not "
                                "answer within 0.4 seconds")
                            .arg(silent.serverPort()))
        << kind;
    EXPECT_EQ(State->Project.Database().DbType(), "SQLITE") << kind;
    EXPECT_EQ(State->DatabaseName, "SHOP.DB") << kind;
    EXPECT_TRUE(Tab()->BtnConnect->isEnabled()) << kind;
  }
  ticker.stop();
  // Two waits of 400 ms with a tick each 20 ms give about 40 ticks, so 10 leaves a wide margin.
  EXPECT_GE(ticks, 10);
  EXPECT_TRUE(reading);
  // One key was sent at each tick, so at least as many inputs as the smallest accepted tick count
  // must have been held back.
  EXPECT_GE(InputHeldAside() - held, 10);
  EXPECT_TRUE(form.isVisible());
  // No server at all on the port: the driver's refusal, and the project as it was.
  QTcpServer gone;
  ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
  // The port is read while the server still listens, because a closed server no longer reports it.
  // After the close nothing answers there, and the connection is refused at once.
  const quint16 port = gone.serverPort();
  gone.close();
  testsupport::ServerFacts none;
  none.host = "127.0.0.1";
  none.port = port;
  FillServer("PostgreSQL", none, "absent");
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrOK);
  form.BtnConnectClick();
  ASSERT_EQ(Dialogs->MessageTexts().size(), 2);
  EXPECT_TRUE(Dialogs->MessageTexts()[1].startsWith("Cannot connect to database absent on 127.0.0.1: "))
      << Dialogs->MessageTexts()[1].toStdString();
  EXPECT_TRUE(Dialogs->MessageTexts()[1].contains("refused", Qt::CaseInsensitive))
      << Dialogs->MessageTexts()[1].toStdString();
  EXPECT_EQ(State->Project.Database().DbType(), "SQLITE");
}

TEST_F(DbConnectTest, TheDemoProjectConnectsThroughTheTabToEachKind) {
  // Unlike the test that only opens the demo, this one needs the demo's database too, so both
  // copies must succeed.
  const QString demo = testsupport::BinaryDir() + "/demo/demo.vnx";
  ASSERT_TRUE(QFileInfo::exists(demo));
  const QString copy = FDir.path() + "/demo.vnx";
  const QString file = FDir.path() + "/demo.db";
  ASSERT_TRUE(QFile::copy(demo, copy));
  ASSERT_TRUE(QFile::copy(QFileInfo(demo).absolutePath() + "/demo.db", file));
  TMainForm& form = Open({copy});
  form.show();
  QCoreApplication::processEvents();
  // Sorted and in lower case, the form the names from the tree are brought into before they are
  // compared.
  const QStringList tables = {"categories", "customers", "order_details", "orders", "products"};

  // Kept outside the loop, so a database or data source is still there while the project moves
  // from it to the next kind.
  std::vector<std::unique_ptr<TScratchDb>> servers;
  std::unique_ptr<OdbcSources> sources;
  // Type is the text in the tab's box and Stored the type as the project keeps it; they differ
  // only for SQLite.
  const struct {
    const char* Type;
    const char* Stored;
  } kinds[] = {{"SQLite", "SQLITE"}, {"PostgreSQL", "PostgreSQL"}, {"MySQL", "MySQL"}, {"ODBC", "ODBC"}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.Type);
    const QString type = k.Type;
    if (type == "SQLite") {
      FillSqlite(file);
      Tab()->chkDynamicLoad->setChecked(false);  // every object read, so every one is shown
    } else if (type == "ODBC") {
      // Without the driver this kind is passed over and the ones before it still count.
      if (!QFileInfo::exists(OdbcSources::Driver())) continue;
      sources = std::make_unique<OdbcSources>("corv_demo", file);
      Tab()->cbDbType->setCurrentText("ODBC");
      Tab()->edDSN->setEditText("corv_demo");
      // The schema, user and password may still hold the values of the server connected before, so
      // they are emptied for the data source.
      Tab()->cbSchema->setEditText("");
      Tab()->edUID->clear();
      Tab()->edPWD->clear();
    } else {
      const bool pg = type == "PostgreSQL";
      const testsupport::ServerFacts facts = pg ? testsupport::PostgreSQL() : testsupport::MariaDB();
      // A server that is not running is passed over on a developer's machine but fails the test in
      // CI.
      if (!facts.available) {
        ASSERT_FALSE(testsupport::InCI()) << k.Type << " server is not running (CI requires it)";
        continue;
      }
      servers.push_back(std::make_unique<TScratchDb>(pg ? "QPSQL" : "QMYSQL", facts, QString()));
      ASSERT_EQ(servers.back()->Error(), "");
      // The scratch database gets the demo's tables and view without rows, in the server's own
      // dialect.
      for (const QString& statement : DemoSchema(pg)) ASSERT_EQ(servers.back()->Exec(statement), "") << statement.toStdString();
      FillServer(type, facts, servers.back()->Name());
      if (pg) Tab()->cbSchema->setEditText("public");
    }
    Dialogs->Clear();
    Dialogs->AnswerMessage(mrOK);  // replace the project's database
    form.BtnConnectClick();
    // One message means that the question was asked and no error followed it. Only its beginning
    // is checked, because connecting to the same database again is worded differently from
    // replacing it.
    ASSERT_EQ(Dialogs->MessageTexts().size(), 1) << Dialogs->MessageTexts().join(" | ").toStdString();
    EXPECT_TRUE(Dialogs->MessageTexts()[0].startsWith("Are you sure you want to ")) << Dialogs->MessageTexts()[0].toStdString();
    ASSERT_EQ(State->ProjectModel.DatabaseCount(), 1);
    EXPECT_EQ(State->Project.Database().DbType(), k.Stored);
    ASSERT_TRUE(Folder("Tables"));
    ASSERT_TRUE(Folder("Views"));
    QStringList listed;
    // Kinds may differ in the case and order of names, so both are evened out before comparing.
    for (const QString& name : Texts(Folder("Tables"))) listed << name.toLower();
    listed.sort();
    EXPECT_EQ(listed, tables);
    EXPECT_EQ(Texts(Folder("Views")).join(",").toLower(), "order_totals");
    // Every object with its generate box ticked, in the tree and in the table grid.
    for (TTreeGridNode* folder : {Folder("Tables"), Folder("Views")})
      for (int i = 0; i < folder->ChildCount(); ++i) EXPECT_EQ(folder->Child(i)->StatePicture, 1) << folder->Child(i)->Text(0).toStdString();
    // The grid keeps its rows one level below the folder nodes, hence the two loops.
    TTreeGridModel& grid = *Dock()->TableGridModel();
    int rows = 0;
    for (int f = 0; f < grid.Root()->ChildCount(); ++f)
      for (int i = 0; i < grid.Root()->Child(f)->ChildCount(); ++i) {
        TTreeGridNode* row = grid.Root()->Child(f)->Child(i);
        EXPECT_EQ(row->Text(colGenerate), "True") << row->Text(colTableName).toStdString();
        ++rows;
      }
    // Five tables and one view.
    EXPECT_EQ(rows, 6);
  }
}

TEST_F(DbConnectTest, WrongPasswordAndUnknownHostLeaveTheProjectAsItWas) {
  const QStringList before = ConnectToShop();
  TMainForm& form = *Window;
  // The unknown host has an empty label, which the resolver refuses without asking a name
  // server, so nothing leaves this machine.
  const QString nowhere = "no-such-host..invalid";
  // Each server kind is tried with a wrong password and with an unknown host. Says is the part of
  // the driver's message that tells the two failures apart.
  const struct {
    const char* Type;
    testsupport::ServerFacts Facts;
    bool WrongPassword;
    const char* Says;
  } cases[] = {
      {"PostgreSQL", testsupport::PostgreSQL(), true, "password authentication failed"},
      {"MySQL", testsupport::MariaDB(), true, "Access denied"},
      {"PostgreSQL", testsupport::PostgreSQL(), false, "could not translate host name"},
      {"MySQL", testsupport::MariaDB(), false, "Unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + (c.WrongPassword ? " wrong password" : " unknown host"));
    // A copy, since the password or the host is replaced for this case.
    testsupport::ServerFacts facts = c.Facts;
    if (c.WrongPassword) {
      // Only the wrong password needs a running server to refuse it. The host cases run without
      // one, so they are not skipped.
      if (!facts.available) {
        ASSERT_FALSE(testsupport::InCI()) << c.Type << " server is not running (CI requires it)";
        continue;
      }
      facts.password = "not-" + facts.password;
    } else {
      facts.host = nowhere;
      // The port is not reached, because resolving the name fails first, so the same number serves
      // for both kinds.
      facts.port = 5432;
      facts.user = "u";
      facts.password = "unused-s3cret";
    }
    // The facts may come without a database name, and the field check would then stop the connect
    // before the host is tried.
    const QString db = facts.database.isEmpty() ? QString("corv") : facts.database;
    FillServer(c.Type, facts, db);
    Dialogs->Clear();
    Dialogs->AnswerMessage(mrOK);  // replace the connected database
    form.BtnConnectClick();
    const QStringList texts = Dialogs->MessageTexts();
    // The question about replacing the database and the error, with nothing after them.
    ASSERT_EQ(texts.size(), 2) << texts.join(" | ").toStdString();
    EXPECT_EQ(Dialogs->Prompts()[1].Type, mtError);
    EXPECT_TRUE(texts[1].startsWith("Cannot connect to database " + db + " on " + facts.host + ": ")) << texts[1].toStdString();
    EXPECT_TRUE(texts[1].contains(c.Says, Qt::CaseInsensitive)) << texts[1].toStdString();
    // The password that was tried must not appear in the message, in the host cases either.
    EXPECT_FALSE(texts[1].contains(facts.password)) << texts[1].toStdString();
    // After each failure the project, the window's name and the tree must still be those of the
    // SQLite shop, which also gives the next case its starting point.
    EXPECT_EQ(State->Project.Database().DbType(), "SQLITE");
    EXPECT_EQ(State->DatabaseName, "SHOP.DB");
    EXPECT_EQ(Texts(Folder("Tables")), before);
    EXPECT_TRUE(Tab()->BtnConnect->isEnabled());
  }
}
