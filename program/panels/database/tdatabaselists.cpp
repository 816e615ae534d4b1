/*
 * Supplies the connection fields with their choices: database names through the component, schema
 * names through a direct query, and the ODBC configuration files. The component reports failure
 * through an error text, while the schema query throws.
 */
#include "program/panels/database/tdatabaselists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlError>
#include <QRegularExpression>

#include "libs/datamodule/odbcdrivers.h"
#include "libs/datamodule/tdmunidac.h"
#include "libs/platform/shell/shellroutines.h"
#include "projectmodel/api/tzkclient.h"

namespace {

// Each underscore in LIKE matches one character, so the pattern drops names with at least two
// characters after "db": db_owner goes, dbo stays.
const char* const kSqlServerSchemas =
    "SELECT name FROM sys.schemas WHERE name NOT IN ('INFORMATION_SCHEMA', 'sys') AND name NOT LIKE 'db__%' "
    "ORDER BY name";
// The regular expression leaves out the system schemas, such as pg_catalog.
const char* const kPostgreSqlSchemas =
    "SELECT n.nspname FROM pg_namespace n WHERE n.nspname <> 'information_schema' and n.nspname !~ E'^pg_' ORDER "
    "BY n.nspname";
const char* const kOracleSchemas =
    "SELECT USERNAME FROM SYS.ALL_USERS WHERE USERNAME NOT IN ('SYS','SYSTEM','DBSNMP','OUTLN') ORDER BY 1";

}  // namespace

// An unknown type leaves both results empty. Oracle gets no default port, so a blank one stays
// blank.
void DatabaseListProvider(const QString& AType, const QString& APort, QString& AProvider, QString& AOutPort) {
  const QString port = APort.trimmed();
  AProvider.clear();
  AOutPort.clear();
  if (AType == "MySQL") {
    AProvider = "MySQL";
    AOutPort = port.isEmpty() ? "3306" : port;
  } else if (AType == "PostgreSQL") {
    AProvider = "PostgreSQL";
    AOutPort = port.isEmpty() ? "5432" : port;
  } else if (AType == "Oracle") {
    AProvider = "Oracle";
    AOutPort = port;
  } else if (AType == "Microsoft SQL Server") {
    AProvider = "SQL Server";
    AOutPort = port.isEmpty() ? "1433" : port;
  }
}

QStringList DatabaseNames(const TZK& AModel, const TConnectionFields& F, QString& AError) {
  QString provider, port;
  DatabaseListProvider(F.Type, F.Port, provider, port);
  const QString text =
      AModel.GetDatabaseNames(provider, F.Server.trimmed(), port, F.User.trimmed(), F.Password.trimmed(), QString(),
                              QString(), QString(), QString());
  AError = AModel.LastError();
  // The error text decides, not the list: an empty list without an error means no names were
  // returned.
  if (!AError.isEmpty()) return {};
  QStringList names = text.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
  return names;
}

// In direct mode, server db1 with a blank port and name ORCL gives db1:1521:sn=ORCL; a name
// starting with sid= or sn= is kept as it is. Otherwise the trimmed name alone is used.
QString OracleServer(const TConnectionFields& F) {
  QString server = F.OracleName.trimmed();
  if (F.OracleDirect) {
    const QString port = F.Port.trimmed().isEmpty() ? QStringLiteral("1521") : F.Port.trimmed();
    const QString name = server.startsWith("sid=", Qt::CaseInsensitive) || server.startsWith("sn=", Qt::CaseInsensitive)
                             ? server
                             : "sn=" + server;
    server = F.Server + ":" + port + ":" + name;
  }
  return server;
}

// An unsupported type returns an empty list without opening a connection.
QStringList SchemaNames(TdmUniDac& ADm, const TConnectionFields& F, bool ADialog, QStringList* APartial) {
  QStringList names;
  const char* statement = nullptr;
  try {
    if (F.Type.contains("Microsoft SQL Server", Qt::CaseInsensitive)) {
      ADm.Open("SQL Server", F.Server, F.Port, F.User, F.Password, F.Database);
      statement = kSqlServerSchemas;
    } else if (F.Type == "PostgreSQL") {
      ADm.Open("PostgreSQL", F.Server, F.Port, F.User, F.Password, F.Database);
      statement = kPostgreSqlSchemas;
    } else if (F.Type == "Oracle") {
      ADm.Open("Oracle", ADialog ? F.OracleName : OracleServer(F), QString(), F.User, F.Password, QString());
      statement = kOracleSchemas;
    } else {
      return names;
    }
    // Handle and query end with the try block, so neither is alive when Close runs.
    QSqlDatabase db = ADm.UniConnection1();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QLatin1String(statement))) throw EDatabaseError(q.lastError().text().trimmed());
    while (q.next()) {
      names << q.value(0).toString();
      // Updated after every row, so the caller keeps the names already read if a later step
      // throws.
      if (APartial) *APartial = names;
    }
  } catch (...) {
    ADm.Close();
    throw;
  }
  ADm.Close();
  return names;
}

QString UserOdbcIni() {
  const QString env = qEnvironmentVariable("ODBCINI");
  if (!env.isEmpty()) return env;
  return QDir::homePath() + "/.odbc.ini";
}

QString SystemOdbcIni() {
  // ODBCSYSINI names a directory, whereas ODBCINI names the file itself.
  const QString dir = qEnvironmentVariable("ODBCSYSINI");
  return (dir.isEmpty() ? QStringLiteral("/etc") : dir) + "/odbc.ini";
}

bool OpenOdbcAdministrator(QString& AError) {
  const QString path = UserOdbcIni();
  if (!QFileInfo::exists(path)) {
    // A missing file is created empty so that there is something to open; an existing one keeps
    // its content and permissions.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
      AError = QStringLiteral("Cannot create %1: %2").arg(path, f.errorString());
      return false;
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);  // it may hold passwords
  }
  if (!ShellOpen(path)) {
    AError = QStringLiteral("No application opens %1.").arg(path);
    return false;
  }
  return true;
}
