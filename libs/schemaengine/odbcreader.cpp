// Access and ODBC sources through the data module's ODBC connection ("ADOConnection1").
#include <sql.h>
#include <sqlext.h>

#include <QSet>

#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/odbcbuilders.h"
#include "libs/schemaengine/readers.h"
#include "libs/schemaengine/sqlrules.h"
#include "libs/schemaengine/typemaps.h"

namespace {

bool IsLongSqlType(int t) { return t == SQL_LONGVARCHAR || t == SQL_WLONGVARCHAR || t == SQL_LONGVARBINARY; }
bool IsVariableSqlType(int t) {
  return t == SQL_VARCHAR || t == SQL_WVARCHAR || t == SQL_VARBINARY || IsLongSqlType(t);
}

void* AdoDbc(const TReadContext& C) {
  void* d = C.Dm ? C.Dm->AdoOdbcConnection() : nullptr;
  if (!d) throw EDatabaseError("No ODBC connection is open");
  return d;
}

}  // namespace

int AdoFieldAttributes(const TOdbcColumn& Column, bool KeyColumn) {
  int a = 0;
  if (Column.Nullable != SQL_NO_NULLS) a |= adFldIsNullable | adFldMayBeNull;
  if (!IsVariableSqlType(Column.SqlType)) a |= adFldFixed;
  if (IsLongSqlType(Column.SqlType)) a |= adFldLong;
  if (Column.Updatable == SQL_ATTR_WRITE) a |= adFldUpdatable;
  if (Column.Updatable == SQL_ATTR_READWRITE_UNKNOWN) a |= adFldUnknownUpdatable;
  if (KeyColumn) a |= adFldKeyColumn;
  return a;
}

void LoadOdbcList(const TReadContext& C, const QString& DatabaseName, TListResult& Out) {
  (void)DatabaseName;
  TOdbcStatement st(AdoDbc(C));
  for (const auto& row : st.Tables({}, {}, {})) {
    const QString type = RowText(row, 3);
    // psqlODBC calls a materialized view "MATVIEW"; it is read as a view.
    const bool view = type == "VIEW" || type == "MATVIEW" || type == "MATERIALIZED VIEW";
    if (type != "TABLE" && type != "LINK" && !view) continue;
    const QString schema = RowText(row, 1);
    if (!C.Schema.isEmpty() && schema != C.Schema) continue;
    TSchemaTableInfo t;
    t.Schema = schema;
    t.Name = RowText(row, 2);
    t.TableType = view ? 2 : 1;
    Out.Tables.push_back(t);
  }
}

TSchemaTable BuildAdoTable(const QString& AName, const QString& Schema, bool Custom, bool IsAccess,
                           const std::vector<TOdbcColumn>& Columns,
                           const std::vector<bool>& KeyColumns,
                           const QHash<QString, TOdbcCatalogColumn>& Catalog,
                           const std::vector<TAdoIndexRow>& IndexRows, bool IsView) {
  TSchemaTable table;
  table.Name = AName;
  if (!Schema.isEmpty()) table.Schema = Schema;
  table.TableType = Custom ? "CUSTOMVIEW" : "TABLE";
  for (size_t i = 0; i < Columns.size(); ++i) {
    const TOdbcColumn& c = Columns[i];
    const bool key = i < KeyColumns.size() && KeyColumns[i];
    TSchemaField f;
    f.Name = c.Name;
    f.ADODataType = OdbcTypeToAdoType(c.SqlType, c.Unsigned);
    f.NativeDataType = f.ADODataType;
    f.Size = c.Size;
    if (c.SqlType == SQL_DECIMAL || c.SqlType == SQL_NUMERIC) f.Scale = c.Scale;
    f.DataTypeName = c.TypeName;
    f.ADOAttributes = AdoFieldAttributes(c, key);
    f.AutoIncrement = c.AutoUnique && !IsView;
    f.IsPrimaryKey = key;
    f.ReadOnly = f.AutoIncrement;
    // A bit, not a sum: the driver may have marked the column updatable already.
    if (!f.ReadOnly) f.ADOAttributes |= adFldUpdatable;
    if (!Custom && Catalog.contains(f.Name)) {
      const TOdbcCatalogColumn& k = Catalog[f.Name];
      f.Required = !k.Nullable;
      // The catalog's NOT NULL outweighs a driver that describes every result column as
      // nullable (SQLite's).
      if (f.Required) f.ADOAttributes &= ~adFldNullable;
      // A driver may describe a result column without its declared type (SQLite's).
      if (!k.TypeName.isEmpty()) f.DataTypeName = k.TypeName;
      // A driver that maps numeric(8,2) to a floating type (SQLite's) keeps the scale in the
      // declared type only.
      if (f.Scale == 0) f.Scale = DeclaredSizeAndScale(k.TypeName).second;
      f.SetDbDefault(k.HasDefault, k.Default);
    }
    table.Fields.push_back(std::move(f));
  }
  if (Custom) return table;

  QStringList keys;
  QString current;
  bool open = false, unique = false;
  int columns = 0;
  QString firstColumn;
  const auto close = [&] {
    if (open && columns == 1 && unique) {
      for (TSchemaField& f : table.Fields) {
        if (f.Name == firstColumn) f.Unique = true;
      }
    }
  };
  for (const TAdoIndexRow& r : IndexRows) {
    if (r.IndexName.isNull() || r.TableName != AName) continue;
    const QString name = r.IndexName.toString();
    if (!open || name != current) {
      close();
      open = true;
      current = name;
      columns = 0;
      unique = false;
      firstColumn.clear();
    }
    unique = r.Unique;
    const bool primary = r.PrimaryKey.isNull() ? (IsAccess && name == "PrimaryKey")
                                               : r.PrimaryKey.toBool();
    if (primary && !r.ColumnName.isEmpty() && !keys.contains(r.ColumnName)) {
      keys << r.ColumnName;
      if (IsAccess) {
        for (TSchemaField& f : table.Fields) {
          if (f.Name == r.ColumnName) f.IsPrimaryKey = true;
        }
      }
    }
    if (!r.ColumnName.isEmpty()) {
      if (columns == 0) firstColumn = r.ColumnName;
      ++columns;
    }
  }
  close();
  table.PKField = CommaText(keys);
  return table;
}

