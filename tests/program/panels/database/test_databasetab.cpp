// The Database tab: the types offered by the installed drivers, and the choice the kind
// predicates read.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QFile>
#include <QTemporaryDir>

#include "program/core/approutines.h"
#include "program/panels/database/tdatabasetab.h"
#include "support/appfixture.h"

namespace {

using DatabaseTabTest = TAppFixture;

// An ODBC driver registry of our own for the driver checks.
class OdbcIni {
 public:
  // Writes the text as odbcinst.ini into a temporary directory and points ODBCSYSINI there. The
  // file object closes when the constructor ends, so the registry is complete on disk before a
  // test reads it.
  explicit OdbcIni(const QString& AContent) {
    FOld = qgetenv("ODBCSYSINI");
    QFile f(FDir.path() + "/odbcinst.ini");
    f.open(QIODevice::WriteOnly);
    f.write(AContent.toUtf8());
    qputenv("ODBCSYSINI", FDir.path().toUtf8());
  }
  ~OdbcIni() { qputenv("ODBCSYSINI", FOld); }

 private:
  // Lives as long as the object, so the variable is put back before the directory is deleted.
  QTemporaryDir FDir;
  QByteArray FOld;
};

}  // namespace

// Each inner block holds its own registry, whose destructor runs before the next one is set up.
TEST_F(DatabaseTabTest, DatabaseTypesFollowInstalledDrivers) {
  TDatabaseTab tab(*State, nullptr);
  {
    // With only a SQLite driver registered, neither SQL Server nor Oracle is offered. The four
    // types expected here also appear in the fuller list below.
    OdbcIni ini("[SQLite3]\nDriver=libsqlite3odbc.so\n");
    tab.FillDbTypes();
    EXPECT_EQ(tab.DbTypes(), (QStringList{"MySQL", "PostgreSQL", "SQLite", "ODBC"}));
    // Filling the list makes its first entry current and stores it as the choice.
    EXPECT_EQ(tab.findChild<QComboBox*>("cbDbType")->currentText(), "MySQL");
    EXPECT_EQ(State->DbTypeChoice, "MySQL");
    EXPECT_TRUE(State->SqlServerProvider.isEmpty());
  }
  {
    // An empty file stands in for the FreeTDS library, so offering SQL Server must not depend on
    // loading it.
    QTemporaryDir libs;
    QFile lib(libs.path() + "/libtdsodbc.so");
    lib.open(QIODevice::WriteOnly);
    lib.close();
    // The text mixes "Driver = " with "Driver=" and adds an [ODBC] section that names no driver.
    // The test does not create the Oracle library, yet Oracle is expected.
    OdbcIni ini("[ODBC]\nTrace=No\n[FreeTDS]\nDescription=TDS\nDriver = " + lib.fileName() +
                "\n[Oracle 19 ODBC driver]\nDriver=/opt/oracle/libsqora.so.19.1\n");
    tab.FillDbTypes();
    EXPECT_EQ(tab.DbTypes(),
              (QStringList{"Microsoft SQL Server", "MySQL", "PostgreSQL", "Oracle", "SQLite", "ODBC"}));
    EXPECT_EQ(State->DbTypeChoice, "Microsoft SQL Server");
    // The provider is the section's name, not its Description or its library path.
    EXPECT_EQ(State->SqlServerProvider, "FreeTDS");
    EXPECT_TRUE(State->DbKind.IsMSSQL());
  }
  // A FreeTDS entry whose library is gone offers no SQL Server.
  OdbcIni ini("[FreeTDS]\nDriver=/nowhere/libtdsodbc.so\n");
  EXPECT_FALSE(HasSqlServerNativeClient());
}

TEST_F(DatabaseTabTest, TheChosenTypeIsWhatTheKindPredicatesRead) {
  TDatabaseTab tab(*State, nullptr);
  tab.FillDbTypes();
  auto* box = tab.findChild<QComboBox*>("cbDbType");
  // PostgreSQL goes first because MySQL may already be current after filling, and choosing it then
  // would change nothing.
  box->setCurrentText("PostgreSQL");
  EXPECT_TRUE(State->DbKind.IsPostgreSQL());
  EXPECT_FALSE(State->DbKind.IsMySQL());
  box->setCurrentText("MySQL");
  EXPECT_TRUE(State->DbKind.IsMySQL());
  EXPECT_FALSE(State->DbKind.IsPostgreSQL());
}

