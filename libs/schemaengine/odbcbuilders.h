#pragma once
// The ODBC-based readers split in two: fetching the metadata rows from the driver, and
// building the table from those rows. The builders here are pure, so they are tested on
// recorded rows of servers that are not at hand (SQL Server, Oracle, Access).
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "libs/schemaengine/odbcmeta.h"
#include "libs/schemaengine/tschematable.h"

// --- ADO reader (Access and ODBC) ---
struct TAdoIndexRow {
  QVariant IndexName;   // null: no index (statistics rows)
  QString TableName;
  bool Unique = false;
  QVariant PrimaryKey;  // null when the source does not say
  QString ColumnName;
};
// What the column catalog (SQLColumns) says of one column of a table.
struct TOdbcCatalogColumn {
  bool Nullable = true;
  QString TypeName;         // the declared type
  bool HasDefault = false;  // COLUMN_DEF is not null
  QString Default;
};
// ADO's field attributes for a described column, as ADO's ODBC provider sets them.
int AdoFieldAttributes(const TOdbcColumn& Column, bool KeyColumn);
// Catalog: for a table, column name to its catalog row; KeyColumns parallel to Columns.
// IsView: a listed view, whose columns the database numbers not (whatever the driver says).
TSchemaTable BuildAdoTable(const QString& AName, const QString& Schema, bool Custom, bool IsAccess,
                           const std::vector<TOdbcColumn>& Columns,
                           const std::vector<bool>& KeyColumns,
                           const QHash<QString, TOdbcCatalogColumn>& Catalog,
                           const std::vector<TAdoIndexRow>& IndexRows, bool IsView = false);

// --- SQL Server ---
struct TMsColumn {
  QString Name;
  QString TypeName;      // the server's type name of the result column
  bool IsMemo = false;   // delivered as a long text
  bool IsWideMemo = false;
  bool IsLong = false;   // a (max) or long column
  qint64 FieldSize = 0;  // the data set field's size (0 for numbers and dates)
  qint64 LayerSize = 0;  // the layer's size in bytes
  int Precision = 0, Scale = 0;  // of a decimal or numeric column, else 0
  bool Key = false, AutoInc = false, Updatable = false, ReadOnly = false, Required = false;
};
struct TMsIndex {
  QString Name;
  bool Unique = false;
};
struct TMsIndexColumn {
  QString IndexName, ColumnName;
};
struct TMsCatalogRow {
  QString ColumnName, DataType, IsNullable;
  QVariant ColumnDefault;
};
// The column catalog of one table: names and schema are bound ("?") parameters, and the
// join includes the schema, so same-named tables in two schemas never mix. Parameters: the
// schema (without one: the bracketed table name) and the table name.
QString MsColumnCatalogStatement(bool WithSchema);
QString MsDatabaseListStatement();
// A result column as the driver describes it, in the reader's terms; KeyNames are the
// table's primary-key columns.
TMsColumn MsColumnOf(const TOdbcColumn& D, bool Custom, const QStringList& KeyNames);
TSchemaTable BuildSqlServerTable(const QString& AName, const QString& Schema, bool Custom,
                                 const QString& ServerType, const std::vector<TMsColumn>& Columns,
                                 const std::vector<TMsIndex>& Indexes,
                                 const std::vector<TMsIndexColumn>& IndexColumns,
                                 const std::vector<TMsCatalogRow>& Catalog);

// --- Oracle ---
struct TOraColumnRow {
  QString ColumnName, DataType;
  qint64 DataLength = 0;
  QVariant DataPrecision, DataScale;  // null when the catalog holds null
  bool Nullable = true;
};
struct TOraTriggerRow {
  QString TriggerType, TriggerBody;
};
struct TOraIndexColumn {
  QString IndexName, ColumnName;
};
struct TOraRows {
  std::vector<TOraColumnRow> Columns;
  QHash<QString, QString> Defaults;       // COLUMN_NAME to DATA_DEFAULT
  QStringList KeyColumns;                 // primary-key columns in position order
  QStringList IdentityColumns;
  std::vector<TOraTriggerRow> Triggers;
  std::vector<TOraIndexColumn> UniqueIndexColumns;
};
QString OraDefaultsStatement();
QString OraKeysStatement();
QString OraColumnsStatement();
QString OraUniqueIndexColumnsStatement();
QString OraIdentityStatement();
QString OraTriggersStatement();
QString OraUserListStatement();
// TextBetween: from the first marker up to the second; empty unless both occur in order.
QString TextBetween(const QString& Text, const QString& From, const QString& To);
TSchemaTable BuildOracleTable(const QString& AName, int ServerVersion, QChar Quote,
                              const TOraRows& Rows);
