// A script client, as people drive the library: corvdisp in a process of its own, the library
// registered by corvregsvr into a registry folder of the test's.
#include <QBuffer>
#include <QMap>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "libs/schemaengine/scratchdb.h"
#include "qztesthelpers.h"
#include "support/testsupport.h"

namespace {

struct TRun {
  // Stays -1 when the program did not start or ran out of time, so a check for 0 fails then too.
  int Code = -1;
  QString Out, Err;
};

// Runs a program to its end with the given environment and input, and collects its exit code and
// both outputs. The output is read only after a normal wait; a program killed after two minutes
// gives back empty texts.
TRun RunProgram(const QString& Program, const QStringList& Args, const QProcessEnvironment& Env, const QByteArray& In = {}) {
  QProcess p;
  p.setProcessEnvironment(Env);
  p.start(Program, Args);
  TRun r;
  if (!p.waitForStarted(10000)) return r;
  p.write(In);
  // Closing the channel is what tells the child its input is complete; a program reading to the
  // end of its input would otherwise wait until the timeout.
  p.closeWriteChannel();
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished(5000);
    return r;
  }
  r.Code = p.exitCode();
  r.Out = QString::fromUtf8(p.readAllStandardOutput());
  r.Err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

TEST(QzCorvdisp, AScriptReadsSchemasAndRowsDirectAndThroughTheTunnel) {
  QTemporaryDir dir;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The same environment goes to the registering run and to the script run, since the second finds
  // the library's classes through what the first wrote in this folder.
  env.insert("CORVANE_REGISTRY_DIR", dir.filePath("registry"));
  const TRun reg = RunProgram(CORV_REGSVR, {QZSQLX2_LIBRARY}, env);
  ASSERT_EQ(reg.Code, 0) << reg.Err.toStdString();

  const QString file = dir.filePath("shop.db");
  {
    // A real JPEG is stored so that the script can print the blob's value, which is checked below
    // as a path ending in .png.
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPEG");
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "make-disp");
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE goods (id INTEGER PRIMARY KEY, name TEXT, photo BLOB)"));
    ASSERT_TRUE(q.exec("CREATE VIEW named AS SELECT name FROM goods"));
    q.prepare("INSERT INTO goods VALUES (1, 'lamp', ?)");
    q.addBindValue(jpeg);
    ASSERT_TRUE(q.exec());
  }
  // Removing the connection has to wait until db and q are gone, which is why they live in the
  // block above.
  QSqlDatabase::removeDatabase("make-disp");

  // This part needs no server and prints exactly 21 lines, which are checked by position below.
  // The query is given no connection and reads the goods table of s. The second connection object
  // w is made only after that, because connection objects share the newest one's data module. Its
  // URL leads to a closed port, so its Error holds the connection failure.
  QByteArray script =
      "s = new qzsqlx2.qzSQL\n"
      "s.ServerType = \"SQLite\"\n"
      "s.LoadDb(\"" + file.toUtf8() + "\", \"\", \"\", \"\", 0, \"Direct\", \"\", \"\", \"\")\n"
      "print s.Error\n"
      "print s.TableCount\n"
      "for t in s.GetTable\n"
      "  print t.Name\n"
      "  print t.TableType\n"
      "  for f in t.Fields\n"
      "    print f.Name\n"
      "    print f.ADODataType\n"
      "  next\n"
      "next\n"
      "v = s.GetView(\"cv\", \"SELECT id FROM goods\")\n"
      "print v.TableType\n"
      "q = new qzsqlx2.qzSQLQuery\n"
      "q.SQL = \"SELECT name, photo FROM goods\"\n"
      "q.Open()\n"
      "print q.Eof\n"
      "print q.GetValue(0)\n"
      "print q.IsBlob(1)\n"
      "print q.GetValue(1)\n"
      "q.Next()\n"
      "print q.Eof\n"
      "w = new qzsqlx2.qzSQL\n"
      "w.ServerType = \"MySQL\"\n"
      "w.LoadDb(\"h\", \"d\", \"u\", \"p\", 0, \"URL\", \"http://127.0.0.1:1/tunnel.php\", \"\", \"\")\n"
      "print w.Error\n";
  const testsupport::ServerFacts pg = testsupport::PostgreSQL();
  const testsupport::ServerFacts my = testsupport::MariaDB();
  // Declared out here so that the scratch databases and the tunnel are still there when the script
  // runs, long after the branches that make them.
  std::unique_ptr<TScratchDb> scratch, myScratch;
  std::unique_ptr<TTunnelScript> tunnel;
  if (pg.available || my.available) tunnel = std::make_unique<TTunnelScript>();
  if (my.available) {
    myScratch = std::make_unique<TScratchDb>("QMYSQL", my, QString());
    // One plain column and one ENUM column, so that IsEnum has to print False for id and True for
    // kind.
    ASSERT_EQ(myScratch->Exec("CREATE TABLE stock (id INT AUTO_INCREMENT PRIMARY KEY, kind ENUM('a','b'))"), "");
    for (const char* method : {"Direct", "URL"}) {
      // Begins with the quote that closes the database name, so the same tail follows an empty
      // name, which asks for the server's databases, and the scratch database's name. The tunnel
      // URL is passed with Direct as well, where it is not used.
      const QByteArray tail = "\", \"" + my.user.toUtf8() + "\", \"" + my.password.toUtf8() + "\", " +
                              QByteArray::number(my.port) + ", \"" + method + "\", \"" + tunnel->Url().toUtf8() +
                              "\", \"\", \"\")\n";
      // The marker line separates the outputs: "== mariadb URL" becomes the section "mariadb URL"
      // when the output is read back.
      script += QByteArray("print \"== mariadb ") + method + "\"\n"
                "m = new qzsqlx2.qzSQL\n"
                "m.ServerType = \"MySQL\"\n"
                "m.LoadDb(\"" + my.host.toUtf8() + "\", \"" + tail +
                "print m.DatabaseNames\n"
                "m.LoadDb(\"" + my.host.toUtf8() + "\", \"" + myScratch->Name().toUtf8() + tail +
                "print m.Error\n"
                "for t in m.GetTable\n"
                "  for f in t.Fields\n"
                "    print f.Name\n"
                "    print f.IsEnum\n"
                "  next\n"
                "next\n";
    }
  } else if (testsupport::InCI()) {
    FAIL() << "MariaDB server is not running (CI requires it)";
  }
  if (pg.available) {
    scratch = std::make_unique<TScratchDb>("QPSQL", pg, QString());
    ASSERT_EQ(scratch->Exec("CREATE TABLE remote (id SERIAL PRIMARY KEY, label TEXT)"), "");
    // Stops right after the password's opening quote, so that the right password or the word wrong
    // can be appended.
    const QByteArray args = "\"" + pg.host.toUtf8() + "\", \"" + scratch->Name().toUtf8() + "\", \"" +
                            pg.user.toUtf8() + "\", \"";
    // Loads the same object twice, first with the right password and then with a wrong one, and
    // ends by asking for a table name after the refused login.
    script += "print \"== pg\"\n"
              "p = new qzsqlx2.qzSQL\n"
              "p.ServerType = \"PostgreSQL\"\n"
              "p.LoadDb(" + args + pg.password.toUtf8() + "\", " + QByteArray::number(pg.port) +
              ", \"URL\", \"" + tunnel->Url().toUtf8() + "\", \"\", \"\")\n"
              "print p.Error\n"
              "print p.TableName(0)\n"
              "for t in p.GetTable\n"
              "  print t.PKField\n"
              "next\n"
              "p.LoadDb(" + args + "wrong\", " + QByteArray::number(pg.port) + ", \"URL\", \"" +
              tunnel->Url().toUtf8() + "\", \"\", \"\")\n"
              "print p.Error\n"
              "print p.TableName(0)\n";
  } else if (testsupport::InCI()) {
    FAIL() << "PostgreSQL server is not running (CI requires it)";
  }

