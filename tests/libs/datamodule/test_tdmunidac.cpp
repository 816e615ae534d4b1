// The data module against real SQLite files, the PostgreSQL and MariaDB test servers and
// unixODBC with the SQLite ODBC driver.
#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "libs/datamodule/tdmunidac.h"
#include "support/testsupport.h"

namespace {

// Opens databases through the data module and checks what is connected, what a failure says and
// what it leaves behind. Each test has its own module, calls Open or OpenAdo, then queries the
// connection it exposes or catches EDatabaseError. SQLite tests make their files in a temporary
// directory, server tests take host and login from the test support, and the string tests need no
// database because they call static builders. This helper joins the process id and a counter to a
// base name, so that parallel or repeated runs do not collide on a shared server.
QString Unique(const char* base) {
  static int n = 0;
  return QStringLiteral("%1_%2_%3").arg(QLatin1String(base)).arg(QCoreApplication::applicationPid()).arg(++n);
}

// Makes a database with one table and one row whose text is the file name, so a query tells which
// file a connection really has open. The path is returned; the file lives as long as the caller's
// directory.
QString MakeSqliteFile(const QTemporaryDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  {
    // The handle and the query live in an inner block because Qt requires them to be gone before
    // the named connection is removed.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "mk_" + name);
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)"));
    EXPECT_TRUE(q.exec("INSERT INTO t (b) VALUES ('" + name + "')"));
  }
  QSqlDatabase::removeDatabase("mk_" + name);
  return path;
}

// Returns the first column of the first row. A failed statement or an empty result gives the error
// text in angle brackets, so a comparison fails with the reason in view.
QString FirstValue(const QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  if (!q.exec(sql) || !q.next()) return "<" + q.lastError().text() + ">";
  return q.value(0).toString();
}

}  // namespace

