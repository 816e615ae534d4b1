// The test server registered by corvregsvr, created through the registry and called through
// its vtable and through IDispatch.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <thread>
#include <utility>

#include "comtesthelpers.h"
#include "libs/platform/com/com.h"
#include "libs/platform/registry/tregistry.h"
#include "testserver/testserver.h"

namespace {
class ComServerTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { RegisterTestServer(); }
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }

  static TComPtr<ITestObject> NewObject() {
    TComPtr<ITestObject> o;
    EXPECT_EQ(o.CreateInstance(QStringLiteral("corvtest.TestObject")), S_OK);
    return o;
  }

  // Invoke with rgvarg as given (already in reverse order).
  static HRESULT Invoke(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANT> args,
                        std::vector<DISPID> named, TOleVariant* result, UINT* argErr = nullptr,
                        EXCEPINFO* info = nullptr) {
    DISPPARAMS dp = {args.empty() ? nullptr : args.data(), named.empty() ? nullptr : named.data(),
                     UINT(args.size()), UINT(named.size())};
    return d->Invoke(id, IID_NULL, 0, flags, &dp, result ? result->Out() : nullptr, info, argErr);
  }

  // The DllCanUnloadNow of the loaded test server.
  static HRESULT ServerCanUnloadNow() {
    void* handle = dlopen(QFile::encodeName(TestServerPath()).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return E_FAIL;
    auto entry = reinterpret_cast<TDllCanUnloadNow>(dlsym(handle, "DllCanUnloadNow"));
    const HRESULT hr = entry ? entry() : E_FAIL;
    dlclose(handle);
    return hr;
  }
};

TEST_F(ComServerTest, CreatedByProgIdAndByClassIdAndCalledThroughTheVtable) {
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(u"corvtest.TestObject", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_TestObject);
  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(CLSID_TestItems, &progId), S_OK);
  EXPECT_EQ(QString::fromUtf16(progId), QStringLiteral("corvtest.TestItems"));
  CoTaskMemFree(progId);

  TComPtr<ITestObject> byClsid;
  ASSERT_EQ(byClsid.CreateInstance(CLSID_TestObject), S_OK);
  TComPtr<ITestObject> byProgId = NewObject();
  ASSERT_TRUE(byProgId);
  EXPECT_NE(byClsid.Get(), byProgId.Get());  // multiple instances

  TBStr name(QStringLiteral("Ann"));
  EXPECT_EQ(byClsid->put_Name(name.Get()), S_OK);
  TBStr read;
  EXPECT_EQ(byClsid->get_Name(read.Out()), S_OK);
  EXPECT_EQ(read.ToString(), QStringLiteral("Ann"));
  EXPECT_EQ(byProgId->get_Name(read.Out()), S_OK);
  EXPECT_EQ(read.ToString(), QString());
  LONG sum = 0;
  EXPECT_EQ(byClsid->Add(40, 2, &sum), S_OK);
  EXPECT_EQ(sum, 42);

  // One identity across interfaces; foreign interfaces refused.
  TComPtr<IUnknown> a = byClsid.As<IUnknown>();
  TComPtr<IDispatch> d = byClsid.As<IDispatch>();
  TComPtr<IUnknown> b = d.As<IUnknown>();
  EXPECT_EQ(a.Get(), b.Get());
  TComPtr<ITestItems> wrong;
  EXPECT_EQ(byClsid.As(&wrong), E_NOINTERFACE);
  EXPECT_FALSE(wrong);
}

