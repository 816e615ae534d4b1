#pragma once
// The package search of the NuGet-style search service: GET <address>/query with
// "prerelease=false" and "q". Ids and versions from the reply are checked before they are
// handed on, so only well-formed package names and versions can reach a project.
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

struct TNuGetPackage {
  QString Id;
  QString Version;  // empty when the reply had none (or an invalid one)
};

class TNuGetPackageSearch : public QObject {
  Q_OBJECT
 public:
  // How a reply body reads.
  enum TReplyKind {
    rkNotObject,  // not a JSON object: nothing changes
    rkNoHits,     // "totalHits" is a number below 1
    rkNoList,     // an object without a "data" array
    rkList        // "data" gave the package list (possibly empty)
  };
  Q_ENUM(TReplyKind)

  explicit TNuGetPackageSearch(QObject* parent = nullptr);
  ~TNuGetPackageSearch() override;

  // The service's base address, e.g. "https://host/path"; "/query" is added to it.
  QString ServiceAddress() const { return FServiceAddress; }
  void SetServiceAddress(const QString& address) { FServiceAddress = address.trimmed(); }

  // Stops a running request and starts a new one for the trimmed text. False (and nothing
  // sent) when the service address is not an http or https address.
  bool Search(const QString& text);
  void Abort();
  bool Busy() const { return !FReply.isNull(); }

  static bool IsValidPackageId(const QString& id);
  static bool IsValidPackageVersion(const QString& version);
  static TReplyKind ParseReply(const QByteArray& body, QList<TNuGetPackage>& packages);

 signals:
  void Replied(TNuGetPackageSearch::TReplyKind kind, const QList<TNuGetPackage>& packages);
  void Failed(const QString& message);

 private:
  void ReplyFinished(QNetworkReply* reply);

  QNetworkAccessManager* FManager;
  QPointer<QNetworkReply> FReply;
  QString FServiceAddress;
};

Q_DECLARE_METATYPE(TNuGetPackage)
