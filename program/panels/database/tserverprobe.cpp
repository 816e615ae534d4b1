/*
 * Opens a short-lived TCP connection and waits in a local event loop until one of three handlers
 * ends it: the first bytes from the server, a socket error, or the timer. Only the timer fills the
 * error text and leaves answered false, so a socket error also returns an empty string.
 */
#include "program/panels/database/tserverprobe.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

QString ProbeServer(const QString& AKind, const QString& AHost, int APort, int ATimeoutMs) {
  const bool pg = AKind.compare("PostgreSQL", Qt::CaseInsensitive) == 0;
  const bool mysql = AKind.compare("MySQL", Qt::CaseInsensitive) == 0;
  const QString host = AHost.trimmed();
  if ((!pg && !mysql) || host.isEmpty() || host.startsWith('/')) return QString();
  // A port of 0 or below takes the default: PostgreSQL with APort 0 goes to 5432, MySQL to 3306.
  const int port = APort > 0 ? APort : pg ? 5432 : 3306;

  QTcpSocket socket;
  QEventLoop loop;
  QTimer timer;
  timer.setSingleShot(true);
  QString error;
  bool answered = false;
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    error = QStringLiteral("the server at %1:%2 does not answer within %3 seconds")
                .arg(host)
                .arg(port)
                .arg(ATimeoutMs / 1000.0, 0, 'g', 3);
    loop.quit();
  });
  QObject::connect(&socket, &QTcpSocket::connected, &loop, [&] {
    // A PostgreSQL server answers an SSL request with one byte; a MySQL server greets first.
    if (pg) socket.write(QByteArray::fromHex("0000000804d2162f"));
  });
  QObject::connect(&socket, &QTcpSocket::readyRead, &loop, [&] {
    answered = true;
    loop.quit();
  });
  QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, [&] {
    // Refused or unknown: the driver's own message says it better.
    answered = true;
    loop.quit();
  });
  // Started before the connect, so one limit covers name lookup, connection and first reply
  // together.
  timer.start(ATimeoutMs);
  socket.connectToHost(host, quint16(port));
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  socket.abort();
  return answered ? QString() : error;
}
