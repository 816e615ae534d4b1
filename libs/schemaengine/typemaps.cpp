/*
 * Translates the column types of each server kind, given as names or numeric codes, into ADO type
 * codes. The functions are plain lookups that keep no changing state and do not depend on call
 * order. MySQL can be entered by code or by name, and both ways share one helper for the codes
 * they treat alike. SQLite declarations become a TFieldType first, which FieldTypeToAdoType can
 * carry on to ADO. An unknown type mostly ends as adEmpty, but the MySQL name map and the
 * PostgreSQL column map have fallbacks of their own.
 */
#include "libs/schemaengine/typemaps.h"

#include <QHash>

namespace {

// The codes both MySQL maps read alike; -1 where they differ.
int MySqlCommonAdoType(int Code, bool IsUnsigned) {
  switch (Code) {
    case 0:
    case 246: return adNumeric;
    case 1: return IsUnsigned ? adUnsignedTinyInt : adTinyInt;
    case 2: return IsUnsigned ? adUnsignedSmallInt : adSmallInt;
    case 3:
    case 9: return IsUnsigned ? adUnsignedInt : adInteger;
    case 4: return adSingle;
    case 5: return adDouble;
    // Also the end of every unknown MySQL type name: MySqlTypeNameToCode("json") gives 6, so the
    // name map answers adVariant, not adEmpty.
    case 6: return adVariant;
    case 7:
    case 12: return adDBTimeStamp;
    case 8: return IsUnsigned ? adUnsignedBigInt : adBigInt;
    case 10: return adDBDate;
    case 11: return adDBTime;
    case 13: return adUnsignedSmallInt;
    default: return -1;
  }
}

}  // namespace

int MySqlTypeToAdoType(int TypeCode, bool IsUnsigned, bool IsBinary, qint64 Length) {
  const int common = MySqlCommonAdoType(TypeCode, IsUnsigned);
  // Works because ADO type codes are never negative, which leaves -1 free to mean "not shared".
  if (common >= 0) return common;
  switch (TypeCode) {
    case 14: return adDBTimeStamp;
    // BINARY and VARBINARY come as the string codes, told from text by the binary
    // character set: their bytes are no text.
    case 15:
    case 253:
      if (IsBinary) return Length > 255 ? adLongVarBinary : adVarBinary;
      // The limit is inclusive: a length of 255 is still adVarChar, 256 is adLongVarChar.
      return Length > 255 ? adLongVarChar : adVarChar;
    case 254:
      // Fixed binary keeps its type at any length, unlike the variable kind above.
      if (IsBinary) return adBinary;
      return Length > 255 ? adLongVarChar : adVarChar;
    case 16: return adInteger;
    case 245: return adLongVarChar;
    case 247:
    case 248: return adVarChar;
    // TINYTEXT holds at most 255 bytes, so its text form counts as short.
    case 249: return IsBinary ? adLongVarBinary : adVarChar;
    case 250:
    case 251:
    // The server sends TEXT and BLOB columns under the same codes; only the binary flag tells them
    // apart.
    case 252: return IsBinary ? adLongVarBinary : adLongVarChar;
    default: return adEmpty;
  }
}

int MySqlTypeNameToCode(const QString& Name) {
  const QString n = Name.toLower();
  const auto is = [&](std::initializer_list<const char*> names) {
    for (const char* x : names) {
      if (n == QLatin1String(x)) return true;
    }
    return false;
  };
  // The longer integer names must be tested before the bare "int", which they all contain:
  // "bigint" would otherwise give 3. Because these tests look for a part of the name, "int(11)"
  // and "int unsigned" work as well. The names further down must match whole, so "varchar(20)"
  // falls through to 6. A code written as digits is accepted too.
  if (n.contains("tinyint") || is({"tiny", "1"})) return 1;
  if (n.contains("smallint") || is({"short", "2"})) return 2;
  if (n.contains("mediumint") || is({"9"})) return 9;
  if (n.contains("bigint") || is({"longlong", "8"})) return 8;
  if (n.contains("int") || is({"long", "3"})) return 3;
  if (is({"float", "4"})) return 4;
  if (is({"double", "5", "real"})) return 5;
  if (is({"decimal", "0"})) return 0;
  if (is({"246"})) return 246;
  if (is({"date", "10"})) return 10;
  if (is({"time", "11"})) return 11;
  if (is({"timestamp", "7"})) return 7;
  if (is({"datetime", "12"})) return 12;
  if (is({"year", "13"})) return 13;
  if (is({"char", "254"})) return 254;
  // Code 15 is folded into 253, so the name map needs no case for 15.
  if (is({"varchar", "253", "15", "string"})) return 253;
  if (is({"enum", "247"})) return 247;
  if (is({"set", "248"})) return 248;
  if (is({"tinyblob", "tinytext", "249"})) return 249;
  if (is({"blob", "text", "252"})) return 252;
  if (is({"mediumblob", "mediumtext", "250"})) return 250;
  if (is({"longblob", "longtext", "251"})) return 251;
  if (is({"bit", "16"})) return 16;
  return 6;
}

