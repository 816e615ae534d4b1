// The error contract of the generic IDispatch for a member that lets a failure escape.
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "libs/platform/com/com.h"

inline constexpr GUID IID_IThrower = {0x5D0E8E61, 0x3C2B, 0x4F0A, {0x9A, 0x61, 0x2E, 0x4B, 0x11, 0x7C, 0x90, 0x01}};
inline constexpr GUID CLSID_Thrower = {0x5D0E8E61, 0x3C2B, 0x4F0A, {0x9A, 0x61, 0x2E, 0x4B, 0x11, 0x7C, 0x90, 0x02}};
class IThrower : public IDispatch {
public:
  // Raises, without a guard of its own: Code 0 a plain exception, else an EComError of Code.
  virtual HRESULT STDMETHODCALLTYPE Raise(LONG Code) = 0;
  // Succeeds.
  virtual HRESULT STDMETHODCALLTYPE Pass() = 0;
};
COM_DECLARE_IID(IThrower, IID_IThrower);

namespace {
const TComTypeLibrary& ThrowerLibrary();

class TThrower : public TComObject<IThrower> {
public:
  TThrower() : TComObject(ThrowerLibrary().Class(CLSID_Thrower)) {}
  HRESULT STDMETHODCALLTYPE Raise(LONG Code) override {
    if (Code == 0) throw std::runtime_error("plain failure");
    throw EComError(QStringLiteral("coded failure"), HRESULT(Code));
  }
  HRESULT STDMETHODCALLTYPE Pass() override { return S_OK; }
};

const TComTypeLibrary& ThrowerLibrary() {
  static const TComTypeLibrary lib(QStringLiteral("thrower"), GUID_NULL, 1, 0, QString(), [](TComTypeLibrary& l) {
    l.AddInterface<IThrower>(QStringLiteral("IThrower"))
        .Method("Raise", 201, &IThrower::Raise, {"Code"})
        .Method("Pass", 202, &IThrower::Pass);
    l.AddClass<TThrower>(QStringLiteral("Thrower"), CLSID_Thrower, QStringLiteral("IThrower"));
  });
  return lib;
}

TEST(ComErrorContract, AFailureEscapingAMemberIsAFailingCodeWithTheErrorInformation) {
  TComPtr<IDispatch> object;
  ASSERT_EQ(ThrowerLibrary().Class(CLSID_Thrower).CreateInstance(IID_IDispatch, object.OutVoid()), S_OK);
  struct TCase {
    LONG Code;
    HRESULT Expected;
    const char* Description;
  } cases[] = {
      {0, E_UNEXPECTED, "plain failure"},
      {LONG(E_INVALIDARG), E_INVALIDARG, "coded failure"},  // its own negative code
      {LONG(S_FALSE), E_UNEXPECTED, "coded failure"},       // a success code is no failure code
      {7, E_UNEXPECTED, "coded failure"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Code);
    VARIANT arg = TOleVariant(int(c.Code));
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    // Without EXCEPINFO: the code itself, and the thread's error information.
    EXPECT_EQ(object->Invoke(201, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), c.Expected);
    QString source;
    EXPECT_EQ(ComTakeErrorDescription(&source), QString::fromUtf8(c.Description));
    EXPECT_EQ(source, QStringLiteral("thrower.Thrower"));
    // With it: DISP_E_EXCEPTION carrying the same.
    EXCEPINFO info{};
    EXPECT_EQ(object->Invoke(201, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, &info, nullptr), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, c.Expected);
    EXPECT_EQ(BstrToQString(info.bstrDescription), QString::fromUtf8(c.Description));
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
  }
}
// Every call through IDispatch clears the calling thread's error information first, so a
// stale one never passes for its own, whichever threads hold one of their own.
TEST(ComErrorContract, ACallClearsTheCallersStaleErrorInformationWhateverOtherThreadsHold) {
  TComPtr<IDispatch> object;
  ASSERT_EQ(ThrowerLibrary().Class(CLSID_Thrower).CreateInstance(IID_IDispatch, object.OutVoid()), S_OK);
  for (const bool otherHoldsOne : {false, true}) {
    SCOPED_TRACE(otherHoldsOne);
    std::promise<void> set, done;
    std::thread other([&] {
      if (otherHoldsOne) ComSetErrorInfo(QStringLiteral("the other's"));
      set.set_value();
      done.get_future().wait();
      EXPECT_EQ(ComTakeErrorDescription(), otherHoldsOne ? QStringLiteral("the other's") : QString());
    });
    set.get_future().wait();
    TOleVariant r;
    ComSetErrorInfo(QStringLiteral("stale"));
    EXPECT_EQ(DispatchInvokeId(object.Get(), 202, DISPATCH_METHOD, {}, &r), S_OK);
    EXPECT_EQ(ComTakeErrorDescription(), QString());
    ComSetErrorInfo(QStringLiteral("stale"));
    EXPECT_EQ(DispatchInvokeId(object.Get(), 203, DISPATCH_METHOD, {}, &r), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(ComTakeErrorDescription(), QStringLiteral("stale"));  // no member called, nothing cleared
    done.set_value();
    other.join();
  }
}
}  // namespace
