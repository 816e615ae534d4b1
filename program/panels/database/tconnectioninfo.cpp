/*
 * Converts database connections between editor fields, stored values and connection strings.
 * ConnectionInfoOf and BuildConnStr turn fields into what is stored; FieldsOf goes the other way,
 * taking the stored values or the parsed pieces of the string depending on the type. LinkConnStr
 * builds a string straight from a link database without going through the fields. The key names
 * written by BuildConnStr are the ones the FromConnStr helpers look up, so both sides must change
 * together.
 */
#include "program/panels/database/tconnectioninfo.h"

#include <QFileInfo>

#include "libs/datamodule/odbcdrivers.h"
#include "libs/platform/text/textroutines.h"
#include "projectmodel/api/tzkclient.h"

namespace {

const QString kSqlServer = QStringLiteral("Microsoft SQL Server");

bool Contains(const QString& AText, const QString& APart) { return AText.contains(APart, Qt::CaseInsensitive); }
bool Same(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// A whole signed 32-bit number ("$" or "0x" for hexadecimal digits); empty text is not one.
bool IsInt32Text(const QString& AText) {
  QString t = AText.trimmed();
  if (t.isEmpty()) return false;
  bool negative = false;
  if (t.startsWith('-') || t.startsWith('+')) {
    negative = t.startsWith('-');
    t.remove(0, 1);
  }
  int base = 10;
  if (t.startsWith('$')) {
    t.remove(0, 1);
    base = 16;
  } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    t.remove(0, 2);
    base = 16;
  }
  // A sign left at this point is a second one, as in "--5" or "$-5"; toLongLong would accept it,
  // so it is refused first.
  if (t.isEmpty() || t.startsWith('-') || t.startsWith('+')) return false;
  bool ok = false;
  // Parsed in 64 bits so that a value just outside the 32-bit range can still be compared.
  const qlonglong v = t.toLongLong(&ok, base);
  if (!ok) return false;
  // The sign was cut off above, so the limit differs by side: "-2147483648" passes, "2147483648"
  // does not.
  return negative ? -v >= qlonglong(INT_MIN) : v <= qlonglong(INT_MAX);
}

// Starts with the separator, so it can only follow a first key. The value is quoted when needed,
// the key is written as given.
QString Piece(const QString& AKey, const QString& AValue) { return ";" + AKey + "=" + ConnStrQuoted(AValue); }

// "Driver={name}" for a registered driver; an unregistered name is not written.
QString DriverPiece(const QString& AName) {
  // The name must match a registered one exactly, case included.
  const QString name = OdbcDriverNames().contains(AName) ? AName : QString();
  return "Driver=" + OdbcBraced(name);
}

}  // namespace

TZKConnectionValues TConnectionInfo::Values() const {
  TZKConnectionValues v;
  v.DbName = dbName;
  v.DbType = dbType;
  v.DbPath = dbPath;
  v.DbPhyPath = dbPhyPath;
  v.UseServerMappath = dbUseServerMappath;
  v.DbConnStr = dbConnStr;
  v.DbSchema = dbSchema;
  v.DbHost = dbHost;
  v.DbPort = dbPort;
  v.DbUID = dbUID;
  v.DbPWD = dbPWD;
  v.DbSID = dbSID;
  v.DbConnectMethod = dbConnectMethod;
  v.Url = URL;
  v.Encoding = Encoding;
  return v;
}

TOdbcDriverNames TOdbcDriverNames::Installed(const QString& ASqlServerDriver) {
  TOdbcDriverNames names;
  names.SqlServer = ASqlServerDriver;
  const QStringList installed = OdbcDriverNames();
  // A MariaDB driver is preferred; a MySQL one is looked for only when there is none.
  names.MySql = FindOdbcDriver(QStringLiteral("MariaDB"), installed);
  if (names.MySql.isEmpty()) names.MySql = FindOdbcDriver(QStringLiteral("MySQL"), installed);
  // The first PostgreSQL driver is taken, and a later one replaces it only if its name has
  // "Unicode". With an ANSI and a Unicode driver the Unicode one wins in either order; among
  // several Unicode ones the last wins.
  for (const QString& name : installed)
    if (Contains(name, QStringLiteral("PostgreSQL")) && (names.PostgreSql.isEmpty() || Contains(name, "Unicode")))
      names.PostgreSql = name;
  return names;
}

QString ConnStrQuoted(const QString& AValue) {
  static const QString special = QStringLiteral(";={}\"'");
  // Outer spaces or a special character call for braces: the semicolon in "a;b" would otherwise
  // end the value. Empty text counts as plain and stays empty.
  bool plain = AValue == AValue.trimmed();
  for (const QChar c : AValue) plain = plain && !special.contains(c);
  return plain ? AValue : OdbcBraced(AValue);
}

