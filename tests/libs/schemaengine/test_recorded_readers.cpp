// SQL Server and Oracle readers on recorded metadata rows, and their statements' text.
#include <gtest/gtest.h>

#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/odbcbuilders.h"
#include "libs/schemaengine/tschemaengine.h"

namespace {

// Makes an updatable column with the remaining marks as TMsColumn sets them; tests then switch on
// what they need. The two sizes matter together: nvarchar(40) has 40 and 80 and ends with size 40,
// an int has 0 and 4 and ends with 4.
TMsColumn Ms(const char* name, const char* type, qint64 fieldSize, qint64 layerSize) {
  TMsColumn c;
  c.Name = name;
  c.TypeName = type;
  c.FieldSize = fieldSize;
  c.LayerSize = layerSize;
  c.Updatable = true;
  return c;
}

}  // namespace

TEST(SqlServerStatements, CatalogJoinIncludesTheSchemaAndBindsNames) {
  const QString with = MsColumnCatalogStatement(true);
  // Joining on the table name alone would mix the columns of same-named tables in different
  // schemas.
  EXPECT_TRUE(with.contains("t.TABLE_SCHEMA = c.TABLE_SCHEMA"));
  // The order of the placeholders fixes the order of binding: schema first, then table.
  EXPECT_TRUE(with.contains("t.TABLE_SCHEMA = ? AND t.TABLE_NAME = ?"));
  EXPECT_FALSE(with.contains("'"));  // no value is spliced into the text
  // Without a schema: the schema the table's name resolves to (default schema, else dbo).
  const QString without = MsColumnCatalogStatement(false);
  // There are still two placeholders, but both now take the table's name: one to resolve the
  // schema, one to match the table.
  EXPECT_TRUE(without.contains("t.TABLE_SCHEMA = OBJECT_SCHEMA_NAME(OBJECT_ID(?)) AND t.TABLE_NAME = ?"));
  EXPECT_FALSE(without.contains("'"));
  EXPECT_EQ(MsDatabaseListStatement(),
            "select name from sys.databases WHERE name NOT IN ('master', 'tempdb', 'model', "
            "'msdb') ORDER BY name");
}

