// Connection strings per kind, read back into fields; identifier quoting, view definitions,
// one-statement checks; folder paths.
#include <gtest/gtest.h>

#include "program/core/cleanpath.h"
#include "program/panels/database/tconnectioninfo.h"
#include "program/panels/database/tdatabasetab.h"
#include "program/panels/database/tviewstatements.h"
#include "support/appfixture.h"

namespace {

// Checks the text the database panel builds and reads: connection strings per database kind,
// quoted names, view statements and folder paths. Fixed driver names and one filled-in set of
// connection fields feed the connection tests, which change single fields, build a string or
// record, and compare it with literal text or read it back into fields. Most other tests run
// tables of inputs through plain functions. The last one needs an open project from the
// application fixture, because the view statements depend on the database settings held there.
TOdbcDriverNames Drivers() {
  TOdbcDriverNames d;
  d.SqlServer = "FreeTDS";
  d.MySql = "MariaDB Unicode";
  d.PostgreSql = "PostgreSQL Unicode";
  return d;
}

// Leaves Dsn, OracleName, Schema, File and Path unset, so a test for a kind that needs one of them
// must fill it in itself.
TConnectionFields Server(const QString& AType) {
  TConnectionFields f;
  f.Type = AType;
  f.Server = "db.local";
  f.Port = "5433";
  f.User = "sa";
  f.Password = "p";
  f.Database = "shop";
  return f;
}

// Values that would end a piece or start another key if written bare.
const QStringList kAwkward = {"a;Uid=root", "x=y", "{braced}", "close}", "it's", "say \"hi\"", " padded ",
                              "plain"};

}  // namespace

TEST(ConnectionStrings, PiecesPerKind) {
  const struct {
    const char* Type;
    bool DbName, Dialog;
    const char* Expected;
  } cases[] = {
      {"Microsoft SQL Server", true, false,
       "Provider=FreeTDS;Persist Security Info=False;Data Source=db.local,5433;Initial Catalog=shop;User Id=sa;Password=p"},
      {"Microsoft SQL Server", false, false,
       "Provider=FreeTDS;Persist Security Info=False;Data Source=db.local,5433;User Id=sa;Password=p"},
      {"Oracle", true, false, "Provider=OraOLEDB.Oracle;ChunkSize=65535;Data Source=XE;User Id=sa;Password=p"},
      {"ODBC", true, false, "DSN=Sales;UID=sa;PWD=p"},
      {"SQLite", true, false, ""},
      {"Access", true, false, ""},
  };
  // Each row gets both an Oracle name and a DSN, so the expected strings also prove that a kind
  // takes only its own fields: Oracle writes XE as its Data Source and drops db.local, and ODBC
  // writes the DSN without server or database. The file kinds, SQLite and Access, give an empty
  // string.
  for (const auto& c : cases) {
    TConnectionFields f = Server(c.Type);
    f.OracleName = "XE";
    f.Dsn = "Sales";
    EXPECT_EQ(BuildConnStr(f, c.DbName, c.Dialog, Drivers()), QString(c.Expected)) << c.Type << c.DbName;
  }
  // Without a user: Windows authentication, whatever the password box holds; a port that is
  // not a number is left out.
  TConnectionFields f = Server("Microsoft SQL Server");
  // Blanks alone count as no user. The password is still "p" from Server(), yet no Password piece
  // may appear next to Trusted_Connection.
  f.User = "  ";
  f.Port = "14x";
  EXPECT_EQ(BuildConnStr(f, true, false, Drivers()),
            "Provider=FreeTDS;Persist Security Info=False;Data Source=db.local;Initial Catalog=shop;Trusted_Connection=Yes");
}

