#pragma once
// Field predicates and the data-type sets they test, over ADO DataTypeEnum codes. Shared
// with the field grid and the tag pages.
#include <QSet>

class TPmField;

bool InTextTypes(int AType);
bool InLongTextTypes(int AType);
bool InNumericTypes(int AType);
bool InBinaryTypes(int AType);
bool InDateTimeTypes(int AType);      // 7, 133, 134, 135, 146
bool InDateTimeTypes145(int AType);   // the same and 145
bool InBooleanTypes(int AType);
bool InUnsupportedTypes(int AType);

// Updatable (bit 4) or unknown whether updatable (bit 8).
bool IsUpdatableAttr(int AAttributes);

bool IsNumericField(TPmField& AField, TPmField* CurrentField);
bool IsStringField(TPmField& AField, TPmField* CurrentField);
bool IsUpdatableNumericField(TPmField& AField, TPmField* CurrentField);
bool IsUpdatableSimpleField(TPmField& AField, TPmField* CurrentField);
bool IsUpdatableTextField(TPmField& AField, TPmField* CurrentField);
bool IsRegisterField(TPmField& AField, TPmField* CurrentField);
bool IsLinkableField(TPmField& AField, TPmField* CurrentField);
bool IsAutoFillTargetField(TPmField& AField, TPmField* CurrentField);
bool IsSimpleTypeField(TPmField& AField, TPmField* CurrentField);
bool IsPrimaryKeyField(TPmField& AField, TPmField* CurrentField);
bool IsTableLookupField(TPmField& AField, TPmField* CurrentField);
