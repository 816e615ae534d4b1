// The connection object through the tunnel script: the requests it sends, the reply document
// and its rules, every error path, and the real servers read through our tunnel script.
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUrl>
#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "libs/schemaengine/scratchdb.h"
#include "libs/platform/registry/tregistry.h"
#include "qztesthelpers.h"
#include "support/testsupport.h"

namespace {

// A host name that cannot be resolved, found so without asking any name server (a label
// longer than 63 characters fails in the resolver itself): the tests send nothing beyond
// 127.0.0.1.
const QString UnknownHost = QString("n").repeated(70) + ".invalid";

TComPtr<IDispatch> GetTable(IqzSQL* S, const QString& Name = {}) {
  TComPtr<IDispatch> t;
  EXPECT_EQ(S->GetTable(TBStr(Name).Get(), t.Out()), S_OK);
  return t;
}
TComPtr<IDispatch> GetView(IqzSQL* S, const QString& Name, const QString& Sql) {
  TComPtr<IDispatch> t;
  EXPECT_EQ(S->GetView(TBStr(Name).Get(), TBStr(Sql).Get(), t.Out()), S_OK);
  return t;
}
QByteArray Dravik(const QByteArray& Inner) { return "<?xml version=\"1.0\"?>\n<dravik>" + Inner + "</dravik>"; }

TEST(QzTunnel, RequestsCarryTheirValuesEncodedInOrder) {
  TTunnelScript tunnel(true);
  tunnel.SetReply(Dravik("<tables/>"));
  TComPtr<IqzSQL> s = Connect({"MySQL", " db.example ", "shop", "ann", "p&a=ss", 3306, "URL", tunnel.Url() + "  "});
  EXPECT_EQ(Error(s.Get()), "");
  ASSERT_TRUE(GetTable(s.Get()));
  s->put_Schema(TBStr("a b+ü").Get());
  EXPECT_FALSE(GetView(s.Get(), " my view ", "SELECT * FROM t WHERE a = '<&>'"));
  EXPECT_EQ(Error(s.Get()), "");  // a cv reply without a table: null, no error
  const QStringList r = tunnel.Requests();
  ASSERT_EQ(r.size(), 4) << r.join("\n").toStdString();
  EXPECT_EQ(r[0], "GET /tunnel.php");  // the probe of the driver's own tunnel
  const QString common = "dbtype=mysql&host=db.example&user=ann&password=p%26a=ss&port=3306&encoding=&quotechr=%60";
  EXPECT_EQ(r[1], "GET /tunnel.php?" + common + "&db=shop&cmd=test");
  EXPECT_EQ(r[2], "GET /tunnel.php?" + common + "&db=shop&cmd=tbl");
  EXPECT_EQ(r[3], "POST /tunnel.php?" + common + "&db=shop&cmd=cv&schema=a%20b%2B%C3%BC "
                  "cv=my%20view&sql=SELECT%20%2A%20FROM%20t%20WHERE%20a%20=%20'%3C%26%3E'");
  // No database name: the db command; a negative port is sent empty.
  TComPtr<IqzSQL> d = Connect({"PostgreSQL", "h", "", "u", "", -1, "URL", tunnel.Url()});
  EXPECT_TRUE(tunnel.Requests().last().endsWith("dbtype=postgresql&host=h&user=u&password=&port=&encoding=&quotechr=%22&cmd=db"))
      << tunnel.Requests().last().toStdString();
}

TEST(QzTunnel, TheReplyDocumentAndItsFieldRules) {
  TTunnelScript tunnel(true);
  tunnel.SetReply(Dravik(
      "<phpversion/><serverversion>10.4.12-MariaDB</serverversion><tables><dbquote>`</dbquote>"
      "<table name=\"t\"><fields>"
      "<field name=\"id\" type=\"int\" size=\"11\" unsigned=\"TRUE\" null=\"0\" primarykey=\"-1\" default=\"\" autoincrement=\"1\" uniquekey=\"0\"/>"
      "<field name=\"c\" type=\"enum\" size=\"1\" unsigned=\"0\" null=\"1\" primarykey=\"False\" default=\"b\" autoincrement=\"0\" uniquekey=\"1\" valuelist=\"'a','b'\"/>"
      "<field name=\"e\" type=\"enum\" size=\"1\" unsigned=\"0\" null=\"1\" primarykey=\"0\" default=\"\" autoincrement=\"0\" uniquekey=\"0\"/>"
      "<field name=\"x\" type=\"varchar\" size=\"9\" unsigned=\"0\" null=\"0\" primarykey=\"0\" default=\"q&quot;t\" autoincrement=\"0\" uniquekey=\"0\" table=\"\"/>"
      "<field name=\"ro\" type=\"varchar\" size=\"9\" unsigned=\"0\" null=\"0\" primarykey=\"0\" default=\"\" autoincrement=\"0\" uniquekey=\"0\" readonly=\"1\" table=\"t\"/>"
      "<field name=\"b1\" type=\"blob\" size=\"255\" binary=\"1\" null=\"1\" primarykey=\"0\" default=\"\" autoincrement=\"0\" uniquekey=\"0\"/>"
      "<field name=\"b2\" type=\"blob\" size=\"65535\" binary=\"0\" null=\"1\" primarykey=\"0\" default=\"\" autoincrement=\"0\" uniquekey=\"0\"/>"
      "<field name=\"b3\" type=\"blob\" size=\"16777215\" binary=\"1\" null=\"1\" primarykey=\"0\" default=\"\" autoincrement=\"0\" uniquekey=\"0\"/>"
      "</fields></table>"
      "<table name=\"bad\"><fields><field name=\"f\" type=\"int\" size=\"1\" unsigned=\"0\" null=\"yes\" primarykey=\"0\" default=\"\" autoincrement=\"0\" uniquekey=\"0\"/></fields></table>"
      "<table name=\"two\" tabletype=\"view\"><fields>"
      "<field name=\"a\" type=\"int\" size=\"1\" unsigned=\"0\" null=\"0\" primarykey=\"1\" default=\"\" autoincrement=\"0\" uniquekey=\"0\"/>"
      "<field name=\"b\" type=\"int\" size=\"1\" unsigned=\"0\" null=\"0\" primarykey=\"1\" default=\"\" autoincrement=\"0\" uniquekey=\"0\"/>"
      "</fields></table></tables>"));
  TComPtr<IqzSQL> s = Connect({"MySQL", "h", "shop", "u", "p", 3306, "URL", tunnel.Url()});
  EXPECT_EQ(Error(s.Get()), "");
  EXPECT_EQ(Text([&](BSTR* b) { return s->get_ServerVersion(b); }), "100412");
  EXPECT_EQ(Listed(s.Get()), QStringList({"t:TABLE", "bad:TABLE", "two:VIEW"}));
  TComPtr<IDispatch> all = GetTable(s.Get());
  EXPECT_EQ(Names(all.Get()), QStringList({"t", "two"}));
  EXPECT_EQ(Error(s.Get()), "");  // the last table read cleared the failure of "bad"
  const QString t = Dump(Item(all.Get(), 0).Get());
  const QStringList lines = QString(t).replace("\r\n", "|").split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 9) << t.toStdString();
  EXPECT_EQ(lines[0], "t TABLE pk=id schema=");
  EXPECT_EQ(lines[1].trimmed(), "Name=id ADODataType=19 NativeDataType=3 ADOAttributes=0 Required=False ReadOnly=True "
                                "Size=11 DefaultValue= FieldTagValues= IsEnum=False IsSet=False AutoIncrement=True "
                                "Unique=False DataTypeName=int IsPrimaryKey=True");
  EXPECT_TRUE(lines[2].contains("ADOAttributes=100 Required=False ReadOnly=False")) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].contains("DefaultValue=\"b\" FieldTagValues=\"a\",\"a\"|\"b\",\"b\"| IsEnum=True")) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].contains("Unique=True")) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].contains("FieldTagValues= IsEnum=True")) << lines[3].toStdString();
  EXPECT_TRUE(lines[4].contains("ADOAttributes=0 Required=False ReadOnly=True")) << lines[4].toStdString();
  EXPECT_TRUE(lines[4].contains("DefaultValue=\"q\\\"t\"")) << lines[4].toStdString();
  EXPECT_TRUE(lines[5].contains("ReadOnly=True")) << lines[5].toStdString();
  EXPECT_TRUE(lines[6].contains("ADODataType=205 NativeDataType=249")) << lines[6].toStdString();
  EXPECT_TRUE(lines[6].contains("DataTypeName=tinyblob")) << lines[6].toStdString();
  EXPECT_TRUE(lines[7].contains("ADODataType=201 NativeDataType=252")) << lines[7].toStdString();
  EXPECT_TRUE(lines[7].contains("DataTypeName=text")) << lines[7].toStdString();
  EXPECT_TRUE(lines[8].contains("ADODataType=205 NativeDataType=251")) << lines[8].toStdString();
  // Two key fields: both marked, no single key field.
  const QString two = Dump(Item(all.Get(), 1).Get());
  EXPECT_TRUE(two.startsWith("two view pk= ")) << two.toStdString();
  EXPECT_EQ(two.count("IsPrimaryKey=True"), 2);
  // One table, by its exact name; the conversion failure of a table read alone stays.
  EXPECT_EQ(Names(GetTable(s.Get(), "TWO").Get()), QStringList());
  EXPECT_EQ(Names(GetTable(s.Get(), "bad").Get()), QStringList());
  EXPECT_EQ(Error(s.Get()), "'yes' is not a valid Boolean value");
}