  const TRun run = RunProgram(CORV_DISP, {"-"}, env, script);
  const QStringList out = run.Out.split('\n');
  // Guards the fixed positions up to out[20] that are read below.
  ASSERT_GE(out.size(), 21) << run.Out.toStdString() << run.Err.toStdString();
  // In order: an empty Error, the table count 2, goods with three fields and their types, the view
  // with one, the custom view's type, then Eof, the name and the blob mark of the query's row.
  EXPECT_EQ(out.mid(0, 18), QStringList({"", "2", "goods", "TABLE", "id", "3", "name", "203", "photo", "205",
                                           "named", "VIEW", "name", "203", "CUSTOMVIEW", "False", "lamp", "True"}))
      << run.Out.toStdString() << run.Err.toStdString();
  EXPECT_TRUE(out[18].contains("/app") && out[18].endsWith(".png")) << out[18].toStdString();
  EXPECT_EQ(out[19], "True");
  EXPECT_TRUE(out[20].startsWith("Failed to connect to 127.0.0.1 port 1")) << out[20].toStdString();
  // What each section printed, by its marker line.
  QMap<QString, QStringList> section;
  QString current;
  // Lines after the fixed 21 belong to the marker last seen. The empty piece behind the final line
  // break lands in the last section and does no harm to checks that look from its start.
  for (QString line : out.mid(21)) {
    line.remove('\r');  // the database names end in CR LF
    if (line.startsWith("== ")) {
      current = line.mid(3);
    } else {
      section[current] << line;
    }
  }
  for (const char* method : {"Direct", "URL"}) {
    if (!my.available) break;
    const QStringList m = section.value(QString("mariadb ") + method);
    ASSERT_FALSE(m.isEmpty()) << method << run.Out.toStdString() << run.Err.toStdString();
    EXPECT_TRUE(m.contains(myScratch->Name())) << method;  // among the databases
    // An empty Error, then each field's name and enum mark.
    const int id = m.indexOf("id");
    // The position must be above 0 because the line before id is read next; a missing id gives -1
    // and stops here too.
    ASSERT_GT(id, 0) << m.join("|").toStdString();
    EXPECT_EQ(m.mid(id - 1, 5), QStringList({"", "id", "False", "kind", "True"})) << method << " " << m.join("|").toStdString();
  }
  if (pg.available) {
    EXPECT_EQ(section.value("pg").mid(0, 3), QStringList({"", "remote", "id"})) << run.Out.toStdString();
    // The fourth line is the Error of the second load, after the empty Error, the table name and
    // the key field of the first.
    EXPECT_TRUE(section.value("pg").value(3).contains("password authentication failed")) << run.Out.toStdString();
  } else {
    // The exit code is checked only without the PostgreSQL section, whose last statement asks for
    // a table after a failed login.
    EXPECT_EQ(run.Code, 0) << run.Err.toStdString();
  }
}

}  // namespace
