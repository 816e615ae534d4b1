// The package search against a small HTTP server on the loopback interface.
#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include "program/dialogs/tnugetpackagesearch.h"
#include "support/testsupport.h"

namespace {

// Answers every request with one fixed status and body and keeps the request lines.
class TStubServer : public QObject {
 public:
  // Listens on the loopback interface with no port given, so the system picks a free one and
  // Address() has to ask for it.
  TStubServer(int status, QByteArray body) : FStatus(status), FBody(std::move(body)) {
    FServer.listen(QHostAddress::LocalHost);
    connect(&FServer, &QTcpServer::newConnection, this, [this] {
      QTcpSocket* socket = FServer.nextPendingConnection();
      connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // A request may arrive in pieces, so nothing is answered until the blank line that ends
        // the headers. The text is collected across connections and not cleared, so RequestUrl()
        // reads the first request line.
        FRequest += socket->readAll();
        if (!FRequest.contains("\r\n\r\n")) return;
        const QByteArray reason = FStatus == 200 ? "OK" : "Error";
        // Content-Length is taken from the body, so the client knows where the answer ends; it has
        // to match for any body a test passes in.
        socket->write("HTTP/1.1 " + QByteArray::number(FStatus) + " " + reason +
                      "\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(FBody.size()) + "\r\nConnection: close\r\n\r\n" + FBody);
        // Closes only after the pending bytes have been written, so the answer is not cut off.
        socket->disconnectFromHost();
      });
    });
  }
  QString Address() const { return QStringLiteral("http://127.0.0.1:%1/v3").arg(FServer.serverPort()); }
  QByteArray Request() const { return FRequest; }
  // A request line holds method, target and version, separated by spaces. The target has no host,
  // so a dummy one is put in front to let QUrl split path and query.
  QUrl RequestUrl() const {
    const QByteArray line = FRequest.left(FRequest.indexOf("\r\n"));
    return QUrl(QStringLiteral("http://x") + QString::fromLatin1(line.split(' ').value(1)));
  }

 private:
  QTcpServer FServer;
  int FStatus;
  QByteArray FBody;
  QByteArray FRequest;
};

}  // namespace

TEST(PackageSearch, SendsTheQueryAndChecksWhatComesBack) {
  // Of five entries three survive. The second has an id with forbidden characters and the last has
  // no id, so both are dropped; a bad or missing version costs only the version, not the package.
  TStubServer server(200, R"({"totalHits": 4, "data": [
      {"id": "Npgsql", "version": "8.0.1"},
      {"id": "Bad Id; rm -rf", "version": "1.0.0"},
      {"id": "Microsoft.Data.Sqlite", "version": "1.0\"; evil"},
      {"id": "NoVersion"},
      {"version": "2.0.0"}]})");
  TNuGetPackageSearch search;
  // The extra slash must not show up in the path, which is still expected to be /v3/query.
  search.SetServiceAddress(server.Address() + "/");
  // The spy has to be connected before the search starts, or the signal could be missed.
  QSignalSpy replied(&search, &TNuGetPackageSearch::Replied);
  // The outer spaces are to be trimmed, and the "&" has to be encoded: sent as it is, it would end
  // the value of q after "npg".
  ASSERT_TRUE(search.Search(QStringLiteral("  npg & sql  ")));
  EXPECT_TRUE(search.Busy());
  // Waiting runs the event loop, which the stub server needs as well because it lives in the same
  // thread.
  ASSERT_TRUE(replied.wait(5000));
  EXPECT_FALSE(search.Busy());

  const QUrl url = server.RequestUrl();
  EXPECT_EQ(url.path(), QStringLiteral("/v3/query"));
  const QUrlQuery query(url);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("prerelease")), QStringLiteral("false"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("npg & sql"));
  EXPECT_TRUE(server.Request().contains("User-Agent: JEDI-VCL"));

  // The first index picks the signal, the second its argument: the kind, then the packages.
  EXPECT_EQ(replied[0][0].value<TNuGetPackageSearch::TReplyKind>(), TNuGetPackageSearch::rkList);
  const auto packages = replied[0][1].value<QList<TNuGetPackage>>();
  ASSERT_EQ(packages.size(), 3);
  EXPECT_EQ(packages[0].Id, QStringLiteral("Npgsql"));
  EXPECT_EQ(packages[0].Version, QStringLiteral("8.0.1"));
  EXPECT_EQ(packages[1].Id, QStringLiteral("Microsoft.Data.Sqlite"));
  EXPECT_EQ(packages[1].Version, QString());  // a version that is not one is dropped
  EXPECT_EQ(packages[2].Id, QStringLiteral("NoVersion"));
}