TEST(ConnectionStrings, MySqlAndPostgreSqlNameOnlyRegisteredDrivers) {
  // The test's driver names are not registered here (unless the test servers' odbcinst.ini
  // is in use): braces stay empty then, and a registered one is named.
  const QString mysql = BuildConnStr(Server("MySQL"), true, false, Drivers());
  // The third argument asks for the dialog's form, which for MySQL puts Option and Stmt before the
  // database. PostgreSQL gets no such pieces, and with the second argument false its string has no
  // Database either.
  const QString dialog = BuildConnStr(Server("MySQL"), true, true, Drivers());
  const QString pg = BuildConnStr(Server("PostgreSQL"), false, true, Drivers());
  // Only the start and the end are compared, because the text between the braces depends on the
  // drivers registered on the machine running the test.
  EXPECT_TRUE(mysql.startsWith("Driver={")) << mysql.toStdString();
  EXPECT_TRUE(mysql.endsWith("};Server=db.local;Port=5433;Database=shop;Uid=sa;Pwd=p")) << mysql.toStdString();
  EXPECT_TRUE(dialog.endsWith("};Server=db.local;Port=5433;Option=16419;Stmt=;Database=shop;Uid=sa;Pwd=p"))
      << dialog.toStdString();
  EXPECT_TRUE(pg.endsWith("};Server=db.local;Port=5433;Uid=sa;Pwd=p")) << pg.toStdString();
  TOdbcDriverNames bogus = Drivers();
  // This name would close the brace itself and add a Server key. As it is not a registered driver,
  // the braces stay empty and the server still comes from the fields.
  bogus.MySql = "Evil};Server=elsewhere";
  EXPECT_TRUE(BuildConnStr(Server("MySQL"), true, false, bogus).startsWith("Driver={};Server=db.local"));
}

TEST(ConnectionStrings, AwkwardValuesAddNoKeyAndReadBackWhole) {
  for (const QString& v : kAwkward) {
    for (const char* type : {"Microsoft SQL Server", "MySQL", "PostgreSQL", "ODBC", "Oracle"}) {
      // The same awkward value goes into each free-text field the kinds use, so one round trip
      // tests the quoting of all of them. The user and the server stay plain, to show that a
      // neighbouring value does not spill into them.
      TConnectionFields f = Server(type);
      f.Password = v;
      f.Database = v;
      f.Dsn = v;
      f.OracleName = v;
      f.User = "u";
      f.Server = "srv";
      // With no port, SQL Server's Data Source is the bare server name, so the same "srv" is
      // expected back for the three kinds that have a server.
      f.Port.clear();
      const QString c = BuildConnStr(f, true, false, Drivers());
      TStoredConnection stored;
      stored.DbType = type;
      stored.DbConnStr = c;
      stored.DbName = v;  // the DSN of an ODBC database
      stored.DbPWD = v;
      stored.DbUID = "u";
      const TConnectionFields back = FieldsOf(stored, {"Microsoft SQL Server", "MySQL", "PostgreSQL", "Oracle", "SQLite", "ODBC"},
                                              false, Drivers());
      const std::string what = std::string(type) + " / " + v.toStdString() + " / " + c.toStdString();
      EXPECT_EQ(back.Type, QString(type)) << what;
      // SQL Server takes user and password trimmed, as typed otherwise.
      const QString expected = QString(type) == "Microsoft SQL Server" ? v.trimmed() : v;
      EXPECT_EQ(back.Password, expected) << what;
      EXPECT_EQ(back.User, "u") << what;
      if (QString(type) == "ODBC") {
        EXPECT_EQ(back.Dsn, v) << what;
      }
      if (QString(type) == "Oracle") {
        EXPECT_EQ(back.OracleName, v) << what;
      }
      // ODBC and Oracle strings carry neither a server nor a database name, so these two fields
      // can be compared only for the other kinds.
      if (QString(type) != "ODBC" && QString(type) != "Oracle") {
        EXPECT_EQ(back.Database, QString(type) == "Microsoft SQL Server" ? v.trimmed() : v) << what;
        EXPECT_EQ(back.Server, "srv") << what;
      }
      // No value made a key of its own.
      EXPECT_TRUE(ConnStrValue(c, "Uid").isEmpty() || ConnStrValue(c, "Uid") == "u") << what;
    }
  }
}