TEST(QzTunnel, ServerVersionTexts) {
  TTunnelScript tunnel(true);
  const struct {
    const char* Version;
    const char* Number;
    const char* Error;
  } cases[] = {{"10.4.12-MariaDB", "100412", ""}, {"5.7", "50700", ""},        {"8.0.x", "80000", ""},
               {"15.3 (Debian 15.3-1)", "150300", ""}, {"9.6.7a", "90607", ""}, {"", "0", ""},
               {"12", "0", "List index out of bounds (1)"}, {"x.1.2", "0", "'x' is not a valid integer value"}};
  for (const auto& c : cases) {
    tunnel.SetReply(Dravik(QByteArray("<serverversion>") + c.Version + "</serverversion><tables/>"));
    TComPtr<IqzSQL> s = Connect({"SQLite", "f", "d", "", "", 0, "URL", tunnel.Url()});
    EXPECT_EQ(Text([&](BSTR* b) { return s->get_ServerVersion(b); }), c.Number) << c.Version;
    EXPECT_EQ(Error(s.Get()), c.Error) << c.Version;
  }
}

TEST(QzTunnel, RepliesThatAreNoReplyDocumentGiveTheirErrorText) {
  TTunnelScript tunnel(true);
  const struct {
    QByteArray Reply;
    QString Error;  // empty: starts with Prefix
    QString Prefix;
  } cases[] = {
      {"", "Empty response from server.", {}},
      {"   \n ", "Empty response from server.", {}},
      {"<html><head><title>500 Oops</title></head><body>x</body></html>", "500 Oops", {}},
      {"<html><body>\nDown for maintenance\n</body></html>", "\nDown for maintenance\n", {}},
      {"<html><title> </title><p>no body</p></html>", "<html><title> </title><p>no body</p></html>", {}},
      {"Fatal error", "Fatal error", {}},
      {Dravik("<error>Access denied for user 'u'</error><tables><table name=\"t\"/></tables>"), "Access denied for user 'u'", {}},
      {Dravik("<error></error><tables><table name=\"t\"/></tables>"), "", {}},
      {"<?xml version=\"1.0\"?><other/>", {}, "The reply's document element is \"other\", not \"dravik\"\r\n<?xml"},
      {"<?xml version=\"1.0\"?><dravik><tables>", {}, "Premature end of document"},
      {"<?xml version=\"1.0\"?><!DOCTYPE dravik [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><dravik><error>&x;</error></dravik>",
       {}, "The reply holds a document type declaration, which is refused\r\n<?xml"},
      {"<?xml version=\"1.0\"?><dravik><error>&x;</error></dravik>", {}, "Entity 'x' not declared"},
      // 120 KB of nesting: refused at the level past the limit, the thread's stack untouched.
      {"<?xml version=\"1.0\"?><dravik>" + QByteArray("<a>").repeated(40000) + QByteArray("</a>").repeated(40000) +
           "</dravik>",
       {}, "The reply's elements are nested more than 256 levels deep (line 1, column "},
  };
  for (const auto& c : cases) {
    tunnel.SetReply(c.Reply);
    TComPtr<IqzSQL> s = Connect({"SQLite", "f", "d", "", "", 0, "URL", tunnel.Url()});
    if (c.Prefix.isEmpty()) {
      EXPECT_EQ(Error(s.Get()), c.Error) << c.Reply.toStdString();
    } else {
      EXPECT_TRUE(Error(s.Get()).startsWith(c.Prefix)) << c.Reply.toStdString() << " gave " << Error(s.Get()).toStdString();
    }
    EXPECT_FALSE(Error(s.Get()).contains("root:")) << "an entity reached outside the reply";
  }
  // Without a database name the reply's databases are the list, each ending in CR LF.
  tunnel.SetReply(Dravik("<databases><database>a</database><database>b</database></databases>"));
  TComPtr<IqzSQL> d = Connect({"MySQL", "h", " ", "u", "", 3306, "URL", tunnel.Url()});
  EXPECT_EQ(Error(d.Get()), "");
  EXPECT_EQ(Text([&](BSTR* b) { return d->get_DatabaseNames(b); }), "a\r\nb\r\n");
  EXPECT_EQ(Listed(d.Get()), QStringList());
  // A table with an error stops GetTable with no result, whatever was read before.
  tunnel.SetReply(Dravik("<tables><table name=\"a\"/><table name=\"b\"><error>Table 'b' is marked as crashed</error></table></tables>"));
  TComPtr<IqzSQL> s = Connect({"SQLite", "f", "d", "", "", 0, "URL", tunnel.Url()});
  TComPtr<IDispatch> t = GetTable(s.Get());
  EXPECT_FALSE(t);
  EXPECT_EQ(Error(s.Get()), "Table 'b' is marked as crashed");
}

