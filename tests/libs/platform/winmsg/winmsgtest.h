#pragma once
// What the two-process tests and their peer program agree on.
#include <QString>

#include "libs/platform/winmsg/winmsg.h"

namespace winmsgtest {

// Messages the peer's receiver understands.
inline constexpr UINT MSG_MARK = WM_USER + 1;    // recorded with its wParam
inline constexpr UINT MSG_FINISH = WM_USER + 2;  // write the record file, answer its count, exit
inline constexpr UINT MSG_DIE = WM_USER + 3;     // the receiver kills itself while handling
inline constexpr UINT MSG_STALL = WM_USER + 4;   // the handler sleeps wParam milliseconds
inline constexpr UINT MSG_COUNT = WM_USER + 5;   // answers the number of records so far

// Line i of a run: non-ASCII text, surrogate pairs, a byte-order mark at the start of some,
// an unpaired surrogate in some, empty and long lines among them.
inline QString SampleLine(int i) {
  if (i % 50 == 49) return QString();
  QString s = QStringLiteral("line %1 äöü € 漢字 ").arg(i);
  s += QStringView(u"\U0001F600 \U0001D11E").toString();
  if (i % 7 == 0) s.prepend(QChar(0xFEFF));
  if (i % 211 == 3) s += QChar(0xD800);
  if (i % 97 == 5) s += QString(3000, QChar(u'x' + i % 3));
  return s;
}
inline bool SampleIsError(int i) { return i % 3 == 1; }

// What a receiver answers to a console line: tells sender and receiver saw the same line.
inline LRESULT LineReply(const QString& text, bool isError) {
  return LRESULT(text.size() + 1) * (isError ? -1 : 1);
}

}  // namespace winmsgtest
