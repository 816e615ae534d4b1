/*
 * Checks that TLineAssembler yields the same lines and text however the bytes are divided between
 * calls to Feed. Assemble feeds the pieces in order, calls Finish once and returns what the
 * callback received. The tests cut inside a CR LF and inside a UTF-8 character, then look at when
 * a line is handed on and what Finish does with leftovers.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "libs/platform/process/tlineassembler.h"

namespace {

// Feeds the bytes in the given pieces and answers the lines handed on, and the decoded text.
QStringList Assemble(const QList<QByteArray>& pieces, QString* decoded = nullptr) {
  QStringList lines;
  TLineAssembler assembler([&](const QString& line) { lines << line; });
  QString text;
  for (const QByteArray& piece : pieces) text += assembler.Feed(piece);
  assembler.Finish();
  if (decoded) *decoded = text;
  return lines;
}

// The 23 bytes hold ten lines ended by CR LF, a lone CR or a lone LF. After the "d" line, \r\n, \r
// and \r give three empty lines.
const QByteArray kStream = "a\r\nb\rc\nd\xc3\xa9\xe2\x82\xac\r\n\r\n\r\rx\n\ne";
const QStringList kLines = {"a", "b", "c", QString::fromUtf8("d\xc3\xa9\xe2\x82\xac"), "", "", "", "x", "", "e"};

}  // namespace

TEST(TLineAssembler, SameLinesWhereverTheReadsSplit) {
  EXPECT_EQ(Assemble({kStream}), kLines);
  for (qsizetype cut = 1; cut < kStream.size(); ++cut)
    EXPECT_EQ(Assemble({kStream.left(cut), kStream.mid(cut)}), kLines) << "cut at " << cut;
  // When a equals b the middle piece is empty as well, so an empty Feed between a CR and its LF
  // must not add a line.
  for (qsizetype a = 1; a < kStream.size(); ++a)
    for (qsizetype b = a; b < kStream.size(); ++b)
      ASSERT_EQ(Assemble({kStream.left(a), kStream.mid(a, b - a), QByteArray(), kStream.mid(b)}), kLines)
          << "cuts at " << a << " and " << b;
  QList<QByteArray> bytes;
  for (const char c : kStream) bytes << QByteArray(1, c);
  QString decoded;
  EXPECT_EQ(Assemble(bytes, &decoded), kLines);
  EXPECT_EQ(decoded, QString::fromUtf8(kStream));
}

TEST(TLineAssembler, LinesArriveAsSoonAsTheirBreakHas) {
  QStringList lines;
  TLineAssembler assembler([&](const QString& line) { lines << line; });
  assembler.Feed("one\r");
  EXPECT_EQ(lines, QStringList({"one"}));  // a CR ends the line without waiting for an LF
  assembler.Feed("\n");
  EXPECT_EQ(lines, QStringList({"one"}));  // ... and the LF that follows adds no line
  assembler.Feed("\n");
  EXPECT_EQ(lines, QStringList({"one", ""}));
  assembler.Feed("part");
  EXPECT_EQ(lines.size(), 2);
  assembler.Finish();
  EXPECT_EQ(lines, QStringList({"one", "", "part"}));
}

TEST(TLineAssembler, FinishMarksAnIncompleteCharacter) {
  // Two bytes of a three-byte character are left at the end; they become one U+FFFD.
  EXPECT_EQ(Assemble({"ab\xe2\x82"}), QStringList({QStringLiteral("ab\uFFFD")}));
  EXPECT_EQ(Assemble({"ab\n"}), QStringList({"ab"}));  // no empty last line
  EXPECT_EQ(Assemble({}), QStringList());
}
