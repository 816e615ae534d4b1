// SQL Server through FreeTDS's ODBC driver on the data module's connection.
#include <sql.h>
#include <sqlext.h>

#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/odbcbuilders.h"
#include "libs/schemaengine/readers.h"
#include "libs/schemaengine/sqlrules.h"
#include "libs/schemaengine/typemaps.h"

namespace {

// Throws when there is no data module or it has no open connection, so callers can use the
// returned handle without a null test.
void* Dbc(const TReadContext& C) {
  void* d = C.Dm ? C.Dm->OdbcConnection() : nullptr;
  if (!d) throw EDatabaseError("No SQL Server database is open");
  return d;
}

// Tells the types whose described size is a length in characters or bytes; MsColumnOf keeps that
// size as FieldSize for these alone.
bool IsCharOrBinary(int t) {
  switch (t) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR: case SQL_WCHAR: case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR: case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
      return true;
    default:
      return false;
  }
}

}  // namespace

QString MsDatabaseListStatement() {
  return "select name from sys.databases WHERE name NOT IN ('master', 'tempdb', 'model', 'msdb') "
         "ORDER BY name";
}

// Both forms hold two placeholders, so the caller binds two values either way: the schema or the
// bracketed table name first, then the plain table name.
QString MsColumnCatalogStatement(bool WithSchema) {
  // Without a schema the table is the one its bracketed name (the first parameter) resolves
  // to, as in the statement that read its columns: the user's default schema, else dbo.
  return QStringLiteral(
             "SELECT c.COLUMN_NAME, c.DATA_TYPE, c.IS_NULLABLE, c.COLUMN_DEFAULT FROM "
             "INFORMATION_SCHEMA.TABLES t, INFORMATION_SCHEMA.COLUMNS c WHERE t.TABLE_NAME = "
             "c.TABLE_NAME AND t.TABLE_SCHEMA = c.TABLE_SCHEMA AND t.TABLE_CATALOG = "
             "c.TABLE_CATALOG AND t.TABLE_SCHEMA = %1 AND t.TABLE_NAME = ? ORDER BY "
             "c.ORDINAL_POSITION")
      .arg(WithSchema ? "?" : "OBJECT_SCHEMA_NAME(OBJECT_ID(?))");
}

// Works only on its arguments and asks the server nothing. The described columns set the fields
// and their order; index and catalog rows are matched to them by exact, case-sensitive name.
TSchemaTable BuildSqlServerTable(const QString& AName, const QString& Schema, bool Custom,
                                 const QString& ServerType, const std::vector<TMsColumn>& Columns,
                                 const std::vector<TMsIndex>& Indexes,
                                 const std::vector<TMsIndexColumn>& IndexColumns,
                                 const std::vector<TMsCatalogRow>& Catalog) {
  TSchemaTable table;
  table.Name = AName;
  if (!Schema.isEmpty()) table.Schema = Schema;
  table.TableType = Custom ? "CUSTOMVIEW" : "TABLE";
  QStringList keys;
  for (const TMsColumn& c : Columns) {
    TSchemaField f;
    f.Name = c.Name;
    f.ADODataType = MsTypeNameToAdoType(c.TypeName, c.IsMemo, c.IsWideMemo);
    f.NativeDataType = f.ADODataType;
    f.Size = c.FieldSize;
    // A type without a length takes its byte size instead: an int with FieldSize 0 and LayerSize 4
    // gets Size 4. Long columns are left at 0.
    if (f.Size == 0 && !c.IsLong && c.LayerSize > 0) f.Size = c.LayerSize;
    // Must come after the byte size, which it replaces: a decimal(10,2) ends with Size 10 and
    // Scale 2.
    if (c.Precision > 0) f.Size = c.Precision;
    f.Scale = c.Scale;
    f.IsPrimaryKey = c.Key;
    if (c.Key) keys << f.Name;
    f.AutoIncrement = c.AutoInc;
    f.ADOAttributes = adFldIsNullable;
    if (c.Updatable && !c.ReadOnly) f.ADOAttributes |= adFldUpdatable;
    f.Required = c.Required;
    if (f.Required) f.ADOAttributes &= ~adFldIsNullable;
    f.ReadOnly = c.ReadOnly;
    for (const TMsIndex& index : Indexes) {
      if (!index.Unique) continue;
      int count = 0;
      bool hasColumn = false;
      for (const TMsIndexColumn& ic : IndexColumns) {
        if (ic.IndexName != index.Name) continue;
        ++count;
        if (ic.ColumnName == f.Name) hasColumn = true;
      }
      // Only a unique index on this column alone makes it unique; with one on (A, B) the count is
      // 2 and neither column is. The break keeps a later composite index from resetting the flag.
      if (hasColumn) {
        f.Unique = count == 1;
        if (f.Unique) break;
      }
    }
    if (!Custom) {
      for (const TMsCatalogRow& r : Catalog) {
        if (r.ColumnName != f.Name) continue;
        f.DataTypeName = r.DataType;
        // The catalog's type name replaces the one the driver described, and the default below is
        // normalized for the type found here.
        f.ADODataType = MsTypeNameToAdoType(r.DataType, c.IsMemo, c.IsWideMemo);
        f.NativeDataType = f.ADODataType;
        const QString d = r.ColumnDefault.toString();
        f.DefaultValue = NormalizeDefault(d, f.ADODataType, ServerType, true);
        // The null test keeps a column without a default apart from one whose default text is
        // empty, since both give an empty string in d.
        f.SetDbDefault(!r.ColumnDefault.isNull(), d);
        // A GUID key with a default such as (newid()) is filled by the server, so it counts as
        // auto-increment and its normalized default is dropped. This has to follow the
        // NormalizeDefault assignment.
        if (f.IsPrimaryKey && f.ADODataType == adGUID && d.contains("newid()", Qt::CaseInsensitive)) {
          f.AutoIncrement = true;
          f.DefaultValue = QString();
        }
        break;
      }
    }
    table.Fields.push_back(std::move(f));
  }
  // The key names stand in column order, which can differ from their order within the primary key.
  if (!Custom) table.PKField = CommaText(keys);
  return table;
}

