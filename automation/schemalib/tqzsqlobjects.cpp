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
    if (*Value) (*Value)->AddRef();
  });
}
HRESULT TqzSQLTable::put_Fields(IDispatch* Value) {
  FFields = TComPtr<IDispatch>(Value);
  return S_OK;
}

TqzSQLField::TqzSQLField() : TComObject(QzLibrary().Class(CLSID_qzSQLField)) {}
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
    VariantInit(Value);
    return VariantCopy(Value, &FDefault);
  });
}
HRESULT TqzSQLField::put_DefaultValue(VARIANT Value) {
  return Guard([&] { FDefault = TOleVariant(Value); });
}
HRESULT TqzSQLField::get_IsEnum(VARIANT_BOOL* Value) {
  return Guard([&] { CheckPointer(Value); return GetBool(Value, FMySQLDatatype == 247); });
}
HRESULT TqzSQLField::get_IsSet(VARIANT_BOOL* Value) {
  return Guard([&] { CheckPointer(Value); return GetBool(Value, FMySQLDatatype == 248); });
}

IDispatch* NewTableObject(const TSchemaTable& Table) {
  auto* t = new TqzSQLTable();
  TComPtr<IqzSQLTable> table(t->GetInterface());
  TComPtr<IqzSQLFields> fields((new TqzSQLFields())->GetInterface());
  for (const TSchemaField& f : Table.Fields) {
    auto* o = new TqzSQLField();
    TComPtr<IqzSQLField> field(o->GetInterface());
    field->put_Name(TBStr(f.Name).Get());
    field->put_Caption(TBStr(f.Caption).Get());
    field->put_Size(LONG(f.Size));
    field->put_Required(f.Required ? VARIANT_TRUE : VARIANT_FALSE);
    field->put_Unique(f.Unique ? VARIANT_TRUE : VARIANT_FALSE);
    field->put_AutoIncrement(f.AutoIncrement ? VARIANT_TRUE : VARIANT_FALSE);
    field->put_ADODataType(f.ADODataType);
    field->put_ADOAttributes(f.ADOAttributes);
    field->put_ReadOnly(f.ReadOnly ? VARIANT_TRUE : VARIANT_FALSE);
    field->put_NativeDataType(f.NativeDataType);
    field->put_DefaultValue(f.DefaultValue.isValid() ? TOleVariant::FromQVariant(f.DefaultValue)
                                                     : TOleVariant());
    field->put_FieldTagValues(TBStr(f.FieldTagValues).Get());
    field->put_DataTypeName(TBStr(f.DataTypeName).Get());
    field->put_IsPrimaryKey(f.IsPrimaryKey ? VARIANT_TRUE : VARIANT_FALSE);
    field->put_Zerofill(f.Zerofill ? VARIANT_TRUE : VARIANT_FALSE);
    field->put_AllowZeroLength(f.AllowZeroLength ? VARIANT_TRUE : VARIANT_FALSE);
    fields->Append(field.Get());
  }
  table->put_Name(TBStr(Table.Name).Get());
  table->put_TableType(TBStr(Table.TableType).Get());
  table->put_PKField(TBStr(Table.PKField).Get());
  table->put_Schema(TBStr(Table.Schema).Get());
  table->put_Fields(fields.Get());
  IDispatch* result = table.Get();
  result->AddRef();
  return result;
}
