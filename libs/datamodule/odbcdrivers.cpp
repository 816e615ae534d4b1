#include "libs/datamodule/odbcdrivers.h"

#include <sql.h>
#include <sqlext.h>

QStringList OdbcDriverNames() {
  QStringList names;
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return names;
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLCHAR desc[512];
  SQLCHAR attrs[2048];
  SQLSMALLINT descLen = 0, attrsLen = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  while (SQL_SUCCEEDED(SQLDrivers(env, direction, desc, sizeof desc, &descLen, attrs, sizeof attrs,
                                  &attrsLen))) {
    names << QString::fromUtf8(reinterpret_cast<const char*>(desc));
    direction = SQL_FETCH_NEXT;
  }
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return names;
}

QString FindOdbcDriver(const QString& Part) { return FindOdbcDriver(Part, OdbcDriverNames()); }

QString FindOdbcDriver(const QString& Part, const QStringList& Names) {
  for (const QString& name : Names) {
    if (name.contains(Part, Qt::CaseInsensitive)) return name;
  }
  return {};
}

QString OdbcBraced(const QString& Value) {
  QString v = Value;
  v.replace("}", "}}");
  return "{" + v + "}";
}

namespace {

// Every data source the driver manager lists (user sources first) with its driver's name.
QList<QPair<QString, QString>> DataSourcesWithDrivers() {
  QList<QPair<QString, QString>> sources;
  SQLHENV env = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return sources;
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
  SQLCHAR desc[512];
  SQLSMALLINT nameLen = 0, descLen = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLen, desc, sizeof desc, &descLen))) {
    sources.append({QString::fromUtf8(reinterpret_cast<const char*>(name)),
                    QString::fromUtf8(reinterpret_cast<const char*>(desc))});
    direction = SQL_FETCH_NEXT;
  }
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return sources;
}

}  // namespace

QStringList OdbcDataSources() {
  QStringList names;
  for (const auto& [dsn, driver] : DataSourcesWithDrivers())
    if (!names.contains(dsn, Qt::CaseInsensitive)) names << dsn;
  names.sort(Qt::CaseInsensitive);
  return names;
}

QString OdbcDataSourceDriver(const QString& Dsn) {
  // The user's source comes first and hides a system one of the same name.
  for (const auto& [dsn, driver] : DataSourcesWithDrivers())
    if (dsn.compare(Dsn, Qt::CaseInsensitive) == 0) return driver;
  return QString();
}

QString QodbcConnectionString(const QString& OdbcString) {
  // Qt's ODBC driver takes a string as a whole only when it names a DRIVER or SERVER; any
  // other text it treats as a bare data source name and writes "DSN=" in front.
  if (OdbcString.contains("DRIVER=", Qt::CaseInsensitive) || OdbcString.contains("SERVER=", Qt::CaseInsensitive))
    return OdbcString;
  QString dsn;
  for (const auto& [key, value] : SplitConnectionString(OdbcString))
    if (key.compare("DSN", Qt::CaseInsensitive) == 0) dsn = value;
  if (dsn.isEmpty()) return OdbcString;
  const QString driver = OdbcDataSourceDriver(dsn);
  return driver.isEmpty() ? OdbcString : "DRIVER=" + OdbcBraced(driver) + ";" + OdbcString;
}
