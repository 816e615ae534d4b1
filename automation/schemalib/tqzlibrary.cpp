// The type description of qzsqlx2 (members in vtable order, with their dispatch ids and
// parameter names) and the server exports it drives.
#include "libs/platform/com/comserver.h"
#include "automation/schemalib/tqzsql.h"
#include "automation/schemalib/tqzsqlobjects.h"
#include "automation/schemalib/tqzsqlquery.h"

namespace {

// The members have the same names and signatures in both collections, but a pointer such as
// &Itf::Item has a different type for each interface, so one template serves the two.
template <class Itf>
void DescribeCollection(TComTypeLibrary& l, const QString& Name) {
  // DISPID_VALUE makes Item the default member, so a script can index the collection directly, and
  // DISPID_NEWENUM is the id that For Each asks for. Both are fixed by Automation; Append and
  // Count keep 202 and 204, with 201 and 203 left unused.
  l.AddInterface<Itf>(Name)
      .Method("Item", DISPID_VALUE, &Itf::Item, {"Index"})
      .Method("Append", 202, &Itf::Append, {"AItem"})
      .PropertyGet("_NewEnum", DISPID_NEWENUM, &Itf::get__NewEnum)
      .PropertyGet("Count", 204, &Itf::get_Count);
}

}  // namespace

