// The connection object reading directly through the engine: SQLite files, the PostgreSQL and
// MariaDB test servers, ODBC; its rules of server kinds, quote characters and methods; the one
// data module the connection objects share; the progress form.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

#include "libs/platform/winmsg/tmessagewindow.h"
#include "libs/schemaengine/scratchdb.h"
#include "qztesthelpers.h"
#include "support/testsupport.h"

namespace {

// A SQLite file made from statements.
QString SqliteFile(const QTemporaryDir& Dir, const QString& Name, const QStringList& Statements) {
  const QString path = Dir.filePath(Name);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make-" + Name);
    db.setDatabaseName(path);
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    for (const QString& s : Statements) EXPECT_TRUE(q.exec(s)) << s.toStdString();
  }
  QSqlDatabase::removeDatabase("make-" + Name);
  return path;
}

TComPtr<IDispatch> GetTable(IqzSQL* S, const QString& Name = {}) {
  TComPtr<IDispatch> t;
  EXPECT_EQ(S->GetTable(TBStr(Name).Get(), t.Out()), S_OK);
  return t;
}

TComPtr<IDispatch> GetView(IqzSQL* S, const QString& Name, const QString& Sql = {}) {
  TComPtr<IDispatch> t;
  EXPECT_EQ(S->GetView(TBStr(Name).Get(), TBStr(Sql).Get(), t.Out()), S_OK);
  return t;
}

QString Quote(IqzSQL* S) { return Text([&](BSTR* b) { return S->get_DbQuote(b); }); }

class QzDirect : public ::testing::Test {
 protected:
  QTemporaryDir Dir;
};

TEST_F(QzDirect, SqliteListsAndReadsTablesViewsAndCustomViews) {
  const QString file = SqliteFile(Dir, "shop.db",
      {"CREATE TABLE Orders (id INTEGER PRIMARY KEY AUTOINCREMENT, item TEXT NOT NULL DEFAULT 'pen', qty INT)",
       "CREATE TABLE Lines (a INT, b INT, PRIMARY KEY (a, b))",
       "CREATE VIEW Big AS SELECT id, qty * 2 AS twice FROM Orders"});
  // Any database name lists the file's tables; sqlite_ names are not listed.
  for (const QString& db : {QString(), QStringLiteral("whatever")}) {
    TComPtr<IqzSQL> s = Connect({"SQLite", file, db});
    EXPECT_EQ(Error(s.Get()), "");
    EXPECT_EQ(Listed(s.Get()), QStringList({"Orders:TABLE", "Lines:TABLE", "Big:VIEW"}));
    EXPECT_EQ(Quote(s.Get()), "\"");
    EXPECT_NE(Text([&](BSTR* b) { return s->get_ServerVersion(b); }), "0");
  }
  TComPtr<IqzSQL> s = Connect({"sqlite", file, ""});
  VARIANT_BOOL exists = 0;
  EXPECT_EQ(s->TableExists(TBStr("ORDERS").Get(), &exists), S_OK);
  EXPECT_EQ(exists, VARIANT_TRUE);
  EXPECT_EQ(s->TableExists(TBStr("Order").Get(), &exists), S_OK);
  EXPECT_EQ(exists, VARIANT_FALSE);
  EXPECT_EQ(Count(GetTable(s.Get(), "ORDERS").Get()), 0);  // the name's case counts here
  TComPtr<IDispatch> one = GetTable(s.Get(), "Orders");
  ASSERT_EQ(Count(one.Get()), 1);
  const QString orders = Dump(Item(one.Get(), 0).Get());
  EXPECT_TRUE(orders.startsWith("Orders TABLE pk=id schema=\n")) << orders.toStdString();
  EXPECT_TRUE(orders.contains("Name=id ADODataType=3")) << orders.toStdString();
  EXPECT_TRUE(orders.contains("AutoIncrement=True")) << orders.toStdString();
  EXPECT_TRUE(orders.contains("Name=item ADODataType=203")) << orders.toStdString();
  // NOT NULL (no nullable bits), yet not required: its default fills it.
  EXPECT_TRUE(orders.contains("Name=item ADODataType=203 NativeDataType=3 ADOAttributes=4 Required=False"))
      << orders.toStdString();
  EXPECT_TRUE(orders.contains("DefaultValue='pen'")) << orders.toStdString();
  // Two key fields: both marked and named.
  const QString lines = Dump(Item(GetTable(s.Get(), "Lines").Get(), 0).Get());
  EXPECT_TRUE(lines.startsWith("Lines TABLE pk=a,b ")) << lines.toStdString();
  EXPECT_EQ(lines.count("IsPrimaryKey=True"), 2);
  TComPtr<IDispatch> all = GetTable(s.Get());
  EXPECT_EQ(Names(all.Get()), QStringList({"Orders", "Lines", "Big"}));
  EXPECT_TRUE(Dump(Item(all.Get(), 2).Get()).startsWith("Big VIEW ")) << Dump(Item(all.Get(), 2).Get()).toStdString();
  TComPtr<IDispatch> cv = GetView(s.Get(), "cheap", "SELECT item, qty FROM Orders WHERE qty < 3");
  const QString c = Dump(cv.Get());
  EXPECT_TRUE(c.startsWith("cheap CUSTOMVIEW pk= ")) << c.toStdString();
  EXPECT_TRUE(c.contains("Name=item") && c.contains("Name=qty")) << c.toStdString();
  EXPECT_EQ(Error(s.Get()), "");
  // A failed read: no object, the reader's message.
  EXPECT_FALSE(GetView(s.Get(), "nothing", "SELECT nope FROM Orders"));
  EXPECT_NE(Error(s.Get()), "");
}

