#include "automation/schemalib/ttunnelhttp.h"

#include <QHostAddress>
#include <chrono>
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

// The tunnel's settings under HKEY_LOCAL_MACHINE\RegPath, read once per request.
struct TTunnelSettings {
  bool UseXmlHttp = true;
  bool AllowPlainHttp = false;
  // Seconds, and bytes per second: a dead or dripping server ends the request in time.
  long ConnectTimeout = 30;
  long LowSpeedLimit = 100;
  long LowSpeedTime = 60;
  long Timeout = 120;
};

// A whole number from 1 to 86400 (a day of seconds) from a text or DWORD value; Default else.
long PositiveNumber(const TRegistry& Reg, const QString& Name, long Default) {
  if (!Reg.ValueExists(Name)) return Default;
  qlonglong n = 0;
  if (Reg.GetDataType(Name) == rdInteger) {
    n = Reg.ReadInteger(Name);
  } else {
    bool ok = false;
    n = Reg.ReadString(Name).trimmed().toLongLong(&ok);  // raises for another type
    if (!ok) return Default;
  }
  return n > 0 && n <= 24 * 3600 ? long(n) : Default;
}

// Raises the registry's error for a value of the wrong type.
TTunnelSettings ReadSettings(const QString& RegPath) {
  TTunnelSettings s;
  if (RegPath.isEmpty()) return s;
  TRegistry reg(HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly(RegPath)) return s;
  const auto text = [&](const QString& Name) { return reg.ValueExists(Name) ? reg.ReadString(Name) : QString(); };
  s.UseXmlHttp = TextBool(text("UseXMLHTTP"), true);
  s.AllowPlainHttp = TextBool(text("AllowPlainHTTP"), false);
  s.ConnectTimeout = PositiveNumber(reg, "ConnectTimeout", s.ConnectTimeout);
  s.LowSpeedLimit = PositiveNumber(reg, "LowSpeedLimit", s.LowSpeedLimit);
  s.LowSpeedTime = PositiveNumber(reg, "LowSpeedTime", s.LowSpeedTime);
  s.Timeout = PositiveNumber(reg, "Timeout", s.Timeout);
  return s;
}

bool IsLoopback(QString Host) {
  if (Host.compare("localhost", Qt::CaseInsensitive) == 0) return true;
  if (Host.startsWith('[') && Host.endsWith(']')) Host = Host.mid(1, Host.size() - 2);
  QHostAddress a;
  return a.setAddress(Host) && a.isLoopback();
}

// The scheme (lower case) and host of an address as curl reads it, a missing scheme guessed
// as curl guesses it, so that the rules judge the address curl asks. Empty parts for an
// address curl cannot read: it then refuses it itself.
struct TUrlParts {
  QString Scheme, Host;
};
TUrlParts UrlParts(const QByteArray& Url) {
  TUrlParts p;
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, Url.constData(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    return p;
  const auto part = [&](CURLUPart Which) {
    char* text = nullptr;
    if (curl_url_get(u.get(), Which, &text, 0) != CURLUE_OK) return QString();
    const QString out = QString::fromUtf8(text);
    curl_free(text);
    return out;
  };
  p.Scheme = part(CURLUPART_SCHEME).toLower();
  p.Host = part(CURLUPART_HOST);
  return p;
}

// The password travels in the query: plain HTTP only where it cannot leave the machine. The
// refusal's text, or empty when the address may be asked.
QString PlainHttpRefusal(const TUrlParts& Url, const TTunnelSettings& S, const QString& RegPath) {
  if (Url.Scheme != "http" || IsLoopback(Url.Host) || S.AllowPlainHttp) return {};
  return QStringLiteral(
             "Refused to send the connection's password over plain HTTP to %1: use an "
             "https address, or allow plain HTTP with the registry value \"AllowPlainHTTP\" "
             "= \"True\" under HKEY_LOCAL_MACHINE\\%2.")
      .arg(Url.Host, RegPath.isEmpty() ? QStringLiteral("<RegPath>") : RegPath);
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
  const TTunnelSettings settings = ReadSettings(RegPath);
  const TUrlParts first = UrlParts(Url.toUtf8());
  r.Error = PlainHttpRefusal(first, settings, RegPath);
  if (!r.Error.isEmpty()) return r;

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
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, settings.ConnectTimeout);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, settings.LowSpeedLimit);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, settings.LowSpeedTime);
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

  // Redirects are followed here, not by curl, so that every hop meets the rules of the first
  // address, and one to another scheme is refused.
  QByteArray target = Url.toUtf8();
  bool post = PostBody != nullptr;
  TTransfer t;
  long status = 0;
  // One deadline for the request with all its hops.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings.Timeout);
  for (int hop = 0;; ++hop) {
    t = TTransfer();
    t.Curl = c;
    errorBuffer[0] = 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.Error = QStringLiteral("The request took longer than %1 seconds").arg(settings.Timeout);
      return r;
    }
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(left.count()));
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
      const QByteArray next = location;
      const TUrlParts to = UrlParts(next);
      if (to.Scheme != first.Scheme) {
        r.Error = QStringLiteral("The server redirected the request to another scheme (%1); "
                                 "the redirect is refused")
                      .arg(to.Scheme.isEmpty() ? QStringLiteral("none") : to.Scheme);
        return r;
      }
      r.Error = PlainHttpRefusal(to, settings, RegPath);
      if (!r.Error.isEmpty()) return r;
      if (hop >= MaxRedirects) {
        r.Error = QStringLiteral("The server redirected the request more than %1 times").arg(MaxRedirects);
        return r;
      }
      if (status != 307 && status != 308) post = false;
      target = next;
      continue;
    }
    break;
  }
  if (!settings.UseXmlHttp && status >= 400) {
    r.Error = QString::fromLatin1(t.StatusLine);
    if (r.Error.isEmpty()) r.Error = QStringLiteral("HTTP status %1").arg(status);
    return r;
  }
  r.Reply = QString::fromUtf8(t.Body).trimmed();
  return r;
}
