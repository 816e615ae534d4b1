#pragma once
// What the generator's tests share: running the real node generator on a script fixture,
// building and starting the generated site with the real dotnet, and an HTTP client with a
// cookie jar that posts forms with their anti-forgery tokens.
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <ostream>

// Texts in test messages as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace sitetest {

struct Outcome {
  int exitCode = -1;
  bool finished = false;
  QString out, err;
};

// Runs a program to its end (or the time limit) and answers what it printed.
Outcome RunProgram(const QString& program, const QStringList& args, const QString& folder = {},
               const QMap<QString, QString>& env = {}, int timeoutMs = 300000);

// The generator's main script, as the program finds it under the base folder.
QString GeneratorScript();
QString TemplateFolder();
QString TemplateZip();

// tests/fixtures/site/<name> with every @KEY@ replaced by its value, written to target.
void WriteScript(const QString& fixture, const QMap<QString, QString>& values, const QString& target);
// The demo project's script (sqlite-demo.json) for a site in ADir/site, written to ADir/script.json
// and answered as read from there.
QJsonObject DemoScript(const QString& ADir);
// AChange run on the field AField of the table ATable in the script's objects.
void ChangeField(QJsonObject& AScript, const QString& ATable, const QString& AField,
                 const std::function<void(QJsonObject&)>& AChange);
// node <generator> <script>
Outcome Generate(const QString& script, const QMap<QString, QString>& env = {});

// Environment of every dotnet call: the test run's NuGet cache, no telemetry or first-run text.
QMap<QString, QString> DotnetEnv();

int FreePort();

// A generated site served by `dotnet run` on 127.0.0.1 in its own process group.
class Site {
 public:
  Site(const QString& folder, const QMap<QString, QString>& env = {});
  ~Site();
  bool Started() const { return FStarted; }
  QString Problem() const { return FProblem; }
  QString Url(const QString& path) const;
  // What the site has written to its console so far (its log).
  QString Output();
  // The process group of the site (dotnet run and the site it started), for a bench's figures.
  qint64 ProcessGroup() const { return FProcess.processId(); }

 private:
  QProcess FProcess;
  QString FOutput;
  int FPort = 0;
  bool FStarted = false;
  QString FProblem;
};

struct Response {
  long status = 0;
  QString body;
  QString location;
};

class Http {
 public:
  Http();
  ~Http();
  Response Get(const QString& url);
  // Posts fields url-encoded; with withToken the anti-forgery token of the page last read is
  // added as the form does.
  Response Post(const QString& url, const QList<QPair<QString, QString>>& fields, bool withToken = true);
  // Posts fields and files as a multipart form, with the token of the page last read.
  struct Upload {
    QString field, fileName;
    QByteArray data;
  };
  Response PostFiles(const QString& url, const QList<QPair<QString, QString>>& fields, const QList<Upload>& files);
  QString Token() const { return FToken; }
  // The jar's cookies as curl writes them, and cookies added from such lines: a copy of another
  // client's login.
  QStringList Cookies() const;
  void AddCookies(const QStringList& lines);

 private:
  Response Perform(const QString& url, const QByteArray* body, const QByteArray& contentType = {});
  void* FCurl;
  QString FToken;
};

// An SMTP listener on 127.0.0.1 for as long as it lives: every message it receives becomes a
// file of the folder.
class SmtpListener {
 public:
  SmtpListener(int port, const QString& folder);
  ~SmtpListener();
  // The messages received, in order, waiting up to a time for a count of them.
  QStringList Messages(int count) const;

 private:
  QString FFolder;
  QProcess FProcess;
};

// The rows of the first <tbody> of a page, each a list of its cells' text (tags removed,
// entities kept as they are).
QList<QStringList> TableRows(const QString& html);
// The text of the validation message shown for one form field.
QString FieldMessage(const QString& html, const QString& field);
// HTML text with its character references resolved.
QString HtmlText(QString html);
// What the first form of a page posts as it stands, in its order: its inputs (checkboxes only
// when checked), text areas and chosen options, entities decoded; the anti-forgery token left
// out, since Http::Post adds it.
QList<QPair<QString, QString>> FormFields(const QString& html);

}  // namespace sitetest