// A read table's fields collection makes its field objects when they are first asked for:
// each is one object however it is reached, holds what is put into it, and is the
// collection's to keep.
TEST_F(QzDirect, EachReadFieldIsOneObjectHoweverItIsReached) {
  const QString file = SqliteFile(Dir, "three.db", {"CREATE TABLE T (a INT, b TEXT, c REAL)"});
  TComPtr<IqzSQL> s = Connect({"SQLite", file, ""});
  TComPtr<IDispatch> table = Item(GetTable(s.Get(), "T").Get(), 0);
  TOleVariant v;
  ASSERT_EQ(DispatchGet(table.Get(), "Fields", &v), S_OK);
  TComPtr<IDispatch> fields(v.Dispatch());
  ASSERT_EQ(Count(fields.Get()), 3);

  TComPtr<IDispatch> b = Item(fields.Get(), 1);  // asked for before the others
  ASSERT_TRUE(b);
  EXPECT_EQ(Item(fields.Get(), 1).Get(), b.Get());
  b->AddRef();
  EXPECT_EQ(b->Release(), 2u);  // ours and the collection's
  ASSERT_EQ(DispatchPut(b.Get(), "Name", TOleVariant("renamed")), S_OK);

  QList<IDispatch*> walked;
  ASSERT_EQ(DispatchForEach(fields.Get(), [&](const TOleVariant& f) { return walked << f.Dispatch(), true; }), S_OK);
  ASSERT_EQ(walked.size(), 3);
  EXPECT_EQ(walked[1], b.Get());
  EXPECT_EQ(walked[0], Item(fields.Get(), 0).Get());
  EXPECT_NE(walked[0], walked[2]);
  QStringList names;
  for (IDispatch* f : walked) names << TableName(f);
  EXPECT_EQ(names, QStringList({"a", "renamed", "c"}));

  // A clone of the enumerator hands out the same objects; an appended item comes after them.
  TComPtr<IqzSQLFields> typed = TComPtr<IDispatch>(fields).As<IqzSQLFields>();
  TComPtr<IUnknown> u;
  ASSERT_EQ(typed->get__NewEnum(u.Out()), S_OK);
  TComPtr<IEnumVARIANT> e = u.As<IEnumVARIANT>();
  TComPtr<IEnumVARIANT> clone;
  ASSERT_EQ(e->Reset(), S_OK);
  ASSERT_EQ(e->Clone(clone.Out()), S_OK);
  TOleVariant first;
  ULONG fetched = 0;
  ASSERT_EQ(clone->Next(1, first.Out(), &fetched), S_OK);
  EXPECT_EQ(first.Dispatch(), walked[0]);
  TComPtr<IqzSQLField> added = Create<IqzSQLField>("qzsqlx2.qzSQLField");
  ASSERT_EQ(typed->Append(added.Get()), S_OK);
  EXPECT_EQ(Count(fields.Get()), 4);
  EXPECT_EQ(Item(fields.Get(), 3).Get(), static_cast<IDispatch*>(added.Get()));
  EXPECT_EQ(Item(fields.Get(), 2).Get(), walked[2]);
}

