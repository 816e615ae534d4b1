/*
 * Runs the outside programs a site test needs and talks to the resulting site as a browser would.
 * A script is filled in from a fixture, possibly changed as JSON, and handed to the generator
 * under node; Site then runs the generated folder with dotnet on a free local port and waits until
 * it answers. Http keeps one curl handle, so cookies and the latest anti-forgery token carry over
 * from one request to the next, and a form page has to be fetched before it is posted. The
 * functions on HTML text pick rows, messages and form fields out of a response body with regular
 * expressions.
 */
#include "site/sitesupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <curl/curl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/testsupport.h"

namespace sitetest {

// The constructor blocks until the script first writes to its standard output, or for 10 seconds
// at most.
SmtpListener::SmtpListener(int port, const QString& folder) : FFolder(folder) {
  FProcess.start("/usr/bin/python3", {testsupport::SourceDir() + "/tests/fixtures/site/exports/smtp_listener.py", QString::number(port), folder});
  FProcess.waitForReadyRead(10000);
}

// Waiting after the kill lets the process end before the QProcess member is destroyed.
SmtpListener::~SmtpListener() {
  FProcess.kill();
  FProcess.waitForFinished(5000);
}

// Polls the folder every 200 ms until it holds at least count files, and gives up after about 20
// seconds with whatever is there, so a caller has to check the size of the result. The texts come
// in file name order, and a count of 0 returns after the first pass.
QStringList SmtpListener::Messages(int count) const {
  QElapsedTimer t;
  t.start();
  QStringList texts;
  do {
    // Each pass reads the folder afresh; without the clear, a message seen in two passes would be
    // counted twice.
    texts.clear();
    for (const QString& f : QDir(FFolder).entryList({"*.eml"}, QDir::Files, QDir::Name)) {
      QFile file(FFolder + "/" + f);
      if (file.open(QIODevice::ReadOnly)) texts << QString::fromUtf8(file.readAll());
    }
    if (texts.size() >= count) break;
    QThread::msleep(200);
  } while (t.elapsed() < 20000);
  return texts;
}

// Runs a program to its end and collects what it wrote. The entries of env are laid over the
// inherited environment and win over it, and an empty folder keeps the caller's working directory.
// A program that cannot be started is reported through err alone.
Outcome RunProgram(const QString& program, const QStringList& args, const QString& folder,
               const QMap<QString, QString>& env, int timeoutMs) {
  QProcess p;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  for (auto it = env.begin(); it != env.end(); ++it) e.insert(it.key(), it.value());
  p.setProcessEnvironment(e);
  if (!folder.isEmpty()) p.setWorkingDirectory(folder);
  p.start(program, args);
  Outcome r;
  if (!p.waitForStarted(30000)) {
    r.err = program + " did not start: " + p.errorString();
    return r;
  }
  // On a timeout finished stays false and the process is killed, but the output it had written by
  // then is still returned below.
  r.finished = p.waitForFinished(timeoutMs);
  if (!r.finished) {
    p.kill();
    p.waitForFinished(5000);
  }
  // A crashed or killed process has no exit code of its own, so -1 stands for it.
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

QString GeneratorScript() {
  return testsupport::SourceDir() + "/basefolder/node/node_modules/corvane/corvane.js";
}
QString TemplateFolder() { return testsupport::SourceDir() + "/site/template"; }
QString TemplateZip() { return QStringLiteral(CORVANE_TEMPLATE_ZIP); }

// Replaces each @KEY@ of the fixture by its value wherever it occurs: the pair DB and
// /tmp/x/demo.db turns every @DB@ into that path. Values go in as they are, without JSON escaping.
// The assertions return from this function only, so the target is not written after a failure, yet
// the caller carries on.
void WriteScript(const QString& fixture, const QMap<QString, QString>& values, const QString& target) {
  QString text = QString::fromUtf8(testsupport::ReadAll(testsupport::Fixture("site/" + fixture)));
  ASSERT_FALSE(text.isEmpty()) << fixture.toStdString();
  for (auto it = values.begin(); it != values.end(); ++it) text.replace("@" + it.key() + "@", it.value());
  ASSERT_FALSE(text.contains(QRegularExpression("@[A-Z]+@"))) << "a placeholder is left in " << fixture.toStdString();
  QDir().mkpath(QFileInfo(target).absolutePath());
  testsupport::WriteAll(target, text.toUtf8());
}

// The object is read back from the script.json just written. Changing it leaves that file as it
// was, so a changed script has to be written out again before Generate can use it.
QJsonObject DemoScript(const QString& ADir) {
  const QString script = ADir + "/script.json";
  WriteScript("sqlite-demo.json",
              {{"OUT", ADir + "/site"}, {"DB", ADir + "/demo.db"}, {"TEMPLATE", TemplateFolder()},
               {"BASE", testsupport::SourceDir() + "/basefolder"}},
              script);
  return QJsonDocument::fromJson(testsupport::ReadAll(script)).object();
}

// Applies AChange to every field with that name in every object with that table name. When nothing
// matches, the script keeps its content and no failure is raised.
void ChangeField(QJsonObject& AScript, const QString& ATable, const QString& AField,
                 const std::function<void(QJsonObject&)>& AChange) {
  // Qt's JSON containers are values: toArray and toObject give copies. A change therefore has to
  // be stored back at each level, field into fields, fields into object, object into objects, or
  // it would be lost.
  QJsonArray objects = AScript["objects"].toArray();
  for (QJsonValueRef o : objects) {
    QJsonObject object = o.toObject();
    if (object["TableName"].toString() != ATable) continue;
    QJsonArray fields = object["Fields"].toArray();
    for (QJsonValueRef f : fields) {
      QJsonObject field = f.toObject();
      if (field["FieldName"].toString() == AField) AChange(field);
      f = field;
    }
    object["Fields"] = fields;
    o = object;
  }
  AScript["objects"] = objects;
}

// The generator runs in the script's own folder and has two minutes before it is killed.
Outcome Generate(const QString& script, const QMap<QString, QString>& env) {
  return RunProgram(QStringLiteral("node"), {GeneratorScript(), script}, QFileInfo(script).absolutePath(), env, 120000);
}

// A package cache named in the environment is used when there is one, else one under the build
// folder. Turning off MSBuild's node reuse keeps its worker processes from outliving the command
// that started them.
QMap<QString, QString> DotnetEnv() {
  QString cache = qEnvironmentVariable("NUGET_PACKAGES");
  if (cache.isEmpty()) cache = testsupport::BinaryDir() + "/nuget-cache";
  return {{"NUGET_PACKAGES", cache},
          {"DOTNET_CLI_TELEMETRY_OPTOUT", "1"},
          {"DOTNET_NOLOGO", "1"},
          {"DOTNET_SKIP_FIRST_TIME_EXPERIENCE", "1"},
          {"MSBUILDDISABLENODEREUSE", "1"},
          {"DOTNET_CLI_UI_LANGUAGE", "en"}};
}

// Binding to port 0, left by the zeroed address, makes the system choose a free port, which
// getsockname then reads back. The socket is closed so that the site can bind the port itself. The
// result is 0 when either call fails.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  close(s);
  return port;
}

// Started() turns true only after the start page has answered with status 200; otherwise Problem()
// tells why. The port must be chosen first, because Url() builds on it.
Site::Site(const QString& folder, const QMap<QString, QString>& env) {
  FPort = FreePort();
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  const auto dotnet = DotnetEnv();
  for (auto it = dotnet.begin(); it != dotnet.end(); ++it) e.insert(it.key(), it.value());
  // The site runs as deployed, with its public address set (SiteUrl), unless the caller sets one.
  e.insert("SiteUrl", Url(""));
  // The order of the inserts decides who wins: the caller may replace SiteUrl and the dotnet
  // settings, but not the address and environment name set after this loop, since the requests go
  // to FPort.
  for (auto it = env.begin(); it != env.end(); ++it) e.insert(it.key(), it.value());
  e.insert("ASPNETCORE_URLS", QString("http://127.0.0.1:%1").arg(FPort));
  e.insert("ASPNETCORE_ENVIRONMENT", "Production");
  FProcess.setProcessEnvironment(e);
  FProcess.setWorkingDirectory(folder);
  // Errors and normal output arrive in one stream, so that Output() and the problem text hold
  // both.
  FProcess.setProcessChannelMode(QProcess::MergedChannels);
  // Its own process group, so that stopping it ends the site dotnet run started, too.
  FProcess.setChildProcessModifier([] { setpgid(0, 0); });
  FProcess.start("dotnet", {"run", "--no-build", "--no-launch-profile"});
  if (!FProcess.waitForStarted(30000)) {
    FProblem = "dotnet did not start: " + FProcess.errorString();
    return;
  }
  Http http;
  // Up to 240 tries with a pause of 250 ms, which is 60 seconds of waiting plus the time of the
  // requests. Redirects are not followed, so a start page that redirects does not count as an
  // answer.
  for (int i = 0; i < 240 && !FStarted; ++i) {
    if (FProcess.state() != QProcess::Running) break;
    FStarted = http.Get(Url("/")).status == 200;
    if (!FStarted) QThread::msleep(250);
  }
  if (!FStarted) FProblem = "the site did not answer: " + QString::fromUtf8(FProcess.readAll());
}

// A negative pid addresses the whole process group, whose id equals the child's pid because of the
// setpgid call at its start. The pid is read before waiting, as QProcess forgets it once the
// process has ended. SIGTERM gives the site 15 seconds to shut down before SIGKILL.
Site::~Site() {
  if (FProcess.state() == QProcess::NotRunning) return;
  const qint64 pid = FProcess.processId();
  if (pid > 0) kill(-static_cast<pid_t>(pid), SIGTERM);
  if (!FProcess.waitForFinished(15000) && pid > 0) {
    kill(-static_cast<pid_t>(pid), SIGKILL);
    FProcess.waitForFinished(5000);
  }
}

// Reads until nothing new has come for half a second, so a call takes at least that long while a
// quiet site runs. The text gathers in FOutput, and each call returns all of it, not just the new
// part.
QString Site::Output() {
  while (FProcess.waitForReadyRead(500)) FOutput += QString::fromUtf8(FProcess.readAll());
  return FOutput += QString::fromUtf8(FProcess.readAll());
}

QString Site::Url(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(FPort).arg(path); }

namespace {
// Curl may deliver a body in several pieces, hence the append. Returning any other number than the
// bytes received would make curl abort the transfer.
size_t Collect(char* data, size_t size, size_t n, void* target) {
  static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * n));
  return size * n;
}
}  // namespace