namespace {

// The tab's (or the dialog's) rows shown for the chosen type.
QStringList ShownRows(TDatabaseTab& ATab) {
  // Asks the form layout about each row, which works although the tab is never shown. A field that
  // shares its row with other widgets is asked for through its parent, the widget the layout
  // holds. Names come out in the order of the list below, so expected lists must follow it.
  auto* form = ATab.findChild<QFormLayout*>();
  QStringList shown;
  const QList<QPair<QString, QWidget*>> fields = {
      {"file", ATab.FileOpenEdit->parentWidget()},
      {"path", ATab.edMappath->parentWidget()},
      {"server", ATab.cbDbServer},
      {"port", ATab.edDbPort},
      {"dsn", ATab.edDSN->parentWidget()},
      {"oracle", ATab.edOracleServiceName},
      {"user", ATab.edUID},
      {"password", ATab.edPWD},
      {"database", ATab.cbDbName},
      {"schema", ATab.cbSchema}};
  for (const auto& [name, field] : fields)
    if (form->isRowVisible(field)) shown << name;
  return shown;
}

}  // namespace

TEST_F(DatabaseTabTest, FieldsShownByType) {
  const QStringList login = {"user", "password"};
  const struct {
    const char* Type;
    QStringList Tab, Dialog;
  } cases[] = {
      {"Microsoft SQL Server", QStringList{"server", "port"} + login + QStringList{"database", "schema"},
       QStringList{"server", "port"} + login + QStringList{"database", "schema"}},
      {"MySQL", QStringList{"server", "port"} + login + QStringList{"database"},
       QStringList{"server", "port"} + login + QStringList{"database"}},
      {"PostgreSQL", QStringList{"server", "port"} + login + QStringList{"database", "schema"},
       QStringList{"server", "port"} + login + QStringList{"database", "schema"}},
      {"Oracle", QStringList{"oracle"} + login + QStringList{"schema"}, QStringList{"oracle"} + login + QStringList{"schema"}},
      {"SQLite", {"file", "path"}, {"file", "path"}},
      {"ODBC", QStringList{"dsn"} + login, QStringList{"dsn"} + login},
  };
  TDatabaseTab tab(*State, nullptr);
  // The third argument makes this the dialog's variant of the same fields.
  TDatabaseTab dialog(*State, nullptr, true);
  // The six types are added by hand, so the cases do not depend on the drivers installed.
  for (TDatabaseTab* t : {&tab, &dialog})
    t->cbDbType->addItems({"Microsoft SQL Server", "MySQL", "PostgreSQL", "Oracle", "SQLite", "ODBC"});
  for (const auto& c : cases) {
    tab.cbDbType->setCurrentText(c.Type);
    dialog.cbDbType->setCurrentText(c.Type);
    EXPECT_EQ(ShownRows(tab), c.Tab) << c.Type;
    EXPECT_EQ(ShownRows(dialog), c.Dialog) << c.Type;
  }
  // The tab's Oracle direct mode adds server and port and names the service.
  tab.cbDbType->setCurrentText("Oracle");
  tab.chkOracleDirect->setChecked(true);
  EXPECT_EQ(ShownRows(tab), QStringList({"server", "port", "oracle"}) + login + QStringList{"schema"});
  auto* form = tab.findChild<QFormLayout*>();
  EXPECT_EQ(qobject_cast<QLabel*>(form->labelForField(tab.edOracleServiceName))->text(), "Service name");
  tab.chkOracleDirect->setChecked(false);
  EXPECT_EQ(qobject_cast<QLabel*>(form->labelForField(tab.edOracleServiceName))->text(), "TNS name");
  auto* dialogForm = dialog.findChild<QFormLayout*>();
  // The dialog was last set to ODBC, so this row is hidden, but its label can still be read.
  EXPECT_EQ(qobject_cast<QLabel*>(dialogForm->labelForField(dialog.edOracleServiceName))->text(), "Service name");
  // The dialog does not touch the choice the kind predicates read.
  dialog.cbDbType->setCurrentText("MySQL");
  // Oracle was the tab's last choice, and the dialog's MySQL must not replace it.
  EXPECT_EQ(State->DbTypeChoice, "Oracle");
  // Asks whether the box would show if the dialog did, since the dialog itself is not open.
  EXPECT_FALSE(dialog.chkDynamicLoad->isVisibleTo(&dialog));
}