int MySqlTypeNameToAdoType(const QString& Name, bool IsUnsigned, qint64 Size) {
  const int c = MySqlTypeNameToCode(Name);
  const int common = MySqlCommonAdoType(c, IsUnsigned);
  if (common >= 0) return common;
  switch (c) {
    case 253:
    case 254: return Size > 255 ? adLongVarChar : adVarChar;
    // The two MySQL maps part here: BIT is adVarChar by name but adInteger by its code 16.
    case 16:
    case 247:
    case 248: return adVarChar;
    case 249:
    case 250:
    case 251:
    case 252:
      // The name is looked at again because the code alone is not enough: "blob" and "text" both
      // became 252.
      if (Name.contains("blob", Qt::CaseInsensitive)) return adLongVarBinary;
      // A small Size makes even a TEXT column short: 255 gives adVarChar, 65535 gives
      // adLongVarChar.
      return Size < 256 ? adVarChar : adLongVarChar;
    default: return adEmpty;
  }
}

int PgTypeNameToAdoType(const QString& Name) {
  // Built once, on the first call, and only read afterwards.
  static const QHash<QString, int> map = [] {
    QHash<QString, int> m;
    const auto add = [&](std::initializer_list<const char*> names, int code) {
      for (const char* n : names) m.insert(QLatin1String(n), code);
    };
    add({"MONEY", "INTERVAL", "CHARACTER VARYING", "VARCHAR", "NAME", "BPCHAR", "_VARCHAR",
         "INET", "MACADDR"},
        adVarChar);
    add({"CHAR", "CHARACTER"}, adChar);
    add({"TEXT", "CITEXT", "JSON", "JSONB"}, adLongVarChar);
    add({"BYTEA", "IMAGE", "BLOB"}, adLongVarBinary);
    add({"BIT", "VARBIT", "BIT VARYING"}, adInteger);
    add({"BOOL", "BOOLEAN"}, adBoolean);
    add({"DATE"}, adDBDate);
    add({"TIME", "TIMETZ", "TIME WITHOUT TIME ZONE", "TIME WITH TIME ZONE"}, adDBTime);
    add({"DATETIME", "TIMESTAMP WITHOUT TIME ZONE", "TIMESTAMP", "TIMESTAMP WITH TIME ZONE",
         "TIMESTAMPTZ"},
        adDBTimeStamp);
    add({"INTEGER", "INT4", "INT", "OID", "SERIAL", "SERIAL4"}, adInteger);
    add({"SMALLINT", "INT2"}, adSmallInt);
    add({"BIGINT", "INT8", "BIGSERIAL"}, adBigInt);
    add({"FLOAT4", "REAL"}, adSingle);
    add({"FLOAT8", "DOUBLE PRECISION"}, adDouble);
    add({"NUMERIC", "DECIMAL"}, adNumeric);
    add({"UUID"}, adGUID);
    add({"XML"}, adXml);
    return m;
  }();
  // The whole name must match, in any letter case: "int4" is found, "numeric(10,2)" is not and
  // gives adEmpty.
  return map.value(Name.toUpper(), adEmpty);
}

int PgColumnTypeToAdoType(const QString& Name, const QString& TypType, const QString& BaseName) {
  // An enum's name is chosen by the user, so the map cannot know it; its values are labels, hence
  // text.
  if (TypType == "e") return adVarChar;
  // A domain is typed by what it is built on: a domain over int4 comes out as adInteger.
  const int code = PgTypeNameToAdoType(TypType == "d" ? BaseName : Name);
  // Types the map lacks, such as tsvector, are treated as text, so a column never gets adEmpty
  // from here.
  return code == adEmpty ? adVarWChar : code;
}

