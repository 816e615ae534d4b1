#pragma once
// One column of a table, view or custom view as the schema engine reads it.
#include <QString>
#include <QStringList>
#include <QVariant>

#include "libs/schemaengine/adotypes.h"

struct TSchemaField {
  QString Name;
  QString Caption;           // Access only
  qint64 Size = 0;           // exact numbers (numeric(p,s)): the precision p
  int Scale = 0;             // exact numbers: the digits after the point s
  bool Required = false;
  bool Unique = false;
  bool AutoIncrement = false;
  int ADODataType = adEmpty;  // DataTypeEnum
  int ADOAttributes = 0;      // FieldAttributeEnum bits
  bool ReadOnly = false;
  int NativeDataType = 0;     // MySQL: the protocol's type code; others: the reader's code
  QVariant DefaultValue;      // invalid (Empty) when the reader does not read defaults
  QString FieldTagValues;     // allowed values of ENUM and SET columns
  QStringList AllowedValues;  // the same values (or a PostgreSQL enum's labels) in their order
  bool AllowsSeveral = false;  // a SET: any number of the allowed values at once
  bool Generated = false;      // a generated (computed) column
  bool DbHasDefault = false;   // the database fills the column by a declared default
  QString DbDefault;           // that default as the database writes it; empty for none
  QString DataTypeName;
  bool IsPrimaryKey = false;
  bool Zerofill = false;
  bool AllowZeroLength = false;  // Access only

  // The declared default as the catalog gives it; an explicit NULL (NULL::type) fills nothing.
  void SetDbDefault(bool Declared, const QString& Text) {
    const QString t = Text.trimmed();
    DbHasDefault = Declared && t.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0 &&
                   !t.startsWith(QLatin1String("NULL::"), Qt::CaseInsensitive);
    DbDefault = DbHasDefault ? t : QString();
  }
  // A column the database fills (numbered, defaulted, computed) never needs a value, whatever
  // its NOT NULL says: every reader ends with this rule.
  bool DbFills() const { return AutoIncrement || DbHasDefault || Generated; }

  bool IsEnum() const { return NativeDataType == mtEnum; }
  bool IsSet() const { return NativeDataType == mtSet; }
};