TEST(QzTunnel, TransportFailuresAndTheSafeForms) {
  const struct {
    QString Url;
    QString Prefix;
  } cases[] = {
      {"http://127.0.0.1:1/tunnel.php", "Failed to connect to 127.0.0.1 port 1"},
      {"https://" + UnknownHost + "/tunnel.php", "Could not resolve host: " + UnknownHost},
      {"htp://127.0.0.1/tunnel.php", "Protocol \"htp\" not supported"},
      {"file:///etc/passwd", "Protocol \"file\" not supported"},
      {"http://db.example.com/tunnel.php", "Refused to send the connection's password over plain HTTP to db.example.com"},
      // Without a scheme curl would take it for http.
      {UnknownHost + ":8080/tunnel.php", "Refused to send the connection's password over plain HTTP to " + UnknownHost + ":"},
      {"HTTP://[::1]:1/tunnel.php", "Failed to connect to ::1 port 1"},
      {"", "URL using bad/illegal format or missing URL"},
  };
  for (const auto& c : cases) {
    TComPtr<IqzSQL> s = Connect({"SQLite", "f", "d", "u", "secret-pw", 0, "URL", c.Url});
    EXPECT_TRUE(Error(s.Get()).startsWith(c.Prefix)) << c.Url.toStdString() << " gave " << Error(s.Get()).toStdString();
    EXPECT_FALSE(Error(s.Get()).contains("secret-pw"));
  }
  // A view asked for through a server that does not answer: nothing, and the request's error.
  TComPtr<IqzSQL> gone = Connect({"SQLite", "f", "d", "", "", 0, "URL", "http://127.0.0.1:1/tunnel.php"});
  EXPECT_FALSE(GetView(gone.Get(), "v", ""));
  EXPECT_TRUE(Error(gone.Get()).startsWith("Failed to connect to 127.0.0.1 port 1")) << Error(gone.Get()).toStdString();
  // A custom view through a file address is refused by its own text.
  TComPtr<IqzSQL> f = Connect({"SQLite", "f", "d", "", "", 0, "URL", " FILE:///tmp/x "});
  EXPECT_FALSE(GetView(f.Get(), "v", "SELECT 1"));
  EXPECT_EQ(Error(f.Get()), "Cannot connect to database via FILE:///tmp/x.");
  // A reply cut short, or far beyond any schema, is an error text, not a crash.
  TTunnelScript cut(true, {"--truncate", "100"});
  cut.SetReply(Dravik("<tables><table name=\"t\"/></tables>"));
  TComPtr<IqzSQL> c = Connect({"SQLite", "f", "d", "", "", 0, "URL", cut.Url()});
  EXPECT_EQ(Error(c.Get()), "transfer closed with 100 bytes remaining to read");
  EXPECT_EQ(Listed(c.Get()), QStringList());
  for (const char* announced : {"0", "1"}) {  // the length told in advance, or only at the end
    TTunnelScript big(true, {"--pad", "65", "--nolength", announced[0] == '1' ? "0" : "1"});
    big.SetReply("<?xml version=\"1.0\"?>\n<dravik><tables>");
    TComPtr<IqzSQL> b = Connect({"SQLite", "f", "d", "", "", 0, "URL", big.Url()});
    EXPECT_EQ(Error(b.Get()), "The reply of the server is larger than 64 MiB") << announced;
  }
  // A redirect to another scheme is refused.
  TTunnelScript redirect(false, {"--redirect", "https://127.0.0.1:1/elsewhere"});
  TComPtr<IqzSQL> r = Connect({"SQLite", "f", "d", "", "", 0, "URL", redirect.Url()});
  EXPECT_EQ(Error(r.Get()), "The server redirected the request to another scheme (https); the redirect is refused");
}

