// The data type maps as tables of cases.
#include <gtest/gtest.h>

#include "libs/schemaengine/typemaps.h"

// Pins down how column types of each server become ADO types, one table of cases per source, with
// pure functions and no connection. MySQL can be entered by result code or by type name. Several
// maps also need a length, a sign or a long-text flag, since the name or code alone does not
// decide. Where a map has no match, the cases expect adEmpty or an empty name.
TEST(TypeMaps, MySqlResultColumns) {
  struct Case {
    int type;
    bool isUnsigned, binary;
    // Length separates short from long types: code 253 with 255 is adVarChar and with 300
    // adLongVarChar, and the binary flag moves the same split to adVarBinary and adLongVarBinary.
    qint64 length;
    int ado;
  } cases[] = {
      {3, true, false, 10, adUnsignedInt},  {3, false, false, 11, adInteger},
      {13, false, false, 4, adUnsignedSmallInt}, {13, true, false, 4, adUnsignedSmallInt},
      {253, false, false, 300, adLongVarChar}, {253, false, false, 255, adVarChar},
      {253, false, true, 16, adVarBinary},  {253, false, true, 300, adLongVarBinary},
      {254, false, true, 4, adBinary},      {254, false, false, 4, adVarChar},
      {252, false, false, 65535, adLongVarChar}, {252, false, true, 65535, adLongVarBinary},
      {249, false, false, 255, adVarChar},  {16, false, false, 1, adInteger},
      {246, false, false, 10, adNumeric},   {1, true, false, 3, adUnsignedTinyInt},
      {8, true, false, 20, adUnsignedBigInt}, {12, false, false, 19, adDBTimeStamp},
      {245, false, false, 0, adLongVarChar}, {247, false, false, 1, adVarChar},
      {255, false, true, 0, adEmpty},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MySqlTypeToAdoType(c.type, c.isUnsigned, c.binary, c.length), c.ado) << c.type;
  }
}

// Letter case does not matter, but a size in brackets can: "decimal(10,2)" gives 6 and a bare
// "decimal" 0.
TEST(TypeMaps, MySqlTypeNames) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {
      {"INT UNSIGNED", 3}, {"point", 3},  {"decimal(10,2)", 6}, {"decimal", 0}, {"TinyInt", 1},
      {"mediumint", 9},    {"bigint", 8}, {"year", 13},          {"varchar", 253}, {"string", 253},
      {"longtext", 251},   {"bit", 16},   {"enum", 247},         {"geometry", 6},
  };
  for (const Case& c : cases) EXPECT_EQ(MySqlTypeNameToCode(c.name), c.code) << c.name;

  // The name bit has code 16, which MySqlTypeToAdoType turns into adInteger, so the route by name
  // must treat it apart.
  EXPECT_EQ(MySqlTypeNameToAdoType("bit", false, 1), adVarChar);  // direct map gives 3
  EXPECT_EQ(MySqlTypeNameToAdoType("blob", false, 65535), adLongVarBinary);
  EXPECT_EQ(MySqlTypeNameToAdoType("text", false, 255), adVarChar);
  EXPECT_EQ(MySqlTypeNameToAdoType("text", false, 65535), adLongVarChar);
  EXPECT_EQ(MySqlTypeNameToAdoType("int", true, 10), adUnsignedInt);
}

// Names are matched as a whole: int2vector is not taken for an int2. The long SQL spelling and the
// short catalog name are both accepted, as with "character varying" and "timetz".
TEST(TypeMaps, PostgreSqlNames) {
  struct Case {
    const char* name;
    int ado;
  } cases[] = {
      {"character varying", adVarChar}, {"timestamp with time zone", adDBTimeStamp},
      {"int2vector", adEmpty},          {"int4", adInteger},
      {"numeric", adNumeric},           {"bool", adBoolean},
      {"bpchar", adVarChar},            {"char", adChar},
      {"text", adLongVarChar},          {"jsonb", adLongVarChar},
      {"bytea", adLongVarBinary},       {"bit", adInteger},
      {"uuid", adGUID},                 {"xml", adXml},
      {"int8", adBigInt},               {"float4", adSingle},
      {"money", adVarChar},             {"timetz", adDBTime},
  };
  for (const Case& c : cases) EXPECT_EQ(PgTypeNameToAdoType(c.name), c.ado) << c.name;
}