TEST(PackageSearch, ReplyKinds) {
  struct Case {
    const char* body;
    TNuGetPackageSearch::TReplyKind kind;
  };
  // A numeric totalHits of 0 wins over an entry in data, but "0" as text is ignored and the list
  // is used. An empty array is still a list, whereas an object in its place is not. The array
  // [1,2] is valid JSON and yet refused, since the top level must be an object.
  for (const Case& c : {Case{"[1,2]", TNuGetPackageSearch::rkNotObject},
                        Case{"not json", TNuGetPackageSearch::rkNotObject},
                        Case{R"({"totalHits":0,"data":[{"id":"A"}]})", TNuGetPackageSearch::rkNoHits},
                        Case{R"({"totalHits":"0","data":[{"id":"A"}]})", TNuGetPackageSearch::rkList},
                        Case{R"({"data":{}})", TNuGetPackageSearch::rkNoList},
                        Case{R"({"data":[]})", TNuGetPackageSearch::rkList}}) {
    QList<TNuGetPackage> packages;
    EXPECT_EQ(TNuGetPackageSearch::ParseReply(c.body, packages), c.kind) << c.body;
  }
}

TEST(PackageSearch, FailedRequestsAndUnusableAddresses) {
  // The body is valid JSON, so the status 500 alone has to cause the failure.
  TStubServer server(500, "{}");
  TNuGetPackageSearch search;
  search.SetServiceAddress(server.Address());
  QSignalSpy failed(&search, &TNuGetPackageSearch::Failed);
  QSignalSpy replied(&search, &TNuGetPackageSearch::Replied);
  ASSERT_TRUE(search.Search(QStringLiteral("x")));
  ASSERT_TRUE(failed.wait(5000));
  EXPECT_EQ(replied.count(), 0);

  // Unusable addresses are refused by the return value at once, so there is no signal to wait for:
  // an empty one, two schemes other than HTTP, and plain text.
  for (const char* address : {"", "ftp://127.0.0.1/", "file:///etc", "not an address"}) {
    search.SetServiceAddress(QString::fromLatin1(address));
    EXPECT_FALSE(search.Search(QStringLiteral("x"))) << address;
  }
}

TEST(PackageSearch, IdAndVersionRules) {
  // Dots, underscores and hyphens may stand inside an id, and a single letter is enough.
  for (const char* id : {"Npgsql", "Microsoft.Data.Sqlite", "My_Package-2", "A"})
    EXPECT_TRUE(TNuGetPackageSearch::IsValidPackageId(QString::fromLatin1(id))) << id;
  // A dot may neither begin nor end an id; spaces, slashes, quotes and semicolons are refused
  // anywhere.
  for (const char* id : {"", ".Lead", "Trail.", "has space", "a/b", "quote\"", "x;y"})
    EXPECT_FALSE(TNuGetPackageSearch::IsValidPackageId(QString::fromLatin1(id))) << id;
  // One to four numbers joined by dots, optionally followed by a suffix after "-" or "+".
  for (const char* v : {"1", "8.0.1", "1.2.3.4", "1.0.0-beta.2", "2.0.0+build.5"})
    EXPECT_TRUE(TNuGetPackageSearch::IsValidPackageVersion(QString::fromLatin1(v))) << v;
  // Refused are a dot or hyphen with nothing after it, a leading v, a trailing space and a fifth
  // number.
  for (const char* v : {"", "1.", "v1.0", "1.0 ", "1.2.3.4.5", "1.0-", "$(x)"})
    EXPECT_FALSE(TNuGetPackageSearch::IsValidPackageVersion(QString::fromLatin1(v))) << v;
}

TEST(PackageSearch, ANewSearchStopsTheOneUnderWay) {
  // Both searches would get this same body, so only the number of signals can show that the first
  // one was stopped.
  TStubServer server(200, R"({"data": [{"id": "Only", "version": "1.0.0"}]})");
  TNuGetPackageSearch search;
  search.SetServiceAddress(server.Address());
  QSignalSpy replied(&search, &TNuGetPackageSearch::Replied);
  QSignalSpy failed(&search, &TNuGetPackageSearch::Failed);
  ASSERT_TRUE(search.Search(QStringLiteral("first")));
  // Started before the event loop has run again, so the first search cannot have been answered
  // yet.
  ASSERT_TRUE(search.Search(QStringLiteral("second")));
  ASSERT_TRUE(replied.wait(5000));
  QTest::qWait(200);  // room for a late answer to the stopped request
  EXPECT_EQ(replied.count(), 1);
  EXPECT_EQ(failed.count(), 0);  // stopping is not a failure
  // The search must not remain busy on account of the stopped request.
  EXPECT_FALSE(search.Busy());
}
