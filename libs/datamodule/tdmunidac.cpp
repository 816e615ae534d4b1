/*
 * Opens, checks and closes two independent Qt SQL connections: a main one, chosen by provider
 * name, and a second one described by an ADO connection string. Open closes both, picks the
 * provider's method, and that method checks its input, registers the connection through
 * NewConnection, opens it and tests the result. A failure before registration simply throws; a
 * later one on the main connection goes through FailUni, which unregisters it first. The handle
 * accessors expose the native client handle behind an open connection, and the version queries and
 * the encryption checks are built on them. Because Open also drops the ADO connection, OpenAdo has
 * to come after it.
 */
#include "libs/datamodule/tdmunidac.h"

#include "libs/datamodule/odbcdrivers.h"

#include <libpq-fe.h>
#include <mysql.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <atomic>

namespace {

// Shared by all instances, so that each gets connection names of its own in Qt's process-wide
// registry; atomic, so two constructors running at once cannot draw the same number.
std::atomic<int> GConnectionCounter{0};

// The driver's handle, when the variant holds the pointer type under one of its names.
template <typename T>
T HandleOf(const QSqlDatabase& Db, std::initializer_list<const char*> TypeNames) {
  // Null is the answer for a closed connection and for another driver's handle alike, so callers
  // can probe one handle type after another.
  if (!Db.isValid() || !Db.isOpen() || !Db.driver()) return nullptr;
  const QVariant v = Db.driver()->handle();
  if (!v.isValid()) return nullptr;
  bool known = false;
  // The variant's type name is compared as text because the cast below is unchecked: reading the
  // storage as T is valid only when the driver really put that pointer type there.
  for (const char* n : TypeNames) known = known || qstrcmp(v.typeName(), n) == 0;
  if (!known) return nullptr;
  return *static_cast<T const*>(v.constData());
}

// "host:port" for messages; the port only when one was given.
QString Where(const QString& Server, int Port) {
  QString host = Server.isEmpty() ? QStringLiteral("localhost") : Server;
  return Port > 0 ? host + ":" + QString::number(Port) : host;
}

// A libpq connection value: single quotes, backslash and quote escaped.
QString PgValue(const QString& v) {
  QString s = v;
  // Backslashes are doubled first; in the other order the backslash added before a quote would be
  // doubled too and the quote would end the value. So a'b\c becomes 'a\'b\\c'.
  s.replace("\\", "\\\\").replace("'", "\\'");
  return "'" + s + "'";
}

// A quoted PostgreSQL identifier: quotes inside are doubled, so a"b becomes "a""b". Quoting also
// keeps letter case, which the server would otherwise fold to lower case.
QString PgIdent(const QString& v) {
  QString s = v;
  s.replace("\"", "\"\"");
  return "\"" + s + "\"";
}

QString PgSslMode(const QString& Mode, bool* Ok) {
  *Ok = true;
  // Case, hyphens and underscores are dropped before comparing, so "Verify_CA", "verify-ca" and
  // "VerifyCA" all give libpq's "verify-ca". Anything unknown clears Ok, and the caller must not
  // use the empty result.
  const QString m = Mode.trimmed().toLower().remove('-').remove('_');
  if (m == "disable") return "disable";
  if (m == "allow") return "allow";
  if (m == "prefer") return "prefer";
  if (m == "require") return "require";
  if (m == "verifyca") return "verify-ca";
  if (m == "verifyfull") return "verify-full";
  *Ok = false;
  return {};
}

// Reads one text property of an ODBC connection. A null handle or a failed call gives an empty
// string, so the version queries need no check of their own.
QString OdbcInfo(void* Dbc, SQLUSMALLINT What) {
  if (!Dbc) return {};
  SQLCHAR buf[256];
  SQLSMALLINT len = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(static_cast<SQLHDBC>(Dbc), What, buf, sizeof buf, &len))) return {};
  return QString::fromUtf8(reinterpret_cast<const char*>(buf));
}

}  // namespace

