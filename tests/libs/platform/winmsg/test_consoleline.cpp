// The console line message: what SendConsoleLine sends and what DecodeConsoleLine reads.
#include <gtest/gtest.h>

#include <optional>

#include "libs/platform/winmsg/tmessagewindow.h"

namespace {

// Checks both directions of the console line message by looking at its raw struct. The first test
// sends lines to a window in its own process, whose handler copies the struct's fields into a
// TCaptured while the message is being handled, and compares them once the send has returned. The
// second calls DecodeConsoleLine directly on hand-built structs. TCaptured starts with values that
// no case expects, so a field that was never filled shows up as a failure.
struct TCaptured {
  WPARAM WParam = 1;
  std::intptr_t DwData = 7;
  std::uint32_t CbData = 99;
  QByteArray Bytes;  // cbData bytes and the two after them
  bool LpDataNull = true;
};

// Exactly these UTF-16 units (QString::fromUtf16 would drop a leading byte-order mark).
QString U(const char16_t* s) { return QStringView(s).toString(); }

}  // namespace

TEST(WinMsgConsoleLine, SendConsoleLineFillsTheCopyDataStruct) {
  struct TCase {
    QString Text;
    bool IsError;
    std::intptr_t DwData;
    // Counts bytes without the terminator: "abc" is three UTF-16 units, so 6, and U+1F600 is a
    // surrogate pair, so 4.
    std::uint32_t CbData;
  };
  const TCase cases[] = {
      {QString(), false, 0, 0},
      {QStringLiteral(""), true, -1, 0},
      {QStringLiteral("abc"), true, -1, 6},
      {QStringLiteral("x"), false, 0, 2},
      {U(u"\U0001F600"), false, 0, 4},
  };
  for (const TCase& c : cases) {
    TMessageWindow w;
    std::optional<TCaptured> got;
    w.SetHandler([&](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (msg != WM_COPYDATA || !lParam) return 0;
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      TCaptured t;
      t.WParam = wParam;
      t.DwData = cds->dwData;
      t.CbData = cds->cbData;
      t.LpDataNull = cds->lpData == nullptr;
      // Reads two bytes past cbData to see the terminator: "x" has cbData 2, and four bytes are
      // copied.
      if (cds->lpData) t.Bytes = QByteArray(static_cast<const char*>(cds->lpData), cds->cbData + 2);
      got = t;
      return 11;
    });
    EXPECT_EQ(SendConsoleLine(w.Handle(), c.Text, c.IsError), 11);
    ASSERT_TRUE(got.has_value()) << c.Text.toStdString();
    EXPECT_EQ(got->WParam, 0u);
    EXPECT_EQ(got->DwData, c.DwData);
    EXPECT_EQ(got->CbData, c.CbData);
    ASSERT_FALSE(got->LpDataNull) << "lpData is never null, also for an empty line";
    EXPECT_EQ(got->Bytes.left(c.CbData),
              QByteArray(reinterpret_cast<const char*>(c.Text.utf16()), c.Text.size() * 2));
    EXPECT_EQ(got->Bytes.mid(c.CbData), QByteArray(2, '\0')) << "terminated by a NUL";
  }
}

TEST(WinMsgConsoleLine, DecodeReadsTextAndKindAsTheReceiverMust) {
  const char16_t raw[] = u"\uFEFFab\0cd";  // a byte-order mark is text like any other
  struct TCase {
    const char* What;
    // Only the low 32 bits count, taken as signed: 0x80000000 turns negative, an error, while
    // 0x100000000 leaves 0, a normal line.
    std::intptr_t DwData;
    std::uint32_t CbData;
    bool NullData;
    QString Text;
    bool IsError;
  };
  const TCase cases[] = {
      {"normal line", 0, 6, false, U(u"\uFEFFab"), false},
      {"error line", -1, 6, false, U(u"\uFEFFab"), true},
      {"any negative is an error", -5, 2, false, U(u"\uFEFF"), true},
      {"read as signed 32-bit", std::intptr_t(0x80000000LL), 2, false, U(u"\uFEFF"), true},
      {"high bits ignored", std::intptr_t(0x100000000LL), 2, false, U(u"\uFEFF"), false},
      {"positive is normal", 3, 0, false, QString(), false},
      {"odd length drops the half unit", 0, 5, false, U(u"\uFEFFa"), false},
      {"ends at a NUL", 0, 12, false, U(u"\uFEFFab"), false},
  };
  for (const TCase& c : cases) {
    COPYDATASTRUCT cds{c.DwData, c.CbData, const_cast<char16_t*>(raw)};
    QString text = QStringLiteral("unset");
    // Starts as the opposite of what is expected, so a decoder that leaves it untouched fails.
    bool isError = !c.IsError;
    ASSERT_TRUE(DecodeConsoleLine(reinterpret_cast<LPARAM>(&cds), &text, &isError)) << c.What;
    EXPECT_EQ(text, c.Text) << c.What;
    EXPECT_EQ(isError, c.IsError) << c.What;
  }

  QString text;
  bool isError = false;
  EXPECT_FALSE(DecodeConsoleLine(0, &text, &isError)) << "no COPYDATASTRUCT";
  // Kind and length are plausible here, which leaves the null pointer as the reason to refuse.
  COPYDATASTRUCT nullData{-1, 4, nullptr};
  EXPECT_FALSE(DecodeConsoleLine(reinterpret_cast<LPARAM>(&nullData), &text, &isError))
      << "a message whose lpData is null is ignored";
}
