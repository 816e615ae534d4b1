#pragma once
// The PostgreSQL catalog statements by server version, with their bound parameters ($n).
#include <QString>
#include <QStringList>

struct TPgStatement {
  QString Sql;
  QStringList Params;
};

// Tables, views and (from 9.4) materialized views; SchemaFilter is a comma list of schemas.
TPgStatement PgTableListStatement(int Version, const QString& SchemaFilter);
// The oid of a table, view or materialized view by name and schema.
TPgStatement PgTableOidStatement(int Version, const QString& Name, const QString& Schema);
// Oids of every table, view and materialized view outside the system schemas.
TPgStatement PgTableOidsStatement(int Version);
// Defaults, keys and columns of one table, or (Oid an array literal "{1,2}", Many true) of
// several in one statement; each row ends with the table's oid ("relid"). Keys come in each
// key's own column order; defaults and columns in no order. A generated column's expression is
// not among the defaults.
TPgStatement PgDefaultsStatement(int Version, const QString& Oid, bool Many = false);
TPgStatement PgKeysStatement(int Version, const QString& Oid, bool Many = false);
TPgStatement PgColumnsStatement(int Version, const QString& Oid, bool Many = false);
// Not null, default and identity of the columns of a table a result column comes from.
TPgStatement PgOriginColumnsStatement(int Version, unsigned TableOid);
// A column's size from its type name, length and type modifier (numeric: the precision).
qint64 PgColumnSize(const QString& TypeName, int AttLen, int TypMod);
// numeric's scale from its type modifier; 0 for every other type.
int PgColumnScale(const QString& TypeName, int TypMod);