TEST(SqlServerReader, RecordedTableInASchema) {
  TMsColumn id = Ms("id", "int", 0, 4);
  // An identity key as the driver reports it: filled by the server, so required and read-only at
  // once.
  id.Key = id.AutoInc = id.Required = true;
  id.Updatable = false;
  id.ReadOnly = true;
  TMsColumn guid = Ms("row guid", "uniqueidentifier", 0, 16);
  guid.Key = guid.Required = true;
  TMsColumn name = Ms("name", "nvarchar", 40, 80);
  TMsColumn memo = Ms("memo", "nvarchar", 0, 0);
  memo.IsWideMemo = memo.IsLong = true;
  TMsColumn computed = Ms("total", "int", 0, 4);
  computed.Updatable = false;
  computed.ReadOnly = true;
  TMsColumn qty = Ms("qty", "int", 0, 4);
  qty.Required = true;
  const std::vector<TMsColumn> cols = {id, guid, name, memo, computed, qty};
  // Each index is a name and a unique mark, tied to its columns by name below. Only a unique index
  // over a single column makes that column unique: UX_name does it for name, PK_t covers two
  // columns and IX_qty isn't unique.
  const std::vector<TMsIndex> indexes = {{"PK_t", true}, {"UX_name", true}, {"IX_qty", false}};
  const std::vector<TMsIndexColumn> indexCols = {
      {"PK_t", "id"}, {"PK_t", "row guid"}, {"UX_name", "name"}, {"IX_qty", "qty"}};
  // Each row holds name, type, nullability as YES or NO, and the default as the catalog writes it.
  // A null QVariant means there is no default, which is different from an empty one.
  const std::vector<TMsCatalogRow> catalog = {
      {"id", "int", "NO", QVariant()},
      {"row guid", "uniqueidentifier", "NO", QVariant("(newid())")},
      {"name", "nvarchar", "YES", QVariant("(N'O''Brien')")},
      {"memo", "nvarchar", "YES", QVariant()},
      {"total", "int", "YES", QVariant()},
      {"qty", "int", "NO", QVariant("((0))")},
  };
  const TSchemaTable t = BuildSqlServerTable("orders", "sales", false, "MICROSOFT SQL SERVER",
                                             cols, indexes, indexCols, catalog);
  EXPECT_EQ(t.Schema, "sales");
  // A name with a blank is quoted inside the list, so the key can be used in SQL as it stands.
  EXPECT_EQ(t.PKField, "id,\"row guid\"");
  EXPECT_TRUE(t.Field("id")->AutoIncrement);
  EXPECT_EQ(t.Field("id")->Size, 4);
  EXPECT_TRUE(t.Field("row guid")->AutoIncrement);  // newid() default
  // The server makes this value, so it is dropped as a default and shows up as AutoIncrement
  // instead. DbDefault below still holds (newid()).
  EXPECT_EQ(t.Field("row guid")->DefaultValue.toString(), "");
  EXPECT_EQ(t.Field("row guid")->ADODataType, adGUID);
  EXPECT_EQ(t.Field("name")->ADODataType, adVarWChar);
  EXPECT_EQ(t.Field("name")->Size, 40);
  // The parentheses and the N prefix go, the doubled quote becomes a single one, and the text is
  // put in double quotes: (N'O''Brien') gives "O'Brien".
  EXPECT_EQ(t.Field("name")->DefaultValue.toString(), "\"O'Brien\"");
  EXPECT_TRUE(t.Field("name")->Unique);
  EXPECT_FALSE(t.Field("id")->Unique);  // two-column key
  EXPECT_EQ(t.Field("memo")->ADODataType, adLongVarWChar);
  EXPECT_EQ(t.Field("name")->ADOAttributes, adFldIsNullable | adFldUpdatable);  // 36
  EXPECT_EQ(t.Field("qty")->ADOAttributes, adFldUpdatable);                     // 4
  EXPECT_EQ(t.Field("total")->ADOAttributes, adFldIsNullable);                  // 32
  // Both pairs of parentheses are removed, and a number gets no quotes.
  EXPECT_EQ(t.Field("qty")->DefaultValue.toString(), "0");
  EXPECT_EQ(t.Field("qty")->DataTypeName, "int");
  // The defaults as the catalog writes them; a column without one has none.
  EXPECT_EQ(t.Field("qty")->DbDefault, "((0))");
  EXPECT_TRUE(t.Field("qty")->DbHasDefault);
  EXPECT_EQ(t.Field("name")->DbDefault, "(N'O''Brien')");
  EXPECT_EQ(t.Field("row guid")->DbDefault, "(newid())");
  EXPECT_FALSE(t.Field("memo")->DbHasDefault);
  EXPECT_EQ(t.Field("memo")->DbDefault, "");

  // The same columns as a custom view. Although id is marked as a key and catalog rows are passed
  // in, the result has no key, no type names and no defaults.
  const TSchemaTable cv = BuildSqlServerTable("cv", "", true, "MICROSOFT SQL SERVER", cols, {}, {},
                                              catalog);
  EXPECT_EQ(cv.PKField, "");
  EXPECT_EQ(cv.Field("name")->DataTypeName, "");
  EXPECT_FALSE(cv.Field("qty")->DefaultValue.isValid());
}