TEST(DataModulePort, PortTextRules) {
  // Blank text, zero and a negative number mean "use the default" and are fine. Text that is no
  // number, has inner or leading spaces, or exceeds the port range also yields 3306 but clears ok,
  // so the caller can tell the two apart.
  struct Case {
    const char* text;
    int value;
    bool ok;
  } cases[] = {
      {"", 3306, true},      {"   ", 3306, true},   {"3307", 3307, true}, {"0", 3306, true},
      {"-1", 3306, true},    {" 3307", 3306, false}, {"33 07", 3306, false}, {"33a", 3306, false},
      {"70000", 3306, false}, {"99999999999", 3306, false}, {"-", 3306, false},
  };
  for (const Case& c : cases) {
    // Starts as true, so a false afterwards can only have been written by ParsePort.
    bool ok = true;
    EXPECT_EQ(TdmUniDac::ParsePort(c.text, 3306, &ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
}

// SQLite by default creates a file that is not there, so a mistyped path would otherwise open as
// an empty database. The error must name the path, and nothing may appear on disk.
TEST(DataModuleSqlite, MissingFileIsRefusedAndNotCreated) {
  QTemporaryDir dir;
  const QString path = dir.filePath("missing.db");
  TdmUniDac dm;
  try {
    dm.Open("SQLite", {}, {}, {}, {}, path);
    FAIL() << "opened a missing file";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(path)) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains("does not exist")) << e.Message().toStdString();
  }
  EXPECT_FALSE(dm.Connected());
  EXPECT_FALSE(QFile::exists(path));
}

TEST(DataModuleSqlite, NonDatabaseFileLeavesNothingOpen) {
  QTemporaryDir dir;
  const QString path = dir.filePath("text.db");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // SQLite reads the file header only when a statement needs it, so merely opening this file would
  // succeed. Open has to notice the wrong content itself.
  f.write(QByteArray(4096, 'x'));
  f.close();
  TdmUniDac dm;
  EXPECT_THROW(dm.Open("SQLite", {}, {}, {}, {}, path), EDatabaseError);
  EXPECT_FALSE(dm.Connected());
  EXPECT_EQ(dm.SqliteConnection(), nullptr);
}

TEST(DataModuleSqlite, ExistingClientLibraryIsRefusedMissingOneIgnored) {
  QTemporaryDir dir;
  const QString path = MakeSqliteFile(dir, "enc.db");
  TdmUniDac dm;
  // The last three arguments are the client library, the algorithm and the key. The library does
  // not exist, so the encryption options are ignored and the plain file opens.
  dm.Open("SQLite", {}, {}, {}, {}, path, {}, {}, {}, {}, {}, {}, dir.filePath("nolib.so"), "AES256",
          "key");
  EXPECT_TRUE(dm.Connected());
  // Any existing file will do as the library here, so the database's own path is passed.
  EXPECT_THROW(dm.Open("SQLite", {}, {}, {}, {}, path, {}, {}, {}, {}, {}, {}, path, "AES256", "k"),
               EDatabaseError);
  // The refused call also ended the connection that the first Open had made.
  EXPECT_FALSE(dm.Connected());
}

TEST(DataModuleSqlite, SeveralInstancesKeepTheirOwnConnections) {
  QTemporaryDir dir;
  const QString a = MakeSqliteFile(dir, "a.db");
  const QString b = MakeSqliteFile(dir, "b.db");
  // Two modules are open at once; closing or reopening one must not touch the other's connection.
  TdmUniDac dmA, dmB;
  dmA.Open("SQLite", {}, {}, {}, {}, a);
  dmB.Open("SQLite", {}, {}, {}, {}, b);
  EXPECT_EQ(FirstValue(dmA.UniConnection1(), "SELECT b FROM t"), "a.db");
  EXPECT_EQ(FirstValue(dmB.UniConnection1(), "SELECT b FROM t"), "b.db");
  dmA.Close();
  EXPECT_FALSE(dmA.Connected());
  EXPECT_EQ(FirstValue(dmB.UniConnection1(), "SELECT b FROM t"), "b.db");
  dmA.Close();  // closing what is closed is harmless
  // A fresh connection on every Open.
  dmB.Open("SQLite", {}, {}, {}, {}, a);
  // The row now names a.db, so the second Open really replaced the connection to b.db.
  EXPECT_EQ(FirstValue(dmB.UniConnection1(), "SELECT b FROM t"), "a.db");
}

TEST(DataModule, UnknownProviderAndMissingOracleDriver) {
  TdmUniDac dm;
  // An unknown provider is reported by the same exception type as a failed connection, so callers
  // need a single handler.
  EXPECT_THROW(dm.Open("Firebird", "h", "", "u", "p", "d"), EDatabaseError);
  try {
    // This expects a machine without an Oracle driver; the message must name Oracle so the user
    // knows which one is absent.
    dm.Open("Oracle", "db.example:1521:ORCL", "", "scott", "tiger", "");
    FAIL() << "opened Oracle without its driver";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains("Oracle")) << e.Message().toStdString();
  }
  EXPECT_FALSE(dm.Connected());
}

TEST(DataModulePostgreSQL, OpensWithQuotedSchemaAsSearchPath) {
  const auto f = testsupport::PostgreSQL();
  REQUIRE_SERVER(f, "PostgreSQL");
  // The name holds a space, a capital and a double quote, so it works only when quoted with the
  // inner quote doubled: dm "Sch_12_1 is written "dm ""Sch_12_1".
  const QString schema = Unique("dm \"Sch");
  TdmUniDac dm;
  // The first connection names no schema. It shows that the default search path keeps public, and
  // it is used to create the schema.
  dm.Open("PostgreSQL", f.host, QString::number(f.port), f.user, f.password, f.database);
  EXPECT_TRUE(FirstValue(dm.UniConnection1(), "SHOW search_path").contains("public"));
  QString quoted = schema;
  quoted.replace("\"", "\"\"");
  QSqlQuery(dm.UniConnection1()).exec("CREATE SCHEMA \"" + quoted + "\"");
  dm.Open("PostgreSQL", f.host, QString::number(f.port), f.user, f.password, f.database, schema);
  // PostgreSQL returns NULL from current_schema() when nothing on the search path exists, so the
  // schema must be created before this second Open.
  EXPECT_EQ(FirstValue(dm.UniConnection1(), "SELECT current_schema()"), schema);
  EXPECT_FALSE(dm.ServerVersion().isEmpty());
  EXPECT_NE(dm.PgConnection(), nullptr);
  // The schema is still empty, so it can be dropped without CASCADE, over the connection that uses
  // it.
  QSqlQuery(dm.UniConnection1()).exec("DROP SCHEMA \"" + quoted + "\"");
}

