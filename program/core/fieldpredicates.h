#pragma once
// Field predicates and the data-type sets they test, over ADO DataTypeEnum codes. Shared
// with the field grid and the tag pages. They test the facts of a field read once from the
// component (FieldFacts), so they need neither a project nor the component themselves.
#include <QString>
#include <functional>

class TZKField;

// What the predicates read of a field.
struct TFieldFacts {
  QString FieldName;
  int FieldType = 0;  // ADO DataTypeEnum code
  int Flags = 0;      // ADO attribute bits
  int Size = 0;
  bool PrimaryKey = false;
  bool Register = false;
  QString LookupSource;
  QString LinkTable;
  QString EditTag;
  bool ForceSelection = false;
};
TFieldFacts FieldFacts(const TZKField& AField);

// Keeps a field in a field list; CurrentField is the field current when the list was asked
// (nullptr without one).
using TCheckFieldFunc = std::function<bool(const TFieldFacts& AField, const TFieldFacts* CurrentField)>;

bool InTextTypes(int AType);
bool InLongTextTypes(int AType);
bool InNumericTypes(int AType);
bool InBinaryTypes(int AType);
bool InDateTimeTypes(int AType);      // 7, 133, 134, 135, 146
bool InDateTimeTypes145(int AType);   // the same and 145
bool InBooleanTypes(int AType);
bool InUnsupportedTypes(int AType);
// The types fields support for search and page features.
bool IsSupportedFieldType(int ACode);

// Updatable (bit 4) or unknown whether updatable (bit 8).
bool IsUpdatableAttr(int AAttributes);

bool IsNumericField(const TFieldFacts& AField, const TFieldFacts* CurrentField);
bool IsStringField(const TFieldFacts& AField, const TFieldFacts* CurrentField);
bool IsUpdatableNumericField(const TFieldFacts& AField, const TFieldFacts* CurrentField);
bool IsUpdatableSimpleField(const TFieldFacts& AField, const TFieldFacts* CurrentField);
bool IsUpdatableTextField(const TFieldFacts& AField, const TFieldFacts* CurrentField);
bool IsRegisterField(const TFieldFacts& AField, const TFieldFacts* CurrentField);
bool IsLinkableField(const TFieldFacts& AField, const TFieldFacts* CurrentField);
bool IsAutoFillTargetField(const TFieldFacts& AField, const TFieldFacts* CurrentField);
bool IsSimpleTypeField(const TFieldFacts& AField, const TFieldFacts* CurrentField);
bool IsPrimaryKeyField(const TFieldFacts& AField, const TFieldFacts* CurrentField);
bool IsTableLookupField(const TFieldFacts& AField, const TFieldFacts* CurrentField);