TEST(ConnectionStrings, LoadingByStoredType) {
  const QStringList offered = {"MySQL", "PostgreSQL", "SQLite", "ODBC"};
  TStoredConnection s;
  // SQL Server is not offered: no entry, fields still read.
  s.DbType = "Microsoft SQL Server";
  // The stored type decides the kind here, so the provider need not be the one in Drivers().
  // "box,1444" is split at the comma into server and port.
  s.DbConnStr = "Provider=SQLNCLI11;Data Source=box,1444;User Id=me;Password=pw;Initial Catalog=sales";
  TConnectionFields f = FieldsOf(s, offered, false, Drivers());
  EXPECT_TRUE(f.Type.isEmpty());
  EXPECT_EQ(f.Server, "box");
  EXPECT_EQ(f.Port, "1444");
  EXPECT_EQ(f.Database, "sales");
  f = FieldsOf(s, QStringList{"Microsoft SQL Server"} + offered, false, Drivers());
  EXPECT_EQ(f.Type, "Microsoft SQL Server");
  // Without a comma the port stays empty; no default is filled in.
  s.DbConnStr = "Data Source=box";
  EXPECT_EQ(FieldsOf(s, offered, false, Drivers()).Port, "");

  // MySQL: the tab prefers the string, the dialog the stored values.
  s = {};
  // Stored types match the offered kinds whatever their case, and the result takes the offered
  // spelling. The string and the stored values differ on purpose, so the server read back shows
  // which source the third argument chose.
  s.DbType = "mysql";
  s.DbConnStr = "Driver={};Server=fromstring;Port=1;Database=a;Uid=b;Pwd=c";
  s.DbHost = "stored";
  s.DbName = "sdb";
  EXPECT_EQ(FieldsOf(s, offered, false, Drivers()).Server, "fromstring");
  EXPECT_EQ(FieldsOf(s, offered, false, Drivers()).Type, "MySQL");
  EXPECT_EQ(FieldsOf(s, offered, true, Drivers()).Server, "stored");
  EXPECT_EQ(FieldsOf(s, offered, true, Drivers()).Database, "sdb");

  s = {};
  // The file comes from DbPhyPath, while DbPath only fills the separate Path field.
  s.DbType = "SQLITE";
  s.DbPhyPath = "/data/shop.db";
  s.DbPath = "db/";
  f = FieldsOf(s, offered, false, Drivers());
  EXPECT_EQ(f.Type, "SQLite");
  EXPECT_EQ(f.File, "/data/shop.db");
  EXPECT_EQ(f.Path, "db/");

  // A stored string with keys that fields would lose stays unsplit.
  s = {};
  s.DbType = "CONNECTIONSTRING";
  s.DbConnStr = "Provider=SQLOLEDB;Data Source=x;Encrypt=yes";
  EXPECT_TRUE(FieldsOf(s, QStringList{"Microsoft SQL Server"} + offered, false, Drivers()).Type.isEmpty());
  // Without Encrypt each key has a field, so the provider is enough to recognise SQL Server and
  // split the string.
  s.DbConnStr = "Provider=SQLOLEDB;Data Source=x";
  EXPECT_EQ(FieldsOf(s, QStringList{"Microsoft SQL Server"} + offered, false, Drivers()).Server, "x");
  // DbConnStr still holds the SQL Server string from the step above, but the stored type wins:
  // Access is not offered, so the type is empty. The password is still read from its own stored
  // value.
  s.DbType = "ACCESS";
  s.DbPWD = "secret";
  f = FieldsOf(s, offered, false, Drivers());
  EXPECT_TRUE(f.Type.isEmpty());
  EXPECT_EQ(f.Password, "secret");
}

// The installed drivers (a look-up of the system's ODBC set-up) are asked for only by a plain
// connection string, whose driver may be the MySQL one.
TEST(ConnectionStrings, TheDriversAreAskedForOnlyByAPlainConnectionString) {
  const QStringList offered = {"Microsoft SQL Server", "MySQL", "PostgreSQL", "Oracle", "SQLite", "ODBC"};
  // Asked is the number of driver look-ups a row may cause. Found is the resulting type, empty
  // when no offered kind fits, as for the unknown driver "Other", where the look-up happens but
  // matches nothing.
  struct TCase {
    const char* Type;
    const char* ConnStr;
    int Asked;
    const char* Found;
  };
  const TCase cases[] = {
      {"SQLite", "", 0, "SQLite"},
      {"mysql", "Driver={MariaDB Unicode};Server=s", 0, "MySQL"},
      {"PostgreSQL", "Server=s", 0, "PostgreSQL"},
      {"Microsoft SQL Server", "Data Source=s", 0, "Microsoft SQL Server"},
      {"ACCESS", "", 0, ""},
      {"CONNECTIONSTRING", "Provider=SQLOLEDB;Data Source=s", 0, "Microsoft SQL Server"},
      {"CONNECTIONSTRING", "Driver={MariaDB Unicode};Server=s", 1, "MySQL"},
      {"CONNECTIONSTRING", "Driver={Other};Server=s", 1, ""},
  };
  for (const TCase& c : cases) {
    TStoredConnection s;
    s.DbType = c.Type;
    s.DbConnStr = c.ConnStr;
    // Starts at zero for each row, so a look-up in one row cannot hide or add to that of the next.
    int asked = 0;
    const TConnectionFields f = FieldsOf(s, offered, false, [&] {
      ++asked;
      return Drivers();
    });
    EXPECT_EQ(asked, c.Asked) << c.Type << " " << c.ConnStr;
    EXPECT_EQ(f.Type, c.Found) << c.Type << " " << c.ConnStr;
    // Handing over the names directly must find the same type as handing over the function;
    // delaying the look-up may not change the answer.
    EXPECT_EQ(f.Type, FieldsOf(s, offered, false, Drivers()).Type) << c.Type << " " << c.ConnStr;
  }
}

