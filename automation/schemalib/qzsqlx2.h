/*
 * Fixes the binary contract between the schema library and its early-bound clients: the ids it is
 * found by and the vtable layout of its interfaces. A client creates an IqzSQL object, sets
 * properties such as ServerType, calls LoadDb, then asks GetTable or GetView for objects that
 * describe tables. The order of the virtual methods is the layout, so inserting, removing or
 * swapping one shifts the slots after it and makes compiled clients call the wrong method. The
 * member description in QzLibrary has to change in step with it.
 */
#pragma once
// The interfaces and ids of the schema library qzsqlx2, as its clients declare them for early
// binding. Every interface is dual: these vtables after the seven IDispatch slots, or late
// binding by name through IDispatch.
#include "libs/platform/com/cominterfaces.h"

// The LIBID identifies the library, an IID one vtable layout, and a CLSID the class a client
// creates. Compiled clients carry these values, so an id has to keep its meaning once issued. A
// changed vtable needs a new IID, because COM takes an equal IID as a promise of an equal layout.
inline constexpr GUID LIBID_qzsqlx2 = {0x806D4B53, 0x6EDD, 0x4AFB, {0x8F, 0x27, 0xBD, 0x3E, 0x2B, 0x60, 0x95, 0xA3}};
inline constexpr GUID IID_IqzSQLTables = {0x9D0A4E04, 0xA938, 0x4B21, {0xBC, 0x14, 0xB4, 0x79, 0xE0, 0xBF, 0x96, 0xE2}};
inline constexpr GUID CLSID_qzSQLTables = {0x9B3E3016, 0xA36B, 0x40CD, {0x98, 0xB9, 0xB6, 0x42, 0x8D, 0xEB, 0x31, 0x41}};
inline constexpr GUID IID_IqzSQLTable = {0x043592CC, 0x8F41, 0x48FA, {0x9A, 0x85, 0xF1, 0x84, 0xAD, 0xC6, 0x19, 0x9E}};
inline constexpr GUID CLSID_qzSQLTable = {0x1FB5FBD8, 0x5252, 0x44A5, {0x9C, 0x39, 0x4C, 0x26, 0x55, 0x78, 0x7E, 0x42}};
inline constexpr GUID IID_IqzSQLFields = {0xFAC7AEAD, 0x084E, 0x4224, {0x9B, 0x9A, 0x2E, 0xDA, 0xC8, 0x76, 0x6D, 0x8E}};
inline constexpr GUID CLSID_qzSQLFields = {0x43F89044, 0x324A, 0x4332, {0x99, 0x2C, 0xBB, 0x1E, 0x50, 0x69, 0xB0, 0xBF}};
inline constexpr GUID IID_IqzSQLField = {0x686F618F, 0x8DFF, 0x4B4A, {0xBD, 0x7A, 0xF9, 0x7A, 0x69, 0x6D, 0x58, 0x9E}};
inline constexpr GUID CLSID_qzSQLField = {0x64F7299D, 0x2B39, 0x4DFC, {0x8B, 0xEF, 0x0C, 0xA0, 0xB4, 0xE1, 0xB9, 0x9E}};
inline constexpr GUID IID_IqzSQL = {0xB38849A9, 0xE3AF, 0x44B0, {0xB9, 0x37, 0xB1, 0x60, 0xD6, 0x86, 0x47, 0x23}};
inline constexpr GUID CLSID_qzSQL = {0x4E24E8F7, 0xBD55, 0x409F, {0xB0, 0x6C, 0x34, 0xD3, 0x8F, 0x45, 0xC5, 0x06}};
inline constexpr GUID IID_IqzSQLQuery = {0x30A6996D, 0x16CF, 0x421E, {0x87, 0x2D, 0xB6, 0x57, 0x09, 0xDA, 0xD9, 0x86}};
inline constexpr GUID CLSID_qzSQLQuery = {0x7E312199, 0xF088, 0x44D3, {0xA7, 0x22, 0xBE, 0x35, 0xE7, 0x65, 0x73, 0x4A}};

// The two collections have one shape.
#define QZ_COLLECTION_MEMBERS                                                         \
  virtual HRESULT STDMETHODCALLTYPE Item(LONG Index, IDispatch** Value) = 0;          \
  virtual HRESULT STDMETHODCALLTYPE Append(IDispatch* AItem) = 0;                     \
  virtual HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** Value) = 0;               \
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) = 0;

// Item has slot index 7, right after the three IUnknown and four IDispatch methods, and get_Count
// has index 10. The layout equals that of IqzSQLFields, but the separate IID lets QueryInterface
// tell the two collections apart.
class IqzSQLTables : public IDispatch {
 public:
  QZ_COLLECTION_MEMBERS
};
// Pairs the class with its id, which is why QzLibrary can call AddInterface with just the class
// and a name.
COM_DECLARE_IID(IqzSQLTables, IID_IqzSQLTables);