// The first matching key wins, ignoring case. A missing key and an empty value both give empty
// text, so callers cannot tell them apart.
QString ConnStrValue(const QString& AConnStr, const QString& AKey) {
  for (const auto& [key, value] : SplitConnectionString(AConnStr))
    if (Same(key, AKey)) return value;
  return QString();
}

// BuildConnStr writes none of these keys, so splitting such a string into fields and building it
// again would lose them. FieldsOf therefore leaves the string alone. A key with an empty value
// does not count.
bool HasExtraConnStrKeys(const QString& AConnStr) {
  static const char* const keys[] = {"charset",      "OSAuthent",        "Integrated Security",
                                     "Packet Size",  "MarsConn",         "Encrypt",
                                     "AttachDbFilename", "Failover Partner", "Network Library"};
  for (const char* key : keys)
    if (!ConnStrValue(AConnStr, QLatin1String(key)).isEmpty()) return true;
  return false;
}

QString BuildConnStr(const TConnectionFields& F, bool ADbName, bool ADialog, const TOdbcDriverNames& ADrivers) {
  // A type without a branch below, such as SQLite, yields an empty string.
  const QString& type = F.Type;
  const QString port = F.Port.trimmed();
  QString s;
  if (type.contains(kSqlServer)) {
    QString server = F.Server.trimmed();
    // SQL Server takes the port inside the server value: "db1" and "1433" become "Data
    // Source=db1,1433". Text that is not a number is left out.
    if (IsIntegerText(port)) server += "," + port;
    s = "Provider=" + ConnStrQuoted(ADrivers.SqlServer) + ";Persist Security Info=False" + Piece("Data Source", server);
    if (ADbName) s += Piece("Initial Catalog", F.Database.trimmed());
    // Without a user name the Windows login is used and the password is not written.
    if (!F.User.trimmed().isEmpty())
      s += Piece("User Id", F.User.trimmed()) + Piece("Password", F.Password.trimmed());
    else
      s += ";Trusted_Connection=Yes";
  } else if (type == "Oracle") {
    s = "Provider=OraOLEDB.Oracle;ChunkSize=65535" + Piece("Data Source", F.OracleName) + Piece("User Id", F.User) +
        Piece("Password", F.Password);
  } else if (type == "MySQL" || type == "PostgreSQL") {
    // Only the port is trimmed in this branch; server, database, user and password go in as typed.
    s = DriverPiece(type == "MySQL" ? ADrivers.MySql : ADrivers.PostgreSql) + Piece("Server", F.Server);
    if (IsIntegerText(port)) s += Piece("Port", port);
    if (ADialog && type == "MySQL") s += ";Option=16419;Stmt=";
    if (ADbName) s += Piece("Database", F.Database);
    s += Piece("Uid", F.User) + Piece("Pwd", F.Password);
  } else if (type == "ODBC") {
    s = "DSN=" + ConnStrQuoted(F.Dsn) + Piece("UID", F.User) + Piece("PWD", F.Password);
  }
  return s;
}

QString LinkConnStr(const TZKLinkDatabase& ADb, const TOdbcDriverNames& ADrivers, const QString& AUnchanged) {
  const QString type = ADb.DbType();
  if (Same(type, "ACCESS")) {
    const QString file = ADb.DbPhyPath();
    // The file extension picks the provider: "accdb" gets ACE, while any other extension, or none,
    // gets Jet.
    QString s = QFileInfo(file).suffix().compare("accdb", Qt::CaseInsensitive) == 0
                    ? "Provider=Microsoft.ACE.OLEDB.12.0"
                    : "Provider=Microsoft.Jet.OLEDB.4.0";
    s += Piece("Data Source", file);
    if (!ADb.DbPWD().trimmed().isEmpty()) s += Piece("Jet OLEDB:Database Password", ADb.DbPWD().trimmed());
    return s;
  }
  if (Contains(type, kSqlServer)) {
    QString server = ADb.DbHost().trimmed();
    // Without a stored host the server comes from the link's own connection string, under either
    // of its two usual keys.
    if (server.isEmpty()) {
      server = ConnStrValue(ADb.DbConnStr(), "Data Source");
      if (server.isEmpty()) server = ConnStrValue(ADb.DbConnStr(), "Server");
    }
    if (IsInt32Text(ADb.DbPort())) server += "," + ADb.DbPort().trimmed();
    QString s = "Provider=" + ConnStrQuoted(ADrivers.SqlServer) + ";Persist Security Info=False" +
                Piece("Data Source", server) + Piece("Initial Catalog", ADb.DbName().trimmed());
    if (!ADb.DbUID().trimmed().isEmpty())
      s += Piece("User Id", ADb.DbUID().trimmed()) + Piece("Password", ADb.DbPWD().trimmed());
    else
      s += ";Trusted_Connection=Yes";
    return s;
  }
  if (type == "CONNECTIONSTRING") return ADb.DbConnStr();
  if (type == "ODBC")
    return "DSN=" + ConnStrQuoted(ADb.DbName().trimmed()) + Piece("UID", ADb.DbUID().trimmed()) +
           Piece("PWD", ADb.DbPWD().trimmed());
  // Types without a rule here, such as MySQL, keep the string the caller passed in.
  return AUnchanged;
}