TEST_F(QzDirect, AnUnreadableEntryIsLeftOutAndTheLastEntryClearsTheError) {
  const QString file = SqliteFile(Dir, "broken.db",
      {"CREATE TABLE t1 (a INT)", "CREATE TABLE gone (b INT)", "CREATE VIEW v2 AS SELECT b FROM gone",
       "CREATE TABLE t3 (c INT)", "DROP TABLE gone"});
  TComPtr<IqzSQL> s = Connect({"SQLite", file, ""});
  EXPECT_EQ(Listed(s.Get()), QStringList({"t1:TABLE", "v2:VIEW", "t3:TABLE"}));
  EXPECT_EQ(Names(GetTable(s.Get()).Get()), QStringList({"t1", "t3"}));
  EXPECT_EQ(Error(s.Get()), "");
  EXPECT_EQ(Count(GetTable(s.Get(), "v2").Get()), 0);
  EXPECT_NE(Error(s.Get()), "");  // the one entry read failed
}

TEST_F(QzDirect, ServerKindsGiveTheirQuoteCharacters) {
  // The URL method to a closed port fails at once, after the quote character is set.
  const struct {
    const char* ServerType;
    const char* QuoteChr;
    const char* Expected;
  } cases[] = {{"MySQL", "", "`"},         {"Microsoft SQL Server", "", "["}, {"SQLite", "", "\""},
               {"ODBC", "", ""},           {"PostgreSQL", "", "\""},          {"PostgreSQL 12", "", ""},
               {"Oracle", "", "\""},       {"MS Access", "", "["},            {"MySQL", "''", "'"},
               {"ODBC", "[]", "["}};
  for (const auto& c : cases) {
    TComPtr<IqzSQL> s = Connect({c.ServerType, "h", "d", "u", "p", 1, "URL", "http://127.0.0.1:1/t", "", c.QuoteChr});
    EXPECT_EQ(Quote(s.Get()), QString::fromUtf8(c.Expected)) << c.ServerType << " " << c.QuoteChr;
    EXPECT_NE(Error(s.Get()), "") << c.ServerType;
    EXPECT_EQ(Text([&](BSTR* b) { return s->get_ServerType(b); }), QString(c.ServerType).toUpper());
  }
}

TEST_F(QzDirect, OnlyUrlSelectsTheTunnelAndUnLoadDbForgetsTheConnection) {
  const QString file = SqliteFile(Dir, "m.db", {"CREATE TABLE a (x INT)"});
  TTunnelScript tunnel(true);
  tunnel.SetReply("<dravik><tables><table name=\"fromtunnel\"/></tables></dravik>");
  for (const char* method : {"Direct", "", "HTTP", "direct"}) {
    TComPtr<IqzSQL> s = Connect({"SQLite", file, "x", "", "", 0, method, tunnel.Url()});
    EXPECT_EQ(Listed(s.Get()), QStringList({"a:TABLE"})) << method;
  }
  EXPECT_EQ(tunnel.Requests().size(), 0);  // a URL given with DIRECT is dropped
  TComPtr<IqzSQL> s = Connect({"SQLite", file, "x", "", "", 0, "url", tunnel.Url()});
  EXPECT_EQ(Listed(s.Get()), QStringList({"fromtunnel:TABLE"}));
  EXPECT_EQ(tunnel.Requests().size(), 1);

  // UnLoadDb: the server type text and version go, the server kind stays.
  TComPtr<IqzSQL> d = Connect({"SQLite", file, ""});
  EXPECT_NE(Text([&](BSTR* b) { return d->get_ServerVersion(b); }), "0");
  d->put_Schema(TBStr("main").Get());
  d->put_ClientLibrary(TBStr("keep").Get());
  ASSERT_EQ(d->UnLoadDb(), S_OK);
  EXPECT_EQ(Text([&](BSTR* b) { return d->get_ServerType(b); }), "");
  EXPECT_EQ(Text([&](BSTR* b) { return d->get_ServerVersion(b); }), "0");
  EXPECT_EQ(Text([&](BSTR* b) { return d->get_Schema(b); }), "");
  EXPECT_EQ(Text([&](BSTR* b) { return d->get_ClientLibrary(b); }), "keep");
  EXPECT_EQ(Listed(d.Get()), QStringList());
  d->put_ClientLibrary(TBStr("").Get());
  Load(d.Get(), {QString(), file, ""});
  EXPECT_EQ(Listed(d.Get()), QStringList({"a:TABLE"}));
}