TEST(QzTunnel, TheRegistryChoosesHowErrorStatusesAreRead) {
  TTunnelScript tunnel(true, {"--status", "404"});
  tunnel.SetReply(Dravik("<error>script says no</error>"));
  const QString key = "Software\\CorvaneTest\\Tunnel" + QString::number(qint64(getpid()));
  TRegistry reg(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey(key, true));
  const auto run = [&] {
    TComPtr<IqzSQL> s = Create<IqzSQL>("qzsqlx2.qzSQL");
    s->put_RegPath(TBStr(key).Get());
    Load(s.Get(), {"SQLite", "f", "d", "", "", 0, "URL", tunnel.Url()});
    return Error(s.Get());
  };
  // Missing value: the XMLHTTP way reads the reply of any status.
  EXPECT_EQ(run(), "script says no");
  for (const char* v : {"0", "False", "false"}) {
    reg.WriteString("UseXMLHTTP", v);
    EXPECT_EQ(run(), "HTTP/1.1 404 Not Found") << v;
  }
  for (const char* v : {"1", "TRUE", "maybe"}) {
    reg.WriteString("UseXMLHTTP", v);
    EXPECT_EQ(run(), "script says no") << v;
  }
  // A value that is no text fails the probe of a MySQL load as a COM error.
  reg.WriteInteger("UseXMLHTTP", 0);
  TComPtr<IqzSQL> s = Create<IqzSQL>("qzsqlx2.qzSQL");
  s->put_RegPath(TBStr(key).Get());
  s->put_ServerType(TBStr("MySQL").Get());
  EXPECT_EQ(s->LoadDb(TBStr("h").Get(), TBStr("d").Get(), TBStr("").Get(), TBStr("").Get(), 0, TBStr("URL").Get(),
                      TBStr(tunnel.Url()).Get(), TBStr("").Get(), TBStr("").Get()),
            E_UNEXPECTED);
  QString source;
  EXPECT_FALSE(ComTakeErrorDescription(&source).isEmpty());
  EXPECT_EQ(source, "qzsqlx2.qzSQL");
  // Plain HTTP beyond the loopback only when the setting allows it (then the name must resolve).
  reg.WriteString("UseXMLHTTP", "1");
  reg.WriteString("AllowPlainHTTP", "True");
  TComPtr<IqzSQL> p = Create<IqzSQL>("qzsqlx2.qzSQL");
  p->put_RegPath(TBStr(key).Get());
  Load(p.Get(), {"SQLite", "f", "d", "", "", 0, "URL", "http://" + UnknownHost + "/t"});
  EXPECT_TRUE(Error(p.Get()).startsWith("Could not resolve host")) << Error(p.Get()).toStdString();
  reg.CloseKey();
  reg.DeleteKey(key);
}