// Changes only a to z, so "shopé.db" becomes "SHOPé.DB"; QString::toUpper would change the
// accented letter too.
QString UpperAscii(const QString& AText) {
  QString s = AText;
  for (QChar& c : s)
    if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 32);
  return s;
}

// For SQLite the name is the file name with its extension: "/data/shop.db" gives "shop.db" in the
// dialog and "SHOP.DB" elsewhere. Oracle has no database field of its own here, so its schema
// serves as the name.
QString DatabaseNameOf(const TConnectionFields& F, bool ADialog) {
  if (F.Type == "SQLite") {
    const QString name = QFileInfo(F.File).fileName();
    return ADialog ? name : UpperAscii(name);
  }
  if (F.Type == "Oracle") return F.Schema;
  if (F.Type == "ODBC") return UpperAscii(F.Dsn);
  return F.Database;
}

TConnectionInfo ConnectionInfoOf(const TConnectionFields& F, bool ADialog, const TOdbcDriverNames& ADrivers) {
  TConnectionInfo info;
  info.dbName = DatabaseNameOf(F, ADialog);
  info.dbUID = F.User;
  info.dbPWD = F.Password;
  if (F.Type.contains(kSqlServer) || F.Type == "MySQL" || F.Type == "PostgreSQL") {
    info.dbType = F.Type;
    info.dbHost = F.Server.trimmed();
    info.dbPort = F.Port.trimmed();
    // Outside the dialog only the server types and ODBC get a string here; Oracle and SQLite do
    // not.
    if (!ADialog) info.dbConnStr = BuildConnStr(F, true, false, ADrivers);
  } else if (F.Type == "Oracle") {
    info.dbType = "Oracle";
    info.dbHost = F.OracleName.trimmed();
  } else if (F.Type == "SQLite") {
    info.dbType = "SQLITE";
  } else if (F.Type == "ODBC") {
    info.dbType = "ODBC";
    if (!ADialog) info.dbConnStr = BuildConnStr(F, true, false, ADrivers);
  }
  info.dbPath = F.Path;
  info.dbPhyPath = F.File;
  info.dbSchema = F.Schema;
  // In the dialog the string is built for whatever type is set, with the dialog's extra MySQL
  // options.
  if (ADialog) info.dbConnStr = BuildConnStr(F, true, true, ADrivers);
  return info;
}

TStoredConnection TStoredConnection::Of(const TZKDatabase& D) {
  // The values are matched by position, so a swapped pair of strings would compile and quietly end
  // up in the wrong members.
  return {D.DbType(), D.DbConnStr(), D.DbPath(), D.DbPhyPath(), D.DbPWD(),
          D.DbHost(), D.DbPort(),    D.DbUID(),  D.DbName(),    D.DbSchema()};
}

TStoredConnection TStoredConnection::Of(const TZKLinkDatabase& D) {
  return {D.DbType(), D.DbConnStr(), D.DbPath(), D.DbPhyPath(), D.DbPWD(),
          D.DbHost(), D.DbPort(),    D.DbUID(),  D.DbName(),    D.DbSchema()};
}

// Sets the same ten values that Of reads.
void TStoredConnection::StoreInto(TZKDatabase& D) const {
  D.SetDbName(DbName);
  D.SetDbType(DbType);
  D.SetDbUID(DbUID);
  D.SetDbPWD(DbPWD);
  D.SetDbPath(DbPath);
  D.SetDbPhyPath(DbPhyPath);
  D.SetDbSchema(DbSchema);
  D.SetDbConnStr(DbConnStr);
  D.SetDbHost(DbHost);
  D.SetDbPort(DbPort);
}

