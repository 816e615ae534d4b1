// The query object on the connection a connection object opened: a forward cursor, values of
// their own kinds, image BLOBs as PNG files in a private folder.
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "libs/schemaengine/scratchdb.h"
#include "qztesthelpers.h"
#include "support/testsupport.h"

namespace {

// Runs the query object against a small SQLite file and then, as a parameterised test, against
// PostgreSQL and MySQL servers. The query is never handed a connection: the tests call Connect
// first, then put_SQL and Open, and read cells with GetValue while Next and First move the cursor
// until Eof reports the end. SQL set while no connection is open leaves the query unbound. The
// JPEG made here is the stored picture, and its size of 6 by 4 is how the tests recognise it when
// it comes back as a PNG.
QByteArray Jpeg() {
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(QColor(200, 30, 30));
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  image.save(&b, "JPEG");
  return bytes;
}

// Reads one cell of the current row. A failure is recorded but does not stop the test, and the
// caller then gets whatever the variant holds. The error text is taken only when the check fails,
// since the streamed message is not evaluated otherwise.
TOleVariant Value(IqzSQLQuery* Q, LONG Index) {
  TOleVariant v;
  EXPECT_EQ(Q->GetValue(Index, v.Out()), S_OK) << ComTakeErrorDescription().toStdString();
  return v;
}

// Compares with zero rather than 1, because VARIANT_TRUE is -1.
bool Eof(IqzSQLQuery* Q) {
  VARIANT_BOOL b = 0;
  EXPECT_EQ(Q->get_Eof(&b), S_OK);
  return b != 0;
}

// Gives each test its own database file in a temporary directory, which is deleted along with the
// fixture.
class QzQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    File = Dir.filePath("q.db");
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make-q");
      db.setDatabaseName(File);
      ASSERT_TRUE(db.open());
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec("CREATE TABLE pics (id INTEGER PRIMARY KEY, label CHAR(8), notes TEXT, pic BLOB)"));
      q.prepare("INSERT INTO pics VALUES (?, ?, ?, ?)");
      // Each row sets up edge cases: a label with trailing NULs and a real picture, then a label
      // of NULs alone with bytes that are no image, then a NULL note and a NULL BLOB.
      const QVariantList rows[] = {
          {1, QString("ab") + QChar(0) + QChar(0), "a long note", Jpeg()},
          {2, QString(QChar(0)).repeated(3), "x", QByteArray("not an image at all")},
          {3, "c", QVariant(), QVariant(QMetaType(QMetaType::QByteArray))}};
      for (const QVariantList& r : rows) {
        // The prepared statement is reused, and all four positions are bound again for each row,
        // so no value carries over from the row before.
        for (int i = 0; i < r.size(); ++i) q.bindValue(i, r[i]);
        ASSERT_TRUE(q.exec());
      }
    }
    // Qt wants no database or query object left on a connection when it is removed, which is why
    // both live in the block that has just closed.
    QSqlDatabase::removeDatabase("make-q");
  }
  QTemporaryDir Dir;
  QString File;
};