// A key of its own under HKEY_LOCAL_MACHINE for a connection's RegPath, gone with the test.
class TTunnelKey {
 public:
  explicit TTunnelKey(const QString& Name) : FKey("Software\\CorvaneTest\\" + Name + QString::number(qint64(getpid()))) {
    EXPECT_TRUE(FReg.OpenKey(FKey, true));
  }
  ~TTunnelKey() {
    FReg.CloseKey();
    FReg.DeleteKey(FKey);
  }
  TRegistry& Reg() { return FReg; }
  // The error text of a load through the address, with this key as the RegPath.
  QString Load(const QString& Url) const {
    TComPtr<IqzSQL> s = Create<IqzSQL>("qzsqlx2.qzSQL");
    s->put_RegPath(TBStr(FKey).Get());
    ::Load(s.Get(), {"SQLite", "f", "d", "u", "secret-pw", 0, "URL", Url});
    return Error(s.Get());
  }

 private:
  QString FKey;
  TRegistry FReg{HKEY_LOCAL_MACHINE};
};

TEST(QzTunnel, EveryRedirectHopMeetsThePlainHttpRule) {
  TTunnelKey key("Redirect");
  // The loopback may be asked in plain HTTP; where it sends the request to may not.
  TTunnelScript tunnel(false, {"--redirect", "http://" + UnknownHost + "/tunnel.php?password=secret-pw"});
  const QString refused = key.Load(tunnel.Url());
  EXPECT_EQ(refused, "Refused to send the connection's password over plain HTTP to " + UnknownHost +
                         ": use an https address, or allow plain HTTP with the registry value \"AllowPlainHTTP\" = "
                         "\"True\" under HKEY_LOCAL_MACHINE\\Software\\CorvaneTest\\Redirect" +
                         QString::number(qint64(getpid())) + ".")
      << refused.toStdString();
  // Allowed, the hop is followed (and the name fails in the resolver).
  key.Reg().WriteString("AllowPlainHTTP", "True");
  const QString followed = key.Load(tunnel.Url());
  EXPECT_TRUE(followed.startsWith("Could not resolve host: " + UnknownHost)) << followed.toStdString();
  EXPECT_FALSE(followed.contains("secret-pw"));
}

