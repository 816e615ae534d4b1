/*
 * Implements the table and field objects handed to automation clients: plain stores whose property
 * pairs are mostly generated by three macros, for text, long and boolean values. A read arrives
 * through NewTableObject, which moves the reader's fields into a fields collection and the
 * remaining data into a table object. The field objects come later, when TqzSQLItems::At is first
 * asked for an index. Getters run inside Guard, while the generated setters store the value
 * directly and return S_OK.
 */
#include "automation/schemalib/tqzsqlobjects.h"

#include "libs/schemaengine/tschematable.h"

namespace {

HRESULT GetText(BSTR* Value, const QString& Text) {
  if (!Value) return E_POINTER;
  *Value = SysAllocQString(Text);
  return S_OK;
}
HRESULT GetLong(LONG* Value, LONG N) {
  if (!Value) return E_POINTER;
  *Value = N;
  return S_OK;
}
// VARIANT_TRUE is -1, not 1, so the bool is mapped explicitly instead of being cast.
HRESULT GetBool(VARIANT_BOOL* Value, bool B) {
  if (!Value) return E_POINTER;
  *Value = B ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

}  // namespace

// A missing result pointer is the one fault these members meet; it goes through Guard so the
// error information is set as for every other member.
#define QZ_TEXT(Cls, Prop, Member)                                                   \
  HRESULT Cls::get_##Prop(BSTR* Value) {                                            \
    return Guard([&] { CheckPointer(Value); return GetText(Value, Member); });      \
  }                                                                                  \
  HRESULT Cls::put_##Prop(BSTR Value) {                                             \
    Member = BstrToQString(Value);                                                   \
    return S_OK;                                                                     \
  }
#define QZ_LONG(Cls, Prop, Member)                                                   \
  HRESULT Cls::get_##Prop(LONG* Value) {                                            \
    return Guard([&] { CheckPointer(Value); return GetLong(Value, Member); });      \
  }                                                                                  \
  HRESULT Cls::put_##Prop(LONG Value) {                                             \
    Member = Value;                                                                  \
    return S_OK;                                                                     \
  }
// The setter takes every non-zero value as true, so a client that stores 1 reads back
// VARIANT_TRUE, which is -1.
#define QZ_BOOL(Cls, Prop, Member)                                                   \
  HRESULT Cls::get_##Prop(VARIANT_BOOL* Value) {                                    \
    return Guard([&] { CheckPointer(Value); return GetBool(Value, Member); });      \
  }                                                                                  \
  HRESULT Cls::put_##Prop(VARIANT_BOOL Value) {                                     \
    Member = Value != 0;                                                             \
    return S_OK;                                                                     \
  }

TqzSQLTable::TqzSQLTable() : TComObject(QzLibrary().Class(CLSID_qzSQLTable)) {}
QZ_TEXT(TqzSQLTable, Name, FName)
QZ_TEXT(TqzSQLTable, TableType, FType)
QZ_TEXT(TqzSQLTable, PKField, FPKField)
QZ_TEXT(TqzSQLTable, Schema, FSchema)
HRESULT TqzSQLTable::get_Fields(IDispatch** Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = FFields.Get();
    // The caller receives a reference of its own, because Get only lends the pointer. A table
    // without a fields collection yields null and still succeeds.
    if (*Value) (*Value)->AddRef();
  });
}
HRESULT TqzSQLTable::put_Fields(IDispatch* Value) {
  FFields = TComPtr<IDispatch>(Value);
  return S_OK;
}