// key=value parts of an ADO connection string; values may be in double quotes.
QList<QPair<QString, QString>> SplitConnectionString(const QString& s) {
  // Scans left to right with i at the start of a part. For example, A="x;y""z";B= 1 gives A with
  // x;y"z and B with 1: the first semicolon is inside quotes and stays data.
  QList<QPair<QString, QString>> parts;
  int i = 0;
  const int n = s.size();
  while (i < n) {
    int eq = s.indexOf('=', i);
    if (eq < 0) {
      // Trailing text without "=" is kept as a key with a null value, which OdbcFromAdo uses to
      // pass it on without adding an equals sign.
      const QString rest = s.mid(i).trimmed();
      if (!rest.isEmpty()) parts.append({rest, QString()});
      break;
    }
    const QString key = s.mid(i, eq - i).trimmed();
    int j = eq + 1;
    while (j < n && s[j] == ' ') ++j;
    QString value;
    if (j < n && (s[j] == '"' || s[j] == '\'' || s[j] == '{')) {
      // Quotes close with themselves, a brace with its counterpart. An opening brace inside the
      // value is plain text, since nesting is not counted.
      const QChar close = s[j] == '{' ? QChar('}') : s[j];
      ++j;
      while (j < n) {
        if (s[j] == close) {
          // A doubled closing character stands for one literal character, so both are consumed and
          // the scan goes on; a single one ends the value. Without a closing character the value
          // runs to the end of the string.
          if (j + 1 < n && s[j + 1] == close) {
            value += close;
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += s[j++];
      }
      while (j < n && s[j] != ';') ++j;
    } else {
      const int semi = s.indexOf(';', j);
      const int end = semi < 0 ? n : semi;
      value = s.mid(j, end - j).trimmed();
      j = end;
    }
    if (!key.isEmpty()) parts.append({key, value});
    // j stands on the semicolon or at the end of the string, so this either starts the next part
    // or ends the loop.
    i = j + 1;
  }
  return parts;
}

namespace {

// Drivers parse their own connection strings and not all of them know braces: a value goes
// in braces only where it must.
QString OdbcValue(const QString& v) {
  // Braces are needed for a semicolon, for braces themselves and for blanks at either end, which a
  // parser might trim. So "abc" stays as it is, "a;b" becomes "{a;b}" and "p}q" becomes "{p}}q}".
  return v.contains(';') || v.contains('{') || v.contains('}') || v != v.trimmed() ? OdbcBraced(v) : v;
}

// The port of a server connection (-1: the driver's default), and how messages name its
// database. A malformed port is refused, as is a driver's HTTP tunnel: libpq and MariaDB
// Connector/C have none, and the tunnel protocols of other drivers are their makers' own.
int ServerPort(const char* Kind, int DefaultPort, const QString& Server, const QString& Port,
               const QString& Database, const QString& HttpUrl, QString* What) {
  // The port stays -1 when none is given, which tells Qt to use the driver's default; DefaultPort
  // appears in messages only. What is filled in before either check, so both errors can name the
  // database.
  bool portOk = true;
  const int port = TdmUniDac::ParsePort(Port, -1, &portOk);
  *What = QStringLiteral("%1 database \"%2\" on %3")
              .arg(QLatin1String(Kind), Database, Where(Server, port > 0 ? port : DefaultPort));
  if (!portOk) {
    throw EDatabaseError(QStringLiteral("Cannot open the %1: the port \"%2\" is not a port number")
                             .arg(*What, Port));
  }
  if (!HttpUrl.isEmpty()) {
    throw EDatabaseError(
        QStringLiteral("Cannot open the %1: a database driver's own HTTP tunnel is not available here (the "
                       "MySQL and PostgreSQL client libraries connect only directly); connect directly, or through "
                       "a tunnel script")
            .arg(*What));
  }
  return port;
}

// Only stores the settings, which take effect at the next open(). The options are joined with
// semicolons, the separator Qt splits them at, so each entry must be free of semicolons; the
// callers refuse such values beforehand.
void SetServer(QSqlDatabase& Db, const QString& Server, int Port, const QString& Username,
               const QString& Password, const QString& Database, const QStringList& Options) {
  Db.setHostName(Server);
  Db.setPort(Port);
  Db.setUserName(Username);
  Db.setPassword(Password);
  Db.setDatabaseName(Database);
  Db.setConnectOptions(Options.join(';'));
}

}  // namespace

TdmUniDac::TdmUniDac() {
  // One number serves both names, for example corv_dm_uni_1 and corv_dm_ado_1, so the two
  // connections of an instance never collide.
  const int id = ++GConnectionCounter;
  FUniName = QStringLiteral("corv_dm_uni_%1").arg(id);
  FAdoName = QStringLiteral("corv_dm_ado_%1").arg(id);
}

// Unregisters both connections; they live in Qt's global registry under their names and would
// otherwise outlast the object.
TdmUniDac::~TdmUniDac() { Close(); }

// Tells "no port given" from "not a port". Empty text, zero and negative numbers return Default
// with Ok true; blanks around the digits, other characters, a lone minus and numbers above 65535
// return Default with Ok false. So "5432" gives 5432, "-1" gives Default, and "70000" is refused.
int TdmUniDac::ParsePort(const QString& Port, int Default, bool* Ok) {
  *Ok = true;
  const QString p = Port.trimmed();
  if (p.isEmpty()) return Default;
  if (p != Port) {  // blanks around digits are no port
    *Ok = false;
    return Default;
  }
  int start = p.startsWith('-') ? 1 : 0;
  // A lone "-" has no digits, and the digit loop below would let it pass as a negative number.
  if (start == p.size()) {
    *Ok = false;
    return Default;
  }
  for (int i = start; i < p.size(); ++i) {
    if (p[i] < '0' || p[i] > '9') {
      *Ok = false;
      return Default;
    }
  }
  if (start == 1) return Default;  // negative: the driver's default
  bool ok = false;
  // More than ten characters are refused unconverted, because ok is then still false. Ten digits
  // always fit a qlonglong, so the range test sees the true value.
  const qlonglong v = p.size() > 10 ? -1 : p.toLongLong(&ok);
  if (!ok || v > 65535) {
    *Ok = false;
    return Default;
  }
  return v <= 0 ? Default : int(v);
}

// Asks the connection itself each time instead of keeping a flag, so a closed or unregistered
// connection gives false.
bool TdmUniDac::Connected() const { return FUni.isValid() && FUni.isOpen(); }
bool TdmUniDac::AdoConnected() const { return FAdo.isValid() && FAdo.isOpen(); }

// Registers a connection under this object's fixed name without opening it. The driver is checked
// first so that a missing plugin gets a clear message. The name must be free at this point, which
// the Close at the start of Open ensures.
QSqlDatabase TdmUniDac::NewConnection(const QString& Driver, const QString& What) {
  if (!QSqlDatabase::isDriverAvailable(Driver)) {
    throw EDatabaseError(QStringLiteral("Cannot open the %1: the Qt SQL driver %2 is not installed")
                             .arg(What, Driver));
  }
  FUni = QSqlDatabase::addDatabase(Driver, FUniName);
  return FUni;
}

// Always throws, so code after a call to it runs only on success. Callers pass the reason as
// finished text, since the connection's last error is gone once it is closed here.
void TdmUniDac::FailUni(const QString& What, const QString& Reason) {
  if (FUni.isValid()) FUni.close();
  // Qt wants no QSqlDatabase copy or query left on a connection when it is removed, so the member
  // is emptied before removeDatabase.
  FUni = QSqlDatabase();
  if (QSqlDatabase::contains(FUniName)) QSqlDatabase::removeDatabase(FUniName);
  FProvider.clear();
  throw EDatabaseError(QStringLiteral("Cannot open the %1: %2").arg(What, Reason.trimmed()));
}

// Can be called repeatedly and with nothing open: each step checks for something to close or
// remove. For both connections the order is close, drop the member, then remove the name.
void TdmUniDac::Close() {
  if (FUni.isValid()) FUni.close();
  FUni = QSqlDatabase();
  if (QSqlDatabase::contains(FUniName)) QSqlDatabase::removeDatabase(FUniName);
  if (FAdo.isValid()) FAdo.close();
  FAdo = QSqlDatabase();
  if (QSqlDatabase::contains(FAdoName)) QSqlDatabase::removeDatabase(FAdoName);
  FProvider.clear();
}

void TdmUniDac::Open(const QString& ProviderName, const QString& Server, const QString& Port,
                     const QString& Username, const QString& Password, const QString& Database,
                     const QString& Schema, const QString& SslCaCert, const QString& SslCert,
                     const QString& SslCipherList, const QString& SslKey, const QString& SslMode,
                     const QString& ClientLibrary, const QString& EncryptionAlgorithm,
                     const QString& EncryptionKey) {
  // The old connections go before the new settings are looked at, so a failed Open leaves the
  // object closed, not on its previous database.
  Close();
  // Provider names are matched exactly, letter case included; "postgresql" ends in the
  // unknown-provider error.
  if (ProviderName == "PostgreSQL") {
    OpenPostgreSQL(Server, Port, Username, Password, Database, Schema, SslCaCert, SslCert,
                   SslCipherList, SslKey, SslMode);
  } else if (ProviderName == "MySQL") {
    OpenMySQL(Server, Port, Username, Password, Database, SslCaCert, SslCert, SslCipherList,
              SslKey);
  } else if (ProviderName == "SQLite") {
    OpenSQLite(Database, ClientLibrary);
  } else if (ProviderName == "SQL Server") {
    OpenSqlServer(Server, Port, Username, Password, Database);
  } else if (ProviderName == "Oracle") {
    OpenOracle(Server, Username, Password, Schema);
  } else {
    throw EDatabaseError(
        QStringLiteral("Cannot open the database: unknown provider \"%1\"").arg(ProviderName));
  }
  (void)EncryptionAlgorithm;
  (void)EncryptionKey;
  // Set last: the methods above throw on failure, so a provider name is recorded only for a
  // connection that opened and passed its checks.
  FProvider = ProviderName;
}

void TdmUniDac::OpenPostgreSQL(const QString& Server, const QString& Port,
                               const QString& Username, const QString& Password,
                               const QString& Database, const QString& Schema,
                               const QString& SslCaCert, const QString& SslCert,
                               const QString& SslCipherList, const QString& SslKey,
                               const QString& SslMode) {
  QString what;
  const int port = ServerPort("PostgreSQL", 5432, Server, Port, Database, HttpUrl, &what);
  QStringList opts;
  // Empty values are left out, so libpq keeps its own default for that option.
  const auto addOpt = [&](const char* key, const QString& value) {
    if (value.isEmpty()) return;
    // QtSql turns ";" into a separator, so such a value cannot be passed intact.
    if (value.contains(';')) {
      throw EDatabaseError(QStringLiteral("Cannot open the %1: the option %2 contains \";\"")
                               .arg(what, QLatin1String(key)));
    }
    opts << QLatin1String(key) + "=" + PgValue(value);
  };
  addOpt("sslrootcert", SslCaCert);
  addOpt("sslcert", SslCert);
  addOpt("sslkey", SslKey);
  // Any one SSL setting, even a cipher list alone, makes encryption a requirement, which is
  // checked again once the connection is up.
  const bool anySsl = !SslCaCert.isEmpty() || !SslCert.isEmpty() || !SslKey.isEmpty() ||
                      !SslCipherList.isEmpty();
  if (!SslMode.trimmed().isEmpty()) {
    bool ok = false;
    const QString mode = PgSslMode(SslMode, &ok);
    if (!ok) {
      throw EDatabaseError(
          QStringLiteral("Cannot open the %1: unknown SSL mode \"%2\"").arg(what, SslMode));
    }
    opts << "sslmode=" + mode;
  } else if (anySsl) {
    opts << "sslmode=require";  // TLS whenever an SSL option is given
  }
  opts << "connect_timeout=15";

  NewConnection("QPSQL", "PostgreSQL database \"" + Database + "\"");
  // A reference, not a copy: a copy still alive here would count as a use of the connection when
  // FailUni removes it.
  QSqlDatabase& db = FUni;
  SetServer(db, Server, port, Username, Password, Database, opts);
  if (!db.open()) FailUni(what, db.lastError().driverText() + ": " + db.lastError().databaseText());

  PGconn* conn = PgConnection();
  if (!conn) FailUni(what, "the driver gives no connection handle");
  // A mode such as "prefer" may fall back to plain text: TLS whenever an SSL option is given.
  if (anySsl && !PQsslInUse(conn)) {
    FailUni(what, "SSL options were given but the connection is not encrypted");
  }
  // A blank schema means public. Otherwise the text is a comma-separated list whose names are
  // trimmed and quoted one by one, so "sales, Old" becomes "sales", "Old" and the server searches
  // them in that order.
  const QString schema = Schema.trimmed().isEmpty() ? QStringLiteral("public") : Schema;
  QStringList path;
  for (const QString& part : schema.split(',')) {
    if (!part.trimmed().isEmpty()) path << PgIdent(part.trimmed());
  }
  const QByteArray value = path.join(", ").toUtf8();
  const char* values[1] = {value.constData()};
  // The path is sent as a bound parameter, so it never becomes part of the SQL text; the final
  // false makes the setting last for the session and not just the transaction. The byte array
  // behind values must stay alive during the call.
  PGresult* r = PQexecParams(conn, "SELECT pg_catalog.set_config('search_path', $1, false)", 1,
                             nullptr, values, nullptr, nullptr, 0);
  const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
  // The message is copied out first because PQclear frees the memory it points to.
  const QString err = QString::fromUtf8(PQresultErrorMessage(r));
  PQclear(r);
  if (!ok) FailUni(what, "the schema cannot be set: " + err);
}

void TdmUniDac::OpenMySQL(const QString& Server, const QString& Port, const QString& Username,
                          const QString& Password, const QString& Database,
                          const QString& SslCaCert, const QString& SslCert,
                          const QString& SslCipherList, const QString& SslKey) {
  QString what;
  const int port = ServerPort("MySQL", 3306, Server, Port, Database, HttpUrl, &what);
  QStringList opts;
  const auto addOpt = [&](const char* key, const QString& value) {
    if (value.isEmpty()) return;
    // QtSql splits options at ";" and collapses blanks: refuse what it would change.
    if (value.contains(';') || value.simplified() != value) {
      throw EDatabaseError(
          QStringLiteral("Cannot open the %1: the option %2 cannot be passed to the driver")
              .arg(what, QLatin1String(key)));
    }
    opts << QLatin1String(key) + "=" + value;
  };
  addOpt("SSL_CA", SslCaCert);
  addOpt("SSL_CERT", SslCert);
  addOpt("SSL_KEY", SslKey);
  addOpt("SSL_CIPHER", SslCipherList);
  // Must be read before the timeout is added: at this point the list holds SSL settings only, so a
  // non-empty list means TLS was asked for.
  const bool tls = !opts.isEmpty();
  if (tls) opts << "CLIENT_SSL";
  opts << "MYSQL_OPT_CONNECT_TIMEOUT=15";

  NewConnection("QMYSQL", "MySQL database \"" + Database + "\"");
  QSqlDatabase& db = FUni;
  SetServer(db, Server, port, Username, Password, Database, opts);
  if (!db.open()) FailUni(what, db.lastError().databaseText());
  MYSQL* h = MySqlConnection();
  if (!h) FailUni(what, "the driver gives no connection handle");
  // MySQL returns no cipher name for an unencrypted connection. Asking for CLIENT_SSL is therefore
  // confirmed on the live connection, not assumed.
  if (tls && !mysql_get_ssl_cipher(h)) {
    FailUni(what, "SSL options were given but the connection is not encrypted");
  }
}

void TdmUniDac::OpenSQLite(const QString& Database, const QString& ClientLibrary) {
  const QString what = QStringLiteral("SQLite database \"%1\"").arg(Database);
  // A client library is refused only if the file is really there; a path to nothing is ignored and
  // the database opens as a plain one.
  if (!ClientLibrary.isEmpty() && QFileInfo::exists(ClientLibrary)) {
    throw EDatabaseError(QStringLiteral("Cannot open the %1: an encryption client library is not "
                                        "available here")
                             .arg(what));
  }
  const QFileInfo fi(Database);
  if (Database.isEmpty() || !fi.exists() || !fi.isFile()) {
    throw EDatabaseError(QStringLiteral("Cannot open the %1: the file does not exist").arg(what));
  }
  // The path goes into a URI, so characters such as "?", "#" and "%" are percent-encoded or they
  // would end the path or change it; slashes stay. For example, /tmp/a?b.db becomes
  // file:/tmp/a%3Fb.db?mode=rw. QSQLITE_OPEN_URI is what makes SQLite read the name this way.
  NewConnection("QSQLITE", what);
  QSqlDatabase& db = FUni;
  // mode=rw opens for reading and writing but never creates the file.
  db.setDatabaseName("file:" + QString::fromLatin1(QUrl::toPercentEncoding(
                                   fi.absoluteFilePath(), "/")) +
                     "?mode=rw");
  db.setConnectOptions("QSQLITE_OPEN_URI");
  if (!db.open()) FailUni(what, db.lastError().driverText() + ": " + db.lastError().databaseText());
  QSqlQuery q(db);
  // SQLite does not read the file when opening it, so a file that is no database would pass until
  // the first query. This one forces that read now.
  if (!q.exec("SELECT count(*) FROM sqlite_master")) {
    const QString err = q.lastError().databaseText();
    // The query still holds the connection and must let go before FailUni removes it; its error
    // text is saved first.
    q = QSqlQuery();
    FailUni(what, err);
  }
}

void TdmUniDac::OpenSqlServer(const QString& Server, const QString& Port,
                              const QString& Username, const QString& Password,
                              const QString& Database) {
  bool portOk = true;
  // Unlike the MySQL and PostgreSQL cases, the real default 1433 is filled in here, because the
  // port is written into the connection string.
  const int port = ParsePort(Port, 1433, &portOk);
  const QString what =
      QStringLiteral("SQL Server database \"%1\" on %2").arg(Database, Where(Server, port));
  if (!portOk) {
    throw EDatabaseError(QStringLiteral("Cannot open the %1: the port \"%2\" is not a port number")
                             .arg(what, Port));
  }
  const QString driver = FindOdbcDriver("FreeTDS");
  if (driver.isEmpty()) {
    throw EDatabaseError(
        QStringLiteral("Cannot open the %1: the FreeTDS ODBC driver is not installed").arg(what));
  }
  // The whole ODBC string takes the place of the database name, so user and password travel inside
  // it and are not set on the connection separately.
  const QString cs = SqlServerConnectionString(driver, Server, port, Username, Password, Database);
  NewConnection("QODBC", what);
  QSqlDatabase& db = FUni;
  db.setDatabaseName(cs);
  db.setConnectOptions("SQL_ATTR_LOGIN_TIMEOUT=15");
  if (!db.open()) FailUni(what, db.lastError().databaseText());
}

void TdmUniDac::OpenOracle(const QString& Server, const QString& Username,
                           const QString& Password, const QString& Schema) {
  const QString what = QStringLiteral("Oracle database \"%1\"").arg(Server);
  // The first installed driver with "Oracle" anywhere in its name is taken, whatever the letter
  // case.
  const QString driver = FindOdbcDriver("Oracle");
  if (driver.isEmpty()) {
    throw EDatabaseError(
        QStringLiteral("Cannot open the %1: no Oracle ODBC driver is installed").arg(what));
  }
  const QString cs = OracleConnectionString(driver, Server, Username, Password);
  NewConnection("QODBC", what);
  QSqlDatabase& db = FUni;
  db.setDatabaseName(cs);
  if (!db.open()) FailUni(what, db.lastError().databaseText());
  if (!Schema.trimmed().isEmpty()) {
    QString s = Schema;
    // ALTER SESSION takes no bound parameter, so the name is quoted with inner quotes doubled.
    // Quoting makes it case-sensitive: the schema must be written as Oracle stores it, usually in
    // capitals.
    s.replace("\"", "\"\"");
    QSqlQuery q(db);
    if (!q.exec("ALTER SESSION SET CURRENT_SCHEMA = \"" + s + "\"")) {
      const QString err = q.lastError().databaseText();
      q = QSqlQuery();
      FailUni(what, "the schema cannot be set: " + err);
    }
  }
}

QString TdmUniDac::SqlServerConnectionString(const QString& Driver, const QString& Server,
                                             int Port, const QString& Username,
                                             const QString& Password, const QString& Database) {
  QString cs = "DRIVER=" + OdbcBraced(Driver) + ";SERVER=" + OdbcBraced(Server);
  // A backslash marks a named instance, as in host\SQL1, whose port is found by its name, so no
  // port is given.
  if (!Server.contains('\\')) cs += ";PORT=" + QString::number(Port);
  if (!Database.isEmpty()) cs += ";DATABASE=" + OdbcBraced(Database);
  // Without a user name the login is left to the system's integrated authentication, and the
  // password is not used.
  if (Username.isEmpty()) {
    cs += ";Trusted_Connection=Yes";
  } else {
    cs += ";UID=" + OdbcBraced(Username) + ";PWD=" + OdbcBraced(Password);
  }
  cs += ";ClientCharset=UTF-8";
  return cs;
}

QString TdmUniDac::OracleConnectionString(const QString& Driver, const QString& Server,
                                          const QString& Username, const QString& Password) {
  // A server without ":" is a TNS name and goes to the driver as it stands. With ":" it is a
  // direct connection, host:port:service, where the service is "sn=NAME" (a service name),
  // "sid=NAME" (an instance) or a bare NAME (taken as a service name).
  QString dbq = Server;
  // Splitting from the right keeps colons within the host intact. "db1:1521:sid=ORCL" gives db1,
  // 1521 and ORCL, and "[::1]:1521:XE" gives the host [::1].
  const qsizetype last = Server.lastIndexOf(':');
  if (last >= 0) {
    // The guard matters when the only colon comes first: a start position of -1 would make
    // lastIndexOf search from the end again. With fewer than two colons host and port stay empty,
    // and the pattern check below refuses them.
    const qsizetype first = last > 0 ? Server.lastIndexOf(':', last - 1) : -1;
    const QString host = first > 0 ? Server.left(first) : QString();
    const QString port = first > 0 ? Server.mid(first + 1, last - first - 1) : QString();
    QString name = Server.mid(last + 1);
    bool sid = false;
    if (name.startsWith("sid=", Qt::CaseInsensitive)) {
      sid = true;
      name = name.mid(4);
    } else if (name.startsWith("sn=", Qt::CaseInsensitive)) {
      name = name.mid(3);
    }
    // Each part lands inside a connect descriptor: nothing that could open, close or name
    // another of its clauses gets through.
    static const QRegularExpression hostRx(QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9._-]+)$"));
    // Five digits at most, so toInt cannot overflow before the range test.
    static const QRegularExpression portRx(QStringLiteral("^[0-9]{1,5}$"));
    static const QRegularExpression nameRx(QStringLiteral("^[A-Za-z0-9._$#-]+$"));
    if (!hostRx.match(host).hasMatch() || !portRx.match(port).hasMatch() ||
        port.toInt() < 1 || port.toInt() > 65535 || !nameRx.match(name).hasMatch()) {
      throw EDatabaseError(QStringLiteral("Cannot open the Oracle database \"%1\": a direct "
                                          "connection is written host:port:sn=SERVICE or "
                                          "host:port:sid=SID")
                               .arg(Server));
    }
    // Oracle's easy-connect form names a service only; an instance needs a descriptor.
    dbq = sid ? QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=%1)(PORT=%2))"
                               "(CONNECT_DATA=(SID=%3)))")
                    .arg(host, port, name)
              : host + ":" + port + "/" + name;
  }
  // Every value is braced, so a password such as "a;b" cannot end its own field early.
  return "DRIVER=" + OdbcBraced(Driver) + ";DBQ=" + OdbcBraced(dbq) + ";UID=" +
         OdbcBraced(Username) + ";PWD=" + OdbcBraced(Password);
}

