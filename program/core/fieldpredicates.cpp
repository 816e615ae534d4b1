/*
 * Classifies fields by ADO type code, attribute bits and a few properties. FieldFacts copies what
 * is needed from the component into a plain struct, and the predicates then work on that copy, so
 * later changes to the field are not seen until it is read again. The predicates share one
 * signature so that each fits TCheckFieldFunc, which is why most leave the current field unnamed.
 */
#include "program/core/fieldpredicates.h"

#include "projectmodel/api/tzkfield.h"

namespace {
// Codes outside 0 to 255 belong to no set, so a larger code added to a list below would never
// match.
bool In(int AType, std::initializer_list<int> ACodes) {
  if (AType < 0 || AType > 255) return false;
  for (int c : ACodes)
    if (c == AType) return true;
  return false;
}
}  // namespace

bool InTextTypes(int t) { return In(t, {8, 72, 129, 130, 200, 201, 202, 203}); }
// A subset of InTextTypes, so long text passes both tests.
bool InLongTextTypes(int t) { return In(t, {201, 203}); }
bool InNumericTypes(int t) {
  return In(t, {2, 3, 4, 5, 6, 14, 16, 17, 18, 19, 20, 21, 131, 139});
}
bool InBinaryTypes(int t) { return In(t, {128, 204, 205}); }
bool InDateTimeTypes(int t) { return In(t, {7, 133, 134, 135, 146}); }
bool InDateTimeTypes145(int t) { return In(t, {7, 133, 134, 135, 145, 146}); }
bool InBooleanTypes(int t) { return In(t, {11}); }
bool InUnsupportedTypes(int t) { return In(t, {0, 9, 10, 12, 13, 132}); }
// Tests the ranges directly, so 304 can pass although In would reject it. The binary codes 128,
// 204 and 205 are not included.
bool IsSupportedFieldType(int ACode) {
  return (ACode >= 2 && ACode <= 8) || ACode == 11 || ACode == 14 || (ACode >= 16 && ACode <= 21) || ACode == 72 ||
         (ACode >= 129 && ACode <= 131) || (ACode >= 133 && ACode <= 135) || ACode == 139 || ACode == 145 ||
         ACode == 146 || (ACode >= 200 && ACode <= 203) || ACode == 304;
}

TFieldFacts FieldFacts(const TZKField& AField) {
  TFieldFacts f;
  f.FieldName = AField.FieldName();
  f.FieldType = AField.FieldType();
  f.Flags = AField.Flags();
  f.Size = AField.Size();
  f.PrimaryKey = AField.PrimaryKey();
  f.Register = AField.Register();
  f.LookupSource = AField.LookupSource();
  f.LinkTable = AField.LinkTable();
  f.EditTag = AField.EditTag();
  f.ForceSelection = AField.ForceSelection();
  return f;
}

// Either bit is enough: flags of 20 (16 + 4) pass, 16 alone does not.
bool IsUpdatableAttr(int AAttributes) { return (AAttributes & 4) || (AAttributes & 8); }

bool IsNumericField(const TFieldFacts& f, const TFieldFacts*) { return InNumericTypes(f.FieldType); }
bool IsStringField(const TFieldFacts& f, const TFieldFacts*) { return InTextTypes(f.FieldType); }
bool IsUpdatableNumericField(const TFieldFacts& f, const TFieldFacts*) {
  return InNumericTypes(f.FieldType) && IsUpdatableAttr(f.Flags);
}
bool IsUpdatableSimpleField(const TFieldFacts& f, const TFieldFacts*) {
  int t = f.FieldType;
  return (InBooleanTypes(t) || InTextTypes(t) || InNumericTypes(t)) && IsUpdatableAttr(f.Flags);
}
bool IsUpdatableTextField(const TFieldFacts& f, const TFieldFacts*) {
  int t = f.FieldType;
  // Size matters for the shorter text types alone: 202 passes with size 0 but not 50, while 203
  // passes with either.
  return (InLongTextTypes(t) || (InTextTypes(t) && f.Size == 0)) && IsUpdatableAttr(f.Flags);
}
bool IsRegisterField(const TFieldFacts& f, const TFieldFacts*) { return f.Register; }
// Excludes types instead of listing them, so a code in neither set, such as 304, is linkable.
bool IsLinkableField(const TFieldFacts& f, const TFieldFacts*) {
  int t = f.FieldType;
  return !InBinaryTypes(t) && !InUnsupportedTypes(t);
}
bool IsSimpleTypeField(const TFieldFacts& f, const TFieldFacts*) {
  int t = f.FieldType;
  // Uses the date set without 145, so a field of that type is not simple and cannot be an
  // auto-fill target either.
  return InDateTimeTypes(t) || InBooleanTypes(t) || InTextTypes(t) || InNumericTypes(t);
}
bool IsAutoFillTargetField(const TFieldFacts& f, const TFieldFacts* current) {
  // Without a current field every name counts as different.
  return IsSimpleTypeField(f, current) && IsUpdatableAttr(f.Flags) &&
         (!current || f.FieldName != current->FieldName);
}
bool IsPrimaryKeyField(const TFieldFacts& f, const TFieldFacts*) { return f.PrimaryKey; }
bool IsTableLookupField(const TFieldFacts& f, const TFieldFacts*) {
  if (f.LookupSource != "Table" || f.LinkTable.isEmpty()) return false;
  QString tag = f.EditTag;
  // "TEXT" needs ForceSelection as well; the other three tags qualify alone. Case matters.
  return (tag == "TEXT" && f.ForceSelection) || tag == "SELECT" || tag == "RADIO" ||
         tag == "CHECKBOX";
}
