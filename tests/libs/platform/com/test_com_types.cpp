// GUID text, BSTR, SAFEARRAY and per-thread error information.
#include <gtest/gtest.h>
#include <thread>

#include "libs/platform/com/com.h"

namespace {
TEST(ComGuid, TextFormIsBracedUpperCaseAndParsesInAnyCase) {
  const GUID g = {0x1A4344E3, 0x4820, 0x3888, {0x9D, 0xE8, 0x2D, 0xD7, 0x78, 0x75, 0xA6, 0x5D}};
  EXPECT_EQ(GuidToString(g), QStringLiteral("{1A4344E3-4820-3888-9DE8-2DD77875A65D}"));
  // 32 hex digits, 4 hyphens and 2 braces make 38 characters, and the closing zero makes 39.
  OLECHAR buffer[39];
  // The returned count includes the closing zero. With room for only 38 the call returns 0 instead
  // of a shortened text.
  EXPECT_EQ(StringFromGUID2(g, buffer, 39), 39);
  EXPECT_EQ(QString::fromUtf16(buffer), GuidToString(g));
  EXPECT_EQ(StringFromGUID2(g, buffer, 38), 0);
  CLSID parsed;
  ASSERT_EQ(CLSIDFromString(u"{1a4344e3-4820-3888-9de8-2dd77875a65d}", &parsed), S_OK);
  EXPECT_EQ(parsed, g);
  EXPECT_EQ(GuidToString(IID_IDispatch), QStringLiteral("{00020400-0000-0000-C000-000000000046}"));
  EXPECT_EQ(GuidToString(IID_IEnumVARIANT), QStringLiteral("{00020404-0000-0000-C000-000000000046}"));
  // In turn: no braces, one digit too few, a hyphen one place too late at the right total length,
  // a G that is no hex digit, and a character after the closing brace.
  for (const char16_t* bad : {u"1A4344E3-4820-3888-9DE8-2DD77875A65D", u"{1A4344E3-4820-3888-9DE8-2DD77875A65}",
                              u"{1A4344E3-4820-3888-9DE82-DD77875A65D}", u"{1A4344G3-4820-3888-9DE8-2DD77875A65D}",
                              u"{1A4344E3-4820-3888-9DE8-2DD77875A65D}x"})
    EXPECT_EQ(CLSIDFromString(bad, &parsed), CO_E_CLASSSTRING) << QString::fromUtf16(bad).toStdString();
}

// An HRESULT is a signed 32-bit number and fails when negative. S_FALSE is therefore a success,
// and the casts to uint32_t are there to compare with the usual hex form.
TEST(ComHresult, SuccessAndFailureFollowTheSignBit) {
  EXPECT_TRUE(SUCCEEDED(S_OK));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_UNEXPECTED));
  EXPECT_EQ(uint32_t(E_UNEXPECTED), 0x8000FFFFu);
  EXPECT_EQ(uint32_t(DISP_E_EXCEPTION), 0x80020009u);
  EXPECT_EQ(ComErrorText(E_FAIL), QStringLiteral("E_FAIL (0x80004005)"));
  // A code without a known name comes out as bare hex digits.
  EXPECT_EQ(ComErrorText(HRESULT(0x80041234u)), QStringLiteral("0x80041234"));
}

TEST(ComBstr, IsLengthPrefixedAndZeroTerminatedAndKeepsEmbeddedZeros) {
  const OLECHAR text[] = {u'a', 0, u'b'};
  BSTR b = SysAllocStringLen(text, 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 3u);
  // Three characters of two bytes each; the terminating zero is not counted.
  EXPECT_EQ(SysStringByteLen(b), 6u);
  // The four bytes before the text hold its length in bytes, so a BSTR pointer points past the
  // start of its allocation.
  uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
  EXPECT_EQ(prefix, 6u);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(BstrToQString(b), QString::fromUtf16(text, 3));

  // Reallocation from a part of itself.
  ASSERT_TRUE(SysReAllocStringLen(&b, b + 2, 1));
  // b + 2 pointed at the last character of the old text, inside the very block being replaced. The
  // reallocation has to copy from there before it lets the old block go.
  EXPECT_EQ(BstrToQString(b), QStringLiteral("b"));
  ASSERT_TRUE(SysReAllocString(&b, u"longer text"));
  EXPECT_EQ(SysStringLen(b), 11u);
  SysFreeString(b);

  // A null BSTR is the empty string; an empty QString gives an empty, not a null, BSTR.
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(BstrToQString(nullptr), QString());
  SysFreeString(nullptr);
  BSTR empty = SysAllocQString(QString());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  // With no source text the call only reserves room for four characters. Their content is
  // undefined, so the test looks at the length alone.
  BSTR uninitialised = SysAllocStringLen(nullptr, 4);
  EXPECT_EQ(SysStringLen(uninitialised), 4u);
  SysFreeString(uninitialised);

  // The last character lies outside the 16-bit range and takes two UTF-16 units, so the length is
  // 8 although a reader sees 7 characters.
  const QString unicode = QString::fromUtf8("Grüße \xF0\x9F\x98\x80");
  TBStr wrapped(unicode);
  EXPECT_EQ(wrapped.ToString(), unicode);
  EXPECT_EQ(wrapped.Length(), UINT(unicode.size()));
  TBStr copy = wrapped;
  EXPECT_NE(copy.Get(), wrapped.Get());
  EXPECT_EQ(copy.ToString(), unicode);
}