int OraTypeToAdoType(const QString& Name, bool PrecisionNull, int Precision, bool ScaleNull,
                     int Scale) {
  // Names are compared in upper case as given; unlike the other name maps, this one does not fold
  // letter case.
  if (Name == "VARCHAR2" || Name == "NVARCHAR2" || Name.startsWith("INTERVAL")) return adVarWChar;
  if (Name == "NUMBER") {
    // A NUMBER declared with neither precision nor scale can hold any number of decimals, so no
    // fixed type fits.
    if (PrecisionNull && ScaleNull) return adVarNumeric;
    if (!ScaleNull && Scale == 0 && !PrecisionNull && Precision > 0) {
      // The limits follow what surely fits: four digits reach 9999, within 16 bits, while five
      // could pass 32767. Nine digits reach 999999999, within 32 bits.
      if (Precision <= 4) return adSmallInt;
      if (Precision <= 9) return adInteger;
      return adBigInt;
    }
    // Reached by numbers with decimals, such as NUMBER(10,2), and by those where only one of
    // precision and scale is known.
    return adNumeric;
  }
  // An Oracle DATE also holds the time of day, so a plain date type would lose it.
  if (Name == "DATE" || Name.startsWith("TIMESTAMP")) return adDBTimeStamp;
  if (Name == "RAW") return adVarBinary;
  if (Name == "LONG RAW" || Name == "BLOB" || Name == "BFILE") return adLongVarBinary;
  if (Name == "CLOB" || Name == "NCLOB" || Name == "LONG") return adLongVarWChar;
  if (Name == "FLOAT" || Name == "BINARY_DOUBLE") return adDouble;
  if (Name == "BINARY_FLOAT") return adSingle;
  if (Name == "ROWID" || Name == "UROWID") return adChar;
  if (Name == "CHAR" || Name == "NCHAR") return adWChar;
  return adEmpty;
}

QString MsTypeCodeToName(int Code) {
  static const char* const names[] = {
      "bit",     "tinyint",      "smallint",  "int",      "bigint",         "decimal",
      "smallmoney", "money",     "float",     "real",     "datetime",       "smalldatetime",
      "date",    "time",         "datetime2", "datetimeoffset", "char",     "varchar",
      "text",    "nchar",        "nvarchar",  "ntext",    "binary",         "varbinary",
      "image",   "timestamp",    "uniqueidentifier", "sql_variant", "xml"};
  // Keeps the index within the 29 names: 301 is "bit", 304 is "int", 329 is "xml". The order of
  // the array is the mapping, so a name may only be added at the end, together with the upper
  // limit.
  if (Code < 301 || Code > 329) return {};
  return QLatin1String(names[Code - 301]);
}

int MsTypeNameToAdoType(const QString& Name, bool IsMemo, bool IsWideMemo) {
  const QString n = Name.toLower();
  if (n == "bigint") return adBigInt;
  if (n == "binary") return adBinary;
  if (n.startsWith("varbinary")) return adVarBinary;
  if (n == "bit") return adBoolean;
  if (n == "char") return adChar;
  // A prefix test, so "varchar(max)" matches too; the length in the name is not read, and IsMemo
  // alone decides between long and short.
  if (n.startsWith("varchar")) return IsMemo ? adLongVarChar : adVarChar;
  if (n == "date") return adDBDate;
  if (n == "datetime" || n == "datetime2" || n == "smalldatetime") return adDBTimeStamp;
  if (n == "datetimeoffset") return adDBTimeStampOffset;
  if (n == "decimal" || n == "numeric") return adNumeric;
  if (n == "float") return adDouble;
  if (n == "image") return adLongVarBinary;
  if (n == "int") return adInteger;
  if (n == "money" || n == "smallmoney") return adCurrency;
  if (n == "nchar") return adWChar;
  if (n == "ntext") return adLongVarWChar;
  if (n.startsWith("nvarchar")) return IsWideMemo ? adLongVarWChar : adVarWChar;
  if (n == "real") return adSingle;
  if (n == "tinyint") return adUnsignedTinyInt;
  if (n == "smallint") return adSmallInt;
  if (n == "text") return adVarChar;
  if (n == "time") return adDBTime2;
  // In SQL Server this is a row version, eight bytes of binary, and not a point in time.
  if (n == "timestamp") return adVarBinary;
  if (n == "uniqueidentifier") return adGUID;
  if (n == "sql_variant") return adVariant;
  if (n == "xml") return adXml;
  return adEmpty;
}

int FieldTypeToAdoType(TFieldType Type) {
  switch (Type) {
    case ftString: return adVarChar;
    case ftSmallint: return adSmallInt;
    case ftInteger:
    // The numbering is lost in the ADO code, so it has to travel separately, as TSchemaField does
    // with AutoIncrement.
    case ftAutoInc: return adInteger;
    case ftWord: return adUnsignedSmallInt;
    case ftBoolean: return adBoolean;
    case ftFloat: return adDouble;
    case ftCurrency:
    case ftBCD:
    // A SQLite DECIMAL(10,2), which SqliteDeclTypeToFieldType reads as ftFMTBcd, becomes
    // adCurrency here.
    case ftFMTBcd: return adCurrency;
    case ftDate: return adDBDate;
    case ftTime: return adDBTime;
    case ftDateTime: return adDBTimeStamp;
    case ftBytes: return adBinary;
    case ftVarBytes: return adVarBinary;
    case ftBlob:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary: return adLongVarBinary;
    case ftMemo: return adLongVarChar;
    case ftFixedChar: return adChar;
    case ftWideString: return adVarWChar;
    case ftLargeint: return adBigInt;
    case ftVariant: return adVariant;
    case ftInterface: return adIUnknown;
    case ftIDispatch: return adIDispatch;
    case ftGuid: return adGUID;
    case ftFixedWideChar: return adWChar;
    case ftWideMemo: return adLongVarWChar;
    default: return adEmpty;
  }
}

