// The test server library: a dual interface and a collection, described once and exported
// through the runtime's server helper.
#include "testserver/testserver.h"

#include <QList>
#include <QMap>
#include <memory>
#include <stdexcept>

#include "libs/platform/com/com.h"

// Serves two COM classes from one shared type library description. The constructors of both
// classes look up their own entry through TestLibrary(), which is why it is declared ahead of them
// and defined last, where both classes are complete. A test object keeps plain property values and
// creates its item collection on first request; the collection in turn creates further test
// objects and hands them out by index or by enumeration. Bodies that may throw run inside Guard,
// which turns the exception into the returned HRESULT.
const TComTypeLibrary& TestLibrary();

namespace {
class TTestItems;

class TTestObject : public TComObject<ITestObject> {
public:
  TTestObject() : TComObject(TestLibrary().Class(CLSID_TestObject)) {}

  HRESULT STDMETHODCALLTYPE get_Name(BSTR* Value) override {
    return Guard([&] {
      CheckPointer(Value);
      *Value = SysAllocQString(FName);
    });
  }
  HRESULT STDMETHODCALLTYPE put_Name(BSTR Value) override {
    FName = BstrToQString(Value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Flag(VARIANT_BOOL* Value) override {
    return Guard([&] {
      CheckPointer(Value);
      *Value = FFlag ? VARIANT_TRUE : VARIANT_FALSE;
    });
  }
  HRESULT STDMETHODCALLTYPE put_Flag(VARIANT_BOOL Value) override {
    // Any non-zero value counts as true, and get_Flag gives it back as VARIANT_TRUE (-1): a stored
    // 1 is read as -1.
    FFlag = Value != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Value(VARIANT* Value) override {
    return Guard([&] {
      CheckPointer(Value);
      // VariantCopy clears its destination first. The caller's out variant may hold garbage, so it
      // is made empty before that, or the clear could free a wild pointer.
      VariantInit(Value);
      return VariantCopy(Value, &FValue);
    });
  }
  HRESULT STDMETHODCALLTYPE put_Value(VARIANT Value) override { return VariantCopy(&FValue, &Value); }
  HRESULT STDMETHODCALLTYPE Add(LONG A, LONG B, LONG* Result) override {
    return Guard([&] {
      CheckPointer(Result);
      *Result = A + B;
    });
  }
  HRESULT STDMETHODCALLTYPE Join(BSTR First, BSTR Separator, VARIANT Last, BSTR* Result) override {
    return Guard([&] {
      CheckPointer(Result);
      // With "a", "-" and "b" the result is "a-b"; with Last missing it is "a-", since the
      // separator is added in either case.
      QString text = BstrToQString(First) + BstrToQString(Separator);
      const TOleVariant last(Last);
      if (!last.IsMissing()) text += last.ToString();
      *Result = SysAllocQString(text);
    });
  }
  HRESULT STDMETHODCALLTYPE Bump(LONG* Counter, BSTR* Text) override {
    return Guard([&] {
      // Both pointers are checked before the counter changes, so a null Text does not leave a
      // half-done call.
      CheckPointer(Counter);
      CheckPointer(Text);
      *Counter += 1;
      // The upper-case text stays in a local because utf16() points into it and must remain valid
      // while SysReAllocString copies. That call also frees the caller's old string and stores the
      // new one in *Text.
      const QString upper = BstrToQString(*Text).toUpper();
      SysReAllocString(Text, reinterpret_cast<const OLECHAR*>(upper.utf16()));
    });
  }
  HRESULT STDMETHODCALLTYPE Fail(BSTR Message, LONG Code) override {
    return Guard([&] {
      // Two ways to fail: a non-zero Code travels in the COM exception, while zero takes the path
      // of an ordinary C++ exception, which carries only the message.
      if (Code != 0) throw EComError(BstrToQString(Message), Code, 77);
      throw std::runtime_error(BstrToQString(Message).toStdString());
    });
  }
  HRESULT STDMETHODCALLTYPE get_Items(ITestItems** Value) override;
  HRESULT STDMETHODCALLTYPE get_Child(IDispatch** Value) override {
    // The temporary pointer takes a reference of its own and Detach passes it to the caller, who
    // must release it. FChild keeps its reference.
    return Guard([&] {
      CheckPointer(Value);
      *Value = TComPtr<IDispatch>(FChild).Detach();
    });
  }
  HRESULT STDMETHODCALLTYPE putref_Child(IDispatch* Value) override {
    FChild = Value;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Cell(LONG Index, LONG* Value) override {
    // An index that was not set reads as 0, and reading it adds no entry to the map.
    return Guard([&] {
      CheckPointer(Value);
      *Value = FCells.value(Index, 0);
    });
  }
  HRESULT STDMETHODCALLTYPE put_Cell(LONG Index, LONG Value) override {
    FCells[Index] = Value;
    return S_OK;
  }

private:
  QString FName;
  bool FFlag = false;
  TOleVariant FValue;
  TComPtr<IDispatch> FChild;
  TComPtr<ITestItems> FItems;
  QMap<LONG, LONG> FCells;
};

// The collection is its own enumerator; the position belongs to the collection object.
class TTestItems : public TComObject<ITestItems, IEnumVARIANT> {
public:
  TTestItems() : TTestItems(std::make_shared<QList<TComPtr<IDispatch>>>(), 0) {}
  // Used by Clone, which passes in the existing list and the current position.
  TTestItems(std::shared_ptr<QList<TComPtr<IDispatch>>> items, qsizetype position)
      : TComObject(TestLibrary().Class(CLSID_TestItems)), FItems(std::move(items)), FIndex(position) {}

  HRESULT STDMETHODCALLTYPE Item(LONG Index, IDispatch** Result) override {
    return Guard([&] {
      CheckPointer(Result);
      *Result = nullptr;
      // An index outside 0 to size - 1 is not an error: the result stays null.
      if (Index >= 0 && Index < FItems->size()) *Result = TComPtr<IDispatch>((*FItems)[Index]).Detach();
    });
  }
  HRESULT STDMETHODCALLTYPE Add(BSTR Name, ITestObject** Result) override {
    return Guard([&] {
      CheckPointer(Result);
      // The smart pointer owns the new object until Detach, so it is released if appending throws.
      // The list holds a second reference, independent of the one the caller gets.
      TComPtr<ITestObject> object((new TTestObject())->GetInterface());
      object->put_Name(Name);
      FItems->append(TComPtr<IDispatch>(object.Get()));
      *Result = object.Detach();
    });
  }
  HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** Value) override {
    return Guard([&] {
      CheckPointer(Value);
      *Value = static_cast<IEnumVARIANT*>(this);
      // The caller receives this same object, so it needs its own reference. FIndex is not
      // touched: enumeration goes on where the last one stopped until Reset is called.
      AddRef();
    });
  }
  HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) override {
    return Guard([&] {
      CheckPointer(Value);
      *Value = LONG(FItems->size());
    });
  }

  HRESULT STDMETHODCALLTYPE Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) override {
    ULONG fetched = 0;
    // Stops at the end of the list. With 3 items, position 2 and celt 2, one item is delivered,
    // the count is 1 and the result is S_FALSE.
    while (fetched < celt && FIndex < FItems->size()) {
      VariantInit(&rgVar[fetched]);
      rgVar[fetched].vt = VT_DISPATCH;
      rgVar[fetched].pdispVal = TComPtr<IDispatch>((*FItems)[FIndex]).Detach();
      ++fetched;
      ++FIndex;
    }
    // The count pointer may be null.
    if (pCeltFetched) *pCeltFetched = fetched;
    return fetched == celt ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override {
    // Landing exactly on the end still succeeds: from position 1 of 3, skipping 2 gives S_OK,
    // while skipping 3 stops at 3 and gives S_FALSE.
    if (FIndex + qsizetype(celt) > FItems->size()) {
      FIndex = FItems->size();
      return S_FALSE;
    }
    FIndex += qsizetype(celt);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    FIndex = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** ppEnum) override {
    if (!ppEnum) return E_POINTER;
    // The clone has its own position but shares the list, so items added later show up in both.
    auto* clone = new TTestItems(FItems, FIndex);
    clone->AddRef();
    *ppEnum = static_cast<IEnumVARIANT*>(clone);
    return S_OK;
  }

private:
  std::shared_ptr<QList<TComPtr<IDispatch>>> FItems;
  qsizetype FIndex;
};

HRESULT TTestObject::get_Items(ITestItems** Value) {
  return Guard([&] {
    CheckPointer(Value);
    // Created once and kept, so later calls return the same collection with its items and its
    // position.
    if (!FItems) FItems = TComPtr<ITestItems>((new TTestItems())->GetInterface());
    *Value = TComPtr<ITestItems>(FItems).Detach();
  });
}
}  // namespace

const TComTypeLibrary& TestLibrary() {
  // A function-local static: built on the first call, and the same object is returned from then
  // on.
  static const TComTypeLibrary library(
      QStringLiteral("corvtest"), LIBID_CorvTest, 17, 0, QStringLiteral("Corvane COM Test Server"),
      [](TComTypeLibrary& lib) {
    lib.SetElementVersion(16, 0);
    // The numbers are the dispatch ids noted in the header. Both accessors of Child share 209.
    // Separator has a default, but Last has none, so Join has to test for it being missing.
    lib.AddInterface<ITestObject>(QStringLiteral("ITestObject"))
        .Property("Name", 201, &ITestObject::get_Name, &ITestObject::put_Name)
        .Property("Flag", 202, &ITestObject::get_Flag, &ITestObject::put_Flag)
        .Property("Value", 203, &ITestObject::get_Value, &ITestObject::put_Value)
        .Method("Add", 204, &ITestObject::Add, {"A", "B"})
        .Method("Join", 205, &ITestObject::Join,
                {"First", ComOptional("Separator", TOleVariant("-")), ComOptional("Last")})
        .Method("Bump", 206, &ITestObject::Bump, {"Counter", "Text"}, moNoRetval)
        .Method("Fail", 207, &ITestObject::Fail, {"Message", ComOptional("Code", 0)})
        .PropertyGet("Items", 208, &ITestObject::get_Items)
        .PropertyGet("Child", 209, &ITestObject::get_Child)
        .PropertyPutRef("Child", 209, &ITestObject::putref_Child)
        .Property("Cell", 210, &ITestObject::get_Cell, &ITestObject::put_Cell, {"Index"});
    lib.AddClass<TTestObject>(QStringLiteral("TestObject"), CLSID_TestObject, QStringLiteral("ITestObject"));
    // DISPID_VALUE makes Item the default member, and DISPID_NEWENUM is the id that for-each loops
    // of automation clients ask for.
    lib.AddInterface<ITestItems>(QStringLiteral("ITestItems"))
        .Method("Item", DISPID_VALUE, &ITestItems::Item, {"Index"})
        .Method("Add", 202, &ITestItems::Add, {"Name"})
        .PropertyGet("_NewEnum", DISPID_NEWENUM, &ITestItems::get__NewEnum)
        .PropertyGet("Count", 204, &ITestItems::get_Count);
    lib.AddClass<TTestItems>(QStringLiteral("TestItems"), CLSID_TestItems, QStringLiteral("ITestItems"));
      });
  return library;
}

CORVANE_COM_SERVER(TestLibrary)
