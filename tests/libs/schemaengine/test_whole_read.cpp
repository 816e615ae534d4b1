// Reading every table at once (the catalog read ahead for the whole schema) gives exactly what
// reading the tables one by one gives, field by field, on each kind and each fixture; and the
// keys statement's one-unnest form returns the rows of the older form.
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "libs/schemaengine/pgstatements.h"
#include "libs/schemaengine/tschemaengine.h"
#include "scratchdb.h"

namespace {

QString Dump(const TSchemaTable& T) {
  QStringList lines{T.Name + " " + T.TableType + " key " + T.PKField};
  for (const TSchemaField& f : T.Fields) {
    lines << QStringList{f.Name, f.Caption, QString::number(f.Size), QString::number(f.Scale),
                         QString::number(f.Required), QString::number(f.Unique), QString::number(f.AutoIncrement),
                         QString::number(f.ADODataType), QString::number(f.ADOAttributes), QString::number(f.ReadOnly),
                         QString::number(f.NativeDataType), f.DefaultValue.isValid() ? f.DefaultValue.toString() : "<empty>",
                         f.FieldTagValues, f.AllowedValues.join(','), QString::number(f.AllowsSeveral),
                         QString::number(f.Generated), QString::number(f.DbHasDefault), f.DbDefault, f.DataTypeName,
                         QString::number(f.IsPrimaryKey), QString::number(f.Zerofill)}
                 .join(" | ");
  }
  return lines.join('\n');
}

void ExpectWholeReadEqualsOneByOne(TSchemaEngine& E) {
  const std::vector<TSchemaTable> all = E.GetTable({});
  ASSERT_EQ(E.Error(), "");
  ASSERT_GE(all.size(), 2u) << "the read ahead needs two tables or more";
  for (const TSchemaTable& t : all) {
    const auto one = E.GetView(t.Name);
    ASSERT_TRUE(one) << t.Name.toStdString() << ": " << E.Error().toStdString();
    TSchemaTable alone = *one;
    if (t.TableType == "VIEW") alone.TableType = "VIEW";  // the whole read names the list's kind
    EXPECT_EQ(Dump(t).toStdString(), Dump(alone).toStdString());
  }
}

struct Case {
  const char* type;
  const char* driver;
  const char* fixture;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.fixture; }

class WholeRead : public ::testing::TestWithParam<Case> {};

TEST_P(WholeRead, EqualsTheTablesReadOneByOne) {
  const Case c = GetParam();
  const QString fixture = testsupport::Fixture(QString("db/") + c.fixture);
  TSchemaEngine e;
  if (QString(c.driver) == "QSQLITE") {
    QTemporaryDir dir;
    const QString path = dir.filePath("whole.db");
    ASSERT_EQ(MakeSqliteFile(path, QString("db/") + c.fixture), "");
    e.SetServerType("SQLite");
    e.LoadDb(path, "", "", "", 0);
    ASSERT_EQ(e.Error(), "");
    ExpectWholeReadEqualsOneByOne(e);
    e.UnLoadDb();
    return;
  }
  const auto facts = QString(c.driver) == "QPSQL" ? testsupport::PostgreSQL() : testsupport::MariaDB();
  REQUIRE_SERVER(facts, "the database server");
  TScratchDb db(c.driver, facts, fixture);
  ASSERT_EQ(db.Error(), "");
  ASSERT_EQ(LoadScratch(e, c.type, facts, db.Name()), "");
  ExpectWholeReadEqualsOneByOne(e);
  e.UnLoadDb();
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WholeRead,
    ::testing::Values(Case{"MySQL", "QMYSQL", "mysql_schema.sql"}, Case{"MySQL", "QMYSQL", "mysql_column_kinds.sql"},
                      Case{"MySQL", "QMYSQL", "mysql_filled.sql"},
                      Case{"MySQL", "QMYSQL", "mysql_every_kind.sql"}, Case{"PostgreSQL", "QPSQL", "pg_schema.sql"},
                      Case{"PostgreSQL", "QPSQL", "pg_column_kinds.sql"}, Case{"PostgreSQL", "QPSQL", "pg_filled.sql"},
                      Case{"SQLite", "QSQLITE", "sqlite_schema.sql"}, Case{"SQLite", "QSQLITE", "sqlite_column_kinds.sql"},
                      Case{"SQLite", "QSQLITE", "sqlite_filled.sql"}),
    [](const auto& info) { return QString(info.param.fixture).section('.', 0, 0).toStdString(); });

// The rows of a keys statement for every table of the scratch database.
QStringList KeyRows(QSqlDatabase Db, const TPgStatement& S) {
  QSqlQuery oids(Db);
  EXPECT_TRUE(oids.exec("SELECT string_agg(oid::text, ',') FROM pg_class WHERE relnamespace = 'public'::regnamespace"));
  oids.next();
  QString sql = S.Sql;
  sql.replace("$1", "'{" + oids.value(0).toString() + "}'");
  QSqlQuery q(Db);
  EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
  QStringList rows;
  while (q.next()) {
    QStringList cells;
    for (int i = 0; i < 6; ++i) cells << q.value(i).toString();
    rows << cells.join('|');
  }
  return rows;
}

TEST(PgKeys, OneUnnestGivesTheRowsOfTheSeriesFormInTheKeysOrder) {
  const auto facts = testsupport::PostgreSQL();
  REQUIRE_SERVER(facts, "PostgreSQL");
  TScratchDb db("QPSQL", facts, testsupport::Fixture("db/pg_column_kinds.sql"));
  ASSERT_EQ(db.Error(), "");
  // Keys whose column order differs from the table's, a column twice, an expression and an
  // included column.
  for (const char* sql : {"CREATE TABLE k_order (a int, b int, c int, PRIMARY KEY (c, a))",
                          "CREATE UNIQUE INDEX k_twice ON k_order (b, a, b)",
                          "CREATE INDEX k_expr ON k_order ((a + b), c)",
                          "CREATE UNIQUE INDEX k_incl ON k_order (b) INCLUDE (c)"})
    ASSERT_EQ(db.Exec(sql), "") << sql;
  QSqlDatabase conn = QSqlDatabase::addDatabase("QPSQL", "pgkeys");
  {
    conn.setHostName(facts.host);
    conn.setPort(facts.port);
    conn.setUserName(facts.user);
    conn.setPassword(facts.password);
    conn.setDatabaseName(db.Name());
    ASSERT_TRUE(conn.open()) << conn.lastError().text().toStdString();
    const QStringList now = KeyRows(conn, PgKeysStatement(150000, "", true));
    EXPECT_EQ(now, KeyRows(conn, PgKeysStatement(80000, "", true)));
    // The primary key's rows in its own order: c before a.
    EXPECT_EQ(now.indexOf(QRegularExpression("k_order_pkey\\|c\\|.*")) + 1,
              now.indexOf(QRegularExpression("k_order_pkey\\|a\\|.*")))
        << now.join('\n').toStdString();
    conn.close();
  }
  conn = {};
  QSqlDatabase::removeDatabase("pgkeys");
}

}  // namespace