TEST(SqlServerReader, DescribedColumnsOfADriver) {
  // Result columns as the ODBC driver describes them (SQL type, size, marks).
  const auto col = [](const char* name, const char* type, int sqlType, qint64 size,
                      qint64 octets, int nullable, int updatable) {
    TOdbcColumn c;
    c.Name = name;
    c.TypeName = type;
    c.SqlType = sqlType;
    c.Size = size;
    c.OctetLength = octets;
    c.Nullable = nullable;
    c.Updatable = updatable;
    return c;
  };
  // The last two arguments are the nullable and updatable marks. In the results, nullable 1
  // becomes adFldIsNullable, updatable 2 becomes adFldUpdatable and updatable 0 makes the column
  // read-only.
  TOdbcColumn id = col("id", "int identity", 4, 10, 4, 0, 2);
  id.AutoUnique = true;
  // The result column is called Label, but the key list below knows it as name, so the match has
  // to go through BaseColumn.
  TOdbcColumn alias = col("Label", "nvarchar", -9, 40, 80, 1, 2);
  alias.BaseColumn = "name";
  std::vector<TOdbcColumn> described = {
      id, alias, col("memo", "nvarchar", -10, 1073741823, 2147483646, 1, 2),
      col("total", "int", 4, 10, 4, 1, 0), col("qty", "int", 4, 10, 4, 0, 2),
      col("price", "decimal", 3, 8, 10, 1, 2), col("rate", "numeric", 2, 12, 14, 1, 2)};
  // The scales are set by position: 5 is price and 6 is rate. A column added before them shifts
  // these indexes.
  described[5].Scale = 2;
  described[6].Scale = 5;
  std::vector<TMsColumn> cols;
  for (const TOdbcColumn& d : described) cols.push_back(MsColumnOf(d, false, {"id", "name"}));
  // Without indexes or catalog rows, key, types and sizes have to come from the described columns
  // alone.
  const TSchemaTable t = BuildSqlServerTable("orders", "", false, "MICROSOFT SQL SERVER", cols,
                                             {}, {}, {});
  EXPECT_EQ(t.Schema, "");
  EXPECT_EQ(t.PKField, "id,Label");  // a key found through the column's base name
  const TSchemaField* f = t.Field("id");
  EXPECT_EQ(f->ADODataType, adInteger);  // "int identity" is an int
  EXPECT_TRUE(f->AutoIncrement);
  // The 4 bytes of storage, not the 10 digits the driver gives as size. For Label it is the other
  // way round: 40 characters, not 80 bytes.
  EXPECT_EQ(f->Size, 4);
  EXPECT_EQ(t.Field("Label")->ADODataType, adVarWChar);
  EXPECT_EQ(t.Field("Label")->Size, 40);
  EXPECT_EQ(t.Field("memo")->ADODataType, adLongVarWChar);  // a wide memo
  // A memo has no fixed length, so the driver's huge maximum is replaced by 0.
  EXPECT_EQ(t.Field("memo")->Size, 0);
  EXPECT_EQ(t.Field("Label")->ADOAttributes, adFldIsNullable | adFldUpdatable);  // 36
  EXPECT_EQ(t.Field("qty")->ADOAttributes, adFldUpdatable);                      // 4
  EXPECT_EQ(t.Field("total")->ADOAttributes, adFldIsNullable);                   // 32
  EXPECT_TRUE(t.Field("total")->ReadOnly);
  // decimal(8,2) and numeric(12,5): the precision is the size, and the scale comes along.
  EXPECT_EQ(t.Field("price")->Size, 8);
  EXPECT_EQ(t.Field("price")->Scale, 2);
  // The precision 12 is used, not the 14 octets the driver reports.
  EXPECT_EQ(t.Field("rate")->Size, 12);
  EXPECT_EQ(t.Field("rate")->Scale, 5);
  EXPECT_EQ(t.Field("qty")->Scale, 0);
  EXPECT_FALSE(MsColumnOf(id, true, {"id"}).Key);  // a custom view has no keys
}

TEST(OracleStatements, NamesAreBound) {
  EXPECT_EQ(OraUserListStatement(),
            "SELECT USERNAME FROM ALL_USERS WHERE USERNAME NOT IN ('SYS','SYSTEM','DBSNMP','OUTLN') "
            "ORDER BY 1");
  EXPECT_TRUE(OraKeysStatement().contains("CONS.CONSTRAINT_TYPE = 'P'"));
  EXPECT_TRUE(OraTriggersStatement().contains("TRIGGERING_EVENT = 'INSERT'"));
  // Fixes the number of values to bind: two for each of these statements.
  for (const QString& s : {OraDefaultsStatement(), OraKeysStatement(), OraColumnsStatement(),
                           OraUniqueIndexColumnsStatement(), OraIdentityStatement(),
                           OraTriggersStatement()}) {
    EXPECT_EQ(s.count('?'), 2) << s.toStdString();
  }
  // The result begins with the start marker itself and stops before the end marker, keeping the
  // blank in front of it.
  EXPECT_EQ(TextBetween("x BEFORE EACH ROW IS a END BEFORE EACH ROW y", "BEFORE EACH ROW IS",
                        "END BEFORE EACH ROW"),
            "BEFORE EACH ROW IS a ");
  // An end marker that stands only before the start marker doesn't count, so the result is empty
  // and not a reversed range.
  EXPECT_EQ(TextBetween("END BEFORE EACH ROW then BEFORE EACH ROW IS", "BEFORE EACH ROW IS",
                        "END BEFORE EACH ROW"),
            "");
}

