#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

namespace testsupport {

namespace {
QString Env(const char* name) { return qEnvironmentVariable(name); }

ServerFacts Facts(const char* prefix) {
  ServerFacts f;
  const QString p = QString::fromLatin1(prefix);
  f.host = Env((p + "_HOST").toLatin1().constData());
  f.port = Env((p + "_PORT").toLatin1().constData()).toInt();
  f.user = Env((p + "_USER").toLatin1().constData());
  f.password = Env((p + "_PASSWORD").toLatin1().constData());
  f.database = Env((p + "_DATABASE").toLatin1().constData());
  f.available = !f.host.isEmpty() && f.port > 0;
  return f;
}
}  // namespace

QString SourceDir() { return QStringLiteral(CORVANE_SOURCE_DIR); }
QString BinaryDir() { return QStringLiteral(CORVANE_BINARY_DIR); }
QString Fixture(const QString& name) { return SourceDir() + "/tests/fixtures/" + name; }

void PrepareProcess() {
  static QTemporaryDir registryDir;  // lives until the process ends
  if (qEnvironmentVariableIsEmpty("CORVANE_REGISTRY_DIR")) {
    qputenv("CORVANE_REGISTRY_DIR", registryDir.path().toUtf8());
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

bool InCI() {
  const QString ci = Env("CI").toLower();
  return ci == "true" || ci == "1";
}

ServerFacts PostgreSQL() { return Facts("CORVANE_TEST_PG"); }
ServerFacts MariaDB() { return Facts("CORVANE_TEST_MYSQL"); }
QString OdbcSysIni() { return Env("ODBCSYSINI"); }

}  // namespace testsupport