TEST_F(QzDirect, GetViewBeforeLoadDbIsNullWithoutError) {
  TComPtr<IqzSQL> s = Create<IqzSQL>("qzsqlx2.qzSQL");
  EXPECT_FALSE(GetView(s.Get(), "t", ""));
  EXPECT_EQ(Error(s.Get()), "");
  EXPECT_EQ(Text([&](BSTR* b) { return s->get_ServerVersion(b); }), "0");
  EXPECT_EQ(Text([&](BSTR* b) { return s->get_DatabaseNames(b); }), "");
}

TEST_F(QzDirect, ConnectionObjectsShareTheNewestDataModule) {
  const QString one = SqliteFile(Dir, "one.db", {"CREATE TABLE t1 (a INT)"});
  const QString two = SqliteFile(Dir, "two.db", {"CREATE TABLE t2 (b INT)"});
  TComPtr<IqzSQL> first = Create<IqzSQL>("qzsqlx2.qzSQL");
  TComPtr<IqzSQL> second = Create<IqzSQL>("qzsqlx2.qzSQL");
  Load(first.Get(), {"SQLite", one, ""});
  EXPECT_EQ(Listed(first.Get()), QStringList({"t1:TABLE"}));
  Load(second.Get(), {"SQLite", two, ""});
  // The first lists its own file, but reads through the second's connection.
  EXPECT_EQ(Names(GetTable(first.Get()).Get()), QStringList());
  EXPECT_NE(Error(first.Get()), "");
  EXPECT_EQ(TableName(GetView(first.Get(), "t2").Get()), "t2");
  // Freed with the second: the first has no data module until a new connection object.
  second.Reset();
  EXPECT_FALSE(GetView(first.Get(), "t2"));
  EXPECT_TRUE(Error(first.Get()).startsWith("No data module")) << Error(first.Get()).toStdString();
  Load(first.Get(), {"SQLite", one, ""});
  EXPECT_TRUE(Error(first.Get()).startsWith("No data module"));
  TComPtr<IqzSQL> third = Create<IqzSQL>("qzsqlx2.qzSQL");
  Load(first.Get(), {"SQLite", one, ""});
  EXPECT_EQ(TableName(GetView(first.Get(), "t1").Get()), "t1");
}

// The client's application handle owns the progress form when it stands for a window of the
// client's own; any other handle leaves the form a window of its own.
TEST_F(QzDirect, TheProgressFormIsOwnedByTheWindowOfTheApplicationHandle) {
  ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()));
  const QString file = SqliteFile(Dir, "o.db", {"CREATE TABLE alpha (a INT)", "CREATE TABLE beta (b INT)"});
  QWidget client;
  client.show();
  QWidget* inner = new QWidget(&client);
  TMessageWindow clientWindow, innerWindow, bare;
  clientWindow.SetWindowObject(&client);
  innerWindow.SetWindowObject(inner);  // a widget inside the window: its window owns
  struct TCase {
    const char* Name;
    LONG Handle;
    QWidget* Owner;
  } cases[] = {{"the client's window", clientWindow.Handle(), &client},
               {"a widget of it", innerWindow.Handle(), &client},
               {"a handle that stands for no window", bare.Handle(), nullptr},
               {"no handle", 0, nullptr},
               {"a handle that does not exist", 0x7ffffff0, nullptr}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TComPtr<IqzSQL> s = Connect({"SQLite", file, ""});
    ASSERT_EQ(s->put_AppHandle(c.Handle), S_OK);
    bool shown = false;
    QWidget* owner = reinterpret_cast<QWidget*>(1);
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "DLLForm" && w->isVisible()) {
          shown = true;
          owner = w->parentWidget();
        }
    });
    timer.start();
    EXPECT_EQ(Count(GetTable(s.Get()).Get()), 2);
    timer.stop();
    EXPECT_TRUE(shown);
    EXPECT_EQ(owner, c.Owner);
  }
  EXPECT_TRUE(client.findChildren<QWidget*>("DLLForm").isEmpty()) << "closed and freed";
}