// The function-local static gives the process one description, made on the first call and shared
// by reference. TqzSQL's constructor looks its class up here, so creating an object can be that
// first call.
const TComTypeLibrary& QzLibrary() {
  static const TComTypeLibrary lib("qzsqlx2", LIBID_qzsqlx2, 17, 0, "Quenta SQL Library", [](TComTypeLibrary& l) {
    l.SetElementVersion(16, 0);
    DescribeCollection<IqzSQLTables>(l, "IqzSQLTables");
    // The last argument names the interface the class exposes and has to match the name given to
    // AddInterface, here the one passed to DescribeCollection.
    l.AddClass<TqzSQLTables>("qzSQLTables", CLSID_qzSQLTables, "IqzSQLTables");

    // One Property call covers two neighbouring slots, getter first, under a single dispatch id:
    // Name is 201 for both reading and writing, and the invoke flags tell them apart.
    l.AddInterface<IqzSQLTable>("IqzSQLTable")
        .Property("Name", 201, &IqzSQLTable::get_Name, &IqzSQLTable::put_Name)
        .Property("TableType", 202, &IqzSQLTable::get_TableType, &IqzSQLTable::put_TableType)
        .Property("PKField", 203, &IqzSQLTable::get_PKField, &IqzSQLTable::put_PKField)
        .Property("Fields", 204, &IqzSQLTable::get_Fields, &IqzSQLTable::put_Fields)
        .Property("Schema", 205, &IqzSQLTable::get_Schema, &IqzSQLTable::put_Schema);
    l.AddClass<TqzSQLTable>("qzSQLTable", CLSID_qzSQLTable, "IqzSQLTable");

    DescribeCollection<IqzSQLFields>(l, "IqzSQLFields");
    l.AddClass<TqzSQLFields>("qzSQLFields", CLSID_qzSQLFields, "IqzSQLFields");

    typedef IqzSQLField F;
    // IsEnum and IsSet are described with PropertyGet because the interface has no setter for
    // them. Using Property there would need a slot that does not exist.
    l.AddInterface<F>("IqzSQLField")
        .Property("Name", 201, &F::get_Name, &F::put_Name)
        .Property("ADODataType", 202, &F::get_ADODataType, &F::put_ADODataType)
        .Property("NativeDataType", 203, &F::get_NativeDataType, &F::put_NativeDataType)
        .Property("ADOAttributes", 204, &F::get_ADOAttributes, &F::put_ADOAttributes)
        .Property("Required", 205, &F::get_Required, &F::put_Required)
        .Property("ReadOnly", 206, &F::get_ReadOnly, &F::put_ReadOnly)
        .Property("Size", 207, &F::get_Size, &F::put_Size)
        .Property("DefaultValue", 208, &F::get_DefaultValue, &F::put_DefaultValue)
        .Property("FieldTagValues", 209, &F::get_FieldTagValues, &F::put_FieldTagValues)
        .PropertyGet("IsEnum", 210, &F::get_IsEnum)
        .PropertyGet("IsSet", 211, &F::get_IsSet)
        .Property("AutoIncrement", 212, &F::get_AutoIncrement, &F::put_AutoIncrement)
        .Property("Unique", 213, &F::get_Unique, &F::put_Unique)
        .Property("DataTypeName", 214, &F::get_DataTypeName, &F::put_DataTypeName)
        .Property("IsPrimaryKey", 215, &F::get_IsPrimaryKey, &F::put_IsPrimaryKey)
        .Property("Zerofill", 216, &F::get_Zerofill, &F::put_Zerofill)
        .Property("Caption", 217, &F::get_Caption, &F::put_Caption)
        .Property("AllowZeroLength", 218, &F::get_AllowZeroLength, &F::put_AllowZeroLength);
    l.AddClass<TqzSQLField>("qzSQLField", CLSID_qzSQLField, "IqzSQLField");

    typedef IqzSQL S;
    // The chain follows the vtable, not the ids: DbQuote 213 and GetView 214 stand before
    // ServerVersion 211 and Schema 212, and 205 is unused. Sorting the chain by id would break its
    // match with the interface, and renumbering would break late-bound clients that have stored
    // ids. ATableName is optional because GetTable reads all tables when the name is empty.
    l.AddInterface<S>("IqzSQL")
        .Method("LoadDb", 201, &S::LoadDb,
                {"Host", "DatabaseName", "User", "Password", "Port", "ConnectionMethod", "URL",
                 "Encoding", "QuoteChr"})
        .Method("UnLoadDb", 202, &S::UnLoadDb)
        .Method("GetTable", 203, &S::GetTable, {ComOptional("ATableName")})
        .Method("TableExists", 204, &S::TableExists, {"Name"})
        .PropertyGet("Error", 206, &S::get_Error)
        .PropertyGet("DatabaseNames", 207, &S::get_DatabaseNames)
        .PropertyPut("AppHandle", 208, &S::put_AppHandle)
        .Property("ServerType", 209, &S::get_ServerType, &S::put_ServerType)
        .Property("RegPath", 210, &S::get_RegPath, &S::put_RegPath)
        .PropertyGet("DbQuote", 213, &S::get_DbQuote)
        .Method("GetView", 214, &S::GetView, {"AName", "ASQL"})
        .PropertyGet("ServerVersion", 211, &S::get_ServerVersion)
        .Property("Schema", 212, &S::get_Schema, &S::put_Schema)
        .PropertyGet("TableCount", 215, &S::get_TableCount)
        .Method("TableName", 216, &S::TableName, {"Index"})
        .Method("TableType", 217, &S::TableType, {"Index"})
        .Property("SsLCaCert", 218, &S::get_SsLCaCert, &S::put_SsLCaCert)
        .Property("SslCert", 219, &S::get_SslCert, &S::put_SslCert)
        .Property("SslCipherList", 220, &S::get_SslCipherList, &S::put_SslCipherList)
        .Property("SslKey", 221, &S::get_SslKey, &S::put_SslKey)
        .Property("SslMode", 222, &S::get_SslMode, &S::put_SslMode)
        .Property("ClientLibrary", 223, &S::get_ClientLibrary, &S::put_ClientLibrary)
        .Property("EncryptionAlgorithm", 224, &S::get_EncryptionAlgorithm, &S::put_EncryptionAlgorithm)
        .Property("EncryptionKey", 225, &S::get_EncryptionKey, &S::put_EncryptionKey);
    l.AddClass<TqzSQL>("qzSQL", CLSID_qzSQL, "IqzSQL");

    typedef IqzSQLQuery Q;
    // Ten ids, 201 to 210, describe eleven slots, since SQL has a getter and a setter.
    l.AddInterface<Q>("IqzSQLQuery")
        .Method("Next", 201, &Q::Next)
        .PropertyGet("Eof", 202, &Q::get_Eof)
        .Property("SQL", 203, &Q::get_SQL, &Q::put_SQL)
        .Method("Open", 204, &Q::Open)
        .PropertyGet("FieldCount", 205, &Q::get_FieldCount)
        .Method("GetName", 206, &Q::GetName, {"Index"})
        .Method("GetValue", 207, &Q::GetValue, {"Index"})
        .Method("IsBlob", 208, &Q::IsBlob, {"Index"})
        .Method("First", 209, &Q::First)
        .Method("Close", 210, &Q::Close);
    l.AddClass<TqzSQLQuery>("qzSQLQuery", CLSID_qzSQLQuery, "IqzSQLQuery");
  });
  return lib;
}

// The macro gets the function itself and not its result, so naming it here does not build the
// description.
CORVANE_COM_SERVER(QzLibrary)
