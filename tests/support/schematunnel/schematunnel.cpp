// schematunnel: a tunnel script for the tests. A small HTTP server on 127.0.0.1 that answers
// the schema library's tunnel requests (db, test, tbl, cv) from the real databases through
// the schema engine, with the reply document. It prints "PORT <n>" once it listens.
//
//   schematunnel [--log FILE] [--canned FILE] [--status N] [--redirect URL] [--probe TEXT]
//
// --log      appends each request as one line: METHOD, a blank, the target (path and query),
//            and for a POST a blank and the body
// --canned   answers every tunnel request with the file's bytes (read anew each time)
// --status   the HTTP status of the canned answers (200)
// --redirect answers every request with 302 to URL
// --probe    the text answering a GET without query (the probe), "schema tunnel" by default
// --truncate N  announces N bytes more than the canned answers hold and closes early
// --pad N    sends N MiB of blanks after each canned answer
// --nolength 1  sends no Content-Length: the answer ends when the connection closes
#include <QCoreApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QXmlStreamWriter>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>

#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/adotypes.h"
#include "libs/schemaengine/sqlrules.h"
#include "libs/schemaengine/tschemaengine.h"

namespace {

struct TOptions {
  QString Log, Canned, Redirect, Probe = "schema tunnel";
  int Status = 200;
  int Truncate = 0;
  int PadMiB = 0;
  bool NoLength = false;
};
TOptions Options;

QString Decode(const QString& V) { return QUrl::fromPercentEncoding(V.toUtf8()); }

// The engine's value list lines ("a","a") as the server's own list ('a','b').
QString ServerValueList(const QString& Lines) {
  QStringList out;
  for (const QString& line : Lines.split("\r\n", Qt::SkipEmptyParts)) {
    QString v;
    for (int i = 1; i < line.size(); ++i) {
      if (line[i] == '"') {
        if (i + 1 < line.size() && line[i + 1] == '"') {
          v += '"';
          ++i;
          continue;
        }
        break;
      }
      v += line[i];
    }
    v.replace("'", "''");
    out << "'" + v + "'";
  }
  return out.join(",");
}

// The engine's normalised default as the server reports it, so the library's own
// normalising gives it back.
QString ServerDefault(const QVariant& D, int AdoType, bool PostgreSql) {
  QString d = D.isValid() ? D.toString() : QString();
  if (d.size() >= 2 && d.startsWith('"') && d.endsWith('"') && (IsTextType(AdoType) || IsDateTimeType(AdoType))) {
    d = d.mid(1, d.size() - 2);
    d.replace("\\\"", "\"");
    if (PostgreSql) {
      d.replace("'", "''");
      d = "'" + d + "'";
    }
  }
  return d;
}

bool IsUnsigned(int Ado) {
  return Ado == adUnsignedTinyInt || Ado == adUnsignedSmallInt || Ado == adUnsignedInt ||
         Ado == adUnsignedBigInt;
}

void WriteTable(QXmlStreamWriter& w, const TSchemaTable& t, const TServerKind& k) {
  w.writeStartElement("table");
  w.writeAttribute("name", t.Name);
  w.writeAttribute("schema", t.Schema);
  w.writeAttribute("tabletype", t.TableType);
  w.writeStartElement("fields");
  for (const TSchemaField& f : t.Fields) {
    w.writeStartElement("field");
    w.writeAttribute("name", f.Name);
    const bool blob = k.IsMySql && f.NativeDataType >= mtTinyBlob && f.NativeDataType <= mtBlob;
    w.writeAttribute("type", blob ? QStringLiteral("blob") : f.DataTypeName);
    w.writeAttribute("size", QString::number(f.Size));
    w.writeAttribute("precision", "0");
    w.writeAttribute("scale", "0");
    w.writeAttribute("unsigned", IsUnsigned(f.ADODataType) ? "1" : "0");
    w.writeAttribute("zerofill", f.Zerofill ? "1" : "0");
    w.writeAttribute("binary", f.ADODataType == adLongVarBinary ? "1" : "0");
    if (f.IsEnum() || f.IsSet()) w.writeAttribute("valuelist", ServerValueList(f.FieldTagValues));
    w.writeAttribute("null", (f.ADOAttributes & 96) ? "1" : "0");
    w.writeAttribute("primarykey", f.IsPrimaryKey ? "1" : "0");
    w.writeAttribute("default", ServerDefault(f.DefaultValue, f.ADODataType, k.IsPostgreSql));
    w.writeAttribute("autoincrement", f.AutoIncrement ? "1" : "0");
    w.writeAttribute("uniquekey", f.Unique ? "1" : "0");
    if (f.ReadOnly && !f.AutoIncrement) w.writeAttribute("readonly", "1");
    w.writeEndElement();
  }
  w.writeEndElement();
  w.writeEndElement();
}

QByteArray Answer(const QUrlQuery& Q, const QUrlQuery& Body) {
  const auto v = [&](const char* k) { return Decode(Q.queryItemValue(k, QUrl::FullyEncoded)); };
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.writeStartDocument();
  w.writeStartElement("dravik");
  w.writeTextElement("phpversion", "schematunnel");
  TSchemaEngine e;
  e.SetServerType(v("dbtype"));
  e.Schema = v("schema");
  const QString cmd = v("cmd");
  const QString db = cmd == "db" ? QString() : v("db");
  const QString port = v("port");
  e.LoadDb(v("host"), db, v("user"), v("password"), port.isEmpty() ? -1 : port.toInt(), v("quotechr"));
  if (!e.Error().isEmpty()) {
    w.writeTextElement("error", e.Error());
  } else if (cmd == "db") {
    w.writeStartElement("databases");
    for (const QString& d : e.DatabaseList()) w.writeTextElement("database", d);
    w.writeEndElement();
  } else if (cmd == "test") {
    w.writeTextElement("serverversion", e.DataModule()->ServerVersion());
    w.writeStartElement("tables");
    w.writeTextElement("dbquote", QString(e.QuoteChr()));
    for (const TSchemaTableInfo& t : e.TableList()) {
      w.writeStartElement("table");
      w.writeAttribute("name", t.Name);
      w.writeAttribute("schema", t.Schema);
      w.writeAttribute("tabletype", t.TypeText());
      w.writeEndElement();
    }
    w.writeEndElement();
  } else if (cmd == "tbl") {
    w.writeStartElement("tables");
    for (const TSchemaTable& t : e.GetTable()) WriteTable(w, t, e.Kind());
    w.writeEndElement();
  } else if (cmd == "cv") {
    const auto b = [&](const char* k) { return Decode(Body.queryItemValue(k, QUrl::FullyEncoded)); };
    std::optional<TSchemaTable> t = e.GetView(b("cv"), b("sql"));
    if (!t) {
      w.writeTextElement("error", e.Error());
    } else {
      w.writeStartElement("tables");
      WriteTable(w, *t, e.Kind());
      w.writeEndElement();
    }
  } else {
    w.writeTextElement("error", "Unknown command " + cmd);
  }
  w.writeEndElement();
  w.writeEndDocument();
  return out;
}

// Writes straight to the socket, blocking: the event loop's small pieces make a large reply slow.
bool SendAll(int Fd, const char* Data, qsizetype Size) {
  qsizetype done = 0;
  while (done < Size) {
    const ssize_t n = ::send(Fd, Data + done, size_t(Size - done), MSG_NOSIGNAL);
    if (n > 0) {
      done += n;
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{Fd, POLLOUT, 0};
      if (::poll(&p, 1, 10000) <= 0) return false;
    } else {
      return false;  // the client went away (it may stop reading a reply it finds too large)
    }
  }
  return true;
}

void Reply(QTcpSocket* s, int Status, const QByteArray& Body, const QByteArray& Extra = {}, int Missing = 0,
           int PadMiB = 0) {
  const QByteArray reason = Status == 200 ? "OK" : Status == 302 ? "Found" : Status == 404 ? "Not Found" : "Error";
  const qint64 length = Body.size() + Missing + (qint64(PadMiB) << 20);
  const QByteArray head = "HTTP/1.1 " + QByteArray::number(Status) + " " + reason +
                          "\r\nContent-Type: text/xml; charset=utf-8\r\n" + Extra +
                          (Options.NoLength ? QByteArray() : "Content-Length: " + QByteArray::number(length) + "\r\n") +
                          "Connection: close\r\n\r\n";
  const int fd = int(s->socketDescriptor());
  bool ok = SendAll(fd, head.constData(), head.size()) && SendAll(fd, Body.constData(), Body.size());
  const QByteArray blanks(1 << 20, ' ');
  for (int i = 0; ok && i < PadMiB; ++i) ok = SendAll(fd, blanks.constData(), blanks.size());
  s->disconnectFromHost();
}

void Handle(QTcpSocket* s, QByteArray& buffer) {
  const int headerEnd = buffer.indexOf("\r\n\r\n");
  if (headerEnd < 0) return;
  const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  qsizetype length = 0;
  for (const QByteArray& l : lines) {
    if (l.toLower().startsWith("content-length:")) length = l.mid(15).trimmed().toLongLong();
  }
  if (buffer.size() < headerEnd + 4 + length) return;
  const QByteArray method = first.value(0), target = first.value(1);
  const QByteArray body = buffer.mid(headerEnd + 4, length);
  buffer.clear();
  if (!Options.Log.isEmpty()) {
    QFile log(Options.Log);
    if (log.open(QIODevice::Append)) log.write(method + " " + target + (method == "POST" ? " " + body : QByteArray()) + "\n");
  }
  if (!Options.Redirect.isEmpty()) {
    Reply(s, 302, {}, "Location: " + Options.Redirect.toUtf8() + "\r\n");
    return;
  }
  const int q = target.indexOf('?');
  if (q < 0) {
    Reply(s, 200, Options.Probe.toUtf8());
    return;
  }
  if (!Options.Canned.isEmpty()) {
    QFile f(Options.Canned);
    Reply(s, Options.Status, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), {}, Options.Truncate,
          Options.PadMiB);
    return;
  }
  Reply(s, 200, Answer(QUrlQuery(QString::fromLatin1(target.mid(q + 1))), QUrlQuery(QString::fromLatin1(body))));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments();
  for (int i = 1; i + 1 < a.size(); i += 2) {
    if (a[i] == "--log") Options.Log = a[i + 1];
    else if (a[i] == "--canned") Options.Canned = a[i + 1];
    else if (a[i] == "--status") Options.Status = a[i + 1].toInt();
    else if (a[i] == "--redirect") Options.Redirect = a[i + 1];
    else if (a[i] == "--probe") Options.Probe = a[i + 1];
    else if (a[i] == "--truncate") Options.Truncate = a[i + 1].toInt();
    else if (a[i] == "--pad") Options.PadMiB = a[i + 1].toInt();
    else if (a[i] == "--nolength") Options.NoLength = a[i + 1] == "1";
  }
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) {
    std::fprintf(stderr, "schematunnel: %s\n", qPrintable(server.errorString()));
    return 1;
  }
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* s = server.nextPendingConnection()) {
      auto* buffer = new QByteArray;
      QObject::connect(s, &QTcpSocket::readyRead, s, [s, buffer] {
        buffer->append(s->readAll());
        Handle(s, *buffer);
      });
      QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
        delete buffer;
        s->deleteLater();
      });
    }
  });
  std::printf("PORT %d\n", int(server.serverPort()));
  std::fflush(stdout);
  return app.exec();
}
