#pragma once
// The HTTP side of the schema tunnel: the request's query text, its value encoding and the
// transport (libcurl, so that no Qt event loop is needed in the client).
#include <QChar>
#include <QString>

// Every value of a tunnel request travels through this encoding: UTF-8, with blanks, control
// characters, bytes from 128 and * < > # % " { } | \ ^ [ ] ` + as %XX, and & as %26.
QString UrlEncodeParam(const QString& Value);

struct TTunnelRequest {
  QString ServerType, Host, User, Password, Encoding, DatabaseName, Schema;
  int Port = 0;
  QChar Quote;
};

enum TTunnelCommand { tcDbOrTest, tcTables, tcCustomView };

// "dbtype=...&host=...&...&cmd=..." for the command.
QString TunnelQuery(const TTunnelRequest& R, TTunnelCommand Command);
// The body of the custom-view request.
QString TunnelViewBody(const QString& ViewName, const QString& Sql);

// One request. The transport is chosen by the registry value "UseXMLHTTP" under
// HKEY_LOCAL_MACHINE\RegPath (true when missing): the XMLHTTP way takes the reply of any
// HTTP status, the HTTP client way fails on an error status. Beside it "AllowPlainHTTP" lets
// plain HTTP go beyond the loopback, and "ConnectTimeout", "LowSpeedLimit", "LowSpeedTime" and
// "Timeout" (seconds, bytes per second; a text or DWORD) bound the wait for a server that does
// not answer or drips. A redirect is followed only to the same scheme and under the same rules
// as the first address. A registry value of the wrong type raises. Failures come back in Error
// (never holding the address or its query); Reply is the reply text, trimmed.
struct THttpReply {
  QString Reply;
  QString Error;
};
THttpReply TunnelHttp(const QString& Url, const QString& RegPath, const QString* PostBody = nullptr);