namespace {

// The common starting rows; tests copy them and change one thing. A column is name, type, length
// in bytes, precision, scale and nullable, where a null precision or scale means the type has
// none.
TOraRows OrdersRows() {
  TOraRows r;
  r.Columns = {{"ID", "NUMBER", 22, QVariant(10), QVariant(0), false},
               {"NAME", "VARCHAR2", 40, QVariant(), QVariant(), true},
               {"PRICE", "NUMBER", 22, QVariant(10), QVariant(2), true}};
  r.Defaults = {{"NAME", "'x'"}};
  r.KeyColumns = {"ID"};
  // The index behind the primary key; having ID as its one column fits the Unique mark checked
  // below.
  r.UniqueIndexColumns = {{"PK_ORDERS", "ID"}};
  return r;
}

}  // namespace

TEST(OracleReader, NumberPrecisionScaleAndDefaults) {
  const TSchemaTable t = BuildOracleTable("ORDERS", 110000, '"', OrdersRows());
  EXPECT_EQ(t.Field("PRICE")->Size, 10);  // NUMBER(10,2), not its 22 bytes
  EXPECT_EQ(t.Field("PRICE")->Scale, 2);
  EXPECT_EQ(t.Field("ID")->Scale, 0);
  EXPECT_EQ(t.Field("NAME")->Size, 40);
  EXPECT_EQ(t.Field("NAME")->DbDefault, "'x'");
  EXPECT_TRUE(t.Field("NAME")->DbHasDefault);
  EXPECT_FALSE(t.Field("PRICE")->DbHasDefault);
}

TEST(OracleReader, TriggerSequenceMakesAutoIncrement) {
  TOraRows r = OrdersRows();
  // A row trigger that assigns a sequence's NEXTVAL to the key column is how a table counts up
  // without an identity. The sequence expression then becomes the column's DefaultValue.
  r.Triggers = {{"BEFORE EACH ROW", "BEGIN\n  :NEW.ID := ORDERS_SEQ.NEXTVAL;\nEND;"}};
  const TSchemaTable t = BuildOracleTable("ORDERS", 110200, '"', r);
  EXPECT_EQ(t.PKField, "ID");
  const TSchemaField* id = t.Field("ID");
  // NUMBER(10,0) has no decimals but can exceed 32 bits, so it becomes adBigInt. PRICE with scale
  // 2 becomes adNumeric.
  EXPECT_EQ(id->ADODataType, adBigInt);
  EXPECT_TRUE(id->Unique);
  EXPECT_TRUE(id->AutoIncrement);
  EXPECT_TRUE(id->ReadOnly);
  EXPECT_EQ(id->DefaultValue.toString(), "ORDERS_SEQ.NEXTVAL");
  EXPECT_EQ(id->ADOAttributes, 0);
  EXPECT_EQ(t.Field("PRICE")->ADODataType, adNumeric);
  EXPECT_EQ(t.Field("NAME")->ADOAttributes, adFldUpdatable | adFldNullable);
  // The Oracle default keeps its single quotes, unlike the SQL Server one, which is rewritten with
  // double quotes.
  EXPECT_EQ(t.Field("NAME")->DefaultValue.toString(), "'x'");

  TOraRows compound = OrdersRows();
  // A compound trigger has several sections, and only BEFORE EACH ROW can fill the key. The
  // s2.nextval in the statement section is a decoy assigned to a variable. The column is also
  // written in lower-case :new with a quoted name, which has to match ID all the same.
  compound.Triggers = {{"COMPOUND",
                        "COMPOUND TRIGGER\nBEFORE STATEMENT IS BEGIN x := s2.nextval; END BEFORE "
                        "STATEMENT;\nBEFORE EACH ROW IS\nBEGIN\n:new.\"ID\" := S1.nextval;\nEND "
                        "BEFORE EACH ROW;\nEND;"}};
  const TSchemaField* cid = BuildOracleTable("ORDERS", 110200, '"', compound).Field("ID");
  EXPECT_TRUE(cid->AutoIncrement);
  EXPECT_EQ(cid->DefaultValue.toString(), "S1.nextval");
}

