/*
 * Asks a NuGet-style service for packages and turns its JSON answer into checked ids and versions.
 * Search sends a GET and keeps the reply in FReply; when it finishes, ReplyFinished emits Failed,
 * or Replied with what ParseReply read. FReply marks the one request that counts, so Search and
 * the destructor first go through Abort to drop a running one.
 */
#include "program/dialogs/tnugetpackagesearch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

TNuGetPackageSearch::TNuGetPackageSearch(QObject* parent)
    : QObject(parent), FManager(new QNetworkAccessManager(this)) {}

TNuGetPackageSearch::~TNuGetPackageSearch() { Abort(); }

bool TNuGetPackageSearch::IsValidPackageId(const QString& id) {
  // A single character is enough, and dots and dashes may stand only inside: "A" and "My.Lib"
  // match, "Lib." does not.
  static const QRegularExpression pattern(
      QStringLiteral("^[A-Za-z0-9_](?:[A-Za-z0-9_.-]*[A-Za-z0-9_])?$"));
  return id.size() <= 100 && pattern.match(id).hasMatch();
}

bool TNuGetPackageSearch::IsValidPackageVersion(const QString& version) {
  // One to four numbers, then an optional "-" label and an optional "+" label: "1.2.3-beta.1"
  // matches, "1.2.3.4.5" does not.
  static const QRegularExpression pattern(QStringLiteral(
      "^[0-9]+(?:\\.[0-9]+){0,3}(?:-[0-9A-Za-z]+(?:[.-][0-9A-Za-z]+)*)?(?:\\+[0-9A-Za-z]+(?:[.-][0-9A-Za-z]+)*)?$"));
  return version.size() <= 64 && pattern.match(version).hasMatch();
}

TNuGetPackageSearch::TReplyKind TNuGetPackageSearch::ParseReply(const QByteArray& body,
                                                                 QList<TNuGetPackage>& packages) {
  packages.clear();
  const QJsonDocument json = QJsonDocument::fromJson(body);
  if (!json.isObject()) return rkNotObject;
  const QJsonObject object = json.object();
  const QJsonValue hits = object.value(QStringLiteral("totalHits"));
  // A missing or non-numeric count does not mean no hits; "data" then decides.
  if (hits.isDouble() && hits.toDouble() < 1) return rkNoHits;
  const QJsonValue data = object.value(QStringLiteral("data"));
  if (!data.isArray()) return rkNoList;
  for (const QJsonValue& entry : data.toArray()) {
    // An entry that is not an object turns into an empty one here and is skipped for want of an
    // id.
    const QJsonObject item = entry.toObject();
    if (!item.contains(QStringLiteral("id"))) continue;
    const QString id = item.value(QStringLiteral("id")).toVariant().toString();
    if (!IsValidPackageId(id)) continue;
    QString version;
    if (item.contains(QStringLiteral("version"))) {
      version = item.value(QStringLiteral("version")).toVariant().toString();
      // A bad version costs only the version, while a bad id drops the whole entry.
      if (!IsValidPackageVersion(version)) version.clear();
    }
    packages.append({id, version});
  }
  return rkList;
}

bool TNuGetPackageSearch::Search(const QString& text) {
  // Comes before the address check, so a false answer also leaves no earlier request running.
  Abort();
  QString base = FServiceAddress;
  while (base.endsWith(u'/')) base.chop(1);
  QUrl url(base + QStringLiteral("/query"), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
    return false;
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("prerelease"), QStringLiteral("false"));
  // Encoded beforehand so that "&" or "+" stays part of the search text: "a&b" goes out as
  // "a%26b".
  query.addQueryItem(QStringLiteral("q"), QString::fromLatin1(QUrl::toPercentEncoding(text.trimmed())));
  url.setQuery(query);
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("JEDI-VCL"));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = FManager->get(request);
  FReply = reply;
  connect(reply, &QNetworkReply::finished, this, [this, reply] { ReplyFinished(reply); });
  return true;
}

void TNuGetPackageSearch::Abort() {
  if (FReply) {
    QNetworkReply* reply = FReply;
    // Cleared and disconnected before abort(), which itself emits finished and would otherwise
    // lead into ReplyFinished.
    FReply.clear();
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
}

void TNuGetPackageSearch::ReplyFinished(QNetworkReply* reply) {
  if (reply != FReply) return;  // a stopped request
  // Cleared before the signals go out, so a slot sees Busy() as false and may call Search again.
  FReply.clear();
  reply->deleteLater();
  // Reads as 0 when the reply carries no HTTP status; then error() alone decides.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200)) {
    emit Failed(reply->errorString());
    return;
  }
  QList<TNuGetPackage> packages;
  const TReplyKind kind = ParseReply(reply->readAll(), packages);
  emit Replied(kind, packages);
}
