#pragma once
// The one vocabulary of column types and attributes: ADO's DataTypeEnum and
// FieldAttributeEnum values (public numbers), and the MySQL protocol's column type codes.

enum DataTypeEnum {
  adEmpty = 0,
  adSmallInt = 2,
  adInteger = 3,
  adSingle = 4,
  adDouble = 5,
  adCurrency = 6,
  adDate = 7,
  adBSTR = 8,
  adIDispatch = 9,
  adError = 10,
  adBoolean = 11,
  adVariant = 12,
  adIUnknown = 13,
  adDecimal = 14,
  adTinyInt = 16,
  adUnsignedTinyInt = 17,
  adUnsignedSmallInt = 18,
  adUnsignedInt = 19,
  adBigInt = 20,
  adUnsignedBigInt = 21,
  adFileTime = 64,
  adGUID = 72,
  adBinary = 128,
  adChar = 129,
  adWChar = 130,
  adNumeric = 131,
  adUserDefined = 132,
  adDBDate = 133,
  adDBTime = 134,
  adDBTimeStamp = 135,
  adChapter = 136,
  adPropVariant = 138,
  adVarNumeric = 139,
  adXml = 141,            // OLE DB DBTYPE_XML (SQL Server)
  adDBTime2 = 145,        // OLE DB DBTYPE_DBTIME2 (SQL Server time with fractions)
  adDBTimeStampOffset = 146,  // OLE DB DBTYPE_DBTIMESTAMPOFFSET
  adVarChar = 200,
  adLongVarChar = 201,
  adVarWChar = 202,
  adLongVarWChar = 203,
  adVarBinary = 204,
  adLongVarBinary = 205,
};

enum FieldAttributeEnum {
  adFldUnspecified = -1,
  adFldMayDefer = 0x2,
  adFldUpdatable = 0x4,
  adFldUnknownUpdatable = 0x8,
  adFldFixed = 0x10,
  adFldIsNullable = 0x20,
  adFldMayBeNull = 0x40,
  adFldLong = 0x80,
  adFldRowID = 0x100,
  adFldRowVersion = 0x200,
  adFldCacheDeferred = 0x1000,
  adFldIsChapter = 0x2000,
  adFldNegativeScale = 0x4000,
  adFldKeyColumn = 0x8000,
  adFldIsRowURL = 0x10000,
  adFldIsDefaultStream = 0x20000,
  adFldIsCollection = 0x40000,
};

// "nullable" in the readers' sense: both null bits.
constexpr int adFldNullable = adFldIsNullable | adFldMayBeNull;

enum TMySqlType {
  mtDecimal = 0,
  mtTiny = 1,
  mtShort = 2,
  mtLong = 3,
  mtFloat = 4,
  mtDouble = 5,
  mtNull = 6,
  mtTimestamp = 7,
  mtLongLong = 8,
  mtInt24 = 9,
  mtDate = 10,
  mtTime = 11,
  mtDateTime = 12,
  mtYear = 13,
  mtNewDate = 14,
  mtVarChar = 15,
  mtBit = 16,
  mtJson = 245,
  mtNewDecimal = 246,
  mtEnum = 247,
  mtSet = 248,
  mtTinyBlob = 249,
  mtMediumBlob = 250,
  mtLongBlob = 251,
  mtBlob = 252,
  mtVarString = 253,
  mtString = 254,
  mtGeometry = 255,
};

// Data set field types of a data-access layer, as the SQLite reader classes its columns.
enum TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
  ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
  ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
  ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
  ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo,
};