TEST(ComSafeArray, HoldsAndCopiesElementsItOwns) {
  SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 1, 3);
  ASSERT_NE(a, nullptr);
  LONG lo = 0, hi = 0;
  SafeArrayGetLBound(a, 1, &lo);
  SafeArrayGetUBound(a, 1, &hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 3);
  TBStr value(QStringLiteral("two"));
  LONG index = 2;
  // The array stores its own copy of the text, so value stays the owner of its BSTR and can be
  // offered again below.
  ASSERT_EQ(SafeArrayPutElement(a, &index, value.Get()), S_OK);
  index = 4;
  EXPECT_EQ(SafeArrayPutElement(a, &index, value.Get()), DISP_E_BADINDEX);
  // From here on holder owns the array and frees it on Clear; destroying a separately would free
  // it twice.
  TOleVariant holder;
  holder.vt = VT_ARRAY | VT_BSTR;
  holder.parray = a;
  TOleVariant copy = holder;  // deep copy of the array and its texts
  ASSERT_NE(copy.parray, a);
  // Freeing the original first proves that the copy shares neither the array nor its texts.
  holder.Clear();
  BSTR out = nullptr;
  index = 2;
  // The element comes out as a fresh BSTR that the caller has to free.
  ASSERT_EQ(SafeArrayGetElement(copy.parray, &index, &out), S_OK);
  EXPECT_EQ(BstrToQString(out), QStringLiteral("two"));
  SysFreeString(out);
  VARTYPE vt = VT_EMPTY;
  SafeArrayGetVartype(copy.parray, &vt);
  EXPECT_EQ(vt, VT_BSTR);
}

TEST(ComErrorInfo, BelongsToTheThreadThatSetIt) {
  ComSetErrorInfo(QStringLiteral("main"), QStringLiteral("src"));
  QString other = QStringLiteral("unset");
  // The join makes it safe to read other afterwards. Its start value "unset" differs from the
  // expected empty text, so the check also shows that the worker really assigned it.
  std::thread([&] {
    other = ComTakeErrorDescription();
    ComSetErrorInfo(QStringLiteral("worker"));  // released when the thread ends
  }).join();
  EXPECT_EQ(other, QString());
  QString source;
  // Still "main": the text set by the worker went to the worker's own slot.
  EXPECT_EQ(ComTakeErrorDescription(&source), QStringLiteral("main"));
  EXPECT_EQ(source, QStringLiteral("src"));
  EXPECT_EQ(ComTakeErrorDescription(), QString());  // taken once

  // SetErrorInfo keeps its own reference; null clears.
  TComPtr<ICreateErrorInfo> create;
  ASSERT_EQ(CreateErrorInfo(create.Out()), S_OK);
  create->SetDescription(const_cast<LPOLESTR>(u"x"));
  TComPtr<IErrorInfo> info = create.As<IErrorInfo>();
  ASSERT_TRUE(info);
  SetErrorInfo(0, info.Get());
  // Both local pointers are dropped first, which leaves the thread's slot with its own reference
  // for the null call to release.
  info.Reset();
  create.Reset();
  SetErrorInfo(0, nullptr);
  TComPtr<IErrorInfo> none;
  EXPECT_EQ(GetErrorInfo(0, none.Out()), S_FALSE);
  EXPECT_FALSE(none);
}

TEST(ComEnumVariant, HandsOutASnapshotAndClonesKeepTheirOwnPosition) {
  IEnumVARIANT* e = TComEnumVariant::Create({TOleVariant(1), TOleVariant(2), TOleVariant(3)});
  TComPtr<IEnumVARIANT> en = TComPtr<IEnumVARIANT>::Adopt(e);
  EXPECT_EQ(en->Skip(1), S_OK);
  TComPtr<IEnumVARIANT> clone;
  // Cloned after one element was skipped, so the clone starts at the value 2.
  ASSERT_EQ(en->Clone(clone.Out()), S_OK);
  // Only two elements are left. Skipping five gives S_FALSE and leaves the position at the end,
  // where the next call finds nothing.
  EXPECT_EQ(en->Skip(5), S_FALSE);
  // Plain VARIANTs will do, as integers hold nothing that must be freed.
  VARIANT v[3];
  // Starts at 7 so that the 0 expected below must have been written by Next.
  ULONG fetched = 7;
  EXPECT_EQ(en->Next(1, v, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  // S_FALSE here means fewer than asked for, not none: two of three were delivered, and fetched
  // tells which entries of v are valid.
  EXPECT_EQ(clone->Next(3, v, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(v[0].lVal, 2);
  EXPECT_EQ(v[1].lVal, 3);
  EXPECT_EQ(clone->Reset(), S_OK);
  // The count pointer may be null when a single element is asked for.
  EXPECT_EQ(clone->Next(1, v, nullptr), S_OK);
  EXPECT_EQ(v[0].lVal, 1);
}
}  // namespace