TMsColumn MsColumnOf(const TOdbcColumn& D, bool Custom, const QStringList& KeyNames) {
  TMsColumn c;
  c.Name = D.Name;
  c.TypeName = D.TypeName;
  // The driver's type name can carry the identity property: "int identity" loses 9 characters, the
  // space included, and becomes "int".
  if (c.TypeName.endsWith(" identity", Qt::CaseInsensitive)) c.TypeName.chop(9);
  c.IsMemo = D.SqlType == SQL_LONGVARCHAR;
  c.IsWideMemo = D.SqlType == SQL_WLONGVARCHAR;
  c.IsLong = D.SqlType == SQL_LONGVARCHAR || D.SqlType == SQL_WLONGVARCHAR ||
             D.SqlType == SQL_LONGVARBINARY;
  c.FieldSize = IsCharOrBinary(D.SqlType) && !c.IsLong ? D.Size : 0;
  c.LayerSize = D.OctetLength;
  if (D.SqlType == SQL_DECIMAL || D.SqlType == SQL_NUMERIC) {
    c.Precision = int(D.Size);
    c.Scale = D.Scale;
  }
  // The base column name is preferred because the key names come from the table itself; the result
  // name serves when the driver gives none.
  c.Key = !Custom && KeyNames.contains(D.BaseColumn.isEmpty() ? D.Name : D.BaseColumn);
  c.AutoInc = D.AutoUnique;
  // Only an explicit read-only answer clears this, so a column whose updatability is unknown
  // counts as updatable.
  c.Updatable = D.Updatable != SQL_ATTR_READONLY;
  c.ReadOnly = D.Updatable == SQL_ATTR_READONLY;
  // Unknown nullability leaves the column not required.
  c.Required = D.Nullable == SQL_NO_NULLS;
  return c;
}

// DatabaseName only selects the mode: blank lists databases, anything else lists the tables and
// views the connection's driver reports. The name itself is not passed on.
void LoadSqlServerList(const TReadContext& C, const QString& DatabaseName, TListResult& Out) {
  TOdbcStatement st(Dbc(C));
  if (DatabaseName.trimmed().isEmpty()) {
    for (const auto& row : st.Query(MsDatabaseListStatement())) Out.Databases << RowText(row, 0);
    return;
  }
  for (const auto& row : st.Tables(C.Schema, {}, "TABLE,VIEW")) {
    // The schema is a search pattern to the driver ("_" matches any character).
    if (!C.Schema.isEmpty() && !SameName(RowText(row, 1), C.Schema)) continue;
    TSchemaTableInfo t;
    t.Schema = RowText(row, 1);
    t.Name = RowText(row, 2);
    t.TableType = RowText(row, 3) == "VIEW" ? 2 : 1;
    Out.Tables.push_back(t);
  }
}

TSchemaTable GetSqlServerTable(const TReadContext& C, const QString& AName, const QString& ASQL) {
  void* dbc = Dbc(C);
  const bool custom = !ASQL.isEmpty();
  const QChar q = C.Quote.isNull() ? QChar('[') : C.Quote;
  // WHERE 1=0 yields the column descriptions without fetching a row.
  const QString sql =
      custom ? CustomViewStatement(ASQL, false)
             : "SELECT * FROM " + (C.Schema.isEmpty() ? QString() : QuoteName(C.Schema, q) + ".") +
                   QuoteName(AName, q) + " WHERE 1=0";
  TOdbcStatement st(dbc);
  const std::vector<TOdbcColumn> described = st.Describe(sql);
  QStringList keyNames;
  std::vector<TMsIndex> indexes;
  std::vector<TMsIndexColumn> indexColumns;
  std::vector<TMsCatalogRow> catalog;
  if (!custom) {
    for (const auto& row : st.PrimaryKeys(C.Schema, AName)) keyNames << RowText(row, 3);
    for (const auto& row : st.Statistics(C.Schema, AName)) {
      // Statistics also returns a row about the table itself, which has a null index name. The
      // size test covers the highest position read below, 8.
      if (row.size() < 9 || row[5].isNull()) continue;
      const QString name = RowText(row, 5);
      bool known = false;
      for (const TMsIndex& i : indexes) known = known || i.Name == name;
      // An index gives one row per column, so it is entered once while each of its columns is
      // recorded. Position 3 is the non-unique flag, hence "0" means unique.
      if (!known) indexes.push_back({name, RowText(row, 3) == "0"});
      indexColumns.push_back({name, RowText(row, 8)});
    }
    // OBJECT_ID parses its argument as a name, so the table is bracketed here whatever quote
    // character the context sets; the second value is compared with TABLE_NAME and stays bare.
    const QStringList params{C.Schema.isEmpty() ? QuoteName(AName, '[') : C.Schema, AName};
    for (const auto& row : st.Query(MsColumnCatalogStatement(!C.Schema.isEmpty()), params)) {
      catalog.push_back({RowText(row, 0), RowText(row, 1), RowText(row, 2), row.size() > 3 ? row[3] : QVariant()});
    }
  }
  std::vector<TMsColumn> cols;
  for (const TOdbcColumn& d : described) cols.push_back(MsColumnOf(d, custom, keyNames));
  return BuildSqlServerTable(AName, C.Schema, custom, C.ServerType, cols, indexes, indexColumns,
                             catalog);
}