// Translates ADO keys to ODBC ones and hands back provider, data source and file password
// separately. "Provider=MSDASQL;Data Source=Sales;User ID=joe" returns "DSN=Sales;UID=joe" with
// the provider set to MSDASQL. Outputs whose key is absent are left untouched, so callers pass
// empty strings.
QString TdmUniDac::OdbcFromAdo(const QString& ConnectionString, QString* Provider,
                               QString* DataSource, QString* Password) {
  QStringList odbc;
  for (const auto& [key, value] : SplitConnectionString(ConnectionString)) {
    const QString k = key.toLower();
    if (k == "provider") {
      *Provider = value;
    } else if (k == "data source") {
      *DataSource = value;
      odbc << "DSN=" + OdbcValue(value);
    } else if (k == "jet oledb:database password") {
      *Password = value;
    } else if (k == "user id") {
      odbc << "UID=" + OdbcValue(value);
    } else if (k == "password") {
      odbc << "PWD=" + OdbcValue(value);
    } else if (k == "persist security info") {
      // ADO's own setting, nothing for ODBC
    } else if (k == "extended properties") {
      // Added without key or braces, because its value is itself a list of ODBC settings that must
      // merge with the others.
      odbc << value;  // the ODBC provider's own connection string
    } else {
      odbc << (value.isNull() ? key : key + "=" + OdbcValue(value));
    }
  }
  return odbc.join(';');
}

