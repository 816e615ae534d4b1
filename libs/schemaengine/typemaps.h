#pragma once
// Maps from each database's own type description to ADO data type codes. Pure functions.
#include <QString>

#include "libs/schemaengine/adotypes.h"

// A MySQL result column (protocol type code, flags, length) to an ADO code.
int MySqlTypeToAdoType(int TypeCode, bool IsUnsigned, bool IsBinary, qint64 Length);
// A MySQL type name (or a type code as decimal text) to the protocol's type code.
int MySqlTypeNameToCode(const QString& Name);
// A tunnel field's MySQL type name, unsigned flag and size to an ADO code.
int MySqlTypeNameToAdoType(const QString& Name, bool IsUnsigned, qint64 Size);
int PgTypeNameToAdoType(const QString& Name);
// A PostgreSQL column's type to an ADO code, never adEmpty. TypType is pg_type.typtype; a
// domain ("d") is read as its base type, so the caller passes BaseName for it. An enum ("e")
// is text (adVarChar, as a MySQL ENUM). Every type the name map does not know (arrays,
// composite and range types, int2vector, tsvector, ...) has no ADO equivalent and is read as
// its text form: adVarWChar.
int PgColumnTypeToAdoType(const QString& Name, const QString& TypType, const QString& BaseName);
// Precision and scale are null when the metadata row holds null.
int OraTypeToAdoType(const QString& Name, bool PrecisionNull, int Precision, bool ScaleNull,
                     int Scale);
QString MsTypeCodeToName(int Code);
// IsMemo/IsWideMemo: the data set field is a (wide) long text field.
int MsTypeNameToAdoType(const QString& Name, bool IsMemo, bool IsWideMemo);
int FieldTypeToAdoType(TFieldType Type);
// An ODBC SQL type (SQL_* code) to an ADO code, as the ODBC provider of ADO classes it.
int OdbcTypeToAdoType(int SqlType, bool IsUnsigned);
// The data set field type a SQLite declared column type gives (SQLite's affinity rules,
// with the text types wide because connections use Unicode).
TFieldType SqliteDeclTypeToFieldType(const QString& DeclType);
// SQLite's storage class code by affinity (1 integer, 2 real, 3 text, 4 blob, 5 numeric).
int SqliteAffinityCode(const QString& DeclType);