TqzSQLField::TqzSQLField() : TComObject(QzLibrary().Class(CLSID_qzSQLField)) {}
// NativeDataType is held in FMySQLDatatype, which get_IsEnum and get_IsSet test, so writing that
// property also changes their answers.
QZ_TEXT(TqzSQLField, Name, FName)
QZ_LONG(TqzSQLField, ADODataType, FADODatatype)
QZ_LONG(TqzSQLField, NativeDataType, FMySQLDatatype)
QZ_LONG(TqzSQLField, ADOAttributes, FADOAttributes)
QZ_BOOL(TqzSQLField, Required, FRequired)
QZ_BOOL(TqzSQLField, ReadOnly, FReadOnly)
QZ_LONG(TqzSQLField, Size, FSize)
QZ_TEXT(TqzSQLField, FieldTagValues, FTagValues)
QZ_BOOL(TqzSQLField, AutoIncrement, FAutoIncrement)
QZ_BOOL(TqzSQLField, Unique, FUnique)
QZ_TEXT(TqzSQLField, DataTypeName, FDatatypeName)
QZ_BOOL(TqzSQLField, IsPrimaryKey, FIsPrimaryKey)
QZ_BOOL(TqzSQLField, Zerofill, FZeroFill)
QZ_TEXT(TqzSQLField, Caption, FCaption)
QZ_BOOL(TqzSQLField, AllowZeroLength, FAllowZeroLength)
HRESULT TqzSQLField::get_DefaultValue(VARIANT* Value) {
  return Guard([&] {
    CheckPointer(Value);
    // VariantCopy clears its destination before copying, so the caller's possibly uninitialised
    // VARIANT must be made empty first.
    VariantInit(Value);
    return VariantCopy(Value, &FDefault);
  });
}
HRESULT TqzSQLField::put_DefaultValue(VARIANT Value) {
  return Guard([&] { FDefault = TOleVariant(Value); });
}
// Computed from the stored native type, which is why there is no setter: a NativeDataType of 247
// answers true here and false in get_IsSet.
HRESULT TqzSQLField::get_IsEnum(VARIANT_BOOL* Value) {
  return Guard([&] { CheckPointer(Value); return GetBool(Value, FMySQLDatatype == 247); });
}
HRESULT TqzSQLField::get_IsSet(VARIANT_BOOL* Value) {
  return Guard([&] { CheckPointer(Value); return GetBool(Value, FMySQLDatatype == 248); });
}

// Takes over just the four strings and the collection pointer. Table.Fields is not read here;
// NewTableObject has already moved it into the collection.
TqzSQLTable::TqzSQLTable(TSchemaTable&& Table, IDispatch* Fields)
    : TComObject(QzLibrary().Class(CLSID_qzSQLTable)),
      FSchema(std::move(Table.Schema)),
      FName(std::move(Table.Name)),
      FType(std::move(Table.TableType)),
      FPKField(std::move(Table.PKField)),
      FFields(Fields) {}

// An invalid QVariant as default value means the reader supplied none, and FDefault is then
// default-constructed without a conversion.
TqzSQLField::TqzSQLField(TSchemaField&& f)
    : TComObject(QzLibrary().Class(CLSID_qzSQLField)),
      FName(std::move(f.Name)),
      FCaption(std::move(f.Caption)),
      FSize(LONG(f.Size)),
      FRequired(f.Required),
      FUnique(f.Unique),
      FAutoIncrement(f.AutoIncrement),
      FADODatatype(f.ADODataType),
      FADOAttributes(f.ADOAttributes),
      FReadOnly(f.ReadOnly),
      FMySQLDatatype(f.NativeDataType),
      FDefault(f.DefaultValue.isValid() ? TOleVariant::FromQVariant(f.DefaultValue) : TOleVariant()),
      FTagValues(std::move(f.FieldTagValues)),
      FDatatypeName(std::move(f.DataTypeName)),
      FIsPrimaryKey(f.IsPrimaryKey),
      FZeroFill(f.Zerofill),
      FAllowZeroLength(f.AllowZeroLength) {}

// Index must already lie within Objects; Item and Next check that before calling. Fields covers
// just the items that came from a read: with three read fields and one appended item, indexes 0 to
// 2 can be made here, while index 3 is returned as stored, even if null. A made object fills its
// slot, so the moved-from field is not used again.
IDispatch* TqzSQLItems::At(qsizetype Index) {
  if (size_t(Index) < Fields.size() && !Objects[Index])
    Objects[Index] = TComPtr<IDispatch>((new TqzSQLField(std::move(Fields[size_t(Index)])))->GetInterface());
  return Objects[Index].Get();
}

IDispatch* NewTableObject(TSchemaTable&& Table) {
  auto* c = new TqzSQLFields();
  // This pointer keeps the collection alive until the table holds it too, and gives up its share
  // on return.
  TComPtr<IqzSQLFields> fields(c->GetInterface());
  c->HoldFields(std::move(Table.Fields));
  IDispatch* result = (new TqzSQLTable(std::move(Table), fields.Get()))->GetInterface();
  // This count belongs to the caller, who must release it.
  result->AddRef();
  return result;
}