QString TdmUniDac::AccessConnectionString(const QString& Driver, const QString& File) {
  return "DRIVER=" + OdbcBraced(Driver) + ";DBQ=" + OdbcValue(File);
}

void TdmUniDac::OpenAdo(const QString& ConnectionString) {
  // Replaces only the ADO connection; the main one stays open.
  if (FAdo.isValid()) FAdo.close();
  FAdo = QSqlDatabase();
  if (QSqlDatabase::contains(FAdoName)) QSqlDatabase::removeDatabase(FAdoName);

  QString provider, dataSource, password;
  const QString odbc = OdbcFromAdo(ConnectionString, &provider, &dataSource, &password);
  QString cs;
  QString what;
  // Matching by prefix accepts any version suffix, such as Microsoft.Jet.OLEDB.4.0. In this branch
  // the data source is a file path, so the translated ODBC string with its DSN is not used.
  if (provider.startsWith("Microsoft.ACE.OLEDB", Qt::CaseInsensitive) ||
      provider.startsWith("Microsoft.Jet.OLEDB", Qt::CaseInsensitive)) {
    what = QStringLiteral("Access database \"%1\"").arg(dataSource);
    if (!QFileInfo(dataSource).isFile()) {
      throw EDatabaseError(QStringLiteral("Cannot open the %1: the file does not exist").arg(what));
    }
    if (!password.isEmpty()) {
      throw EDatabaseError(QStringLiteral("Cannot open the %1: password-protected Access files "
                                          "cannot be read here")
                               .arg(what));
    }
    const QString driver = FindOdbcDriver("MDBTools");
    if (driver.isEmpty()) {
      throw EDatabaseError(
          QStringLiteral("Cannot open the %1: the MDBTools ODBC driver is not installed").arg(what));
    }
    cs = AccessConnectionString(driver, dataSource);
  } else if (provider.isEmpty() || provider.compare("MSDASQL", Qt::CaseInsensitive) == 0 ||
             provider.startsWith("MSDASQL.", Qt::CaseInsensitive)) {
    what = QStringLiteral("ODBC data source");
    cs = QodbcConnectionString(odbc);
  } else {
    throw EDatabaseError(
        QStringLiteral("Cannot open the database: the provider \"%1\" is not available")
            .arg(provider));
  }
  if (!QSqlDatabase::isDriverAvailable("QODBC")) {
    throw EDatabaseError(
        QStringLiteral("Cannot open the %1: the Qt SQL driver QODBC is not installed").arg(what));
  }
  FAdo = QSqlDatabase::addDatabase("QODBC", FAdoName);
  FAdo.setDatabaseName(cs);
  // Asks for read-only access and gives up on a login after 15 seconds; both must be set before
  // open().
  FAdo.setConnectOptions("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY;SQL_ATTR_LOGIN_TIMEOUT=15");
  if (!FAdo.open()) {
    // Copied before closing and unregistering, the same order FailUni follows for the main
    // connection.
    const QString err = FAdo.lastError().databaseText();
    FAdo.close();
    FAdo = QSqlDatabase();
    QSqlDatabase::removeDatabase(FAdoName);
    throw EDatabaseError(QStringLiteral("Cannot open the %1: %2").arg(what, err.trimmed()));
  }
}

