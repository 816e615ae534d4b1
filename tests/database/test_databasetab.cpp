// The Database tab: the types offered by the installed drivers, and the choice the kind
// predicates read.
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include "app/core/approutines.h"
#include "database/tdatabasetab.h"
#include "support/appfixture.h"

namespace {

using DatabaseTabTest = TAppFixture;

// An ODBC driver registry of our own for the driver checks.
class OdbcIni {
 public:
  // Lets the Database tab see a driver registry chosen by the test: the text goes into an
  // odbcinst.ini in a temporary folder and ODBCSYSINI points there until the object dies. The
  // tests fill the tab's type list under such registries and read the resulting choice back from
  // the shared State. The file is a local, so it is closed, with its content written, before the
  // caller looks for drivers.
  explicit OdbcIni(const QString& AContent) {
    FOld = qgetenv("ODBCSYSINI");
    QFile f(FDir.path() + "/odbcinst.ini");
    f.open(QIODevice::WriteOnly);
    f.write(AContent.toUtf8());
    qputenv("ODBCSYSINI", FDir.path().toUtf8());
  }
  ~OdbcIni() { qputenv("ODBCSYSINI", FOld); }

 private:
  QTemporaryDir FDir;
  QByteArray FOld;
};

}  // namespace

TEST_F(DatabaseTabTest, DatabaseTypesFollowInstalledDrivers) {
  TDatabaseTab tab(*State, nullptr);
  {
    OdbcIni ini("[SQLite3]\nDriver=libsqlite3odbc.so\n");
    tab.FillDbTypes();
    // The registry names only a SQLite driver, so neither SQL Server nor Oracle is listed and
    // MySQL, as the first entry, becomes the choice.
    EXPECT_EQ(tab.DbTypes(), (QStringList{"MySQL", "PostgreSQL", "SQLite", "ODBC"}));
    EXPECT_EQ(tab.findChild<QComboBox*>("cbDbType")->currentText(), "MySQL");
    EXPECT_EQ(State->DbTypeChoice, "MySQL");
    EXPECT_TRUE(State->SqlServerProvider.isEmpty());
  }
  {
    QTemporaryDir libs;
    // An empty file is enough for the FreeTDS entry to count, because its Driver path then exists.
    // The last block names a path that does not exist and gets the opposite answer.
    QFile lib(libs.path() + "/libtdsodbc.so");
    lib.open(QIODevice::WriteOnly);
    lib.close();
    OdbcIni ini("[ODBC]\nTrace=No\n[FreeTDS]\nDescription=TDS\nDriver = " + lib.fileName() +
                "\n[Oracle 19 ODBC driver]\nDriver=/opt/oracle/libsqora.so.19.1\n");
    tab.FillDbTypes();
    EXPECT_EQ(tab.DbTypes(),
              (QStringList{"Microsoft SQL Server", "MySQL", "PostgreSQL", "Oracle", "SQLite", "ODBC"}));
    EXPECT_EQ(State->DbTypeChoice, "Microsoft SQL Server");
    // The provider is the section name from the registry, not its description or library path.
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
  // Changing the box is the only step: the kind in State must follow at once, without another
  // FillDbTypes.
  box->setCurrentText("PostgreSQL");
  EXPECT_TRUE(State->DbKind.IsPostgreSQL());
  EXPECT_FALSE(State->DbKind.IsMySQL());
  box->setCurrentText("MySQL");
  EXPECT_TRUE(State->DbKind.IsMySQL());
  EXPECT_FALSE(State->DbKind.IsPostgreSQL());
}