namespace {

void SqlServerFromConnStr(const QString& C, TConnectionFields& F) {
  const QString source = ConnStrValue(C, "Data Source");
  // Splits what BuildConnStr joined: "db1,1433" gives server "db1" and port "1433". Without a
  // comma the port is empty.
  const int comma = source.indexOf(',');
  F.Server = comma < 0 ? source : source.left(comma);
  F.Port = comma < 0 ? QString() : source.mid(comma + 1);
  F.User = ConnStrValue(C, "User Id");
  F.Password = ConnStrValue(C, "Password");
  F.Database = ConnStrValue(C, "Initial Catalog");
}

void ServerFromConnStr(const QString& C, TConnectionFields& F) {
  F.Server = ConnStrValue(C, "Server");
  F.Port = ConnStrValue(C, "Port");
  F.User = ConnStrValue(C, "Uid");
  F.Password = ConnStrValue(C, "Pwd");
  F.Database = ConnStrValue(C, "Database");
}

void OracleFromConnStr(const TStoredConnection& S, TConnectionFields& F) {
  F.OracleName = ConnStrValue(S.DbConnStr, "Data Source");
  F.User = ConnStrValue(S.DbConnStr, "User Id");
  F.Password = ConnStrValue(S.DbConnStr, "Password");
  // The schema has no key in the string, so it comes from the stored value.
  F.Schema = S.DbSchema;
}

}  // namespace

TConnectionFields FieldsOf(const TStoredConnection& AStored, const QStringList& AOffered, bool APreferStored,
                           const TOdbcDriverNames& ADrivers) {
  // Wraps the ready names for the overload below; the captured reference is used only before this
  // call returns.
  return FieldsOf(AStored, AOffered, APreferStored, [&ADrivers] { return ADrivers; });
}

// ADrivers is a function so that the drivers are asked for only when a CONNECTIONSTRING without a
// SQL Server provider has to be identified.
TConnectionFields FieldsOf(const TStoredConnection& S, const QStringList& AOffered, bool APreferStored,
                           const std::function<TOdbcDriverNames()>& ADrivers) {
  TConnectionFields F;
  const QString& T = S.DbType;
  const QString& C = S.DbConnStr;
  // Takes over the spelling of the offered entry. If the type is not offered, F.Type stays as it
  // was while the other fields are still filled.
  auto select = [&](const QString& AEntry) {
    for (const QString& entry : AOffered)
      if (Same(entry, AEntry)) F.Type = entry;
  };
  // No entry is selected for ACCESS; only the path, file and password are filled.
  if (T == "ACCESS") {
    F.Path = S.DbPath;
    F.File = S.DbPhyPath;
    F.Password = S.DbPWD;
  } else if (Same(T, "SQLite")) {
    select("SQLite");
    F.Path = S.DbPath;
    F.File = S.DbPhyPath;
  } else if (Contains(T, kSqlServer)) {
    // A longer type name that contains the SQL Server name also selects the plain entry, but the
    // schema is taken only on a full match.
    select(kSqlServer);
    SqlServerFromConnStr(C, F);
    if (Same(T, kSqlServer)) F.Schema = S.DbSchema;
  } else if (Same(T, "MySQL") || Same(T, "PostgreSQL")) {
    select(T);
    // With both a host and a connection string stored, APreferStored decides: true reads the
    // stored values, false reads the string. Without the preference, the stored values are used
    // only when the string is blank.
    const bool stored = APreferStored ? !S.DbHost.isEmpty() : C.trimmed().isEmpty();
    if (stored) {
      F.Server = S.DbHost;
      F.Port = S.DbPort;
      F.User = S.DbUID;
      F.Password = S.DbPWD;
      F.Database = S.DbName;
    } else {
      ServerFromConnStr(C, F);
    }
    if (Same(T, "PostgreSQL")) F.Schema = S.DbSchema;
  } else if (T == "ODBC") {
    select("ODBC");
    F.Dsn = S.DbName;
    F.User = S.DbUID;
    F.Password = S.DbPWD;
  } else if (T == "Oracle") {
    select("Oracle");
    OracleFromConnStr(S, F);
  } else if (T == "CONNECTIONSTRING" && !HasExtraConnStrKeys(C)) {
    // A free connection string becomes a known type only if its provider or driver is recognised;
    // otherwise the fields stay unfilled.
    const QString provider = ConnStrValue(C, "Provider");
    if (Contains(provider, "SQLOLEDB") || Contains(provider, "SQLNCLI")) {
      select(kSqlServer);
      SqlServerFromConnStr(C, F);
    } else if (const QString mysql = ADrivers().MySql;
               !mysql.isEmpty() && Contains(ConnStrValue(C, "Driver"), mysql) && AOffered.contains("MySQL")) {
      // The empty driver name is ruled out in the condition because every text contains the empty
      // one, which would turn any string into MySQL.
      F.Type = "MySQL";
      ServerFromConnStr(C, F);
    } else if (Contains(provider, "OraOLEDB") && AOffered.contains("Oracle")) {
      F.Type = "Oracle";
      OracleFromConnStr(S, F);
    }
  }
  return F;
}
