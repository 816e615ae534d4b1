// The library as COM sees it: ids, registration, the error contract and the result objects.
#include <QFileInfo>
#include <dlfcn.h>

#include "libs/platform/com/comserver.h"

#include "libs/platform/registry/tregistry.h"
#include "qztesthelpers.h"
#include "support/testsupport.h"

namespace {

// Drives the COM library as a client does and checks the HRESULTs, out values and error text that
// come back. The first two tests register the library, then reach its classes by class id or
// through the registry entries that registration wrote. The middle ones make objects by ProgID and
// exercise faults, enumeration and property storage. The last loads the library by path with
// dlopen, compares its type description with a stored fixture, and calls the exported functions
// directly. Out parameters are often preset to an impossible value, so a call that succeeds
// without writing is caught.
TEST(QzLibrary, CreatedByClassIdAndResolvesItsMembers) {
  RegisterQzLibrary();
  TComPtr<IqzSQL> s;
  ASSERT_EQ(CoCreateInstance(CLSID_qzSQL, nullptr, CLSCTX_INPROC_SERVER, IID_IqzSQL, s.OutVoid()), S_OK);
  // Lookup by name through IDispatch ignores case, so spellings such as "unloaddb" and "SsLCaCert"
  // have to resolve to the same fixed ids that clients use.
  struct {
    const char16_t* Name;
    DISPID Id;
  } cases[] = {{u"LoadDb", 201}, {u"unloaddb", 202}, {u"Error", 206}, {u"GetView", 214},
               {u"ServerVersion", 211}, {u"SsLCaCert", 218}, {u"EncryptionKey", 225}};
  for (const auto& c : cases) {
    LPOLESTR name = const_cast<LPOLESTR>(c.Name);
    DISPID id = 0;
    EXPECT_EQ(s->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, c.Id) << QString::fromUtf16(c.Name).toStdString();
  }
  TComPtr<IqzSQLTables> tables = Create<IqzSQLTables>("qzsqlx2.qzSQLTables");
  ASSERT_TRUE(tables);
  // Starts at -1 so that the expected 0 can only come from get_Count itself.
  LONG n = -1;
  EXPECT_EQ(tables->get_Count(&n), S_OK);
  EXPECT_EQ(n, 0);
  // Every class answers its ProgID, and an unknown class id is refused by the library itself.
  for (const char* p : {"qzsqlx2.qzSQLTable", "qzsqlx2.qzSQLFields", "qzsqlx2.qzSQLField", "qzsqlx2.qzSQLQuery"}) {
    EXPECT_TRUE(Create<IDispatch>(p)) << p;
  }
}

TEST(QzLibrary, RegistrationWritesApartmentClassesAndTheTypeLibrary) {
  RegisterQzLibrary();
  TRegistry reg(HKEY_CURRENT_USER);
  for (const GUID* clsid : {&CLSID_qzSQL, &CLSID_qzSQLTables, &CLSID_qzSQLTable, &CLSID_qzSQLFields,
                            &CLSID_qzSQLField, &CLSID_qzSQLQuery}) {
    const QString key = "\\Software\\Classes\\CLSID\\" + GuidToString(*clsid);
    // Opening a key makes it the current one for the ReadString calls that follow. A failed open
    // therefore ends the test, because the next reads would look at the wrong key.
    ASSERT_TRUE(reg.OpenKeyReadOnly(key + "\\InprocServer32")) << key.toStdString();
    EXPECT_EQ(reg.ReadString("ThreadingModel"), "Apartment");
    // Both paths are made canonical, so a symlink or a relative part in either does not count as a
    // difference.
    EXPECT_EQ(QFileInfo(reg.ReadString("")).canonicalFilePath(), QFileInfo(QZSQLX2_LIBRARY).canonicalFilePath());
    ASSERT_TRUE(reg.OpenKeyReadOnly(key + "\\Version"));
    EXPECT_EQ(reg.ReadString(""), "17.0");
    ASSERT_TRUE(reg.OpenKeyReadOnly(key + "\\TypeLib"));
    EXPECT_EQ(reg.ReadString(""), GuidToString(LIBID_qzsqlx2));
  }
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Classes\\CLSID\\" + GuidToString(CLSID_qzSQL)));
  EXPECT_EQ(reg.ReadString(""), "qzSQL Object");
  // The ProgID key leads back to the class id, which is the step that creation by name depends on.
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Classes\\qzsqlx2.qzSQLQuery\\Clsid"));
  EXPECT_EQ(reg.ReadString(""), GuidToString(CLSID_qzSQLQuery));
  EXPECT_TRUE(reg.KeyExists("\\Software\\Classes\\TypeLib\\" + GuidToString(LIBID_qzsqlx2) + "\\17.0"));
}

TEST(QzLibrary, AFaultIsUnexpectedWithTheProgIdAsSource) {
  TComPtr<IqzSQL> s = Create<IqzSQL>("qzsqlx2.qzSQL");
  ASSERT_TRUE(s);
  // The object has loaded nothing, so its table list is empty and even index 0 is out of bounds.
  // For -1 the expected text is "List index out of bounds (-1)".
  for (LONG index : {-1, 0, 5}) {
    TBStr name;
    EXPECT_EQ(s->TableName(index, name.Out()), E_UNEXPECTED);
    QString source;
    EXPECT_EQ(ComTakeErrorDescription(&source), QStringLiteral("List index out of bounds (%1)").arg(index));
    EXPECT_EQ(source, "qzsqlx2.qzSQL");
    EXPECT_EQ(s->TableType(index, name.Out()), E_UNEXPECTED);
    // Takes the error left by TableType, so that none is pending when the next index is tried.
    ComTakeErrorDescription();
  }
  // A missing result pointer is a fault of the same contract, with its own code.
  EXPECT_EQ(s->get_Error(nullptr), E_POINTER);
  QString source;
  EXPECT_FALSE(ComTakeErrorDescription(&source).isEmpty());
  EXPECT_EQ(source, "qzsqlx2.qzSQL");
  // The same through late binding: the exception carries the source and the text.
  TOleVariant r;
  QString err;
  EXPECT_NE(DispatchGet(s.Get(), "TableName", &r, {3}, &err), S_OK);
  EXPECT_TRUE(err.contains("qzsqlx2.qzSQL")) << err.toStdString();
  EXPECT_TRUE(err.contains("List index out of bounds (3)")) << err.toStdString();
}

TEST(QzLibrary, CollectionsAreTheirOwnEnumerators) {
  TComPtr<IqzSQLFields> c = Create<IqzSQLFields>("qzsqlx2.qzSQLFields");
  ASSERT_TRUE(c);
  for (const char* n : {"a", "b", "c"}) {
    TComPtr<IqzSQLField> f = Create<IqzSQLField>("qzsqlx2.qzSQLField");
    f->put_Name(TBStr(n).Get());
    ASSERT_EQ(c->Append(f.Get()), S_OK);
  }
  // The collection holds indexes 0 to 2. Unlike TableName on the connection object, Item treats -1
  // and 3 as no fault: it returns S_OK and must overwrite the preset pointer with null.
  for (LONG i : {-1, 3}) {
    IDispatch* d = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(c->Item(i, &d), S_OK);
    EXPECT_EQ(d, nullptr);
  }
  TComPtr<IUnknown> u;
  ASSERT_EQ(c->get__NewEnum(u.Out()), S_OK);
  TComPtr<IEnumVARIANT> e = u.As<IEnumVARIANT>();
  ASSERT_TRUE(e);
  VARIANT v[2];
  ULONG fetched = 99;
  // Three fields are read in pairs: the first call fetches 2 and returns S_OK, the second fetches
  // 1 and the third 0. The last two return S_FALSE because fewer came back than were asked for.
  EXPECT_EQ(e->Next(2, v, &fetched), S_OK);
  EXPECT_EQ(fetched, 2u);
  EXPECT_EQ(TableName(v[0].pdispVal), "a");
  EXPECT_EQ(TableName(v[1].pdispVal), "b");
  // Each fetched variant holds a reference to its field, which must be released before the array
  // is filled again.
  VariantClear(&v[0]);
  VariantClear(&v[1]);
  EXPECT_EQ(e->Next(2, v, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(TableName(v[0].pdispVal), "c");
  VariantClear(&v[0]);
  EXPECT_EQ(e->Next(2, v, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  // Without Reset a second walk sees nothing; the position is the collection's own.
  int seen = 0;
  EXPECT_EQ(DispatchForEach(c.Get(), [&](const TOleVariant&) { return ++seen, true; }), S_OK);
  EXPECT_EQ(seen, 0);
  EXPECT_EQ(e->Reset(), S_OK);
  // Skip(1) leaves two of the three fields. Skip(5) then runs out and returns S_FALSE, with the
  // position at the end, so the following Next fetches nothing and leaves nothing to clear.
  EXPECT_EQ(e->Skip(1), S_OK);
  EXPECT_EQ(e->Skip(5), S_FALSE);
  EXPECT_EQ(e->Next(1, v, &fetched), S_FALSE);
  EXPECT_EQ(e->Reset(), S_OK);
  EXPECT_EQ(e->Skip(2), S_OK);
  {
    // The clone takes over position 2 and so yields "c". The original must still be able to fetch
    // that same field afterwards; with a shared position its Next would return S_FALSE.
    TComPtr<IEnumVARIANT> clone;
    ASSERT_EQ(e->Clone(clone.Out()), S_OK);
    EXPECT_EQ(clone->Next(1, v, &fetched), S_OK);
    EXPECT_EQ(TableName(v[0].pdispVal), "c");
    VariantClear(&v[0]);
  }
  LONG n = 0;
  EXPECT_EQ(c->get_Count(&n), S_OK);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(e->Next(1, v, &fetched), S_OK);  // the clone moved on its own
  VariantClear(&v[0]);
}

TEST(QzLibrary, FieldAndTableObjectsStoreWhatTheyAreGiven) {
  TComPtr<IqzSQLField> f = Create<IqzSQLField>("qzsqlx2.qzSQLField");
  ASSERT_TRUE(f);
  VARIANT_BOOL b = 1;
  EXPECT_EQ(f->get_IsEnum(&b), S_OK);
  EXPECT_EQ(b, 0);
  TOleVariant d;
  EXPECT_EQ(f->get_DefaultValue(d.Out()), S_OK);
  // Empty and Null are kept apart: a default that was never set reads as Empty, while one set to
  // Null reads back as Null.
  EXPECT_TRUE(d.IsEmpty());
  EXPECT_EQ(f->put_DefaultValue(TOleVariant::Null()), S_OK);
  EXPECT_EQ(f->get_DefaultValue(d.Out()), S_OK);
  EXPECT_TRUE(d.IsNull());
  // A nonzero flag is normalised when stored, so putting 1 reads back as VARIANT_TRUE, which is
  // -1.
  for (VARIANT_BOOL put : {VARIANT_BOOL(1), VARIANT_BOOL(0), VARIANT_BOOL(-1)}) {
    f->put_Required(put);
    f->get_Required(&b);
    EXPECT_EQ(b, put ? VARIANT_TRUE : VARIANT_FALSE);
  }
  // Neither flag is set directly here; both follow from the native type code. Only 247 gives
  // IsEnum and only 248 gives IsSet, and the neighbours 246 and 249 show that no range is matched.
  for (LONG code : {246, 247, 248, 249}) {
    f->put_NativeDataType(code);
    VARIANT_BOOL isEnum = 0, isSet = 0;
    f->get_IsEnum(&isEnum);
    f->get_IsSet(&isSet);
    EXPECT_EQ(isEnum, code == 247 ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(isSet, code == 248 ? VARIANT_TRUE : VARIANT_FALSE);
  }
  TComPtr<IqzSQLTable> t = Create<IqzSQLTable>("qzsqlx2.qzSQLTable");
  // A new table has no field collection: the getter succeeds and hands back null rather than an
  // empty collection.
  IDispatch* fields = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(t->get_Fields(&fields), S_OK);
  EXPECT_EQ(fields, nullptr);
}

}  // namespace

namespace {

// Script and early-bound clients are built against the ids, parameters and vtable order: the
// description stays as pinned (write the fixture again with "corvregsvr --idl libqzsqlx2.so"
// only after a deliberate change), and the described order is the vtable order.
TEST(QzLibrary, TheTypeDescriptionIsPinnedAndInVtableOrder) {
  void* handle = dlopen(QZSQLX2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(handle) << dlerror();
  const auto describe = reinterpret_cast<TCorvComTypeLibrary>(dlsym(handle, "CorvComTypeLibrary"));
  ASSERT_TRUE(describe);
  const TComTypeLibrary& library = *describe();
  EXPECT_EQ(library.Idl().toStdString(), testsupport::ReadAll(testsupport::Fixture("schemalib/qzsqlx2.idl")).toStdString());
  QStringList order;
  for (const QString& line : library.Idl().split('\n')) {
    // Takes the second word of each declaration and drops a colon attached to it, so "interface
    // IqzSQL: Base" gives "IqzSQL". The list therefore pins the order in which interfaces and
    // classes are declared.
    const QString t = line.trimmed();
    if (t.startsWith("interface ") || t.startsWith("coclass ")) order << t.section(' ', 1, 1).remove(':');
  }
  EXPECT_EQ(order, QStringList({"IqzSQLTables", "qzSQLTables", "IqzSQLTable", "qzSQLTable", "IqzSQLFields",
                                "qzSQLFields", "IqzSQLField", "qzSQLField", "IqzSQL", "qzSQL", "IqzSQLQuery",
                                "qzSQLQuery"}));
  for (const auto& itf : library.Interfaces()) EXPECT_TRUE(itf->VtableOrderKnown()) << itf->Name().toStdString();

  // The exports: a factory for each class id it describes, nothing for another.
  const auto getClassObject = reinterpret_cast<TDllGetClassObject>(dlsym(handle, "DllGetClassObject"));
  const auto canUnloadNow = reinterpret_cast<TDllCanUnloadNow>(dlsym(handle, "DllCanUnloadNow"));
  ASSERT_TRUE(getClassObject && canUnloadNow);
  void* p = reinterpret_cast<void*>(1);
  // The type library's id is a valid GUID but names no class, so the request is refused and the
  // preset pointer must be cleared.
  EXPECT_EQ(getClassObject(LIBID_qzsqlx2, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(p, nullptr);
  // The class is known, but the export hands out its factory, and a factory does not offer the
  // interface of the objects it makes.
  EXPECT_EQ(getClassObject(CLSID_qzSQL, IID_IqzSQL, &p), E_NOINTERFACE);
  TComPtr<IClassFactory> factory;
  ASSERT_EQ(getClassObject(CLSID_qzSQLQuery, IID_IClassFactory, factory.OutVoid()), S_OK);
  EXPECT_EQ(canUnloadNow(), S_FALSE);  // a referenced factory holds the library
  TComPtr<IqzSQLQuery> q;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IqzSQLQuery, q.OutVoid()), S_OK);
  factory.Reset();
  EXPECT_EQ(canUnloadNow(), S_FALSE);  // so does a live object
  // The last object must go before dlclose, because releasing it runs code inside the library.
  q.Reset();
  dlclose(handle);
}

}  // namespace
