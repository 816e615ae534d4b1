// VARIANT ownership and VariantChangeType in the "C" locale.
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>

#include "libs/platform/com/com.h"
#include "support/testsupport.h"

// An object with a default member, described in this test program itself.
inline constexpr GUID IID_IHolder = {0x71349CCB, 0xB8D0, 0x402F, {0xBE, 0x7E, 0x87, 0x01, 0x08, 0x0B, 0xA4, 0xD9}};
// Differs from IID_IHolder in the last byte only, DA instead of D9.
inline constexpr GUID CLSID_Holder = {0x71349CCB, 0xB8D0, 0x402F, {0xBE, 0x7E, 0x87, 0x01, 0x08, 0x0B, 0xA4, 0xDA}};
// Adds one getter to IDispatch. What makes it the default member is the DISPID_VALUE it is given
// in HolderLibrary, not its name.
class IHolder : public IDispatch {
public:
  virtual HRESULT STDMETHODCALLTYPE get_Value(LONG* Value) = 0;
};
COM_DECLARE_IID(IHolder, IID_IHolder);

namespace {
// Makes a variant of a type that has no constructor used here, such as VT_DATE, by converting a
// double. It uses EXPECT because ASSERT only works in functions returning void; after a failure
// the test goes on with whatever out holds.
TOleVariant Typed(VARTYPE vt, double value) {
  TOleVariant v(value);
  TOleVariant out;
  EXPECT_EQ(v.ChangeType(vt, &out), S_OK);
  return out;
}

// Starts from text because a double keeps only about 17 significant digits, while the table below
// needs 29 of them for 12345678901234567890.123456789.
TOleVariant Decimal(const char* text) {
  TOleVariant v(text);
  TOleVariant out;
  EXPECT_EQ(v.ChangeType(VT_DECIMAL, &out), S_OK) << text;
  return out;
}

// Also starts from text: 922337203685477.5807 is the largest currency value, 2^63 - 1
// ten-thousandths, and its 19 digits would not survive a double.
TOleVariant Currency(const char* text) {
  TOleVariant v(text);
  TOleVariant out;
  EXPECT_EQ(v.ChangeType(VT_CY, &out), S_OK) << text;
  return out;
}

// One row of the conversion table. The source is built together with the table, so the helper
// conversions of Typed, Decimal and Currency run before the first row is checked.
struct TConversion {
  const char* Name;
  TOleVariant Source;
  VARTYPE Target;
  // The exact code expected; a row that expects a failure leaves Text empty, and it is not looked
  // at.
  HRESULT Result;
  QString Text;  // the converted value as text (VT_BSTR of the result), when Result is S_OK
};

TEST(ComVariant, ChangeTypeFollowsTheAutomationRules) {
  // German writes the decimal sign as a comma. If the default QLocale had any influence, 1.5 could
  // print as "1,5" and "2,5" could pass as a number.
  QLocale::setDefault(QLocale(QLocale::German));  // must not matter: conversions use "C"
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2 and the decimal
  // 7.5 gives 8. Currency keeps four decimals, so 1.23456 becomes 1.2346. Dates count days from
  // 1899-12-30 with the time as a fraction: 2.0 is 1900-01-01, 0.25 is 06:00:00 with no date
  // shown, and 45000.5 is noon on 2023-03-15. True is stored as -1, which is why it turns into
  // "-1" both as text and as a number.
  const TConversion cases[] = {
      {"int to text", TOleVariant(-42), VT_BSTR, S_OK, "-42"},
      {"double to text", TOleVariant(1.5), VT_BSTR, S_OK, "1.5"},
      {"double to text, 15 digits", TOleVariant(0.1 + 0.2), VT_BSTR, S_OK, "0.3"},
      {"large double to text", TOleVariant(1e20), VT_BSTR, S_OK, "1E+20"},
      {"true to text", TOleVariant(true), VT_BSTR, S_OK, "-1"},
      {"false to text", TOleVariant(false), VT_BSTR, S_OK, "0"},
      {"empty to text", TOleVariant(), VT_BSTR, S_OK, ""},
      {"null to text", TOleVariant::Null(), VT_BSTR, DISP_E_TYPEMISMATCH, ""},
      {"null to int", TOleVariant::Null(), VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"empty to int", TOleVariant(), VT_I4, S_OK, "0"},
      {"text to int", TOleVariant(" 17 "), VT_I4, S_OK, "17"},
      {"text with decimals to int rounds", TOleVariant("2.5"), VT_I4, S_OK, "2"},
      {"text with comma is no number", TOleVariant("2,5"), VT_R8, DISP_E_TYPEMISMATCH, ""},
      {"text to double", TOleVariant("-1.25e2"), VT_R8, S_OK, "-125"},
      {"word to int", TOleVariant("abc"), VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"empty text to int", TOleVariant(""), VT_I4, DISP_E_TYPEMISMATCH, ""},
      {"double rounds half to even (down)", TOleVariant(2.5), VT_I4, S_OK, "2"},
      {"double rounds half to even (up)", TOleVariant(3.5), VT_I4, S_OK, "4"},
      {"negative half", TOleVariant(-2.5), VT_I4, S_OK, "-2"},
      {"int overflow", TOleVariant(3e9), VT_I4, DISP_E_OVERFLOW, ""},
      {"byte overflow", TOleVariant(256), VT_UI1, DISP_E_OVERFLOW, ""},
      {"negative to unsigned", TOleVariant(-1), VT_UI4, DISP_E_OVERFLOW, ""},
      {"short range", TOleVariant(-32768), VT_I2, S_OK, "-32768"},
      {"int64 from text", TOleVariant("9223372036854775807"), VT_I8, S_OK, "9223372036854775807"},
      {"uint64 from text", TOleVariant("18446744073709551615"), VT_UI8, S_OK, "18446744073709551615"},
      {"true to int", TOleVariant(true), VT_I4, S_OK, "-1"},
      {"non-zero to bool", TOleVariant(7), VT_BOOL, S_OK, "-1"},
      {"zero to bool", TOleVariant(0.0), VT_BOOL, S_OK, "0"},
      {"text True to bool", TOleVariant("true"), VT_BOOL, S_OK, "-1"},
      {"text number to bool", TOleVariant("0"), VT_BOOL, S_OK, "0"},
      {"text yes is no bool", TOleVariant("yes"), VT_BOOL, DISP_E_TYPEMISMATCH, ""},
      {"double to currency", TOleVariant(1.23456), VT_CY, S_OK, "1.2346"},
      {"currency keeps text exactly", Currency("922337203685477.5807"), VT_BSTR, S_OK, "922337203685477.5807"},
      {"currency overflow", TOleVariant(1e16), VT_CY, DISP_E_OVERFLOW, ""},
      {"currency to int rounds", Currency("2.5"), VT_I4, S_OK, "2"},
      {"decimal keeps all digits", Decimal("12345678901234567890.123456789"), VT_BSTR, S_OK,
       "12345678901234567890.123456789"},
      {"decimal to double", Decimal("-0.5"), VT_R8, S_OK, "-0.5"},
      {"decimal rounds to int", Decimal("7.5"), VT_I4, S_OK, "8"},
      {"decimal from int", TOleVariant(-3), VT_DECIMAL, S_OK, "-3"},
      {"date to text", Typed(VT_DATE, 45000.5), VT_BSTR, S_OK, "2023-03-15 12:00:00"},
      {"date without time", Typed(VT_DATE, 2.0), VT_BSTR, S_OK, "1900-01-01"},
      {"time without date", Typed(VT_DATE, 0.25), VT_BSTR, S_OK, "06:00:00"},
      {"text to date", TOleVariant("2023-03-15 12:00"), VT_DATE, S_OK, "2023-03-15 12:00:00"},
      {"bad date", TOleVariant("2023-02-30"), VT_DATE, DISP_E_TYPEMISMATCH, ""},
      {"error to int", TOleVariant::Error(DISP_E_PARAMNOTFOUND), VT_I4, S_OK, "-2147352572"},
      {"error to text", TOleVariant::Error(5), VT_BSTR, DISP_E_TYPEMISMATCH, ""},
      {"anything to empty", TOleVariant("x"), VT_EMPTY, S_OK, ""},
      {"to a by-reference type", TOleVariant(1), VARTYPE(VT_BYREF | VT_I4), DISP_E_BADVARTYPE, ""},
      {"to an unknown type", TOleVariant(1), VARTYPE(99), DISP_E_BADVARTYPE, ""},
  };
  for (const TConversion& c : cases) {
    TOleVariant out;
    const HRESULT hr = VariantChangeType(&out, &c.Source, 0, c.Target);
    EXPECT_EQ(hr, c.Result) << c.Name << ": " << ComErrorText(hr).toStdString();
    // After a failure there is no value to compare, and a code that differs from the expected one
    // has already been reported above.
    if (hr != S_OK || c.Result != S_OK) continue;
    EXPECT_EQ(out.vt, c.Target) << c.Name;
    TOleVariant text;
    // Turning the result into text once more lets a single column check every target type. It
    // passes no flags, so a boolean result reads "-1" or "0" here, and an empty one reads as the
    // empty text.
    ASSERT_EQ(VariantChangeType(&text, &out, 0, VT_BSTR), S_OK) << c.Name;
    EXPECT_EQ(BstrToQString(text.bstrVal), c.Text) << c.Name;
  }
  // Booleans as words on request; TOleVariant::ToString asks for them.
  TOleVariant word;
  const TOleVariant yes(true);
  // VARIANT_ALPHABOOL makes the difference: the same value without the flag gave "-1" in the
  // table.
  ASSERT_EQ(VariantChangeType(&word, &yes, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
  EXPECT_EQ(BstrToQString(word.bstrVal), QStringLiteral("True"));
  EXPECT_EQ(TOleVariant(false).ToString(), QStringLiteral("False"));
  // The default locale belongs to the whole process, so it is set back for the tests that follow.
  QLocale::setDefault(QLocale::c());
}

// The program runs in the user's locale (Qt sets it at start); conversions keep to "C".
TEST(ComVariant, ChangeTypeKeepsToTheCLocaleWhateverLocaleTheProgramRuns) {
  // Holds a German locale built for this test alone, so none needs to be installed. The folder is
  // deleted at the end of the test, after the old locale is back in force.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess localedef;
  localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.filePath("de_DE.UTF-8")});
  // The folder that localedef leaves behind decides, not its exit code. The wait is limited to a
  // minute.
  const bool made = localedef.waitForFinished(60000) && QFileInfo(dir.filePath("de_DE.UTF-8")).isDir();
  if (!made) {
    // In CI a missing locale is an error, so the test cannot drop out unnoticed; elsewhere it is
    // skipped.
    if (testsupport::InCI()) FAIL() << "cannot make a German locale (package locales)";
    GTEST_SKIP() << "cannot make a German locale (package locales)";
  }
  // A null result means the variable was not set at all, which differs from being set to nothing.
  // The restore at the end relies on that.
  const QByteArray oldLocPath = qgetenv("LOCPATH");
  // Has to come before setlocale, which looks for the compiled locale in this folder.
  qputenv("LOCPATH", QFile::encodeName(dir.path()));
  // Copied into a string because a later setlocale call may overwrite the text that the returned
  // pointer refers to.
  const std::string oldNumeric = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  char probe[16];
  // Proves that the C library now prints a decimal comma. Without this the checks below could pass
  // merely because the locale had not changed.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the locale is in force

  // The checks cover both directions: numbers written as text, including one with an exponent, and
  // at the end the text "2.5" read back as a number.
  EXPECT_EQ(TOleVariant(1.5).ToString(), QStringLiteral("1.5"));
  EXPECT_EQ(Typed(VT_R4, 0.25).ToString(), QStringLiteral("0.25"));
  EXPECT_EQ(TOleVariant(-2.5e-30).ToString(), QStringLiteral("-2.5E-30"));
  TOleVariant decimal;
  ASSERT_EQ(TOleVariant(1.25).ChangeType(VT_DECIMAL, &decimal), S_OK);
  EXPECT_EQ(decimal.ToString(), QStringLiteral("1.25"));
  EXPECT_EQ(TOleVariant("2.5").ToDouble(), 2.5);

  std::setlocale(LC_NUMERIC, oldNumeric.c_str());
  // An unset variable is removed again instead of being left behind empty.
  if (oldLocPath.isNull()) qunsetenv("LOCPATH");
  else qputenv("LOCPATH", oldLocPath);
}

TEST(ComVariant, ChangeTypeReadsThroughReferencesAndMayWorkInPlace) {
  LONG value = 12;
  // A plain VARIANT that points at the local value and owns nothing, so it needs no clearing.
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_I4;
  ref.plVal = &value;
  TOleVariant text;
  // The conversion follows plVal and works on the 12 it finds there; the reference itself is not
  // the thing converted.
  ASSERT_EQ(VariantChangeType(&text, &ref, 0, VT_BSTR), S_OK);
  EXPECT_EQ(text.ToString(), QStringLiteral("12"));
  // In place: the source becomes the result.
  TOleVariant v("3.75");
  // Source and destination are the same variant, so the text has to be read before the double
  // takes its place.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_R8), S_OK);
  EXPECT_EQ(v.vt, VT_R8);
  EXPECT_EQ(v.dblVal, 3.75);
  // A failed conversion leaves the destination as it was.
  TOleVariant keep(5);
  TOleVariant bad("x");
  EXPECT_EQ(VariantChangeType(&keep, &bad, 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(keep.lVal, 5);
}

// Counts references to show that variants add and drop them.
class TCounted : public IUnknown {
public:
  // Answers for IUnknown alone and counts the reference it hands out, as COM requires.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++Count; }
  // Only counts and does not delete at zero, since the test keeps the object on the stack.
  ULONG STDMETHODCALLTYPE Release() override { return --Count; }
  // Starts at 1 for the test's own hold on the object, so each variant that holds it adds one on
  // top.
  ULONG Count = 1;
};

TEST(ComVariant, CopyIsDeepAndClearReleases) {
  TOleVariant text(QStringLiteral("abc"));
  TOleVariant copy = text;
  EXPECT_NE(copy.bstrVal, text.bstrVal);
  EXPECT_EQ(copy.ToString(), QStringLiteral("abc"));

  TCounted object;
  {
    // The count goes 1, 2 when held takes the object, 3 with the copy, still 3 after the move, 2
    // once moved is cleared, and back to 1 when held leaves the block.
    TOleVariant held(static_cast<IUnknown*>(&object));
    EXPECT_EQ(object.Count, 2u);
    TOleVariant second = held;
    EXPECT_EQ(object.Count, 3u);
    // A move hands the reference over without touching the count and leaves its source empty. That
    // is why second may be looked at afterwards.
    TOleVariant moved = std::move(second);
    EXPECT_EQ(object.Count, 3u);
    EXPECT_TRUE(second.IsEmpty());
    moved.Clear();
    EXPECT_EQ(object.Count, 2u);
    EXPECT_TRUE(moved.IsEmpty());
  }
  EXPECT_EQ(object.Count, 1u);

  // A by-reference value copies as the reference; VariantCopyInd copies the value.
  BSTR owned = SysAllocString(u"ref");
  VARIANT ref;
  VariantInit(&ref);
  ref.vt = VT_BYREF | VT_BSTR;
  ref.pbstrVal = &owned;
  // Only the address of owned is copied, so shallow is valid no longer than owned itself.
  TOleVariant shallow = TOleVariant(ref);
  EXPECT_EQ(shallow.pbstrVal, &owned);
  TOleVariant deep;
  // Follows the reference and makes a VT_BSTR with a text of its own, which deep frees by itself.
  ASSERT_EQ(VariantCopyInd(&deep, &ref), S_OK);
  EXPECT_EQ(deep.vt, VT_BSTR);
  EXPECT_NE(deep.bstrVal, owned);
  shallow.Clear();  // frees nothing of the referenced value
  EXPECT_EQ(BstrToQString(owned), QStringLiteral("ref"));
  // The test allocated this text and frees it last, after the final read through it.
  SysFreeString(owned);
}

// Declared ahead because the two need each other: the constructor of THolder calls this function,
// and its definition names THolder.
const TComTypeLibrary& HolderLibrary();

class THolder : public TComObject<IHolder> {
public:
  // Hands the base class the description of this class from the library, found by its CLSID.
  THolder() : TComObject(HolderLibrary().Class(CLSID_Holder)) {}
  HRESULT STDMETHODCALLTYPE get_Value(LONG* Value) override {
    *Value = 42;
    return S_OK;
  }
};

// The library is built on the first call and lives until the program ends, so the references that
// objects take to it stay valid. The lambda fills it in; the class names its interface by the text
// "IHolder", which must match the name given to the interface.
const TComTypeLibrary& HolderLibrary() {
  static const TComTypeLibrary lib(QStringLiteral("holder"), GUID_NULL, 1, 0, QString(), [](TComTypeLibrary& l) {
    // DISPID_VALUE marks the getter as the default member, the one read when a plain value is
    // wanted from the object.
    l.AddInterface<IHolder>(QStringLiteral("IHolder")).PropertyGet("Value", DISPID_VALUE, &IHolder::get_Value);
    l.AddClass<THolder>(QStringLiteral("Holder"), CLSID_Holder, QStringLiteral("IHolder"));
  });
  return lib;
}

TEST(ComVariant, AnObjectConvertsThroughItsDefaultMember) {
  {
    // The inner block ends the life of holder, object and out before the lock count is checked for
    // 0. A variant that outlived it would keep the object alive.
    TComPtr<IDispatch> holder;
    ASSERT_EQ(HolderLibrary().Class(CLSID_Holder).CreateInstance(IID_IDispatch, holder.OutVoid()), S_OK);
    // The one living object holds one lock on its library.
    EXPECT_EQ(HolderLibrary().LockCount(), 1);
    const TOleVariant object(holder.Get());
    TOleVariant out;
    // An object has no text of its own, so the conversion reads the default member, gets the LONG
    // 42 and turns that into "42".
    ASSERT_EQ(VariantChangeType(&out, &object, 0, VT_BSTR), S_OK);
    EXPECT_EQ(out.ToString(), QStringLiteral("42"));
    // With VARIANT_NOVALUEPROP the default member may not be read, which leaves nothing to
    // convert.
    EXPECT_EQ(VariantChangeType(&out, &object, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
    // The target is itself an object type, so the object is passed on and its value is not read.
    // From here on out holds a reference too.
    ASSERT_EQ(VariantChangeType(&out, &object, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(out.punkVal, static_cast<IUnknown*>(holder.Get()));
  }
  EXPECT_EQ(HolderLibrary().LockCount(), 0);  // every reference was given back
}

TEST(ComVariant, OleVariantConvertsToAndFromQVariant) {
  // The integer type follows the type of the QVariant: an int becomes VT_I4, while a qint64
  // holding 2^40, too large for 32 bits, becomes VT_I8.
  EXPECT_EQ(TOleVariant::FromQVariant(QVariant(5)).vt, VT_I4);
  EXPECT_EQ(TOleVariant::FromQVariant(QVariant(qint64(1) << 40)).vt, VT_I8);
  EXPECT_EQ(TOleVariant::FromQVariant(QVariant(true)).vt, VT_BOOL);
  EXPECT_EQ(TOleVariant::FromQVariant(QVariant(QStringLiteral("x"))).ToString(), QStringLiteral("x"));
  EXPECT_TRUE(TOleVariant::FromQVariant(QVariant()).IsEmpty());
  EXPECT_EQ(TOleVariant(true).ToQVariant(), QVariant(true));
  EXPECT_EQ(TOleVariant(QStringLiteral("y")).ToQVariant(), QVariant(QStringLiteral("y")));
  // Empty and Null stay distinct: Empty matches an invalid QVariant in both directions, while Null
  // turns into one that reports isNull.
  EXPECT_FALSE(TOleVariant().ToQVariant().isValid());
  EXPECT_TRUE(TOleVariant::Null().ToQVariant().isNull());
  EXPECT_TRUE(TOleVariant::Missing().IsMissing());
}
}  // namespace