TEST(DataModulePostgreSQL, BadInputGivesClearErrorsAndNoConnection) {
  const auto f = testsupport::PostgreSQL();
  REQUIRE_SERVER(f, "PostgreSQL");
  // The test server speaks no TLS: an SSL option must then fail, whatever the mode says.
  struct Case {
    // Each row departs from working settings in the host, port, password or SSL options, and
    // expect is a piece of the resulting message. Prefer alone would let the client fall back to
    // plain text; with a cipher given, that fallback has to be an error.
    QString host, port, password, sslMode, cipher, expect;
  } cases[] = {
      {f.host, QString::number(f.port), "wrong", "", "", "password"},
      {"nosuchhost.invalid", QString::number(f.port), f.password, "", "", "nosuchhost.invalid"},
      {f.host, "54x32", f.password, "", "", "not a port number"},
      {f.host, QString::number(f.port), f.password, "Require", "", "SSL"},
      {f.host, QString::number(f.port), f.password, "Prefer", "HIGH", "not encrypted"},
      {f.host, QString::number(f.port), f.password, "", "HIGH", "SSL"},
      {f.host, QString::number(f.port), f.password, "sometimes", "", "unknown SSL mode"},
  };
  for (const Case& c : cases) {
    // A new module for each case, so a connection left by one row cannot hide the failure of
    // another.
    TdmUniDac dm;
    try {
      dm.Open("PostgreSQL", c.host, c.port, f.user, c.password, f.database, {}, {}, {},
              c.cipher, {}, c.sslMode);
      ADD_FAILURE() << "opened with " << c.expect.toStdString();
    } catch (const EDatabaseError& e) {
      // The database name is in every message, even when the port text is refused.
      EXPECT_TRUE(e.Message().contains(f.database)) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(c.expect, Qt::CaseInsensitive)) << e.Message().toStdString();
    }
    EXPECT_FALSE(dm.Connected());
  }
}

TEST(DataModuleMariaDB, OpensAndRefusesBadInput) {
  const auto f = testsupport::MariaDB();
  REQUIRE_SERVER(f, "MariaDB");
  TdmUniDac dm;
  dm.Open("MySQL", f.host, QString::number(f.port), f.user, f.password, f.database);
  EXPECT_TRUE(dm.Connected());
  EXPECT_TRUE(dm.ServerVersion().contains("MariaDB")) << dm.ServerVersion().toStdString();
  EXPECT_EQ(FirstValue(dm.UniConnection1(), "SELECT DATABASE()"), f.database);

  try {
    // The module is still connected from above. A failed Open must leave it closed and not on the
    // old connection.
    dm.Open("MySQL", f.host, QString::number(f.port), f.user, "wrong", f.database);
    FAIL() << "opened with a wrong password";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(f.database)) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains("Access denied")) << e.Message().toStdString();
  }
  EXPECT_FALSE(dm.Connected());
  try {
    dm.Open("MySQL", "nosuchhost.invalid", QString::number(f.port), f.user, f.password, f.database);
    FAIL() << "opened an unknown host";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(f.database)) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains("nosuchhost.invalid")) << e.Message().toStdString();
  }
  EXPECT_FALSE(dm.Connected());
  // Any SSL option asks for TLS; a missing CA file cannot give it.
  EXPECT_THROW(dm.Open("MySQL", f.host, QString::number(f.port), f.user, f.password, f.database,
                       {}, "/nonexistent/ca.pem"),
               EDatabaseError);
  EXPECT_FALSE(dm.Connected());
  // With a tunnel address set, the arguments that opened the server at the start are refused, so
  // this step comes last.
  dm.HttpUrl = "http://example.invalid/tunnel.php";
  EXPECT_THROW(dm.Open("MySQL", f.host, QString::number(f.port), f.user, f.password, f.database),
               EDatabaseError);
}