// At most one of these accessors finds its own handle type on the main connection, so the first
// non-null one identifies the driver. For SQLite the answer is the library's version, as there is
// no server; with nothing open it is empty.
QString TdmUniDac::ServerVersion() const {
  if (PGconn* c = PgConnection()) return QString::fromUtf8(PQparameterStatus(c, "server_version"));
  if (MYSQL* m = MySqlConnection()) return QString::fromUtf8(mysql_get_server_info(m));
  if (SqliteConnection()) return QString::fromLatin1(sqlite3_libversion());
  if (void* d = OdbcConnection()) return OdbcInfo(d, SQL_DBMS_VER);
  return {};
}

QString TdmUniDac::AdoProviderVersion() const { return OdbcInfo(AdoOdbcConnection(), SQL_DRIVER_VER); }
QString TdmUniDac::AdoDbmsName() const { return OdbcInfo(AdoOdbcConnection(), SQL_DBMS_NAME); }

// Two spellings are accepted because the variant may carry either the typedef or the underlying
// struct name. The handle belongs to the Qt connection: callers must not close it or keep it
// beyond Close.
PGconn* TdmUniDac::PgConnection() const { return HandleOf<PGconn*>(FUni, {"PGconn*", "pg_conn*"}); }
MYSQL* TdmUniDac::MySqlConnection() const { return HandleOf<MYSQL*>(FUni, {"MYSQL*", "st_mysql*"}); }
sqlite3* TdmUniDac::SqliteConnection() const { return HandleOf<sqlite3*>(FUni, {"sqlite3*"}); }
void* TdmUniDac::OdbcConnection() const { return HandleOf<void*>(FUni, {"SQLHANDLE", "void*"}); }
void* TdmUniDac::AdoOdbcConnection() const { return HandleOf<void*>(FAdo, {"SQLHANDLE", "void*"}); }

void TdmUniDac::StartTransaction() {
  if (!Connected()) throw EDatabaseError("No database connection is open");
  // A driver that cannot begin a transaction raises an error, so callers do not go on writing
  // without one.
  if (!FUni.transaction()) throw EDatabaseError(FUni.lastError().text());
}

// Does nothing when no connection is open, so it can be called in cleanup after a lost or failed
// connection.
void TdmUniDac::Rollback() {
  if (Connected()) FUni.rollback();
}