// A server on 127.0.0.1 that takes requests and then answers slowly or not at all; or, full,
// one that never takes a connection, so that connecting waits.
class TSlowServer {
 public:
  enum TMode { smSilent, smDrip, smSteady, smFull };
  explicit TSlowServer(TMode Mode) : FMode(Mode) {
    FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    EXPECT_EQ(::bind(FListener, reinterpret_cast<sockaddr*>(&a), size), 0);
    EXPECT_EQ(::listen(FListener, 0), 0);
    ::getsockname(FListener, reinterpret_cast<sockaddr*>(&a), &size);
    FPort = ntohs(a.sin_port);
    if (Mode == smFull) {
      // The queue of a listener that never accepts holds one connection: the rest wait.
      for (int i = 0; i < 2; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&a), size);
        FFillers.push_back(c);
      }
      return;
    }
    FThread = std::thread([this] { Serve(); });
  }
  ~TSlowServer() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
    for (const int c : FFillers) ::close(c);
    ::close(FListener);
  }
  QString Url() const { return QStringLiteral("http://127.0.0.1:%1/tunnel.php").arg(FPort); }

 private:
  void Serve() {
    while (!FStop) {
      pollfd p{FListener, POLLIN, 0};
      if (::poll(&p, 1, 50) != 1) continue;
      const int c = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) Answer(c);
    }
  }
  // Until the client goes: nothing, one byte every 200 ms, or 1,000 bytes every 50 ms (far
  // above the low-speed limit even on a loaded machine, far below the whole body in time).
  void Answer(int C) {
    bool headed = false;
    while (!FStop) {
      pollfd p{C, POLLIN, 0};
      if (::poll(&p, 1, FMode == smSteady ? 50 : 200) == 1) {
        char buffer[4096];
        if (::recv(C, buffer, sizeof buffer, 0) <= 0) break;
        continue;
      }
      if (FMode == smSilent) continue;
      const QByteArray bytes = !headed ? QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n")
                               : FMode == smDrip ? QByteArray(" ")
                                                 : QByteArray(1000, ' ');
      headed = true;
      if (::send(C, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) < 0) break;
    }
    ::close(C);
  }

  const TMode FMode;
  int FListener = -1;
  int FPort = 0;
  std::vector<int> FFillers;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