TEST(ConnectionStrings, DatabaseNamesAndRecords) {
  TConnectionFields f;
  f.Type = "SQLite";
  f.File = "/x/shop.db";
  // A file database is named after the last part of its path. The second argument keeps the case
  // of that name, but does not do so for the DSN below, which is raised even when it is true.
  EXPECT_EQ(DatabaseNameOf(f, false), "SHOP.DB");
  EXPECT_EQ(DatabaseNameOf(f, true), "shop.db");
  f.File = "/x/straße.db";
  // Full Unicode upper-casing would turn ß into SS and so change the letters of the name.
  EXPECT_EQ(DatabaseNameOf(f, false), "STRAßE.DB");  // only a to z are raised
  f.Type = "ODBC";
  f.Dsn = "Sales";
  EXPECT_EQ(DatabaseNameOf(f, true), "SALES");
  f.Type = "Oracle";
  // Oracle takes its name from the schema, not from OracleName.
  f.Schema = "HR";
  EXPECT_EQ(DatabaseNameOf(f, false), "HR");

  TConnectionFields p = Server("PostgreSQL");
  // The blanks around server and port must be gone in the record.
  p.Server = " db ";
  p.Port = " 5433 ";
  p.Schema = "public";
  p.Path = "data/";
  const TConnectionInfo info = ConnectionInfoOf(p, false, Drivers());
  EXPECT_EQ(info.dbType, "PostgreSQL");
  EXPECT_EQ(info.dbHost, "db");
  EXPECT_EQ(info.dbPort, "5433");
  EXPECT_EQ(info.dbSchema, "public");
  EXPECT_EQ(info.dbPath, "data/");
  EXPECT_EQ(info.dbName, "shop");
  EXPECT_FALSE(info.dbConnStr.isEmpty());
  const TZKConnectionValues v = info.Values();
  EXPECT_EQ(v.DbHost, "db");
  EXPECT_EQ(v.DbPWD, "p");
  TConnectionFields s;
  s.Type = "SQLite";
  s.File = "/a/b.db";
  // The record spells the type "SQLITE" where the fields say "SQLite"; FieldsOf accepts that
  // spelling when the record is loaded again.
  EXPECT_EQ(ConnectionInfoOf(s, false, Drivers()).dbType, "SQLITE");
  EXPECT_TRUE(ConnectionInfoOf(s, false, Drivers()).dbConnStr.isEmpty());
}