int OdbcTypeToAdoType(int SqlType, bool IsUnsigned) {
  switch (SqlType) {
    case 1: return adChar;                // SQL_CHAR
    case 12: return adVarChar;            // SQL_VARCHAR
    case -1: return adLongVarChar;        // SQL_LONGVARCHAR
    case -8: return adWChar;              // SQL_WCHAR
    case -9: return adVarWChar;           // SQL_WVARCHAR
    case -10: return adLongVarWChar;      // SQL_WLONGVARCHAR
    case 2:                               // SQL_NUMERIC
    case 3: return adNumeric;             // SQL_DECIMAL
    // ODBC type codes do not carry the sign, so for the integer types it must come in as a flag;
    // the other types ignore it.
    case 5: return IsUnsigned ? adUnsignedSmallInt : adSmallInt;
    case 4: return IsUnsigned ? adUnsignedInt : adInteger;
    case -6: return IsUnsigned ? adUnsignedTinyInt : adTinyInt;
    case -5: return IsUnsigned ? adUnsignedBigInt : adBigInt;
    case 7: return adSingle;              // SQL_REAL
    case 6:                               // SQL_FLOAT
    case 8: return adDouble;              // SQL_DOUBLE
    case -7: return adBoolean;            // SQL_BIT
    case -2: return adBinary;
    case -3: return adVarBinary;
    case -4: return adLongVarBinary;
    // Dates and times have two codes each: ODBC 2 drivers report 9, 10 and 11 where ODBC 3 uses
    // 91, 92 and 93.
    case 9:
    case 91: return adDBDate;
    case 10:
    case 92: return adDBTime;
    case 11:
    case 93: return adDBTimeStamp;
    case -11: return adGUID;
    default: return adEmpty;
  }
}

TFieldType SqliteDeclTypeToFieldType(const QString& DeclType) {
  const QString t = DeclType.trimmed().toUpper();
  // Cuts the length off for the exact comparisons: "decimal (10,2)" becomes "DECIMAL". The full
  // text stays in t, because the text types below depend on whether a length was given.
  const QString base = t.left(t.indexOf('(') < 0 ? t.size() : t.indexOf('(')).trimmed();
  // These names have to be caught before the affinity rules, which know nothing of them: BOOLEAN
  // or DATE would otherwise run through to the last line and become ftFloat.
  if (base == "BOOLEAN" || base == "BOOL" || base == "BIT") return ftBoolean;
  if (base == "DATE") return ftDate;
  if (base == "TIME") return ftTime;
  if (base == "DATETIME" || base == "TIMESTAMP") return ftDateTime;
  if (base == "GUID" || base == "UUID" || base == "UNIQUEIDENTIFIER") return ftGuid;
  if (base == "MONEY" || base == "CURRENCY") return ftCurrency;
  if (base == "NUMERIC" || base == "DECIMAL") return ftFMTBcd;
  // SQLite's affinity rules, in their order.
  if (t.contains("INT")) {
    // The size is taken from the name alone; any other name containing INT, such as INTEGER or
    // MEDIUMINT, becomes ftInteger.
    if (base == "BIGINT" || base == "INT8" || base == "UNSIGNED BIG INT") return ftLargeint;
    if (base == "SMALLINT" || base == "INT2" || base == "TINYINT") return ftSmallint;
    return ftInteger;
  }
  if (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT")) {
    // Text without a declared length may be of any size, so it is a memo: VARCHAR gives
    // ftWideMemo, VARCHAR(50) gives ftWideString.
    if (t.contains("CLOB") || t.contains("TEXT") || t.indexOf('(') < 0) return ftWideMemo;
    return ftWideString;
  }
  // A column declared without a type has BLOB affinity in SQLite.
  if (t.isEmpty() || t.contains("BLOB")) return ftBlob;
  if (t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB")) return ftFloat;
  return ftFloat;  // NUMERIC affinity
}

int SqliteAffinityCode(const QString& DeclType) {
  const QString t = DeclType.toUpper();
  // The first match wins, as in SQLite: "FLOATING POINT" contains INT and gives 1, although FLOA
  // would match further down.
  if (t.contains("INT")) return 1;
  if (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT")) return 3;
  if (t.trimmed().isEmpty() || t.contains("BLOB")) return 4;
  if (t.contains("REAL") || t.contains("FLOA") || t.contains("DOUB")) return 2;
  // Catches every other name, so DATE, BOOLEAN and DECIMAL(10,2) all give 5 here, while
  // SqliteDeclTypeToFieldType tells them apart.
  return 5;
}