TEST(DataModule, ServerConnectionsLiveSideBySide) {
  const auto pg = testsupport::PostgreSQL();
  const auto my = testsupport::MariaDB();
  REQUIRE_SERVER(pg, "PostgreSQL");
  REQUIRE_SERVER(my, "MariaDB");
  TdmUniDac a, b;
  a.Open("PostgreSQL", pg.host, QString::number(pg.port), pg.user, pg.password, pg.database);
  b.Open("MySQL", my.host, QString::number(my.port), my.user, my.password, my.database);
  EXPECT_TRUE(FirstValue(a.UniConnection1(), "SELECT version()").contains("PostgreSQL"));
  EXPECT_TRUE(FirstValue(b.UniConnection1(), "SELECT version()").contains("MariaDB"));
  // The native handle is given only for the provider that is open; asking for another kind gives
  // null.
  EXPECT_EQ(a.MySqlConnection(), nullptr);
  EXPECT_EQ(b.PgConnection(), nullptr);
}

TEST(DataModuleOdbc, OpensOdbcAndRefusesMissingAccessFile) {
  if (testsupport::OdbcSysIni().isEmpty()) {
    // A missing ODBC setup skips the test on a developer's machine but fails it in CI, where a
    // skip could go unnoticed.
    if (testsupport::InCI()) FAIL() << "ODBCSYSINI is not set (CI requires it)";
    GTEST_SKIP() << "ODBCSYSINI is not set";
  }
  QTemporaryDir dir;
  const QString path = MakeSqliteFile(dir, "odbc.db");
  TdmUniDac dm;
  // MSDASQL is the OLE DB bridge to ODBC, so the driver and database parts reach the ODBC driver
  // directly.
  dm.OpenAdo("Provider=MSDASQL;DRIVER={SQLite3};Database=" + path + ";");
  EXPECT_TRUE(dm.AdoConnected());
  EXPECT_EQ(FirstValue(dm.ADOConnection1(), "SELECT b FROM t"), "odbc.db");
  EXPECT_NE(dm.AdoOdbcConnection(), nullptr);
  const QString mdb = dir.filePath("none.accdb");
  try {
    dm.OpenAdo("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=" + mdb + ";");
    FAIL() << "opened a missing Access file";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(mdb)) << e.Message().toStdString();
  }
  // The SQLite connection opened first is gone too, although the second call failed on a missing
  // file.
  EXPECT_FALSE(dm.AdoConnected());
}

TEST(DataModuleOdbcStrings, OracleDirectFormsBecomeTheDriversDatabase) {
  // A service name fits the short host:port/service form, while a SID needs the full descriptor.
  // Colons inside the brackets of an IPv6 address do not separate parts, and a name without colons
  // is passed on as a TNS name.
  const struct {
    const char* server;
    const char* dbq;
  } cases[] = {
      {"db.example:1521:sn=XEPDB1", "db.example:1521/XEPDB1"},
      {"10.0.0.7:1600:SN=sales.example.com", "10.0.0.7:1600/sales.example.com"},
      {"ora1:1521:sid=XE",
       "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=ora1)(PORT=1521))(CONNECT_DATA=(SID=XE)))"},
      {"[::1]:1522:sn=ORCL", "[::1]:1522/ORCL"},
      {"PRODTNS", "PRODTNS"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TdmUniDac::OracleConnectionString("Ora", c.server, "hr", "x"),
              QStringLiteral("DRIVER={Ora};DBQ={%1};UID={hr};PWD={x}").arg(c.dbq))
        << c.server;
  }
  // What would add a clause to the descriptor, or is no host:port:service, is refused.
  for (const char* bad : {"ora1:1521:sid=XE)(SERVER=DEDICATED", "ora1:1521:sn=", ":1521:sn=XE",
                          "ora1:port:sn=XE", "ora1:99999:sn=XE", "ora(1):1521:sid=XE",
                          "ora1:sn=XE"}) {
    try {
      // The bad forms include an empty service, an empty host, a port that is text or above 65535,
      // a missing port, and parentheses in the host or SID. The message shows the expected form.
      TdmUniDac::OracleConnectionString("Ora", bad, "hr", "x");
      ADD_FAILURE() << "accepted " << bad;
    } catch (const EDatabaseError& e) {
      EXPECT_TRUE(e.Message().contains("host:port:sn=SERVICE")) << e.Message().toStdString();
    }
  }
}