// Inside a quoted name the end quote is doubled, so a]b becomes [a]]b]. Empty quotes leave the
// name bare, and a quote given as two double quotes counts as a single one.
TEST(ViewStatementText, QuotingBothWays) {
  const struct {
    const char *Name, *Start, *End, *Quoted;
  } cases[] = {
      {"a]b", "[", "]", "[a]]b]"},  {"say \"x\"", "\"", "\"", "\"say \"\"x\"\"\""},
      {"it`s", "`", "`", "`it``s`"}, {"plain", "", "", "plain"},
      {"a b", "\"\"", "\"\"", "\"a b\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuotedName(c.Name, c.Start, c.End), QString(c.Quoted)) << c.Name;
    // Only one-character quotes are read back; the rows with empty and two-character quotes test
    // quoting alone.
    if (QString(c.Start).size() == 1) {
      EXPECT_EQ(UnquotedName(c.Quoted, c.Start, c.End), QString(c.Name)) << c.Name;
    }
  }
  // A name is unquoted only when both quotes are there: "abc" and "[open" come back unchanged,
  // while "[x]]y]" loses its brackets and the doubled one becomes single.
  EXPECT_EQ(UnquotedName("abc", "[", "]"), "abc");
  EXPECT_EQ(UnquotedName("[x]]y]", "[", "]"), "x]y");
  EXPECT_EQ(UnquotedName("[open", "[", "]"), "[open");
  EXPECT_EQ(UnquotedName("\"a\"\"b\"", "\"", "\""), "a\"b");
}

// The head up to AS is cut off, and runs of white space outside literals and comments shrink to
// one space. The AS inside the quoted name "x AS y" must not end the head. The line break after a
// -- comment has to stay, since a space there would pull FROM t into the comment. Text that
// creates something other than a view is left as it is.
TEST(ViewStatementText, NormalisingKeepsLiteralsAndComments) {
  const struct {
    const char *In, *Out;
  } cases[] = {
      {"CREATE VIEW \"v\" AS SELECT a,\r\n\t  b FROM t", "SELECT a, b FROM t"},
      {"create  view v as select 1", "select 1"},
      {"SELECT 'two  spaces\n kept' FROM t", "SELECT 'two  spaces\n kept' FROM t"},
      {"CREATE VIEW \"x AS y\" AS SELECT 1", "SELECT 1"},
      {"SELECT a -- why  it is\n FROM t", "SELECT a -- why  it is\nFROM t"},
      {"SELECT /* a  b */ 1", "SELECT /* a  b */ 1"},
      {"SELECT 1", "SELECT 1"},
      {"CREATE TABLE t (a int)", "CREATE TABLE t (a int)"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeViewDefinition(c.In), QString(c.Out)) << c.In;
}

// A semicolon counts only outside literals, quoted names, comments and $$ strings, and a last one
// may be followed by blanks or a comment.
TEST(ViewStatementText, OneStatementOnly) {
  for (const char* ok : {"SELECT 1", "SELECT 1;", "SELECT 1 ;  \n", "SELECT ';' AS x", "SELECT \"a;b\" FROM t",
                         "SELECT 1 -- ; DROP TABLE t\n", "SELECT $$;$$", "SELECT 1; /* done */"})
    EXPECT_TRUE(SingleStatementProblem(ok).isEmpty()) << ok;
  // The third text shows that the scan goes on after a literal: the quoted semicolon is passed
  // over, the next one ends the statement, and DELETE is then a second one.
  for (const char* bad : {"SELECT 1; DROP TABLE t", "SELECT 1;SELECT 2", "SELECT ';'; DELETE FROM t"})
    EXPECT_EQ(SingleStatementProblem(bad), "The view's statement must be one SELECT statement.") << bad;
}

// Without a database the table half falls away: "Use Table" becomes "None", and "Both" keeps only
// "Hard Code". The match is case-sensitive, so "both" gives an empty text like other unlisted
// values.
TEST(ConnectionStrings, SecurityTypeOnceTheDatabaseIsGone) {
  const struct {
    const char* Before;
    const char* After;
  } cases[] = {{"Use Table", "None"}, {"Both", "Hard Code"}, {"Hard Code", "Hard Code"},
               {"None", ""},          {"", ""},              {"both", ""}};
  for (const auto& c : cases) EXPECT_EQ(SecurityTypeWithoutDatabase(c.Before), c.After) << c.Before;
}

// Outer quotes are removed, with doubled ones inside made single, runs of delimiters shrink to
// one, and one is added at the end. Drive and \\server paths keep backslashes even when "/" is
// asked for, and the double slash after "http:" survives. A path of delimiters or blanks alone
// becomes empty rather than the root.
TEST(FolderPaths, CleanPathAndAbsolutePaths) {
  const struct {
    const char *In, *Delimiter, *Out;
  } cases[] = {
      {"uploads", "/", "uploads/"},
      {"\"uploads\"", "/", "uploads/"},
      {"'up''loads'", "/", "up'loads/"},
      {"\\uploads\\\\img", "/", "/uploads/img/"},
      {"//", "/", ""},
      {"  ", "/", ""},
      {"C:\\logs", "/", "C:\\logs\\"},
      {"\\\\server\\share\\logs/", "/", "\\\\server\\share\\logs\\"},
      {"http://host//a", "/", "http://host/a/"},
      {"db\\\\data", "\\", "db\\data\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanPath(c.In, c.Delimiter), QString(c.Out)) << c.In;
  for (const char* yes : {"C:\\x", "\\\\srv\\share", "\\\\?\\C:\\x", "\\\\?\\UNC\\srv\\share"})
    EXPECT_TRUE(IsAbsolutePath(yes)) << yes;
  // Only full Windows paths count. "C:x" depends on the drive's current folder, "\\srv" lacks a
  // share, and "/etc" is refused although Unix would call it absolute.
  for (const char* no : {"", "x\\y", "\\x", "C:", "C:x", "\\\\srv", "\\\\?\\C:", "/etc"})
    EXPECT_FALSE(IsAbsolutePath(no)) << no;
}

namespace {
using ViewStatementsTest = TAppFixture;
}  // namespace

TEST_F(ViewStatementsTest, StatementsPerKindQuoteNamesAndBindValues) {
  OpenInComponent(ShopProject());
  TZKDatabase db = State->Project.Database();
  // PostgreSQL reads this as a list: it is split at the commas, trimmed, and the empty entry
  // dropped, which leaves two placeholders for sales and hr. Oracle and SQL Server bind the same
  // text whole, as one schema.
  db.SetDbSchema(" sales , ,hr ");
  db.SetDbName("shop");
  // Built once and kept throughout: the settings changed through db later on show up in the next
  // Statement call, so each expectation depends on the settings made just before it.
  TViewStatements v(*State, [] { return QString(); });
  const QString name = "it's";
  db.SetQuoteStart("\"");
  db.SetQuoteEnd("\"");
  // PostgreSQL's numeric version form: 150004 is 15.4, and 70200 further down is 7.2.
  db.SetServerVersion("150004");
  TViewQuery q = v.Statement("SHOW", name, "", dbPostgreSQL);
  EXPECT_EQ(q.Sql, "SELECT viewname, definition FROM pg_views WHERE viewname = ? AND schemaname NOT IN "
                   "('pg_catalog','information_schema') AND schemaname IN (?,?) ");
  EXPECT_EQ(q.Values, (QVariantList{"it's", "sales", "hr"}));
  db.SetServerVersion("70200");  // no schema condition before 7.3
  q = v.Statement("SHOW", name, "", dbPostgreSQL);
  EXPECT_EQ(q.Sql, "SELECT viewname, definition FROM pg_views WHERE viewname = ?");
  EXPECT_EQ(q.Values, QVariantList{"it's"});
  // A view name cannot be a bound value in such a statement, so it goes into the text between the
  // database's quotes. The apostrophe needs no doubling there, as it is not the end quote.
  EXPECT_EQ(v.Statement("ALTER", name, "SELECT 1", dbOracle).Sql, "CREATE OR REPLACE VIEW \"it's\" AS SELECT 1");
  EXPECT_EQ(v.Statement("ALTER", name, "SELECT 1", dbMySQL).Sql, "ALTER VIEW \"it's\" AS SELECT 1");
  q = v.Statement("SHOW", name, "", dbOracle);
  EXPECT_EQ(q.Sql, "SELECT VIEW_NAME, TEXT FROM ALL_VIEWS WHERE VIEW_NAME = ? AND OWNER = ?");
  EXPECT_EQ(q.Values, (QVariantList{"it's", " sales , ,hr "}));
  db.SetQuoteStart("[");
  db.SetQuoteEnd("]");
  EXPECT_EQ(v.Statement("DROP", "a]b", "", dbMSSQL).Sql, "DROP VIEW [a]]b]");
  q = v.Statement("SHOW", name, "", dbMSSQL);
  EXPECT_TRUE(q.Sql.startsWith("SELECT TABLE_NAME, OBJECT_DEFINITION(OBJECT_ID(QUOTENAME(TABLE_SCHEMA) + '.' + "
                               "QUOTENAME(TABLE_NAME))) FROM INFORMATION_SCHEMA.VIEWS WHERE TABLE_CATALOG = ? AND "
                               "TABLE_NAME = ? AND TABLE_SCHEMA = ?"))
      << q.Sql.toStdString();
  // The values must follow the order of the placeholders: catalog, view name, schema.
  EXPECT_EQ(q.Values, (QVariantList{"shop", "it's", " sales , ,hr "}));
  // ODBC has no statement for showing a view, which is reported as empty text. The brackets in the
  // MySQL line show that the quotes come from the settings, not from the kind.
  EXPECT_TRUE(v.Statement("SHOW", name, "", dbODBC).Sql.isEmpty());
  EXPECT_EQ(v.Statement("SHOW", name, "", dbMySQL).Sql, "SHOW CREATE VIEW [it's]");
}