TEST_F(QzDirect, TheProgressFormShowsEachTableWhileAllAreRead) {
  ASSERT_TRUE(qobject_cast<QApplication*>(QCoreApplication::instance()));
  const QString longName = QString("n").repeated(300);
  const QString file = SqliteFile(Dir, "p.db",
      {"CREATE TABLE alpha (a INT)", "CREATE TABLE beta (b INT)", "CREATE TABLE \"" + longName + "\" (c INT)"});
  TComPtr<IqzSQL> s = Connect({"SQLite", file, ""});
  QStringList seen;
  QString caption;
  bool cancelShown = true;
  int lastPercent = -1;
  bool waitCursor = false;
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() != "DLLForm" || !w->isVisible()) continue;
      caption = w->windowTitle();
      cancelShown = w->findChild<QPushButton*>("btnCancel")->isVisible();
      lastPercent = w->findChild<QProgressBar*>("RzProgressBar1")->value();
      const QString text = w->findChild<QLabel*>("Label1")->text();
      if (!text.isEmpty() && (seen.isEmpty() || seen.last() != text)) seen << text;
      waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    }
  });
  timer.start();
  TComPtr<IDispatch> all = GetTable(s.Get());
  timer.stop();
  EXPECT_EQ(Count(all.Get()), 3);
  EXPECT_EQ(caption, "Reading schema");
  EXPECT_FALSE(cancelShown);
  EXPECT_EQ(lastPercent, 100);
  EXPECT_TRUE(waitCursor);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // restored
  ASSERT_EQ(seen.size(), 3) << seen.join("|").toStdString();
  EXPECT_EQ(seen[0], "Reading alpha...");
  EXPECT_EQ(seen[2], ("Reading " + longName + "...").left(255));
  // Closed afterwards; one table alone shows no form.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), "DLLForm");
  caption.clear();
  timer.start();
  EXPECT_EQ(Count(GetTable(s.Get(), "beta").Get()), 1);
  timer.stop();
  EXPECT_EQ(caption, "");
}

TEST_F(QzDirect, AClientWithoutQtGetsTheApplicationObjectOnFirstNeed) {
  RegisterQzLibrary();
  const QString file = SqliteFile(Dir, "plain.db", {"CREATE TABLE a (x INT)", "CREATE TABLE b (y INT)"});
  QProcess p;
  p.start(PLAIN_CLIENT, {file});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), "tables 2 app QApplication");
  EXPECT_EQ(p.exitCode(), 0);
  // Without any display the form stays hidden, no application object is made, the read goes on.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(v);
  p.setProcessEnvironment(env);
  p.start(PLAIN_CLIENT, {file});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), "tables 2 app none");
  // A window system named without its display is no display either.
  env.insert("QT_QPA_PLATFORM", "xcb");
  p.setProcessEnvironment(env);
  p.start(PLAIN_CLIENT, {file});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), "tables 2 app none");
  EXPECT_EQ(p.exitCode(), 0);
}

// Without a progress form a read of many tables lets the client's events run every few
// milliseconds, not after every table: a timer of the client's runs while the tables are read,
// but far less often than there are tables.
TEST_F(QzDirect, WithoutAFormTheReadLetsTheClientsEventsRunEveryFewMilliseconds) {
  RegisterQzLibrary();
  QStringList tables;
  for (int i = 0; i < 400; ++i) tables << QStringLiteral("CREATE TABLE t%1 (a INT, b TEXT)").arg(i);
  const QString file = SqliteFile(Dir, "many.db", tables);
  QProcess p;
  p.start(PLAIN_CLIENT, {file, "--core"});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
  EXPECT_EQ(lines[0], "tables 400 app QCoreApplication");
  const QStringList facts = lines[1].split(' ');
  ASSERT_EQ(facts.size(), 4);
  const int ticks = facts[1].toInt();
  const int ms = facts[3].toInt();
  // Once before the first table, then at most every 5 ms (after each table it would be 800
  // more); a read that lasts a while runs it in between.
  EXPECT_LE(ticks, 2 + ms / 5) << ms << " ms";
  if (ms >= 15) EXPECT_GE(ticks, 2) << ms << " ms";
}

// ---- servers ---------------------------------------------------------------------------------

class QzServers : public ::testing::TestWithParam<TServerCase> {};