Http::Http() {
  // The static makes the global initialisation run once per process, however many Http objects are
  // created.
  static const bool once = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)once;
  FCurl = curl_easy_init();
  curl_easy_setopt(FCurl, CURLOPT_COOKIEFILE, "");  // the cookie engine, in memory
  curl_easy_setopt(FCurl, CURLOPT_TIMEOUT, 60L);
  // The star turns off any proxy set in the environment, so requests to the local site go there
  // directly.
  curl_easy_setopt(FCurl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(FCurl, CURLOPT_WRITEFUNCTION, Collect);
}

Http::~Http() { curl_easy_cleanup(static_cast<CURL*>(FCurl)); }

// Sends a GET when body is null, else a POST. A failed transfer returns a Response with its
// defaults, while an HTTP error status such as 404 counts as a completed one and is filled in
// normally. With no content type given, curl labels a POST as application/x-www-form-urlencoded.
Response Http::Perform(const QString& url, const QByteArray* body, const QByteArray& contentType) {
  CURL* c = static_cast<CURL*>(FCurl);
  curl_slist* headers = contentType.isEmpty() ? nullptr : curl_slist_append(nullptr, ("Content-Type: " + contentType).constData());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  QByteArray data;
  const QByteArray u = url.toUtf8();
  curl_easy_setopt(c, CURLOPT_URL, u.constData());
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &data);
  if (body) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // Curl keeps this pointer without copying the data, so the body has to live until
    // curl_easy_perform returns. The explicit size lets a body contain zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
  } else {
    // The handle is reused, so this is needed to switch it back after an earlier POST.
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }
  Response r;
  const CURLcode done = curl_easy_perform(c);
  // The handle must let go of the header list before the list is freed, or the next request would
  // read freed memory.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  curl_slist_free_all(headers);
  if (done != CURLE_OK) return r;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
  char* location = nullptr;
  // Curl reports the target it would have gone to as an absolute URL, even if the site sent a
  // relative one.
  curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
  if (location) r.location = QString::fromUtf8(location);
  r.body = QString::fromUtf8(data);
  // A page without a token leaves the previous one in place, so a post can follow pages that have
  // no form. The pattern depends on the attributes coming in exactly this order.
  static const QRegularExpression token(R"re(name="__RequestVerificationToken" type="hidden" value="([^"]+)")re");
  const auto m = token.match(r.body);
  if (m.hasMatch()) FToken = m.captured(1);
  return r;
}

Response Http::Get(const QString& url) { return Perform(url, nullptr); }

// The lines are in curl's own cookie format, which AddCookies takes back, so a session can be
// carried over to another Http object.
QStringList Http::Cookies() const {
  curl_slist* list = nullptr;
  curl_easy_getinfo(static_cast<CURL*>(FCurl), CURLINFO_COOKIELIST, &list);
  QStringList lines;
  for (const curl_slist* i = list; i; i = i->next) lines << QString::fromUtf8(i->data);
  curl_slist_free_all(list);
  return lines;
}

void Http::AddCookies(const QStringList& lines) {
  for (const QString& line : lines) curl_easy_setopt(static_cast<CURL*>(FCurl), CURLOPT_COOKIELIST, line.toUtf8().constData());
}

// Names and values are percent-encoded, so a value "a b&c" is sent as a%20b%26c and cannot split
// into a second field. Leaving out the token lets a test see how the site answers a post without
// one.
Response Http::Post(const QString& url, const QList<QPair<QString, QString>>& fields, bool withToken) {
  QByteArray body;
  auto add = [&](const QString& k, const QString& v) {
    if (!body.isEmpty()) body += '&';
    body += QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
  };
  for (const auto& f : fields) add(f.first, f.second);
  if (withToken) add("__RequestVerificationToken", FToken);
  return Perform(url, &body);
}

// Each part opens with two dashes and the boundary, and the last line adds two more dashes to end
// the body. The header names the boundary without the leading dashes. The data must not contain
// the boundary line itself. Unlike Post, this always sends the token.
Response Http::PostFiles(const QString& url, const QList<QPair<QString, QString>>& fields, const QList<Upload>& files) {
  const QByteArray boundary = "----corvane-test-boundary-7f3a";
  QByteArray body;
  auto part = [&](const QString& name, const QString* fileName, const QByteArray& data) {
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name.toUtf8() + '"';
    if (fileName) body += "; filename=\"" + fileName->toUtf8() + "\"\r\nContent-Type: application/octet-stream";
    body += "\r\n\r\n" + data + "\r\n";
  };
  for (const auto& f : fields) part(f.first, nullptr, f.second.toUtf8());
  part("__RequestVerificationToken", nullptr, FToken.toUtf8());
  for (const Upload& u : files) part(u.field, &u.fileName, u.data);
  body += "--" + boundary + "--\r\n";
  return Perform(url, &body, "multipart/form-data; boundary=" + boundary);
}

// Reads the first tbody of the page only, and gives an empty list when there is none. A row counts
// only if its tr has no attributes. Cells lose their tags and have runs of white space folded into
// one blank, but character references such as &amp; stay undecoded.
QList<QStringList> TableRows(const QString& html) {
  QList<QStringList> rows;
  const qsizetype start = html.indexOf("<tbody>");
  const qsizetype end = html.indexOf("</tbody>", start);
  if (start < 0 || end < 0) return rows;
  const QString body = html.mid(start, end - start);
  static const QRegularExpression row(R"(<tr>(.*?)</tr>)", QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression cell(R"(<td[^>]*>(.*?)</td>)", QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression tag("<[^>]*>");
  for (auto r = row.globalMatch(body); r.hasNext();) {
    QStringList cells;
    const QString inner = r.next().captured(1);
    for (auto c = cell.globalMatch(inner); c.hasNext();)
      cells << c.next().captured(1).remove(tag).simplified();
    rows << cells;
  }
  return rows;
}

// Gives "" both when the field has no message and when the page has no such span. The name is
// escaped because characters such as dots or brackets would otherwise act as pattern syntax.
QString FieldMessage(const QString& html, const QString& field) {
  const QRegularExpression span(QString(R"re(<span class="field-error[^"]*" data-valmsg-for="%1"[^>]*>(.*?)</span>)re")
                                    .arg(QRegularExpression::escape(field)),
                                QRegularExpression::DotMatchesEverythingOption);
  return span.match(html).captured(1).trimmed();
}

namespace {
// The white space required before the name keeps data-value="x" from being taken for value. A
// missing attribute gives "", the same as an empty one.
QString Attribute(const QString& tag, const QString& name) {
  const QRegularExpression a(QString(R"re(\s%1="([^"]*)")re").arg(name));
  return a.match(tag).captured(1);
}
}  // namespace

// Decodes numeric references first, decimal or hexadecimal: &#65; and &#x41; both become A. Of the
// named ones it knows the four in the last line.
QString HtmlText(QString html) {
  static const QRegularExpression ref("&#(x?)([0-9A-Fa-f]+);");
  QString r;
  qsizetype at = 0;
  for (auto m = ref.globalMatch(html); m.hasNext();) {
    const auto match = m.next();
    r += html.mid(at, match.capturedStart() - at);
    const uint code = match.captured(2).toUInt(nullptr, match.captured(1).isEmpty() ? 10 : 16);
    r += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
    at = match.capturedEnd();
  }
  r += html.mid(at);
  // The ampersand comes last so that nothing is decoded twice: &amp;lt; becomes the text &lt; and
  // not a < sign.
  return r.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
}

// Collects what the page's first post form would send, in page order, ready to be changed and
// passed to Post. The token is left out because Post and PostFiles add it themselves.
QList<QPair<QString, QString>> FormFields(const QString& html) {
  const int start = html.indexOf("<form method=\"post\"");
  const QString form = html.mid(start, html.indexOf("</form>", start) - start);
  static const QRegularExpression control(R"re(<(input|textarea|select)\b([^>]*)>)re");
  QList<QPair<QString, QString>> fields;
  for (auto m = control.globalMatch(form); m.hasNext();) {
    const auto c = m.next();
    const QString tag = c.captured(2), name = Attribute(tag, "name");
    if (name.isEmpty() || name == "__RequestVerificationToken") continue;
    if (c.captured(1) == "input") {
      const QString type = Attribute(tag, "type");
      // Browsers send nothing for an unchecked box or radio button, so such a control yields no
      // pair at all.
      if ((type == "checkbox" || type == "radio") && !tag.contains(QRegularExpression(R"(\schecked\b)"))) continue;
      fields.append({name, HtmlText(Attribute(tag, "value"))});
    } else if (c.captured(1) == "textarea") {
      const int end = form.indexOf("</textarea>", c.capturedEnd());
      QString text = form.mid(c.capturedEnd(), end - c.capturedEnd());
      if (text.startsWith('\n')) text.remove(0, 1);  // the line end HTML drops after the tag
      fields.append({name, HtmlText(text)});
    } else {
      const QString options = form.mid(c.capturedEnd(), form.indexOf("</select>", c.capturedEnd()) - c.capturedEnd());
      static const QRegularExpression option(R"re(<option\b([^>]*)>)re");
      // Each option marked as selected adds a pair, so a multiple select can give the same name
      // several times. A select with no marked option adds none.
      for (auto o = option.globalMatch(options); o.hasNext();) {
        const QString attributes = o.next().captured(1);
        if (attributes.contains(QRegularExpression(R"(\sselected\b)"))) fields.append({name, HtmlText(Attribute(attributes, "value"))});
      }
    }
  }
  return fields;
}

}  // namespace sitetest