class IqzSQLFields : public IDispatch {
 public:
  QZ_COLLECTION_MEMBERS
};
COM_DECLARE_IID(IqzSQLFields, IID_IqzSQLFields);
#undef QZ_COLLECTION_MEMBERS

// Five read/write properties take ten slots, each getter directly before its setter: get_Name is
// index 7 and put_Schema index 16. By COM convention the caller frees a BSTR it gets from a getter
// and keeps ownership of one it passes to a setter.
class IqzSQLTable : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TableType(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TableType(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PKField(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PKField(BSTR Value) = 0;
  // The collection travels as plain IDispatch, so a client that wants vtable calls on it must
  // first query for the collection's own interface. The caller releases the reference it receives.
  virtual HRESULT STDMETHODCALLTYPE get_Fields(IDispatch** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Fields(IDispatch* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Schema(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Schema(BSTR Value) = 0;
};
COM_DECLARE_IID(IqzSQLTable, IID_IqzSQLTable);

// Eighteen properties fill 34 slots, not 36, because IsEnum and IsSet have no setter. The indices
// run from 7 for get_Name to 40 for put_AllowZeroLength.
class IqzSQLField : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Name(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ADODataType(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ADODataType(LONG Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_NativeDataType(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_NativeDataType(LONG Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ADOAttributes(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ADOAttributes(LONG Value) = 0;
  // VARIANT_BOOL is a 16-bit type whose true value is -1, so callers should compare with
  // VARIANT_FALSE and not with 1 or a C++ true.
  virtual HRESULT STDMETHODCALLTYPE get_Required(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Required(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReadOnly(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReadOnly(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Size(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Size(LONG Value) = 0;
  // The caller must run VariantClear on the value it gets, since a VARIANT can hold a string or an
  // object reference.
  virtual HRESULT STDMETHODCALLTYPE get_DefaultValue(VARIANT* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DefaultValue(VARIANT Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FieldTagValues(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_FieldTagValues(BSTR Value) = 0;
  // Two getters in a row: get_IsEnum is index 25, get_IsSet 26 and get_AutoIncrement 27. Adding a
  // setter here would move all later slots.
  virtual HRESULT STDMETHODCALLTYPE get_IsEnum(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsSet(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AutoIncrement(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AutoIncrement(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Unique(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Unique(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DataTypeName(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DataTypeName(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsPrimaryKey(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_IsPrimaryKey(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Zerofill(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Zerofill(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Caption(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Caption(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowZeroLength(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowZeroLength(VARIANT_BOOL Value) = 0;
};
COM_DECLARE_IID(IqzSQLField, IID_IqzSQLField);

class IqzSQL : public IDispatch {
 public:
  // ServerType has to be set before this call, which uses it to pick the default quote character
  // and the kind of tunnel. ConnectionMethod selects the tunnel when it is "URL" in upper or lower
  // case; other text means a direct connection. Of QuoteChr, DbQuote keeps the first character.
  virtual HRESULT STDMETHODCALLTYPE LoadDb(BSTR Host, BSTR DatabaseName, BSTR User, BSTR Password,
                                           LONG Port, BSTR ConnectionMethod, BSTR URL,
                                           BSTR Encoding, BSTR QuoteChr) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnLoadDb() = 0;
  // An empty name asks for all tables. The result is a collection even for one table, whereas
  // GetView returns a single table object. A database failure can leave Value null although the
  // HRESULT is a success, so clients must look at Error too.
  virtual HRESULT STDMETHODCALLTYPE GetTable(BSTR ATableName, IDispatch** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE TableExists(BSTR Name, VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Error(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DatabaseNames(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AppHandle(LONG Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ServerType(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ServerType(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RegPath(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_RegPath(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DbQuote(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetView(BSTR AName, BSTR ASQL, IDispatch** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ServerVersion(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Schema(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Schema(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TableCount(LONG* Value) = 0;
  // Index counts from 0 to TableCount - 1; a value outside that range fails the call.
  virtual HRESULT STDMETHODCALLTYPE TableName(LONG Index, BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE TableType(LONG Index, BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SsLCaCert(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SsLCaCert(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SslCert(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SslCert(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SslCipherList(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SslCipherList(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SslKey(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SslKey(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SslMode(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SslMode(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ClientLibrary(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ClientLibrary(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_EncryptionAlgorithm(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_EncryptionAlgorithm(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_EncryptionKey(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_EncryptionKey(BSTR Value) = 0;
};
COM_DECLARE_IID(IqzSQL, IID_IqzSQL);

// Slot order says nothing about call order here: Next is index 7, while Open comes later at index
// 11.
class IqzSQLQuery : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE Next() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Eof(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SQL(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SQL(BSTR Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Open() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FieldCount(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetName(LONG Index, BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValue(LONG Index, VARIANT* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsBlob(LONG Index, VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE First() = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};
COM_DECLARE_IID(IqzSQLQuery, IID_IqzSQLQuery);