TEST(DataModuleOdbcStrings, ServerAndFileConnectionsAreBuiltSafely) {
  // Values stand in braces, where a semicolon is plain text and only a closing brace must be
  // doubled: p;w}d becomes {p;w}}d}.
  EXPECT_EQ(TdmUniDac::SqlServerConnectionString("FreeTDS", "db1", 1433, "sa", "p;w}d", "Sales"),
            "DRIVER={FreeTDS};SERVER={db1};PORT=1433;DATABASE={Sales};UID={sa};PWD={p;w}}d};"
            "ClientCharset=UTF-8");
  // An instance name finds its own port; no user means Windows authentication.
  EXPECT_EQ(TdmUniDac::SqlServerConnectionString("FreeTDS", "db1\\SQLEXPRESS", 1433, "", "", ""),
            "DRIVER={FreeTDS};SERVER={db1\\SQLEXPRESS};Trusted_Connection=Yes;ClientCharset=UTF-8");
  // A third part without sn= or sid= is taken as a service name, so host:1521:ORCL becomes
  // host:1521/ORCL.
  EXPECT_EQ(TdmUniDac::OracleConnectionString("Oracle 19 ODBC driver", "host:1521:ORCL", "hr", "x"),
            "DRIVER={Oracle 19 ODBC driver};DBQ={host:1521/ORCL};UID={hr};PWD={x}");
  EXPECT_EQ(TdmUniDac::OracleConnectionString("Ora", "TNSNAME", "hr", "x"),
            "DRIVER={Ora};DBQ={TNSNAME};UID={hr};PWD={x}");
  EXPECT_EQ(TdmUniDac::AccessConnectionString("MDBTools", "/data/a;b.mdb"),
            "DRIVER={MDBTools};DBQ={/data/a;b.mdb}");
  QString provider, source, password;
  // ADO names are turned into ODBC ones: Data Source to DSN, User ID to UID, Password to PWD. The
  // ADO quotes around a;b become braces, since the semicolon would otherwise end the value.
  EXPECT_EQ(TdmUniDac::OdbcFromAdo("Provider=MSDASQL;Data Source=Shop;User ID=me;Password=\"a;b\";",
                                   &provider, &source, &password),
            "DSN=Shop;UID=me;PWD={a;b}");
  EXPECT_EQ(provider, "MSDASQL");
  EXPECT_EQ(source, "Shop");
  // Extended Properties is unwrapped into the string itself, and Persist Security Info, which has
  // no place in ODBC, is dropped.
  EXPECT_EQ(TdmUniDac::OdbcFromAdo("Provider=MSDASQL.1;Persist Security Info=False;Extended "
                                   "Properties=\"DRIVER={SQLite3};Database=/d.db\"",
                                   &provider, &source, &password),
            "DRIVER={SQLite3};Database=/d.db");
  // For an Access provider the file and its password come back through the out parameters, from
  // which a connection string can be built. The result itself is not looked at.
  TdmUniDac::OdbcFromAdo("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x.mdb;Jet OLEDB:Database "
                         "Password=pw;",
                         &provider, &source, &password);
  EXPECT_EQ(source, "/x.mdb");
  EXPECT_EQ(password, "pw");
}