TSchemaTable GetAdoTable(const TReadContext& C, const QString& AName, const QString& ASQL) {
  void* dbc = AdoDbc(C);
  const bool custom = !ASQL.isEmpty();
  // Without a quote character of its own the source's driver says how to quote.
  const QChar q = C.Quote.isNull() ? OdbcIdentifierQuote(dbc) : C.Quote;
  QString sql;
  if (custom) {
    sql = CustomViewStatement(ASQL, false);
  } else {
    sql = "SELECT * FROM " + (C.Schema.isEmpty() ? QString() : QuoteName(C.Schema, q) + ".") +
          QuoteName(AName, q) + " WHERE 1=0";
  }
  QHash<QString, TOdbcCatalogColumn> catalog;
  std::vector<TAdoIndexRow> indexRows;
  QStringList tableKeys;
  if (!custom) {
    TOdbcStatement st(dbc);
    const bool mariaDb = OdbcDbmsName(dbc).startsWith("MariaDB", Qt::CaseInsensitive);
    for (const auto& row : st.Columns(C.Schema, AName)) {
      // The names are search patterns to the driver ("_" matches any character): only the
      // rows of this very table count.
      if (!SameName(RowText(row, 2), AName) ||
          (!C.Schema.isEmpty() && !SameName(RowText(row, 1), C.Schema))) {
        continue;
      }
      const QString name = RowText(row, 3);
      // NULLABLE is the column every driver fills (psqlODBC leaves IS_NULLABLE null);
      // IS_NULLABLE only decides where NULLABLE says "unknown".
      const QString nullable = RowText(row, 10);
      bool isNullable = nullable == "0"   ? false
                        : nullable == "1" ? true
                                          : RowText(row, 17) != "NO";
      const bool hasDefault = row.size() > 12 && !row[12].isNull();
      // MariaDB's driver calls every TIMESTAMP nullable (the old rule that a NULL stores the
      // time); its catalog writes a nullable column's default as NULL, so a TIMESTAMP
      // without any default is NOT NULL.
      if (mariaDb && isNullable && !hasDefault && RowText(row, 5).compare("TIMESTAMP", Qt::CaseInsensitive) == 0) {
        isNullable = false;
      }
      if (!catalog.contains(name)) {
        catalog.insert(name, {isNullable, RowText(row, 5), hasDefault, RowText(row, 12)});
      }
    }
    TOdbcRows pk, stats;
    try {
      pk = st.PrimaryKeys(C.Schema, AName);
    } catch (const EDatabaseError&) {
      // a driver without key lists: no key rows
    }
    try {
      stats = st.Statistics(C.Schema, AName);
    } catch (const EDatabaseError&) {
    }
    QString pkName;
    for (const auto& row : pk) {
      tableKeys << RowText(row, 3);
      if (pkName.isEmpty()) pkName = RowText(row, 5);
    }
    bool pkListed = false;
    for (const auto& row : stats) {
      if (!pkName.isEmpty() && RowText(row, 5) == pkName) pkListed = true;
    }
    if (!pkListed) {
      for (const QString& k : tableKeys) {
        indexRows.push_back({pkName.isEmpty() ? QStringLiteral("PRIMARY KEY") : pkName, AName,
                             true, true, k});
      }
    }
    for (const auto& row : stats) {
      TAdoIndexRow r;
      r.IndexName = row.size() > 5 ? row[5] : QVariant();
      r.TableName = RowText(row, 2);
      r.Unique = RowText(row, 3) == "0";
      if (!pkName.isEmpty() && RowText(row, 5) == pkName) r.PrimaryKey = true;
      r.ColumnName = RowText(row, 8);
      indexRows.push_back(r);
    }
  }
  TOdbcStatement st(dbc);
  std::vector<TOdbcColumn> cols = st.Describe(sql);
  // On SQLite an INTEGER PRIMARY KEY of one column is the rowid: numbered by the database,
  // though the driver does not say so.
  if (!custom && tableKeys.size() == 1 && OdbcDbmsName(dbc).startsWith("SQLite", Qt::CaseInsensitive)) {
    for (TOdbcColumn& c : cols) {
      const QString base = c.BaseColumn.isEmpty() ? c.Name : c.BaseColumn;
      if (SameName(base, tableKeys.first()) &&
          catalog.value(base).TypeName.compare("INTEGER", Qt::CaseInsensitive) == 0) {
        c.AutoUnique = true;
      }
    }
  }
  std::vector<bool> keyCols;
  for (const TOdbcColumn& c : cols) {
    const QString base = c.BaseColumn.isEmpty() ? c.Name : c.BaseColumn;
    keyCols.push_back(!custom && tableKeys.contains(base));
  }
  return BuildAdoTable(AName, C.Schema, custom, C.Kind.IsAccess, cols, keyCols, catalog,
                       indexRows, C.IsView);
}
