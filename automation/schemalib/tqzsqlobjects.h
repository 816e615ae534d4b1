#pragma once
// The result objects of the schema library: the table and field collections, a table and a
// field. They only store what the readers give them; clients may create and fill them too.
#include <QList>
#include <QString>
#include <memory>
#include <vector>

#include "libs/platform/com/com.h"
#include "libs/schemaengine/tschemafield.h"
#include "automation/schemalib/qzsqlx2.h"

struct TSchemaTable;
const TComTypeLibrary& QzLibrary();

// The items of a collection, shared with its clones. A fields collection the library fills
// from a read keeps the reader's fields and makes each field object when it is first asked
// for (Item, the enumerator); the item is that same object from then on.
struct TqzSQLItems {
  QList<TComPtr<IDispatch>> Objects;  // null for an item still to be made (or appended null)
  std::vector<TSchemaField> Fields;   // by index, each made once into its object; none past its end
  // The item, borrowed; made first where it waits.
  IDispatch* At(qsizetype Index);
};

// One collection class serves both collections: the class id and interface are the only
// difference. The collection is its own enumerator; the position belongs to the object.
template <class Itf>
class TqzSQLCollection : public TComObject<Itf, IEnumVARIANT> {
  using Base = TComObject<Itf, IEnumVARIANT>;

 public:
  explicit TqzSQLCollection(REFCLSID Clsid)
      : Base(QzLibrary().Class(Clsid)), FClsid(Clsid), FItems(std::make_shared<TqzSQLItems>()) {}

  // Holds a read's fields as the items, to be made into field objects when asked for.
  void HoldFields(std::vector<TSchemaField>&& Fields) {
    FItems->Objects.resize(qsizetype(Fields.size()));
    FItems->Fields = std::move(Fields);
  }

  HRESULT STDMETHODCALLTYPE Item(LONG Index, IDispatch** Value) override {
    return this->Guard([&] {
      this->CheckPointer(Value);
      *Value = nullptr;
      if (Index < 0 || Index >= FItems->Objects.size()) return;
      *Value = FItems->At(Index);
      if (*Value) (*Value)->AddRef();
    });
  }
  HRESULT STDMETHODCALLTYPE Append(IDispatch* AItem) override {
    return this->Guard([&] { FItems->Objects.append(TComPtr<IDispatch>(AItem)); });
  }
  HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** Value) override {
    return this->Guard([&] {
      this->CheckPointer(Value);
      IEnumVARIANT* e = this;
      e->AddRef();
      *Value = e;
    });
  }
  HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) override {
    return this->Guard([&] {
      this->CheckPointer(Value);
      *Value = LONG(FItems->Objects.size());
    });
  }

  // ---- IEnumVARIANT
  HRESULT STDMETHODCALLTYPE Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override {
    return this->Guard([&]() -> HRESULT {
      ULONG n = 0;
      if (celt > 0) this->CheckPointer(rgVar);
      while (n < celt && FIndex < FItems->Objects.size()) {
        VariantInit(&rgVar[n]);
        TOleVariant(FItems->At(FIndex)).Detach(&rgVar[n]);
        ++n;
        ++FIndex;
      }
      if (pCeltFetched) *pCeltFetched = n;
      return n == celt ? S_OK : S_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override {
    if (qsizetype(FIndex) + qsizetype(celt) > FItems->Objects.size()) {
      FIndex = LONG(FItems->Objects.size());
      return S_FALSE;
    }
    FIndex += LONG(celt);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    FIndex = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** ppEnum) override {
    return this->Guard([&] {
      this->CheckPointer(ppEnum);
      auto* c = new TqzSQLCollection(FClsid);
      c->FItems = FItems;
      c->FIndex = FIndex;
      IEnumVARIANT* e = c;
      e->AddRef();
      *ppEnum = e;
    });
  }

 private:
  CLSID FClsid;
  std::shared_ptr<TqzSQLItems> FItems;  // shared with clones
  LONG FIndex = 0;
};

class TqzSQLTables : public TqzSQLCollection<IqzSQLTables> {
 public:
  TqzSQLTables() : TqzSQLCollection(CLSID_qzSQLTables) {}
};

class TqzSQLFields : public TqzSQLCollection<IqzSQLFields> {
 public:
  TqzSQLFields() : TqzSQLCollection(CLSID_qzSQLFields) {}
};

class TqzSQLTable : public TComObject<IqzSQLTable> {
 public:
  TqzSQLTable();
  // Holds what the reader gave, as the put_ members would store it, and the fields collection.
  TqzSQLTable(TSchemaTable&& Table, IDispatch* Fields);
  HRESULT STDMETHODCALLTYPE get_Name(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_Name(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_TableType(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_TableType(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_PKField(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_PKField(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_Fields(IDispatch** Value) override;
  HRESULT STDMETHODCALLTYPE put_Fields(IDispatch* Value) override;
  HRESULT STDMETHODCALLTYPE get_Schema(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_Schema(BSTR Value) override;

 private:
  QString FSchema, FName, FType, FPKField;
  TComPtr<IDispatch> FFields;
};

class TqzSQLField : public TComObject<IqzSQLField> {
 public:
  TqzSQLField();
  // Holds what the reader gave, as the put_ members would store it.
  explicit TqzSQLField(TSchemaField&& Field);
  HRESULT STDMETHODCALLTYPE get_Name(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_Name(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_ADODataType(LONG* Value) override;
  HRESULT STDMETHODCALLTYPE put_ADODataType(LONG Value) override;
  HRESULT STDMETHODCALLTYPE get_NativeDataType(LONG* Value) override;
  HRESULT STDMETHODCALLTYPE put_NativeDataType(LONG Value) override;
  HRESULT STDMETHODCALLTYPE get_ADOAttributes(LONG* Value) override;
  HRESULT STDMETHODCALLTYPE put_ADOAttributes(LONG Value) override;
  HRESULT STDMETHODCALLTYPE get_Required(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_Required(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_ReadOnly(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_ReadOnly(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_Size(LONG* Value) override;
  HRESULT STDMETHODCALLTYPE put_Size(LONG Value) override;
  HRESULT STDMETHODCALLTYPE get_DefaultValue(VARIANT* Value) override;
  HRESULT STDMETHODCALLTYPE put_DefaultValue(VARIANT Value) override;
  HRESULT STDMETHODCALLTYPE get_FieldTagValues(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_FieldTagValues(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_IsEnum(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE get_IsSet(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE get_AutoIncrement(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_AutoIncrement(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_Unique(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_Unique(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_DataTypeName(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_DataTypeName(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_IsPrimaryKey(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_IsPrimaryKey(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_Zerofill(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_Zerofill(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_Caption(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_Caption(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_AllowZeroLength(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_AllowZeroLength(VARIANT_BOOL Value) override;

 private:
  QString FName, FCaption;
  LONG FSize = 0;
  bool FRequired = false, FUnique = false, FAutoIncrement = false;
  LONG FADODatatype = 0, FADOAttributes = 0;
  bool FReadOnly = false;
  LONG FMySQLDatatype = 0;
  TOleVariant FDefault;
  QString FTagValues, FDatatypeName;
  bool FIsPrimaryKey = false, FZeroFill = false, FAllowZeroLength = false;
};

// A table object with its fields collection, filled from what the engine or the tunnel read
// (taken over); the reference is the caller's.
IDispatch* NewTableObject(TSchemaTable&& Table);