TEST(OracleReader, IdentityOnlyFromTwelveAndOnlyForOneColumnKeys) {
  TOraRows r = OrdersRows();
  r.IdentityColumns = {"ID"};
  // Identity columns came with Oracle 12.1, so the same rows count for 120100 and are ignored for
  // 110200.
  EXPECT_TRUE(BuildOracleTable("ORDERS", 120100, '"', r).Field("ID")->AutoIncrement);
  EXPECT_FALSE(BuildOracleTable("ORDERS", 110200, '"', r).Field("ID")->AutoIncrement);
  TOraRows two = r;
  two.KeyColumns = {"ID", "NAME"};
  // Columns[1] is NAME. Primary key columns can't be null in Oracle, so the mark has to change
  // along with the key.
  two.Columns[1].Nullable = false;
  const TSchemaTable t = BuildOracleTable("ORDERS", 120100, '"', two);
  EXPECT_EQ(t.PKField, "ID,NAME");
  // An identity within a two-column key isn't taken as auto-increment here, although the version
  // allows identities.
  EXPECT_FALSE(t.Field("ID")->AutoIncrement);
  // NAME is NOT NULL now and ends up required, even though Defaults still holds 'x' for it.
  EXPECT_TRUE(t.Field("NAME")->Required);
}

TEST(ServerKinds, UnreachableSqlServerAndMissingOracleDriverFillError) {
  TSchemaEngine ms;
  ms.SetServerType("Microsoft SQL Server");
  // Port 1 is used so that no server is expected to answer. The test needs the failure to end up
  // in Error() with the server's name in it.
  ms.LoadDb("127.0.0.1", "db", "sa", "x", 1);
  EXPECT_TRUE(ms.Error().contains("SQL Server")) << ms.Error().toStdString();
  EXPECT_FALSE(ms.DataModule()->Connected());
  // The quote character follows from the server type, so it is known without a connection.
  EXPECT_EQ(ms.QuoteChr(), QChar('['));
  TSchemaEngine ora;
  ora.SetServerType("Oracle");
  // Host, port and SID travel together in the first argument, and the port argument is left at 0.
  // The second argument, a database name for other servers, ends up in Schema.
  ora.LoadDb("db.example:1521:ORCL", "HR", "scott", "tiger", 0);
  EXPECT_TRUE(ora.Error().contains("Oracle")) << ora.Error().toStdString();
  EXPECT_EQ(ora.Schema, "HR");  // the owner whose objects are listed
}

TEST(AccessEngine, FileNameIsDataInTheConnectionString) {
  TSchemaEngine e;
  e.SetServerType("ACCESS");
  // A ";" in the file name would otherwise end the Data Source part early.
  const QString path = "/nonexistent/a;Provider=x;b.ACCDB";
  e.LoadDb(path, "any", "", "", 0);
  // Finding the whole path in the message shows it wasn't cut at the first semicolon.
  EXPECT_TRUE(e.Error().contains(path)) << e.Error().toStdString();
  EXPECT_TRUE(e.Error().contains("does not exist")) << e.Error().toStdString();
  // After a failed load the list is empty, while the quote character is still set from the server
  // type.
  EXPECT_TRUE(e.TableList().empty());
  EXPECT_EQ(e.QuoteChr(), QChar('['));
}
