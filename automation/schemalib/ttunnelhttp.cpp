#include "automation/schemalib/ttunnelhttp.h"

#include <QHostAddress>
#include <QUrl>
#include <curl/curl.h>
#include <mutex>

#include "libs/platform/registry/tregistry.h"

namespace {

// A reply is a schema description; anything far larger is no reply of a tunnel script.
constexpr qint64 MaxReplyBytes = 64LL * 1024 * 1024;
constexpr int MaxRedirects = 5;

bool MustEncode(char16_t c) {
  static const QString special = QStringLiteral("*<>#%\"{}|\\^[]`+");
  return c <= 32 || c == 127 || special.contains(QChar(c));
}

// A Boolean registry text: "True"/"False" in any case, or a number (0 false); Default else.
bool TextBool(const QString& Text, bool Default) {
  const QString t = Text.trimmed();
  if (t.compare("true", Qt::CaseInsensitive) == 0) return true;
  if (t.compare("false", Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const qlonglong n = t.toLongLong(&ok);
  return ok ? n != 0 : Default;
}

QString RegistryText(const QString& RegPath, const QString& Name) {
  if (RegPath.isEmpty()) return {};
  TRegistry reg(HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly(RegPath)) return {};
  if (!reg.ValueExists(Name)) return {};
  return reg.ReadString(Name);  // raises for a value that is not a text
}

bool IsLoopback(const QString& Host) {
  if (Host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
  QHostAddress a;
  return a.setAddress(Host) && a.isLoopback();
}

struct TTransfer {
  CURL* Curl = nullptr;
  QByteArray Body;
  bool TooLarge = false;
  bool Started = false;
  QByteArray StatusLine;
};

size_t OnBody(char* Data, size_t Size, size_t Count, void* User) {
  auto* t = static_cast<TTransfer*>(User);
  const size_t n = Size * Count;
  if (!t->Started) {
    // A length announced beyond the limit ends the transfer before its first byte is kept.
    t->Started = true;
    curl_off_t length = -1;
    curl_easy_getinfo(t->Curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > MaxReplyBytes) {
      t->TooLarge = true;
      return 0;
    }
    if (length > 0) t->Body.reserve(qsizetype(length));
  }
  if (t->Body.size() + qint64(n) > MaxReplyBytes) {
    t->TooLarge = true;
    return 0;  // ends the transfer
  }
  t->Body.append(Data, qsizetype(n));
  return n;
}

size_t OnHeader(char* Data, size_t Size, size_t Count, void* User) {
  auto* t = static_cast<TTransfer*>(User);
  const QByteArray line(Data, qsizetype(Size * Count));
  if (line.startsWith("HTTP/")) t->StatusLine = line.trimmed();  // the last response's
  return Size * Count;
}

struct TCurlFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct TSlistFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

QString UrlEncodeParam(const QString& Value) {
  QString out;
  // Byte by byte of the UTF-8 form, so a character from 128 up becomes its UTF-8 bytes.
  const QByteArray utf8 = Value.toUtf8();
  for (const char b : utf8) {
    const auto u = static_cast<unsigned char>(b);
    if (u == '&') {
      out += QStringLiteral("%26");
    } else if (u >= 128 || MustEncode(u)) {
      out += QStringLiteral("%%1").arg(u, 2, 16, QChar('0')).toUpper();
    } else {
      out += QChar(u);
    }
  }
  return out;
}

QString TunnelQuery(const TTunnelRequest& R, TTunnelCommand Command) {
  QString q = "dbtype=" + R.ServerType.trimmed().toLower();
  q += "&host=" + UrlEncodeParam(R.Host.trimmed());
  q += "&user=" + UrlEncodeParam(R.User.trimmed());
  q += "&password=" + UrlEncodeParam(R.Password.trimmed());
  q += "&port=" + (R.Port < 0 ? QString() : QString::number(R.Port));
  q += "&encoding=" + UrlEncodeParam(R.Encoding.trimmed());
  q += "&quotechr=" + (R.Quote.isNull() ? QString() : UrlEncodeParam(QString(R.Quote)));
  const QString db = UrlEncodeParam(R.DatabaseName.trimmed());
  const QString schema =
      R.Schema.trimmed().isEmpty() ? QString() : "&schema=" + UrlEncodeParam(R.Schema.trimmed());
  switch (Command) {
    case tcDbOrTest:
      q += R.DatabaseName.trimmed().isEmpty() ? QStringLiteral("&cmd=db") : "&db=" + db + "&cmd=test";
      break;
    case tcTables:
      q += "&db=" + db + "&cmd=tbl" + schema;
      break;
    case tcCustomView:
      q += "&db=" + db + "&cmd=cv" + schema;
      break;
  }
  return q;
}

QString TunnelViewBody(const QString& ViewName, const QString& Sql) {
  return "cv=" + UrlEncodeParam(ViewName.trimmed()) + "&sql=" + UrlEncodeParam(Sql.trimmed());
}

THttpReply TunnelHttp(const QString& Url, const QString& RegPath, const QString* PostBody) {
  THttpReply r;
  const bool xmlHttp = TextBool(RegistryText(RegPath, "UseXMLHTTP"), true);

  // The password travels in the query: plain HTTP only where it cannot leave the machine.
  const QUrl url(Url);
  const QString scheme = url.scheme().toLower();
  if (scheme == "http" && !IsLoopback(url.host()) &&
      !TextBool(RegistryText(RegPath, "AllowPlainHTTP"), false)) {
    r.Error = QStringLiteral(
                  "Refused to send the connection's password over plain HTTP to %1: use an "
                  "https address, or allow plain HTTP with the registry value \"AllowPlainHTTP\" "
                  "= \"True\" under HKEY_LOCAL_MACHINE\\%2.")
                  .arg(url.host(), RegPath.isEmpty() ? QStringLiteral("<RegPath>") : RegPath);
    return r;
  }

  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, TCurlFree> curl(curl_easy_init());
  if (!curl) {
    r.Error = QStringLiteral("The HTTP client could not be started");
    return r;
  }
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 600L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_USERAGENT, "qzsqlx2/17.0");
  std::unique_ptr<curl_slist, TSlistFree> headers;
  const QByteArray body = PostBody ? PostBody->toUtf8() : QByteArray();
  if (PostBody) {
    headers.reset(curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  }

  // Redirects are followed here, not by curl, so that one to another scheme is refused.
  QByteArray target = Url.toUtf8();
  bool post = PostBody != nullptr;
  TTransfer t;
  long status = 0;
  for (int hop = 0;; ++hop) {
    t = TTransfer();
    t.Curl = c;
    errorBuffer[0] = 0;
    curl_easy_setopt(c, CURLOPT_URL, target.constData());
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    if (post) {
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(body.size()));
    } else {
      curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    const CURLcode rc = curl_easy_perform(c);
    if (t.TooLarge) {
      r.Error = QStringLiteral("The reply of the server is larger than %1 MiB").arg(MaxReplyBytes >> 20);
      return r;
    }
    if (rc != CURLE_OK) {
      r.Error = errorBuffer[0] ? QString::fromUtf8(errorBuffer).trimmed()
                               : QString::fromUtf8(curl_easy_strerror(rc));
      return r;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    char* location = nullptr;
    curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &location);
    if (status >= 300 && status < 400 && location) {
      const QString next = QString::fromUtf8(location);
      const QString nextScheme = QUrl(next).scheme().toLower();
      if (nextScheme != scheme) {
        r.Error = QStringLiteral("The server redirected the request to another scheme (%1); "
                                 "the redirect is refused")
                      .arg(nextScheme.isEmpty() ? QStringLiteral("none") : nextScheme);
        return r;
      }
      if (hop >= MaxRedirects) {
        r.Error = QStringLiteral("The server redirected the request more than %1 times").arg(MaxRedirects);
        return r;
      }
      if (status != 307 && status != 308) post = false;
      target = next.toUtf8();
      continue;
    }
    break;
  }
  if (!xmlHttp && status >= 400) {
    r.Error = QString::fromLatin1(t.StatusLine);
    if (r.Error.isEmpty()) r.Error = QStringLiteral("HTTP status %1").arg(status);
    return r;
  }
  r.Reply = QString::fromUtf8(t.Body).trimmed();
  return r;
}