TEST_F(QzQuery, ReadsRowsValuesAndImagesAsPngFiles) {
  // Not used again by name, but it has to stay in scope: a query cannot be opened once its
  // connection object has been freed.
  TComPtr<IqzSQL> s = Connect({"SQLite", File, ""});
  TComPtr<IqzSQLQuery> q = Create<IqzSQLQuery>("qzsqlx2.qzSQLQuery");
  ASSERT_EQ(q->put_SQL(TBStr("SELECT id, label, notes, pic FROM pics ORDER BY id").Get()), S_OK);
  ASSERT_EQ(q->Open(), S_OK) << ComTakeErrorDescription().toStdString();
  LONG n = 0;
  ASSERT_EQ(q->get_FieldCount(&n), S_OK);
  ASSERT_EQ(n, 4);
  QStringList names, blobs;
  for (LONG i = 0; i < n; ++i) {
    names << Text([&](BSTR* b) { return q->GetName(i, b); });
    VARIANT_BOOL blob = 0;
    ASSERT_EQ(q->IsBlob(i, &blob), S_OK);
    blobs << (blob ? "blob" : "-");
  }
  EXPECT_EQ(names, QStringList({"id", "label", "notes", "pic"}));
  EXPECT_EQ(blobs, QStringList({"-", "-", "-", "blob"}));
  TBStr name;
  // With four columns the valid indexes are 0 to 3, so 4 is the first to fail.
  EXPECT_EQ(q->GetName(4, name.Out()), E_UNEXPECTED);
  EXPECT_EQ(ComTakeErrorDescription(), "List index out of bounds (4)");

  ASSERT_FALSE(Eof(q.Get()));
  EXPECT_EQ(Value(q.Get(), 0).ToInt(), 1);
  // The stored label is "ab" followed by two NULs, and the padding is dropped on reading.
  EXPECT_EQ(Value(q.Get(), 1).ToString(), "ab");
  EXPECT_EQ(Value(q.Get(), 2).ToString(), "a long note");
  // A picture column yields the path of a file written for it, not the bytes.
  const QString png = Value(q.Get(), 3).ToString();
  const QFileInfo info(png);
  EXPECT_TRUE(info.fileName().startsWith("app")) << png.toStdString();
  EXPECT_EQ(info.suffix(), "png");
  // The folder must not be readable by group or others, nor enterable by others.
  EXPECT_EQ(QFileInfo(info.path()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
  QImage back(png, "PNG");
  EXPECT_EQ(back.size(), QSize(6, 4));
  EXPECT_EQ(QDir(info.path()).entryList(QDir::Files), QStringList({info.fileName()}));  // no .tmp left

  ASSERT_EQ(q->Next(), S_OK);
  EXPECT_EQ(Value(q.Get(), 1).ToString(), "");  // only NULs: empty
  EXPECT_TRUE(Value(q.Get(), 3).IsNull());        // bytes that are no image
  ASSERT_EQ(q->Next(), S_OK);
  EXPECT_TRUE(Value(q.Get(), 2).IsNull());
  EXPECT_TRUE(Value(q.Get(), 3).IsNull());        // a NULL BLOB
  // Stepping past the third and last row still returns S_OK; only Eof tells that the rows have
  // ended.
  ASSERT_EQ(q->Next(), S_OK);
  EXPECT_TRUE(Eof(q.Get()));
  ASSERT_EQ(q->First(), S_OK);
  EXPECT_FALSE(Eof(q.Get()));
  EXPECT_EQ(Value(q.Get(), 0).ToInt(), 1);
  // Reading the same picture again after First writes a new file under another name, so a path
  // already handed out is not reused.
  const QString second = Value(q.Get(), 3).ToString();
  EXPECT_NE(second, png);
  EXPECT_TRUE(QFile::exists(second));
  // The pictures go with the object.
  q.Reset();
  EXPECT_FALSE(QFile::exists(png));
  EXPECT_FALSE(QDir(info.path()).exists());
}

TEST_F(QzQuery, BindsOnlyToAnOpenConnectionAndSharesItsComponent) {
  TComPtr<IqzSQLQuery> q = Create<IqzSQLQuery>("qzsqlx2.qzSQLQuery");
  {
    TComPtr<IqzSQL> idle = Create<IqzSQL>("qzsqlx2.qzSQL");
    ASSERT_EQ(q->put_SQL(TBStr("SELECT 1").Get()), S_OK);
    EXPECT_EQ(Text([&](BSTR* b) { return q->get_SQL(b); }), "SELECT 1");
    EXPECT_EQ(q->Open(), E_UNEXPECTED);
    EXPECT_TRUE(ComTakeErrorDescription().startsWith("The query is not bound"));
  }
  TComPtr<IqzSQL> s = Connect({"SQLite", File, ""});
  // A wrong column name is accepted by put_SQL and comes to light only at Open, with the query's
  // own ProgID as the error source.
  ASSERT_EQ(q->put_SQL(TBStr("SELECT nope FROM pics").Get()), S_OK);
  EXPECT_EQ(q->Open(), E_UNEXPECTED);
  QString source;
  EXPECT_TRUE(ComTakeErrorDescription(&source).contains("nope"));
  EXPECT_EQ(source, "qzsqlx2.qzSQLQuery");
  ASSERT_EQ(q->put_SQL(TBStr("SELECT id FROM pics").Get()), S_OK);
  ASSERT_EQ(q->Open(), S_OK);
  // Another query object bound to the same component closes this one's result.
  TComPtr<IqzSQLQuery> other = Create<IqzSQLQuery>("qzsqlx2.qzSQLQuery");
  ASSERT_EQ(other->put_SQL(TBStr("SELECT label FROM pics").Get()), S_OK);
  LONG n = 0;
  // Setting the SQL on the other object was enough to close this result; that object was never
  // opened.
  EXPECT_EQ(q->get_FieldCount(&n), E_UNEXPECTED);
  EXPECT_EQ(ComTakeErrorDescription(), "The query is not open");
  ASSERT_EQ(q->Open(), S_OK);  // opens the statement the component holds now
  // The reopened query shows "label", the other object's column, and not the "id" it was given
  // itself.
  EXPECT_EQ(Text([&](BSTR* b) { return q->GetName(0, b); }), "label");
  ASSERT_EQ(q->put_SQL(TBStr("SELECT id, label FROM pics").Get()), S_OK);  // closes first
  EXPECT_EQ(q->get_FieldCount(&n), E_UNEXPECTED);
  ComTakeErrorDescription();
  ASSERT_EQ(q->Open(), S_OK);
  ASSERT_EQ(q->Close(), S_OK);
  // The connection object freed: the query fails and its own end leaves the module alone.
  s.Reset();
  EXPECT_EQ(q->Open(), E_UNEXPECTED);
  EXPECT_TRUE(ComTakeErrorDescription().contains("has been freed"));
}

// Each case carries the connection kind, the Qt driver, the server facts and the table definition,
// so one test body serves both servers.
class QzQueryServer : public ::testing::TestWithParam<TServerCase> {};

TEST_P(QzQueryServer, NumbersDatesAndImageBlobs) {
  const TServerCase c = GetParam();
  const testsupport::ServerFacts f = c.Facts();
  REQUIRE_SERVER(f, "database");
  TScratchDb db(c.Driver, f, {});
  ASSERT_EQ(FillScratch(db, c), "");
  const QString hex = QString::fromLatin1(Jpeg().toHex());
  // The JPEG travels as hex digits inside the SQL text. PostgreSQL turns them into bytes with
  // decode, MySQL with an X'...' literal.
  const QString blob = QString(c.Driver) == "QPSQL" ? "decode('" + hex + "', 'hex')" : "X'" + hex + "'";
  ASSERT_EQ(db.Exec("INSERT INTO p VALUES (7, 12.5, " + blob + ", '2024-02-29', 'memo text')"), "");
  TComPtr<IqzSQL> s = Connect({c.Kind, f.host, db.Name(), f.user, f.password, f.port});
  ASSERT_EQ(Error(s.Get()), "");
  TComPtr<IqzSQLQuery> q = Create<IqzSQLQuery>("qzsqlx2.qzSQLQuery");
  ASSERT_EQ(q->put_SQL(TBStr("SELECT id, price, pic, at, memo FROM p").Get()), S_OK);
  ASSERT_EQ(q->Open(), S_OK) << ComTakeErrorDescription().toStdString();
  EXPECT_EQ(Value(q.Get(), 0).ToInt(), 7);
  EXPECT_DOUBLE_EQ(Value(q.Get(), 1).ToDouble(), 12.5);
  EXPECT_EQ(QImage(Value(q.Get(), 2).ToString(), "PNG").size(), QSize(6, 4));
  const TOleVariant at = Value(q.Get(), 3);
  // A DATE column must arrive as a real date variant, not as text, and print without a time part.
  EXPECT_EQ(at.Type(), VT_DATE);
  EXPECT_EQ(at.ToString(), "2024-02-29");
  // Starts as -1, which equals VARIANT_TRUE, so the expected VARIANT_FALSE must have been written
  // by the call.
  VARIANT_BOOL isBlob = -1;
  ASSERT_EQ(q->IsBlob(4, &isBlob), S_OK);
  EXPECT_EQ(isBlob, VARIANT_FALSE);  // a long text is no BLOB
  EXPECT_EQ(Value(q.Get(), 4).ToString(), "memo text");
  ASSERT_EQ(q->IsBlob(2, &isBlob), S_OK);
  EXPECT_EQ(isBlob, VARIANT_TRUE);
}

// Both tables use the same column names, so the test's SELECT fits either; only the types differ,
// such as BYTEA against LONGBLOB for the picture.
INSTANTIATE_TEST_SUITE_P(
    Kinds, QzQueryServer,
    ::testing::Values(
        TServerCase{"PostgreSQL", "QPSQL", &testsupport::PostgreSQL,
                    "CREATE TABLE p (id INT, price NUMERIC(6,2), pic BYTEA, at DATE, memo TEXT)"},
        TServerCase{"MySQL", "QMYSQL", &testsupport::MariaDB,
                    "CREATE TABLE p (id INT, price DECIMAL(6,2), pic LONGBLOB, at DATE, memo LONGTEXT)"}),
    ServerCaseName);

}  // namespace