TEST_P(QzServers, ListsDatabasesTablesAndReadsFields) {
  const TServerCase c = GetParam();
  const testsupport::ServerFacts f = c.Facts();
  REQUIRE_SERVER(f, "database");
  TScratchDb db(c.Driver, f, {});
  ASSERT_EQ(FillScratch(db, c), "");
  // No database name: the server's databases.
  TComPtr<IqzSQL> s = Connect({c.Kind, f.host, "", f.user, f.password, f.port});
  EXPECT_EQ(Error(s.Get()), "");
  EXPECT_TRUE(Text([&](BSTR* b) { return s->get_DatabaseNames(b); }).split("\r\n").contains(db.Name()));
  Load(s.Get(), {c.Kind, f.host, db.Name(), f.user, f.password, f.port});
  EXPECT_EQ(Error(s.Get()), "");
  QStringList listed = Listed(s.Get());
  listed.sort();
  EXPECT_EQ(listed, QStringList({"items:TABLE", "pricey:VIEW"}));
  TComPtr<IDispatch> all = GetTable(s.Get());
  ASSERT_EQ(Count(all.Get()), 2);
  const QString items = Dump(Item(all.Get(), Names(all.Get()).indexOf("items")).Get());
  EXPECT_TRUE(items.contains("pk=id ")) << items.toStdString();
  EXPECT_TRUE(items.contains("Name=id ADODataType=3 ")) << items.toStdString();
  EXPECT_TRUE(items.contains("DefaultValue=\"new\"")) << items.toStdString();
  const QString cv = Dump(GetView(s.Get(), "named", "SELECT name, price FROM items").Get());
  EXPECT_TRUE(cv.startsWith("named CUSTOMVIEW pk= ")) << cv.toStdString();
  // Wrong password: the driver's message, trimmed, and nothing listed.
  TComPtr<IqzSQL> w = Connect({c.Kind, f.host, db.Name(), f.user, "wrong-" + f.password, f.port});
  EXPECT_NE(Error(w.Get()), "");
  EXPECT_EQ(Error(w.Get()), Error(w.Get()).trimmed());
  EXPECT_FALSE(Error(w.Get()).contains("wrong-" + f.password));
  EXPECT_EQ(Listed(w.Get()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, QzServers,
    ::testing::Values(
        TServerCase{"PostgreSQL", "QPSQL", &testsupport::PostgreSQL,
                    "CREATE TABLE items (id SERIAL PRIMARY KEY, name VARCHAR(40) NOT NULL DEFAULT 'new', price NUMERIC(8,2), pic BYTEA);\n"
                    "CREATE VIEW pricey AS SELECT id, name FROM items WHERE price > 10"},
        TServerCase{"MySQL", "QMYSQL", &testsupport::MariaDB,
                    "CREATE TABLE items (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40) NOT NULL DEFAULT 'new', price DECIMAL(8,2), "
                    "size ENUM('S','M','L'), pic LONGBLOB, memo TINYTEXT);\n"
                    "CREATE VIEW pricey AS SELECT id, name FROM items WHERE price > 10"}),
    ServerCaseName);

TEST_F(QzDirect, OdbcListsThroughTheDriverManager) {
  if (testsupport::OdbcSysIni().isEmpty()) {
    if (testsupport::InCI()) FAIL() << "ODBCSYSINI is not set (CI requires it)";
    GTEST_SKIP() << "ODBCSYSINI is not set";
  }
  const QString file = SqliteFile(Dir, "odbc.db", {"CREATE TABLE parts (id INTEGER PRIMARY KEY, label TEXT)"});
  const QString cs = "DRIVER={SQLite3};Database=" + file;
  // Without a database name ODBC lists nothing and reports nothing.
  TComPtr<IqzSQL> s = Connect({"ODBC", cs, ""});
  EXPECT_EQ(Error(s.Get()), "");
  EXPECT_EQ(Listed(s.Get()), QStringList());
  Load(s.Get(), {"ODBC", cs, "any"});
  EXPECT_EQ(Error(s.Get()), "");
  EXPECT_TRUE(Listed(s.Get()).contains("parts:TABLE")) << Listed(s.Get()).join(",").toStdString();
  const QString parts = Dump(GetView(s.Get(), "parts").Get());
  EXPECT_TRUE(parts.contains("Name=label")) << parts.toStdString();
}

}  // namespace
