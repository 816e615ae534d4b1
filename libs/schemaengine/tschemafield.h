#pragma once
// One column of a table, view or custom view as the schema engine reads it.
#include <QString>
#include <QVariant>

#include "libs/schemaengine/adotypes.h"

struct TSchemaField {
  QString Name;
  QString Caption;           // Access only
  qint64 Size = 0;
  bool Required = false;
  bool Unique = false;
  bool AutoIncrement = false;
  int ADODataType = adEmpty;  // DataTypeEnum
  int ADOAttributes = 0;      // FieldAttributeEnum bits
  bool ReadOnly = false;
  int NativeDataType = 0;     // MySQL: the protocol's type code; others: the reader's code
  QVariant DefaultValue;      // invalid (Empty) when the reader does not read defaults
  QString FieldTagValues;     // allowed values of ENUM and SET columns
  QString DataTypeName;
  bool IsPrimaryKey = false;
  bool Zerofill = false;
  bool AllowZeroLength = false;  // Access only

  bool IsEnum() const { return NativeDataType == mtEnum; }
  bool IsSet() const { return NativeDataType == mtSet; }
};
