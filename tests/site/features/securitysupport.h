#pragma once
// What the security tests of the shared sites share: logging in on the login page, and a GET
// with a client's cookies that answers its status, headers and body.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "site/sitefixture.h"

namespace sitetest {

// Logs in on the login page; answers the response of the post.
inline Response LogIn(Http& http, const QString& url, const QString& login, const QString& password) {
  return Submit(http, url, {{"UserName", login}, {"Password", password}});
}

struct Answer {
  QString status;
  QMap<QString, QString> headers;  // by lower-case name
  QByteArray body;
};

// A GET made by curl with the cookies of a client (none for a client that has none) and any
// further arguments.
inline Answer GetAs(const Http& http, const QString& address, const QStringList& extra = {}) {
  QStringList cookies;
  for (const QString& line : http.Cookies()) {
    const QStringList f = line.split('\t');
    if (f.size() >= 7) cookies << f[5] + "=" + f[6];
  }
  QStringList args{"-s", "-D", "/dev/stderr"};
  if (!cookies.isEmpty()) args << "-H" << "Cookie: " + cookies.join("; ");
  args << extra << address;
  const Outcome o = RunProgram("curl", args);
  Answer a;
  a.body = o.out.toUtf8();
  for (const QString& line : o.err.split("\r\n")) {
    const int colon = line.indexOf(':');
    if (line.startsWith("HTTP/")) a.status = line.section(' ', 1, 1);
    else if (colon > 0) a.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
  }
  return a;
}

}  // namespace sitetest