TEST(QzTunnel, ServersThatDoNotAnswerOrDripEndTheRequestInTime) {
  TTunnelKey key("Slow");
  // Small limits, so the test waits seconds where the defaults would wait a minute or two.
  key.Reg().WriteString("ConnectTimeout", "1");
  key.Reg().WriteString("LowSpeedLimit", " 100 ");
  key.Reg().WriteString("LowSpeedTime", "1");
  // A DWORD serves as well as a text. The deadline stands well after the one-second speed
  // check, which a loaded machine may take up to a second late.
  key.Reg().WriteInteger("Timeout", 3);
  const QRegularExpression tooSlow("^Operation too slow\\. Less than 100 bytes/sec transferred the last 1 seconds$");
  const QRegularExpression timedOut("^Operation timed out after \\d+ milliseconds with \\d+ out of 100000 bytes received$");
  const struct {
    const char* What;
    TSlowServer::TMode Mode;
    QRegularExpression Error;
  } cases[] = {
      {"never takes the connection", TSlowServer::smFull,
       QRegularExpression("^Failed to connect to 127\\.0\\.0\\.1 port \\d+ after \\d+ ms: Timeout was reached$")},
      {"answers nothing", TSlowServer::smSilent, tooSlow},
      {"drips a byte at a time", TSlowServer::smDrip, tooSlow},
  };
  for (const auto& c : cases) {
    TSlowServer server(c.Mode);
    QElapsedTimer clock;
    clock.start();
    const QString error = key.Load(server.Url());
    EXPECT_TRUE(c.Error.match(error).hasMatch()) << c.What << ": " << error.toStdString();
    EXPECT_LT(clock.elapsed(), 10000) << c.What;
  }
  // A limit that is no whole number above 0 takes its default (a minute), so the deadline ends
  // the dripping instead, as it ends a steady answer that is too long in all (under the default
  // limit, so that a stall of the loaded machine cannot end it as too slow first).
  key.Reg().WriteString("LowSpeedTime", "0");
  for (const auto mode : {TSlowServer::smDrip, TSlowServer::smSteady}) {
    TSlowServer server(mode);
    const QString error = key.Load(server.Url());
    EXPECT_TRUE(timedOut.match(error).hasMatch()) << error.toStdString();
  }
}

TEST(QzTunnel, TheDriversOwnTunnelIsProbedFirst) {
  TTunnelScript tunnel(true, {"--probe", "<html>HTTPTunnel ready</html>"});
  for (const char* kind : {"MySQL", "PostgreSQL"}) {
    TComPtr<IqzSQL> s = Connect({kind, "h", "d", "u", "p", 0, "URL", tunnel.Url()});
    EXPECT_TRUE(Error(s.Get()).startsWith(QString("Cannot open the %1 database \"d\" on h").arg(kind))) << Error(s.Get()).toStdString();
    EXPECT_TRUE(Error(s.Get()).endsWith(": a database driver's own HTTP tunnel is not available here (the MySQL and "
                                        "PostgreSQL client libraries connect only directly); connect directly, or "
                                        "through a tunnel script"))
        << Error(s.Get()).toStdString();
    EXPECT_FALSE(Error(s.Get()).contains(tunnel.Url())) << "the address is not repeated";
  }
  // Only the probes reached the address: no tunnel-script request.
  EXPECT_EQ(tunnel.Requests(), QStringList({"GET /tunnel.php", "GET /tunnel.php"}));
}

// ---- the real servers through our tunnel script ------------------------------------------------

class QzTunnelServers : public ::testing::TestWithParam<TServerCase> {};