TEST(TypeMaps, OracleNumbersAndNames) {
  // A whole NUMBER gets the smallest type that holds all its digits. 9999 fits 16 bits and
  // 999999999 fits 32, but ten digits can exceed 2147483647 and need adBigInt.
  EXPECT_EQ(OraTypeToAdoType("NUMBER", false, 4, false, 0), adSmallInt);
  EXPECT_EQ(OraTypeToAdoType("NUMBER", false, 9, false, 0), adInteger);
  EXPECT_EQ(OraTypeToAdoType("NUMBER", false, 10, false, 0), adBigInt);
  EXPECT_EQ(OraTypeToAdoType("NUMBER", false, 10, false, 2), adNumeric);
  // The two flags mark a missing precision and a missing scale. With both missing the number is
  // adVarNumeric; a known scale of 0 alone makes it adNumeric.
  EXPECT_EQ(OraTypeToAdoType("NUMBER", true, 0, true, 0), adVarNumeric);
  EXPECT_EQ(OraTypeToAdoType("NUMBER", true, 0, false, 0), adNumeric);
  // Oracle names are compared in upper case only, so a lower-case one finds no match.
  EXPECT_EQ(OraTypeToAdoType("varchar2", true, 0, true, 0), adEmpty);
  EXPECT_EQ(OraTypeToAdoType("TIMESTAMP(6) WITH TIME ZONE", true, 0, true, 0), adDBTimeStamp);
  EXPECT_EQ(OraTypeToAdoType("INTERVAL DAY(2) TO SECOND(6)", true, 0, true, 0), adVarWChar);
  EXPECT_EQ(OraTypeToAdoType("NCLOB", true, 0, true, 0), adLongVarWChar);
  EXPECT_EQ(OraTypeToAdoType("UROWID", true, 0, true, 0), adChar);
}

TEST(TypeMaps, SqlServerCodesAndNames) {
  EXPECT_EQ(MsTypeCodeToName(301), "bit");
  EXPECT_EQ(MsTypeCodeToName(321), "nvarchar");
  EXPECT_EQ(MsTypeCodeToName(329), "xml");
  // 300 and 330 lie just outside the table and must give an empty name instead of reading past its
  // ends.
  EXPECT_EQ(MsTypeCodeToName(300), "");
  EXPECT_EQ(MsTypeCodeToName(330), "");
  struct Case {
    const char* name;
    // The flags decide between short and long text, not the name: varchar with memo set is long,
    // while text without it is plain adVarChar. nvarchar listens to wideMemo instead.
    bool memo, wideMemo;
    int ado;
  } cases[] = {
      {"VARCHAR", true, false, adLongVarChar}, {"varchar", false, false, adVarChar},
      {"text", false, false, adVarChar},       {"nvarchar", false, true, adLongVarWChar},
      {"nvarchar", false, false, adVarWChar},  {"tinyint", false, false, adUnsignedTinyInt},
      {"time", false, false, adDBTime2},       {"datetimeoffset", false, false, adDBTimeStampOffset},
      {"timestamp", false, false, adVarBinary}, {"uniqueidentifier", false, false, adGUID},
      {"smallmoney", false, false, adCurrency}, {"", false, false, adEmpty},
  };
  // timestamp is binary here because in SQL Server it is a row version, not a date.
  for (const Case& c : cases) {
    EXPECT_EQ(MsTypeNameToAdoType(c.name, c.memo, c.wideMemo), c.ado) << c.name;
  }
}

TEST(TypeMaps, FieldAndOdbcAndSqliteTypes) {
  EXPECT_EQ(FieldTypeToAdoType(ftAutoInc), adInteger);
  EXPECT_EQ(FieldTypeToAdoType(ftFMTBcd), adCurrency);
  EXPECT_EQ(FieldTypeToAdoType(ftWideMemo), adLongVarWChar);
  EXPECT_EQ(FieldTypeToAdoType(ftCursor), adEmpty);
  struct Odbc {
    int sql;
    // The sign is a separate input because ODBC uses code 4 for both kinds of integer.
    bool isUnsigned;
    int ado;
  } odbc[] = {{4, false, adInteger}, {4, true, adUnsignedInt}, {-9, false, adVarWChar},
              {-10, false, adLongVarWChar}, {93, false, adDBTimeStamp}, {-7, false, adBoolean},
              {3, false, adNumeric}, {-11, false, adGUID}, {-4, false, adLongVarBinary}};
  for (const Odbc& c : odbc) EXPECT_EQ(OdbcTypeToAdoType(c.sql, c.isUnsigned), c.ado) << c.sql;
  // SQLite keeps the declared type as free text, so the size in "VARCHAR(40)" must not hinder the
  // match. An empty declaration gives ftBlob, in line with SQLite's own rule for columns without a
  // type.
  struct Lite {
    const char* decl;
    TFieldType ft;
  } lite[] = {{"INTEGER", ftInteger}, {"BIGINT", ftLargeint}, {"VARCHAR(40)", ftWideString},
              {"TEXT", ftWideMemo},   {"BLOB", ftBlob},       {"", ftBlob},
              {"REAL", ftFloat},      {"BOOLEAN", ftBoolean}, {"DATETIME", ftDateTime},
              {"NUMERIC(10,2)", ftFMTBcd}};
  for (const Lite& c : lite) EXPECT_EQ(SqliteDeclTypeToFieldType(c.decl), c.ft) << c.decl;
}