TEST_F(ComServerTest, GetIDsOfNamesIgnoresLetterCaseAndResolvesParameterNames) {
  TComPtr<ITestObject> o = NewObject();
  TComPtr<ITestItems> items;
  ASSERT_EQ(o->get_Items(items.Out()), S_OK);
  struct TCase {
    IDispatch* Object;
    const char16_t* Name;
    DISPID Id;
  } cases[] = {
      {o.Get(), u"name", 201},    {o.Get(), u"NAME", 201},   {o.Get(), u"aDd", 204},
      {o.Get(), u"Join", 205},    {o.Get(), u"cell", 210},   {items.Get(), u"ITEM", DISPID_VALUE},
      {items.Get(), u"_newenum", DISPID_NEWENUM},           {items.Get(), u"count", 204},
  };
  for (const TCase& c : cases) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(c.Name)};
    DISPID id = 12345;
    EXPECT_EQ(c.Object->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << QString::fromUtf16(c.Name).toStdString();
    EXPECT_EQ(id, c.Id) << QString::fromUtf16(c.Name).toStdString();
  }
  LPOLESTR withParams[] = {const_cast<LPOLESTR>(u"JOIN"), const_cast<LPOLESTR>(u"last"),
                           const_cast<LPOLESTR>(u"FIRST")};
  DISPID ids[3];
  EXPECT_EQ(o->GetIDsOfNames(IID_NULL, withParams, 3, 0, ids), S_OK);
  EXPECT_EQ(ids[0], 205);
  EXPECT_EQ(ids[1], 2);
  EXPECT_EQ(ids[2], 0);

  LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Join"), const_cast<LPOLESTR>(u"Nope")};
  EXPECT_EQ(o->GetIDsOfNames(IID_NULL, unknown, 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 205);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  LPOLESTR missing[] = {const_cast<LPOLESTR>(u"Missing")};
  EXPECT_EQ(o->GetIDsOfNames(IID_NULL, missing, 1, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

// DispatchGet takes a UTF-8 name of any length: found in any letter case whether it ends on a
// whole word of four units or not, and an unknown one named in the error as it was given.
TEST_F(ComServerTest, DispatchGetTakesItsNameInUtf8) {
  TComPtr<ITestObject> o = NewObject();
  ASSERT_EQ(DispatchPut(o.Get(), QStringLiteral("Name"), TOleVariant("abc")), S_OK);
  TOleVariant items;
  ASSERT_EQ(DispatchGet(o.Get(), "Items", &items), S_OK);
  const struct {
    IDispatch* Object;
    std::string Name;
    VARTYPE Type;  // VT_EMPTY: not a member
  } cases[] = {
      {o.Get(), "Name", VT_BSTR},
      {o.Get(), "nAmE", VT_BSTR},
      {o.Get(), "ITEMS", VT_DISPATCH},
      {items.Dispatch(), "_newenum", VT_UNKNOWN},
      {items.Dispatch(), "Count", VT_I4},
      {o.Get(), "", VT_EMPTY},
      {o.Get(), "Nam", VT_EMPTY},
      {o.Get(), "Names", VT_EMPTY},
      {o.Get(), "N\xC3\xA4me", VT_EMPTY},
      {o.Get(), "Nam\xC3\xA4", VT_EMPTY},
      {o.Get(), std::string(63, 'x'), VT_EMPTY},
      {o.Get(), std::string(64, 'x') + "\xC3\xA4", VT_EMPTY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TOleVariant v;
    QString error;
    const HRESULT hr = DispatchGet(c.Object, c.Name.c_str(), &v, {}, &error);
    if (c.Type == VT_EMPTY) {
      EXPECT_EQ(hr, DISP_E_UNKNOWNNAME);
      EXPECT_EQ(error, QStringLiteral("Unknown name \"%1\" [%2]")
                           .arg(QString::fromStdString(c.Name), ComErrorText(DISP_E_UNKNOWNNAME)));
    } else {
      EXPECT_EQ(hr, S_OK) << error.toStdString();
      EXPECT_EQ(v.vt, c.Type);
    }
  }
  TOleVariant name;
  ASSERT_EQ(DispatchGet(o.Get(), "NAME", &name), S_OK);
  EXPECT_EQ(name.ToString(), QStringLiteral("abc"));
}

// An IDispatch that answers by script: one member "Get" (id 7) whose Invoke returns Outcome,
// with the exception facts or the thread's error information a failure carries; it records
// what it was called with and counts the references its object results hold.
class TScriptedDispatch : public IDispatch {
public:
  enum { kText, kObject, kException, kErrorInfo } Outcome = kText;
  WORD Flags = 0;
  UINT Args = 99;
  ULONG Refs = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++Refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --Refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    ids[0] = count == 1 && QString::fromUtf16(names[0]) == QStringLiteral("Get") ? 7 : DISPID_UNKNOWN;
    return ids[0] == 7 ? S_OK : DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result,
                                   EXCEPINFO* info, UINT*) override {
    Flags = flags;
    Args = dp ? dp->cArgs : 99;
    switch (Outcome) {
      case kText: TOleVariant(QStringLiteral("text")).Detach(result); return S_OK;
      case kObject: TOleVariant(static_cast<IDispatch*>(this)).Detach(result); return S_OK;
      case kException:
        info->bstrSource = SysAllocQString(QStringLiteral("scripted"));
        info->bstrDescription = SysAllocQString(QStringLiteral("it broke"));
        info->scode = E_FAIL;
        return DISP_E_EXCEPTION;
      case kErrorInfo: ComSetErrorInfo(QStringLiteral("no luck"), QStringLiteral("scripted"), IID_IDispatch); return E_ABORT;
    }
    return E_UNEXPECTED;
  }
};

// A get without arguments takes a path of its own: it answers as the general call does (code,
// value, failure text), passes no arguments as a property get or method, and a result nobody
// asked for is released.
TEST(ComClient, AGetWithoutArgumentsAnswersAsTheGeneralCall) {
  TScriptedDispatch d;
  for (const auto outcome : {TScriptedDispatch::kText, TScriptedDispatch::kObject, TScriptedDispatch::kException,
                             TScriptedDispatch::kErrorInfo}) {
    for (const char* name : {"Get", "Nope"}) {
      SCOPED_TRACE(testing::Message() << "outcome " << int(outcome) << ", " << name);
      d.Outcome = outcome;
      TOleVariant viaGet(7), viaInvoke(7);
      QString getText, invokeText;
      const HRESULT hr = DispatchGet(&d, name, &viaGet, {}, &getText);
      EXPECT_EQ(hr, DispatchInvoke(&d, QString::fromUtf8(name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, {},
                                   &viaInvoke, &invokeText));
      EXPECT_EQ(getText, invokeText);
      EXPECT_EQ(viaGet.vt, viaInvoke.vt);
      EXPECT_EQ(viaGet.DisplayText(), viaInvoke.DisplayText());
      if (SUCCEEDED(hr)) {
        EXPECT_EQ(d.Flags, DISPATCH_METHOD | DISPATCH_PROPERTYGET);
        EXPECT_EQ(d.Args, 0u);
      }
    }
  }
  d.Outcome = TScriptedDispatch::kObject;
  EXPECT_EQ(DispatchGet(&d, QStringLiteral("Get"), nullptr), S_OK);
  EXPECT_EQ(d.Refs, 1u);
  QString text;
  EXPECT_EQ(DispatchGet(nullptr, "Get", nullptr, {}, &text), E_POINTER);
  EXPECT_EQ(text, QStringLiteral("No object"));
}

// Names are found through an ordered index: declared in any order and letter case, the first
// declared of a name wins, and a name that sorts between two members or is a prefix of one is
// none.
TEST(ComInterfaceInfo, FindsNamesInAnyCaseAndTheFirstDeclaredOfAName) {
  TComInterfaceInfo info(QStringLiteral("IOrdered"), IID_IDispatch, QString());
  const std::pair<const char*, DISPID> members[] = {{"Zeta", 1},          {"alpha", 2},         {"Mid", 3},
                                                    {"ALPHA", 4},         {"beta", 5},          {"Alphabet", 6},
                                                    {"m", 7},             {"ReadOnlyField", 8}, {"ReadOnlyFiend", 9},
                                                    {"Abcdefghi", 10}};
  for (const auto& [name, id] : members) {
    TComMemberInfo m;
    m.Name = QString::fromLatin1(name);
    m.DispId = id;
    info.AddMember(m);
  }
  const std::pair<const char16_t*, DISPID> cases[] = {
      {u"zeta", 1}, {u"Alpha", 2}, {u"aLpHa", 2}, {u"MID", 3},         {u"BETA", 5},      {u"alphabet", 6},
      {u"M", 7},    {u"Alp", -1},  {u"Alphas", -1}, {u"Betas", -1},    {u"a", -1},        {u"", -1},
      {u"zz", -1},  {u"Mi", -1},
      // the same first four units and length, apart further on or only in the last unit
      {u"READONLYFIELD", 8}, {u"readonlyfiend", 9}, {u"ReadOnlyFielD", 8}, {u"ReadOnlyFiel", -1},
      {u"ReadOnlyFieldX", -1}, {u"ABCDEFGHI", 10}, {u"abcdefghj", -1}, {u"abcdefgh", -1}, {u"Xbcdefghi", -1},
  };
  for (const auto& [name, id] : cases) {
    const TComMemberInfo* found = info.FindMemberByName(QStringView(name));
    EXPECT_EQ(found ? found->DispId : -1, id) << QString::fromUtf16(name).toStdString();
  }
}

// A name of more than 64 units or with a letter beyond ASCII, in the description or in the
// call, is compared with Qt's case folding as every name is; GetIDsOfNames finds the same.
TEST(ComInterfaceInfo, NamesBeyondAsciiOrSixtyFourUnitsFoldAsQtFoldsThem) {
  const QString longName = QString(70, u'x') + QStringLiteral("Tail");
  const QStringList ascii = {QStringLiteral("Key"), QStringLiteral("Size"), longName};
  const QStringList beyond = {QStringLiteral("Größe"), QStringLiteral("Name")};
  const struct {
    const QStringList* Members;
    QString Name;
    DISPID Id;
  } cases[] = {
      {&ascii, QStringLiteral("\u212Aey"), 1},  // the Kelvin sign folds to k
      {&ascii, QStringLiteral("\u017Fize"), 2},  // the long s folds to s
      {&ascii, longName.toUpper(), 3},
      {&ascii, longName.left(73), -1},
      {&beyond, QStringLiteral("NAME"), 2},
      {&beyond, QStringLiteral("GRÖßE"), 1},
      {&beyond, QStringLiteral("Grosse"), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    TComInterfaceInfo info(QStringLiteral("IFolded"), IID_IDispatch, QString());
    for (qsizetype i = 0; i < c.Members->size(); ++i) {
      TComMemberInfo m;
      m.Name = c.Members->at(i);
      m.DispId = DISPID(i + 1);
      info.AddMember(m);
    }
    const TComMemberInfo* found = info.FindMemberByName(c.Name);
    EXPECT_EQ(found ? found->DispId : -1, c.Id);
    LPOLESTR names[] = {const_cast<LPOLESTR>(reinterpret_cast<const OLECHAR*>(c.Name.utf16()))};
    DISPID id = 0;
    EXPECT_EQ(info.GetIDsOfNames(names, 1, &id), c.Id < 0 ? DISP_E_UNKNOWNNAME : S_OK);
    EXPECT_EQ(id, c.Id);
  }
}

// A member is found by its id and kind, the first declared of them, whether the ids stand
// close together (an index by id, once made) or far apart (a search), and while members are
// still added (a search); an id between them is none.
TEST(ComInterfaceInfo, FindsTheMemberOfAnIdAndKindWhereverTheIdsStand) {
  const struct {
    const char* Name;
    std::vector<std::pair<DISPID, TComMemberKind>> Members;
  } layouts[] = {
      {"close", {{201, mkPropertyGet}, {201, mkPropertyPut}, {203, mkMethod}, {DISPID_NEWENUM, mkPropertyGet},
                 {DISPID_VALUE, mkMethod}, {203, mkPropertyGet}}},
      {"far", {{201, mkPropertyGet}, {201, mkPropertyPut}, {0x60020000, mkMethod}, {-1000, mkPropertyGet},
               {DISPID(0x7FFFFFFF), mkMethod}, {0x60020000, mkPropertyGet}}},
  };
  for (const auto& layout : layouts) {
    SCOPED_TRACE(layout.Name);
    TComInterfaceInfo info(QStringLiteral("IIds"), IID_IDispatch, QString());
    for (const auto& [id, kind] : layout.Members) {
      TComMemberInfo m;
      m.Name = QStringLiteral("M%1").arg(info.Members().size());
      m.DispId = id;
      m.Kind = kind;
      info.AddMember(m);
    }
    auto index = [&](DISPID id, WORD flags) {
      const TComMemberInfo* m = info.FindMember(id, flags);
      return m ? int(m - info.Members().data()) : -1;
    };
    const DISPID third = layout.Members[2].first, fourth = layout.Members[3].first;
    const auto check = [&] {
      EXPECT_EQ(index(201, DISPATCH_PROPERTYGET), 0);
      EXPECT_EQ(index(201, DISPATCH_PROPERTYPUT), 1);
      EXPECT_EQ(index(201, DISPATCH_METHOD | DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYGET), 0);
      EXPECT_EQ(index(201, DISPATCH_METHOD), -1);
      EXPECT_EQ(index(third, DISPATCH_METHOD | DISPATCH_PROPERTYGET), 2);
      EXPECT_EQ(index(third, DISPATCH_PROPERTYGET), 5);
      EXPECT_EQ(index(fourth, DISPATCH_PROPERTYGET), 3);
      EXPECT_EQ(index(layout.Members[4].first, DISPATCH_METHOD), 4);
      for (DISPID none : {204, third + 1, fourth - 1, 200, DISPID(0x7FFFFFFE), DISPID(0x80000000)})
        EXPECT_EQ(index(none, DISPATCH_METHOD | DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT), -1) << none;
    };
    for (const char* stage : {"searched", "indexed"}) {
      SCOPED_TRACE(stage);
      if (QByteArray(stage) == "indexed") info.IndexDispIds();
      check();
      EXPECT_EQ(index(202, DISPATCH_METHOD | DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT), -1);
    }
    // A member added after the index is found all the same.
    TComMemberInfo added;
    added.Name = QStringLiteral("Added");
    added.DispId = 202;
    added.Kind = mkMethod;
    info.AddMember(added);
    check();
    EXPECT_EQ(index(202, DISPATCH_METHOD), 6);
  }
}

// A call or get finds a get declared after a put of its id, and nothing for an id with only a
// put, once ids are indexed as before.
TEST(ComInterfaceInfo, AReadPassesOverThePutsOfItsId) {
  TComInterfaceInfo info(QStringLiteral("IPutFirst"), IID_IDispatch, QString());
  for (const auto& [id, kind] : {std::pair{210, mkPropertyPut}, {210, mkPropertyGet}, {211, mkPropertyPutRef}}) {
    TComMemberInfo m;
    m.Name = QStringLiteral("M%1").arg(info.Members().size());
    m.DispId = id;
    m.Kind = kind;
    info.AddMember(m);
  }
  const struct {
    DISPID Id;
    WORD Flags;
    int Index;
  } cases[] = {
      {210, DISPATCH_METHOD | DISPATCH_PROPERTYGET, 1}, {210, DISPATCH_PROPERTYGET, 1},
      {210, DISPATCH_METHOD, -1},                       {210, DISPATCH_PROPERTYPUT, 0},
      {211, DISPATCH_METHOD | DISPATCH_PROPERTYGET, -1}, {211, DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUTREF, 2},
  };
  for (const char* stage : {"searched", "indexed"}) {
    SCOPED_TRACE(stage);
    if (QByteArray(stage) == "indexed") info.IndexDispIds();
    for (const auto& c : cases) {
      const TComMemberInfo* m = info.FindMember(c.Id, c.Flags);
      EXPECT_EQ(m ? int(m - info.Members().data()) : -1, c.Index) << c.Id << " " << c.Flags;
    }
  }
}

TEST_F(ComServerTest, InvokePassesPositionalNamedOptionalAndByReferenceArguments) {
  TComPtr<ITestObject> o = NewObject();
  IDispatch* d = o.Get();
  TOleVariant r;
  // Positional arguments stand last to first: Join("a", "+", "c").
  ASSERT_EQ(Invoke(d, 205, DISPATCH_METHOD, {TOleVariant("c"), TOleVariant("+"), TOleVariant("a")}, {}, &r), S_OK);
  EXPECT_EQ(r.ToString(), QStringLiteral("a+c"));
  // Optional ones left out: Separator takes its default, Last arrives as missing.
  ASSERT_EQ(Invoke(d, 205, DISPATCH_METHOD, {TOleVariant("a")}, {}, &r), S_OK);
  EXPECT_EQ(r.ToString(), QStringLiteral("a-"));
  // An explicit missing value counts as left out.
  ASSERT_EQ(Invoke(d, 205, DISPATCH_METHOD, {TOleVariant::Missing(), TOleVariant("a")}, {}, &r), S_OK);
  EXPECT_EQ(r.ToString(), QStringLiteral("a-"));
  // Named: Last:="z" with First positional.
  ASSERT_EQ(Invoke(d, 205, DISPATCH_METHOD, {TOleVariant("z"), TOleVariant("a")}, {2}, &r), S_OK);
  EXPECT_EQ(r.ToString(), QStringLiteral("a-z"));
  // Arguments are converted to the parameter types.
  ASSERT_EQ(Invoke(d, 204, DISPATCH_METHOD, {TOleVariant("2"), TOleVariant(1.5)}, {}, &r), S_OK);
  EXPECT_EQ(r.vt, VT_I4);
  EXPECT_EQ(r.lVal, 4);  // 1.5 rounds half to even: 2, plus 2

  // By reference: both written back, in the caller's types.
  LONG counter = 41;
  BSTR text = SysAllocString(u"abc");
  VARIANT refCounter, refText;
  VariantInit(&refCounter);
  refCounter.vt = VT_BYREF | VT_I4;
  refCounter.plVal = &counter;
  VariantInit(&refText);
  refText.vt = VT_BYREF | VT_BSTR;
  refText.pbstrVal = &text;
  ASSERT_EQ(Invoke(d, 206, DISPATCH_METHOD, {refText, refCounter}, {}, nullptr), S_OK);
  EXPECT_EQ(counter, 42);
  EXPECT_EQ(BstrToQString(text), QStringLiteral("ABC"));
  SysFreeString(text);
  // A by-reference VARIANT receives the parameter's type.
  TOleVariant boxed(7);
  VARIANT refBoxed;
  VariantInit(&refBoxed);
  refBoxed.vt = VT_BYREF | VT_VARIANT;
  refBoxed.pvarVal = &boxed;
  TOleVariant plainText("x");
  ASSERT_EQ(Invoke(d, 206, DISPATCH_METHOD, {plainText, refBoxed}, {}, nullptr), S_OK);
  EXPECT_EQ(boxed.vt, VT_I4);
  EXPECT_EQ(boxed.lVal, 8);
}

TEST_F(ComServerTest, InvokeGetsAndPutsProperties) {
  TComPtr<ITestObject> o = NewObject();
  IDispatch* d = o.Get();
  TOleVariant r;
  ASSERT_EQ(Invoke(d, 201, DISPATCH_PROPERTYPUT, {TOleVariant("Bo")}, {DISPID_PROPERTYPUT}, nullptr), S_OK);
  ASSERT_EQ(Invoke(d, 201, DISPATCH_PROPERTYGET, {}, {}, &r), S_OK);
  EXPECT_EQ(r.ToString(), QStringLiteral("Bo"));
  // Boolean put: any non-zero value is true, read back as -1.
  ASSERT_EQ(Invoke(d, 202, DISPATCH_PROPERTYPUT, {TOleVariant(1)}, {DISPID_PROPERTYPUT}, nullptr), S_OK);
  ASSERT_EQ(Invoke(d, 202, DISPATCH_PROPERTYGET, {}, {}, &r), S_OK);
  EXPECT_EQ(r.vt, VT_BOOL);
  EXPECT_EQ(r.boolVal, VARIANT_TRUE);
  // A variant property keeps Null.
  ASSERT_EQ(Invoke(d, 203, DISPATCH_PROPERTYPUT, {TOleVariant::Null()}, {DISPID_PROPERTYPUT}, nullptr), S_OK);
  ASSERT_EQ(Invoke(d, 203, DISPATCH_PROPERTYGET, {}, {}, &r), S_OK);
  EXPECT_EQ(r.vt, VT_NULL);
  // Indexed: Cell(3) = 9; the value is the named DISPID_PROPERTYPUT argument at rgvarg[0].
  ASSERT_EQ(Invoke(d, 210, DISPATCH_PROPERTYPUT, {TOleVariant(9), TOleVariant(3)}, {DISPID_PROPERTYPUT}, nullptr), S_OK);
  ASSERT_EQ(Invoke(d, 210, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {TOleVariant(3)}, {}, &r), S_OK);
  EXPECT_EQ(r.lVal, 9);
  // PROPERTYPUTREF of an object, read back as the same object.
  TComPtr<ITestObject> other = NewObject();
  TOleVariant ref(static_cast<IDispatch*>(other.Get()));
  ASSERT_EQ(Invoke(d, 209, DISPATCH_PROPERTYPUTREF, {ref}, {DISPID_PROPERTYPUT}, nullptr), S_OK);
  ASSERT_EQ(Invoke(d, 209, DISPATCH_PROPERTYGET, {}, {}, &r), S_OK);
  EXPECT_EQ(r.Dispatch(), static_cast<IDispatch*>(other.Get()));
  // Child has no plain put, Items no put at all.
  EXPECT_EQ(Invoke(d, 209, DISPATCH_PROPERTYPUT, {ref}, {DISPID_PROPERTYPUT}, nullptr), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Invoke(d, 208, DISPATCH_PROPERTYPUT, {ref}, {DISPID_PROPERTYPUT}, nullptr), DISP_E_MEMBERNOTFOUND);
  // A property is no method and the other way round.
  EXPECT_EQ(Invoke(d, 201, DISPATCH_METHOD, {}, {}, &r), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(Invoke(d, 204, DISPATCH_PROPERTYGET, {TOleVariant(1), TOleVariant(2)}, {}, &r), DISP_E_MEMBERNOTFOUND);
}

// Stands for the caller's code that an argument runs inside a call: asked for its value (an
// object passed where a number is wanted), it lets go of the caller's last reference to the
// object called and answers 2.
class TReleasingValue : public IDispatch {
public:
  IUnknown* Target = nullptr;
  ULONG LeftAfterRelease = 99;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IDispatch ? this : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    if (id != DISPID_VALUE) return DISP_E_MEMBERNOTFOUND;
    if (Target) LeftAfterRelease = std::exchange(Target, nullptr)->Release();
    TOleVariant(2).Detach(result);
    return S_OK;
  }
};

// The object called keeps a reference of its own through a call with arguments: the caller's
// code run by an argument may release the caller's last one, and the member still runs on a
// living object (without that reference it would run on freed memory). The object goes when
// the call is over.
TEST_F(ComServerTest, AnObjectOutlivesACallWhoseArgumentReleasesItsLastReference) {
  TComPtr<ITestObject> created = NewObject();
  ASSERT_TRUE(created);
  ITestObject* o = created.Detach();  // the caller's one reference, handed to the argument
  TReleasingValue value;
  value.Target = o;
  TOleVariant a(static_cast<IDispatch*>(&value)), r;
  ASSERT_EQ(Invoke(o, 204, DISPATCH_METHOD, {TOleVariant(3), a}, {}, &r), S_OK);  // Add(value, 3)
  EXPECT_EQ(value.LeftAfterRelease, 1u);
  EXPECT_EQ(r.lVal, 5);
  EXPECT_EQ(ServerCanUnloadNow(), S_OK);
}

TEST_F(ComServerTest, InvokeRefusesWrongArguments) {
  TComPtr<ITestObject> o = NewObject();
  IDispatch* d = o.Get();
  TOleVariant r;
  UINT argErr = 99;
  EXPECT_EQ(Invoke(d, 204, DISPATCH_METHOD, {TOleVariant(1)}, {}, &r), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(Invoke(d, 204, DISPATCH_METHOD, {TOleVariant(1), TOleVariant(2), TOleVariant(3)}, {}, &r),
            DISP_E_BADPARAMCOUNT);
  // Add(1, "x"): the second argument, rgvarg[0], does not convert.
  EXPECT_EQ(Invoke(d, 204, DISPATCH_METHOD, {TOleVariant("x"), TOleVariant(1)}, {}, &r, &argErr), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argErr, 0u);
  EXPECT_EQ(Invoke(d, 204, DISPATCH_METHOD, {TOleVariant(1), TOleVariant(5e12)}, {}, &r, &argErr), DISP_E_OVERFLOW);
  EXPECT_EQ(argErr, 1u);
  // Join(Last:="z") without First, a named id out of range, an unknown member.
  EXPECT_EQ(Invoke(d, 205, DISPATCH_METHOD, {TOleVariant("z")}, {2}, &r), DISP_E_PARAMNOTOPTIONAL);
  EXPECT_EQ(Invoke(d, 205, DISPATCH_METHOD, {TOleVariant("z"), TOleVariant("a")}, {7}, &r, &argErr),
            DISP_E_PARAMNOTFOUND);
  EXPECT_EQ(argErr, 0u);
  EXPECT_EQ(Invoke(d, 999, DISPATCH_METHOD, {}, {}, &r), DISP_E_MEMBERNOTFOUND);
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  EXPECT_EQ(d->Invoke(201, IID_ITestObject, 0, DISPATCH_PROPERTYGET, &none, r.Out(), nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
  // A put without its value.
  EXPECT_EQ(Invoke(d, 201, DISPATCH_PROPERTYPUT, {}, {}, nullptr), DISP_E_PARAMNOTOPTIONAL);
  UINT count = 7;
  EXPECT_EQ(d->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(ComServerTest, AFailingMemberReturnsEUnexpectedWithTheProgIdAsSource) {
  TComPtr<ITestObject> o = NewObject();
  TBStr message(QStringLiteral("it broke"));
  EXPECT_EQ(o->Fail(message.Get(), 0), E_UNEXPECTED);
  TComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.Out()), S_OK);
  TBStr source, description;
  GUID guid = GUID_NULL;
  info->GetSource(source.Out());
  info->GetDescription(description.Out());
  info->GetGUID(&guid);
  EXPECT_EQ(source.ToString(), QStringLiteral("corvtest.TestObject"));
  EXPECT_EQ(description.ToString(), QStringLiteral("it broke"));
  EXPECT_EQ(guid, IID_ITestObject);
  EXPECT_EQ(GetErrorInfo(0, info.Out()), S_FALSE);  // handed over once

  TComPtr<ISupportErrorInfo> support = o.As<ISupportErrorInfo>();
  ASSERT_TRUE(support);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITestObject), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITestItems), S_FALSE);

  // Through IDispatch the failure arrives as DISP_E_EXCEPTION with the same facts.
  EXCEPINFO excep;
  TOleVariant r;
  EXPECT_EQ(Invoke(o.Get(), 207, DISPATCH_METHOD, {TOleVariant("late")}, {}, &r, nullptr, &excep), DISP_E_EXCEPTION);
  EXPECT_EQ(excep.scode, E_UNEXPECTED);
  EXPECT_EQ(BstrToQString(excep.bstrSource), QStringLiteral("corvtest.TestObject"));
  EXPECT_EQ(BstrToQString(excep.bstrDescription), QStringLiteral("late"));
  SysFreeString(excep.bstrSource);
  SysFreeString(excep.bstrDescription);
  SysFreeString(excep.bstrHelpFile);
  // Without EXCEPINFO the member's own code comes back.
  EXPECT_EQ(Invoke(o.Get(), 207, DISPATCH_METHOD, {TOleVariant("late")}, {}, &r), E_UNEXPECTED);
  // A null result pointer is a failure of the same kind.
  EXPECT_EQ(o->get_Name(nullptr), E_POINTER);
  EXPECT_EQ(ComTakeErrorDescription(), QStringLiteral("Invalid pointer"));
  // OleCheck raises the failure with its description, for early-binding wrappers.
  try {
    OleCheck(o->Fail(message.Get(), 0));
    ADD_FAILURE() << "no exception";
  } catch (const EComError& e) {
    EXPECT_EQ(e.Code(), E_UNEXPECTED);
    EXPECT_EQ(e.Message(), QStringLiteral("it broke"));
  }
  EXPECT_EQ(OleCheck(S_FALSE), S_FALSE);
  // A failure that carries its own negative code returns that code, with its help context.
  EXPECT_EQ(o->Fail(message.Get(), LONG(E_INVALIDARG)), E_INVALIDARG);
  ASSERT_EQ(GetErrorInfo(0, info.Out()), S_OK);
  DWORD context = 0;
  info->GetHelpContext(&context);
  EXPECT_EQ(context, 77u);
  info->GetSource(source.Out());
  EXPECT_EQ(source.ToString(), QStringLiteral("corvtest.TestObject"));
}

TEST_F(ComServerTest, CollectionHasItemAsDefaultMemberAndEnumeratesThroughNewEnum) {
  TComPtr<ITestItems> items;
  ASSERT_EQ(items.CreateInstance(QStringLiteral("corvtest.TestItems")), S_OK);
  for (const char16_t* name : {u"a", u"b", u"c"}) {
    TComPtr<ITestObject> added;
    TBStr n(QString::fromUtf16(name));
    ASSERT_EQ(items->Add(n.Get(), added.Out()), S_OK);
  }
  // DISPID_VALUE is Item.
  TOleVariant item;
  ASSERT_EQ(Invoke(items.Get(), DISPID_VALUE, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {TOleVariant(1)}, {}, &item), S_OK);
  TOleVariant name;
  ASSERT_EQ(DispatchGet(item.Dispatch(), QStringLiteral("Name"), &name), S_OK);
  EXPECT_EQ(name.ToString(), QStringLiteral("b"));

  // DISPID_NEWENUM hands out the enumerator.
  TOleVariant e;
  ASSERT_EQ(Invoke(items.Get(), DISPID_NEWENUM, DISPATCH_PROPERTYGET, {}, {}, &e), S_OK);
  ASSERT_EQ(e.vt, VT_UNKNOWN);
  TComPtr<IEnumVARIANT> en;
  ASSERT_EQ(en.QueryFrom(e.punkVal), S_OK);
  VARIANT got[2];
  ULONG fetched = 9;
  EXPECT_EQ(en->Next(2, got, &fetched), S_OK);
  EXPECT_EQ(fetched, 2u);
  VariantClear(&got[0]);
  VariantClear(&got[1]);
  TComPtr<IEnumVARIANT> clone;
  ASSERT_EQ(en->Clone(clone.Out()), S_OK);
  EXPECT_EQ(en->Next(2, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
  VariantClear(&got[0]);
  EXPECT_EQ(en->Next(2, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  // The clone stands where the collection stood.
  ASSERT_EQ(clone->Next(1, got, &fetched), S_OK);
  TOleVariant third = TOleVariant::Take(&got[0]);
  ASSERT_EQ(DispatchGet(third.Dispatch(), QStringLiteral("Name"), &name), S_OK);
  EXPECT_EQ(name.ToString(), QStringLiteral("c"));

  // DispatchForEach walks from the collection's position: after Reset all three.
  ASSERT_EQ(en->Reset(), S_OK);
  QStringList names;
  ASSERT_EQ(DispatchForEach(items.Get(), [&](const TOleVariant& v) {
              TOleVariant n;
              DispatchGet(v.Dispatch(), QStringLiteral("name"), &n);
              names << n.ToString();
              return true;
            }), S_OK);
  EXPECT_EQ(names, QStringList({"a", "b", "c"}));
}

TEST_F(ComServerTest, DllCanUnloadNowAnswersSFalseWhileAnObjectOrAFactoryLives) {
  {
    TComPtr<ITestObject> o = NewObject();
    EXPECT_EQ(ServerCanUnloadNow(), S_FALSE);
  }
  EXPECT_EQ(ServerCanUnloadNow(), S_OK);
  TComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_TestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             factory.OutVoid()), S_OK);
  EXPECT_EQ(ServerCanUnloadNow(), S_FALSE);
  EXPECT_EQ(factory->LockServer(TRUE), S_OK);
  TComPtr<IUnknown> unknown;
  EXPECT_EQ(factory->CreateInstance(unknown.Get(), IID_IUnknown, unknown.OutVoid()), S_OK);
  IUnknown* outer = unknown.Get();
  TComPtr<IUnknown> aggregated;
  EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, aggregated.OutVoid()), CLASS_E_NOAGGREGATION);
  unknown.Reset();
  factory.Reset();
  EXPECT_EQ(ServerCanUnloadNow(), S_FALSE);  // the lock stays
  ASSERT_EQ(CoGetClassObject(CLSID_TestObject, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             factory.OutVoid()), S_OK);
  EXPECT_EQ(factory->LockServer(FALSE), S_OK);
  factory.Reset();
  EXPECT_EQ(ServerCanUnloadNow(), S_OK);
  // Unused now: CoFreeUnusedLibraries lets it go, and the next creation loads it again.
  CoFreeUnusedLibraries();
  EXPECT_TRUE(NewObject());
}

TEST_F(ComServerTest, DllGetClassObjectRefusesForeignClassesAndInterfaces) {
  void* handle = dlopen(QFile::encodeName(TestServerPath()).constData(), RTLD_NOW);
  ASSERT_NE(handle, nullptr);
  auto get = reinterpret_cast<TDllGetClassObject>(dlsym(handle, "DllGetClassObject"));
  ASSERT_NE(get, nullptr);
  void* p = reinterpret_cast<void*>(1);
  EXPECT_EQ(get(IID_ITestObject, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(get(CLSID_TestObject, IID_IDispatch, &p), E_NOINTERFACE);
  ASSERT_EQ(get(CLSID_TestObject, IID_IClassFactory, &p), S_OK);
  static_cast<IClassFactory*>(p)->Release();
  dlclose(handle);
}

TEST_F(ComServerTest, TheTypeDescriptionFollowsTheVtable) {
  void* handle = dlopen(QFile::encodeName(TestServerPath()).constData(), RTLD_NOW);
  ASSERT_NE(handle, nullptr);
  auto typeLibrary = reinterpret_cast<TCorvComTypeLibrary>(dlsym(handle, "CorvComTypeLibrary"));
  ASSERT_NE(typeLibrary, nullptr);
  const TComTypeLibrary* lib = typeLibrary();
  EXPECT_EQ(lib->Name(), QStringLiteral("corvtest"));
  ASSERT_EQ(lib->Interfaces().size(), 2u);
  for (const auto& itf : lib->Interfaces()) {
    EXPECT_TRUE(itf->VtableOrderKnown()) << itf->Name().toStdString();
    EXPECT_EQ(itf->Members().front().VtableSlot, 7);  // right after IDispatch's seven
  }
  const TComInterfaceInfo* items = lib->FindInterface(IID_ITestItems);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(items->Members().back().VtableSlot, 10);
  EXPECT_EQ(lib->FindClass(CLSID_TestItems)->ProgId(), QStringLiteral("corvtest.TestItems"));
  dlclose(handle);
}

TEST_F(ComServerTest, BadInputFailsWithADescriptionInsteadOfACrash) {
  TComPtr<IDispatch> d;
  EXPECT_EQ(d.CreateInstance(QStringLiteral("corvtest.Nothing")), CO_E_CLASSSTRING);
  EXPECT_TRUE(ComTakeErrorDescription().contains(QStringLiteral("corvtest.Nothing")));
  const GUID unknownClass = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_EQ(d.CreateInstance(unknownClass), REGDB_E_CLASSNOTREG);
  EXPECT_TRUE(ComTakeErrorDescription().contains(GuidToString(unknownClass)));

  // Registry entries naming a missing file and a library without the exports.
  QTemporaryDir dir;
  const GUID missingFile = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 9}};
  const GUID noExports = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 10}};
  const QString notAServer = QDir(QFileInfo(TestServerPath()).absolutePath()).filePath(QStringLiteral("libcorv_registry.so"));
  ASSERT_TRUE(QFileInfo::exists(notAServer));
  struct TEntry {
    GUID Clsid;
    QString Path;
    HRESULT Expected;
  } entries[] = {
      {missingFile, dir.filePath(QStringLiteral("gone.so")), CO_E_DLLNOTFOUND},
      {noExports, notAServer, CO_E_ERRORINDLL},
  };
  for (const TEntry& e : entries) {
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Classes\\CLSID\\%1\\InprocServer32").arg(GuidToString(e.Clsid)), true));
    reg.WriteString(QString(), e.Path);
    reg.CloseKey();
    EXPECT_EQ(d.CreateInstance(e.Clsid), e.Expected) << e.Path.toStdString();
    EXPECT_TRUE(ComTakeErrorDescription().contains(e.Path));
  }
  // A text that is no class id.
  CLSID clsid;
  EXPECT_EQ(CLSIDFromString(u"{not-a-guid}", &clsid), CO_E_CLASSSTRING);
}

TEST_F(ComServerTest, AThreadWithoutCoInitializeCannotCreateObjects) {
  HRESULT hr = S_OK;
  std::thread([&] {
    TComPtr<IDispatch> d;
    hr = d.CreateInstance(CLSID_TestObject);
  }).join();
  EXPECT_EQ(hr, CO_E_NOTINITIALIZED);
  // Nested initialisation answers S_FALSE.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  CoUninitialize();
}

TEST(ComRegistration, WritesTheClassProgIdAndTypeLibraryKeysAndRemovesThem) {
  RegisterTestServer();
  const QString clsid = GuidToString(CLSID_TestObject);
  const QString libid = GuidToString(LIBID_CorvTest);
  auto read = [](HKEY root, const QString& key, const QString& name = QString()) {
    TRegistry reg(root);
    if (!reg.OpenKeyReadOnly(key)) return QStringLiteral("<missing>");
    return reg.ReadString(name);
  };
  const QString cls = QStringLiteral("CLSID\\") + clsid;
  EXPECT_EQ(read(HKEY_CLASSES_ROOT, cls), QStringLiteral("TestObject Object"));
  EXPECT_EQ(read(HKEY_CLASSES_ROOT, cls + "\\InprocServer32"), TestServerPath());
  EXPECT_EQ(read(HKEY_CLASSES_ROOT, cls + "\\InprocServer32", "ThreadingModel"), QStringLiteral("Apartment"));
  EXPECT_EQ(read(HKEY_CLASSES_ROOT, cls + "\\ProgID"), QStringLiteral("corvtest.TestObject"));
  EXPECT_EQ(read(HKEY_CLASSES_ROOT, cls + "\\TypeLib"), libid);
  EXPECT_EQ(read(HKEY_CLASSES_ROOT, cls + "\\Version"), QStringLiteral("17.0"));
  EXPECT_EQ(read(HKEY_CLASSES_ROOT, "corvtest.TestObject"), QStringLiteral("TestObject Object"));
  EXPECT_EQ(read(HKEY_CLASSES_ROOT, "corvtest.TestObject\\Clsid"), clsid);
  EXPECT_EQ(read(HKEY_CLASSES_ROOT, "TypeLib\\" + libid + "\\17.0"), QStringLiteral("Corvane COM Test Server"));
  // Per user by default.
  EXPECT_EQ(read(HKEY_CURRENT_USER, "\\Software\\Classes\\" + cls + "\\ProgID"), QStringLiteral("corvtest.TestObject"));
  EXPECT_EQ(read(HKEY_LOCAL_MACHINE, "\\Software\\Classes\\" + cls + "\\ProgID"), QStringLiteral("<missing>"));

  // Per machine on request; removing the user's registration leaves the machine's.
  TToolRun run = RunTool(RegSvrPath(), {QStringLiteral("/machine"), TestServerPath()});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(read(HKEY_LOCAL_MACHINE, "\\Software\\Classes\\" + cls + "\\ProgID"), QStringLiteral("corvtest.TestObject"));
  run = RunTool(RegSvrPath(), {QStringLiteral("/u"), TestServerPath()});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(read(HKEY_CURRENT_USER, "\\Software\\Classes\\" + cls), QStringLiteral("<missing>"));
  EXPECT_EQ(read(HKEY_CURRENT_USER, "\\Software\\Classes\\corvtest.TestObject"), QStringLiteral("<missing>"));
  EXPECT_EQ(read(HKEY_CURRENT_USER, "\\Software\\Classes\\TypeLib\\" + libid), QStringLiteral("<missing>"));
  EXPECT_EQ(read(HKEY_CLASSES_ROOT, cls + "\\ProgID"), QStringLiteral("corvtest.TestObject"));
  run = RunTool(RegSvrPath(), {QStringLiteral("/u"), QStringLiteral("/machine"), TestServerPath()});
  ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
  EXPECT_EQ(read(HKEY_CLASSES_ROOT, cls), QStringLiteral("<missing>"));
  RegisterTestServer();  // for the tests that follow in this process
}
}  // namespace