TEST_P(QzTunnelServers, ReadsTheSameAsDirect) {
  const TServerCase c = GetParam();
  const testsupport::ServerFacts f = c.Facts();
  REQUIRE_SERVER(f, "database");
  TScratchDb db(c.Driver, f, {});
  ASSERT_EQ(FillScratch(db, c), "");
  TTunnelScript tunnel;
  // The tunnel's own rules give other native codes, requirement marks and text defaults; the
  // server's type names keep their case.
  const QStringList compared{"Name", "ADODataType", "ADOAttributes", "ReadOnly", "Size", "DefaultValue",
                             "FieldTagValues", "IsEnum", "IsSet", "AutoIncrement", "Unique", "DataTypeName",
                             "IsPrimaryKey"};
  const auto dump = [&](IDispatch* T) { return Dump(T, compared).replace("=<empty>", "=").toLower(); };
  const auto read = [&](const QString& Method) {
    QStringList out;
    TComPtr<IqzSQL> s = Connect({c.Kind, f.host, "", f.user, f.password, f.port, Method, tunnel.Url()});
    EXPECT_EQ(Error(s.Get()), "") << Method.toStdString();
    out << QString::number(Text([&](BSTR* b) { return s->get_DatabaseNames(b); }).split("\r\n").contains(db.Name()));
    Load(s.Get(), {c.Kind, f.host, db.Name(), f.user, f.password, f.port, Method, tunnel.Url()});
    EXPECT_EQ(Error(s.Get()), "") << Method.toStdString();
    out << Text([&](BSTR* b) { return s->get_ServerVersion(b); });
    QStringList listed = Listed(s.Get());
    listed.sort();
    out << listed.join(",");
    TComPtr<IDispatch> all = GetTable(s.Get());
    for (int i = 0; i < Count(all.Get()); ++i) out << dump(Item(all.Get(), i).Get());
    out << dump(GetView(s.Get(), "named", "SELECT name, price FROM items").Get());
    EXPECT_EQ(Error(s.Get()), "");
    TComPtr<IqzSQL> w = Connect({c.Kind, f.host, db.Name(), f.user, "wrong", f.port, Method, tunnel.Url()});
    out << QString::number(!Error(w.Get()).isEmpty());
    return out;
  };
  const QStringList direct = read("DIRECT");
  const QStringList tunnelled = read("URL");
  EXPECT_EQ(direct.value(0), "1");
  ASSERT_EQ(direct.size(), 7) << direct.join("\n").toStdString();
  for (int i = 0; i < direct.size(); ++i) EXPECT_EQ(tunnelled.value(i).toStdString(), direct[i].toStdString()) << i;
  EXPECT_GE(tunnel.Requests().size(), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, QzTunnelServers,
    ::testing::Values(
        TServerCase{"PostgreSQL", "QPSQL", &testsupport::PostgreSQL,
                    "CREATE TABLE items (id SERIAL PRIMARY KEY, name VARCHAR(40) NOT NULL DEFAULT 'it''s', price NUMERIC(8,2) DEFAULT 1.5, code CHAR(3) UNIQUE);\n"
                    "CREATE VIEW pricey AS SELECT id, name FROM items WHERE price > 10"},
        TServerCase{"MySQL", "QMYSQL", &testsupport::MariaDB,
                    "CREATE TABLE items (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40) NOT NULL DEFAULT 'it''s', price DECIMAL(8,2) DEFAULT 1.5, "
                    "size ENUM('S','M','L') DEFAULT 'M', flags SET('a','b'), pic BLOB, n INT UNSIGNED, memo TEXT);\n"
                    "CREATE VIEW pricey AS SELECT id, name FROM items WHERE price > 10"}),
    ServerCaseName);

}  // namespace

namespace {

// Damaged replies, as a broken script or a proxy in between may send them: every member still
// succeeds, and what is not read is told in Error.
TEST(QzTunnel, DamagedRepliesNeverFailTheMembers) {
  TTunnelScript tunnel(true);
  const QByteArray good = Dravik(
      "<serverversion>15.3</serverversion><tables><table name=\"t\" schema=\"s\" tabletype=\"VIEW\"><fields>"
      "<field name=\"id\" type=\"int4\" size=\"4\" null=\"0\" primarykey=\"1\" default=\"nextval('q')\" autoincrement=\"1\" uniquekey=\"1\"/>"
      "<field name=\"n\" type=\"citext\" size=\"-1\" null=\"1\" primarykey=\"0\" default=\"'a''b'\" autoincrement=\"0\" uniquekey=\"0\" table=\"t\"/>"
      "</fields></table></tables>");
  std::mt19937 random(20);
  for (int i = 0; i < 150; ++i) {
    const QByteArray reply = testsupport::Mutate(good, random);
    tunnel.SetReply(reply);
    TComPtr<IqzSQL> s = Create<IqzSQL>("qzsqlx2.qzSQL");
    s->put_ServerType(TBStr("PostgreSQL").Get());
    ASSERT_EQ(s->LoadDb(TBStr("h").Get(), TBStr("d").Get(), TBStr("u").Get(), TBStr("p").Get(), 5432,
                        TBStr("URL").Get(), TBStr(tunnel.Url()).Get(), TBStr("").Get(), TBStr("").Get()),
              S_OK)
        << reply.toStdString();
    TComPtr<IDispatch> t;
    ASSERT_EQ(s->GetTable(TBStr("").Get(), t.Out()), S_OK) << reply.toStdString();
    if (!t) {
      EXPECT_NE(Error(s.Get()), "") << reply.toStdString();
    }
    TComPtr<IDispatch> v;
    ASSERT_EQ(s->GetView(TBStr("v").Get(), TBStr("SELECT 1").Get(), v.Out()), S_OK) << reply.toStdString();
  }
}

}  // namespace
