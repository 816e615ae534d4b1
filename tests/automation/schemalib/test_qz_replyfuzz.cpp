// Damaged tunnel replies, drawn from a fixed seed, read by the reply reader as the connection
// object reads them: reading never crashes, and what cannot be read raises the reader's own
// error with a message.
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "automation/schemalib/ttunnelreply.h"
#include "support/testsupport.h"

namespace {

// Everything the connection object takes from a reply, for each kind of table reading.
void ReadLikeTheConnection(const QString& Reply) {
  const TXMLDravikType doc = TXMLDravikType::Load(Reply);
  (void)doc.Error();
  (void)doc.Databases();
  if (!doc.ServerVersion().isEmpty()) (void)TunnelServerVersion(doc.ServerVersion());
  const TTunnelKind kinds[] = {{true, false, "MYSQL", false}, {false, true, "POSTGRESQL", false},
                               {false, false, "MSSQL", true}};
  for (const TXmlNode* table : doc.Tables()) {
    (void)table->ChildText("error");
    for (const TTunnelKind& kind : kinds) {
      try {
        (void)TableFromTunnelXml(*table, kind);
      } catch (const ETunnelReply& e) {
        ASSERT_STRNE(e.what(), "");
      }
    }
  }
}

TEST(QzReplyFuzz, DamagedRepliesReadOrRaiseTheReadersError) {
  const QByteArray good = testsupport::ReadAll(testsupport::Fixture("schemalib/tunnel-reply.xml"));
  ASSERT_FALSE(good.isEmpty());
  // The sound reply reads whole.
  ASSERT_NO_THROW(ReadLikeTheConnection(QString::fromUtf8(good)));
  std::mt19937 random(6120);
  QElapsedTimer clock;
  clock.start();
  int read = 0, refused = 0;
  for (int i = 0; i < 20000 && clock.elapsed() < 4000; ++i) {
    const QByteArray input = testsupport::Mutate(good, random);
    const QString reply = QString::fromUtf8(input);
    try {
      ReadLikeTheConnection(reply);
      ++read;
    } catch (const ETunnelReply& e) {
      ASSERT_STRNE(e.what(), "") << input.toStdString();
      (void)UnreadableReplyError(reply, QString::fromUtf8(e.what()));
      ++refused;
    }
  }
  EXPECT_GT(read, 100);
  EXPECT_GT(refused, 100);
}

// Nesting, however deep, is refused at the level past the limit, before the tree grows.
TEST(QzReplyFuzz, NestingDeeperThanTheLimitIsRefused) {
  const auto nested = [](int Depth) {
    // The root is the first level.
    return "<?xml version=\"1.0\"?>\n<dravik><tables/>" + QString("<x>").repeated(Depth - 1) +
           QString("</x>").repeated(Depth - 1) + "</dravik>";
  };
  EXPECT_NO_THROW(TXMLDravikType::Load(nested(256)));
  for (const int depth : {257, 40000, 400000}) {
    try {
      TXMLDravikType::Load(nested(depth));
      ADD_FAILURE() << depth << " levels were read";
    } catch (const ETunnelReply& e) {
      EXPECT_STREQ(e.what(), "The reply's elements are nested more than 256 levels deep (line 2, column 785)")
          << depth;
    }
  }
}

}  // namespace
