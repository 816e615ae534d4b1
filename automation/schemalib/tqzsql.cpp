/*
 * Implements the connection object that reads a database's schema, either through the schema
 * engine on a database connection or through a web script that answers in XML. LoadDb picks the
 * route and fills the table and database lists, which the count, name and existence queries then
 * answer from memory. GetTable and GetView follow the route stored in FConnectionMethod and build
 * table objects. Work on the database first calls Bind, because another connection object may have
 * replaced the current data module. Expected failures go into FError, read through the Error
 * property, while exceptions leave through Guard.
 */
#include "automation/schemalib/tqzsql.h"

#include <QElapsedTimer>

#include "libs/datamodule/tdmunidac.h"
#include "libs/platform/registry/tregistry.h"
#include "libs/schemaengine/sqlrules.h"
#include "automation/schemalib/tdllform.h"
#include "automation/schemalib/tqzdatamodule.h"
#include "automation/schemalib/tqzsqlobjects.h"
#include "automation/schemalib/ttunnelhttp.h"
#include "automation/schemalib/ttunnelreply.h"
#include "libs/ui/tcursorguard.h"

namespace {

const char* const EmptyResponse = "Empty response from server.";
const char* const NoDataModule =
    "No data module: the connection object that made the current one was freed; create a new "
    "connection object";

// Throws on a null pointer instead of returning a code, so it has to be called inside Guard. The
// allocated string passes to the caller.
HRESULT Text(BSTR* Value, const QString& T) {
  if (!Value) throw EComError(QStringLiteral("Invalid pointer"), E_POINTER);
  *Value = SysAllocQString(T);
  return S_OK;
}

// Shows the progress form for the reading of all tables and closes it on every way out.
class TProgress {
 public:
  // A read of one table gets reference 0, for which the text, percent and close calls do nothing.
  // The same reference results when the form cannot be made, so callers need no separate case.
  TProgress(bool All, LONG AppHandle) : FForm(All ? ShowProgressForm(AppHandle, "Reading schema") : 0) {}
  ~TProgress() { CloseProgressForm(FForm); }
  void Text(const QString& T) const { SetProgressText(FForm, T.left(255)); }
  void Percent(int P) const { SetProgressPercent(FForm, P); }
  bool Shown() const { return FForm > 0; }

 private:
  int FForm;
};

// Lets pending messages run as a read goes from table to table: after each table while the
// progress form shows it, else once every few milliseconds. Without a form to repaint only the
// client's own events wait, a few milliseconds at most; a look at the event sources after each
// of many tables would cost the read a system call per table.
class TPumpPacer {
 public:
  // Starting the clock here makes the first pump without a form wait for the interval too. With
  // tables that take 1 ms each, Pump returns early four times and lets messages run at about the
  // fifth.
  explicit TPumpPacer(bool EachTable) : FEachTable(EachTable) { FLast.start(); }
  void Pump() {
    if (!FEachTable && FLast.elapsed() < kIntervalMs) return;
    PumpMessages();
    // Restarted after the pump, so time spent in the client's event handlers does not count
    // towards the next interval.
    FLast.start();
  }

 private:
  static constexpr qint64 kIntervalMs = 5;
  bool FEachTable;
  QElapsedTimer FLast;
};

}  // namespace

TqzSQL::TqzSQL() : TComObject(QzLibrary().Class(CLSID_qzSQL)) {
  // Creating an object makes its module the current one for all connection objects. The module
  // must exist before the engine, which receives a plain pointer into it.
  FOwnDm = QzNewCurrentDataModule();
  FEngine = std::make_unique<TSchemaEngine>(&FOwnDm->Dm);
}

TqzSQL::~TqzSQL() {
  // The engine goes first because it holds a plain pointer into a module.
  FEngine.reset();
  FOwnDm.reset();
}

// Points the engine at the library's current module, which may belong to another connection
// object, and returns a reference that keeps it alive while the caller holds it. Suppose object A
// is made, then B: both use B's module. Once B is freed there is no current module, so A gets null
// and the NoDataModule text, although its own module still exists.
std::shared_ptr<TQzDataModule> TqzSQL::Bind() {
  std::shared_ptr<TQzDataModule> cur = QzCurrentDataModule();
  // The engine is never left pointing at a module that may go away.
  FEngine->SetDataModule(cur ? &cur->Dm : &FOwnDm->Dm);
  if (!cur) FError = NoDataModule;
  return cur;
}

// Takes a snapshot, so that later TableCount, TableName or ServerVersion calls do not depend on
// the engine. The XML route fills the same fields itself.
void TqzSQL::CopyFromEngine() {
  FTblList = FEngine->TableList();
  FDbList = FEngine->DatabaseList();
  FError = FEngine->Error();
  FServerVersion = FEngine->ServerVersion();
}

// With three tables, 0 to 2 are valid, and 3 or -1 throws. After UnLoadDb the list is empty and no
// index is valid.
const TSchemaTableInfo& TqzSQL::Entry(LONG Index) const {
  if (Index < 0 || Index >= LONG(FTblList.size())) {
    throw EComError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  }
  return FTblList[size_t(Index)];
}

HRESULT TqzSQL::LoadDb(BSTR Host, BSTR DatabaseName, BSTR User, BSTR Password, LONG Port,
                       BSTR ConnectionMethod, BSTR URL, BSTR Encoding, BSTR QuoteChr) {
  return Guard([&] {
    TCursorGuard wait;
    FHost = BstrToQString(Host);
    FDatabaseName = BstrToQString(DatabaseName);
    FUser = BstrToQString(User);
    FPassword = BstrToQString(Password);
    FPort = Port;
    FConnectionMethod =
        BstrToQString(ConnectionMethod).toUpper() == "URL" ? QStringLiteral("URL") : QStringLiteral("DIRECT");
    FURL = FConnectionMethod == "URL" ? BstrToQString(URL).trimmed() : QString();
    FEncoding = BstrToQString(Encoding);
    const QString quote = BstrToQString(QuoteChr);
    const TServerKind& k = FEngine->Kind();
    // The client's first quote character wins; otherwise the server kind decides. The engine is
    // later given the original text, not this choice, so it can still see that the client named
    // none.
    FQuoteChr = !quote.isEmpty() ? quote[0]
                                 : DefaultQuoteChr(k.IsMySql, k.IsPostgreSql, k.IsOracle, k.IsSqlite,
                                                   k.IsAccess, k.IsSqlServer);
    FError.clear();
    FXML.clear();
    FDbList.clear();
    FTblList.clear();

    // For these two servers the URL may lead to a tunnel that the database driver can use itself,
    // so it is probed first. Other server kinds go straight to the XML script.
    if (FConnectionMethod == "URL" && (k.IsMySql || k.IsPostgreSql)) {
      const bool driverTunnel = ProbeHttpTunnel();
      // The probe returns false both for an ordinary script and for a failed request. FError,
      // cleared above, tells them apart and stops a failed request from being followed by a second
      // one.
      if (!FError.isEmpty()) return;
      if (driverTunnel) {
        // From here on the connection behaves like a direct one, so GetTable and GetView must use
        // the engine and not send XML requests.
        FConnectionMethod = "DIRECT";
        OpenThroughDriverTunnel();
        return;
      }
    }
    if (FConnectionMethod == "URL") {
      LoadTunnelTables();
      return;
    }
    std::shared_ptr<TQzDataModule> cur = Bind();
    if (!cur) return;
    cur->CloseQueries();  // their results belong to the connection about to be replaced
    FEngine->LoadDb(FHost, FDatabaseName, FUser, FPassword, FPort, quote);
    CopyFromEngine();
  });
}

// Opens the module's connection with the driver's traffic sent through FURL, then lets the engine
// read from that open connection. LoadDb calls it for MySQL and PostgreSQL only, so the else
// branch means PostgreSQL, which also takes a schema and an SSL mode.
void TqzSQL::OpenThroughDriverTunnel() {
  std::shared_ptr<TQzDataModule> cur = Bind();
  if (!cur) return;
  cur->CloseQueries();
  const TServerKind& k = FEngine->Kind();
  const bool blankDb = FDatabaseName.trimmed().isEmpty();
  // Needed just while Open runs. It is cleared after success and after a database error, since the
  // module is shared and a later direct connection must not inherit the tunnel.
  cur->Dm.HttpUrl = FURL;
  try {
    if (k.IsMySql) {
      cur->Dm.Open("MySQL", FHost, QString::number(FPort), FUser, FPassword,
                   blankDb ? QString() : FDatabaseName, {}, FEngine->SslCaCert, FEngine->SslCert,
                   FEngine->SslCipherList, FEngine->SslKey);
    } else {
      cur->Dm.Open("PostgreSQL", FHost, QString::number(FPort), FUser, FPassword,
                   blankDb ? QString() : FDatabaseName, FEngine->Schema, FEngine->SslCaCert,
                   FEngine->SslCert, FEngine->SslCipherList, FEngine->SslKey, FEngine->SslMode);
    }
  } catch (const EDatabaseError& e) {
    cur->Dm.HttpUrl.clear();
    FError = e.Message().trimmed();
    return;
  }
  cur->Dm.HttpUrl.clear();
  FEngine->UseOpenConnection(FDatabaseName, FQuoteChr.isNull() ? QString() : QString(FQuoteChr));
  CopyFromEngine();
}

HRESULT TqzSQL::UnLoadDb() {
  return Guard([&] {
    // Closes the shared connection, so other connection objects that use the current module lose
    // it too. Without a current module Bind sets FError, but the clear below removes that text and
    // unloading still succeeds.
    if (std::shared_ptr<TQzDataModule> cur = Bind()) cur->Close();
    FEngine->UnLoadDb();
    FError.clear();
    FXML.clear();
    FDbList.clear();
    FTblList.clear();
    FHost.clear();
    FDatabaseName.clear();
    FUser.clear();
    FPassword.clear();
    FPort = 0;
    FServerVersion = 0;
    FConnectionMethod.clear();
    FURL.clear();
    FEncoding.clear();
    FQuoteChr = QChar();
    FRegPath.clear();
  });
}

HRESULT TqzSQL::GetTable(BSTR ATableName, IDispatch** Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = nullptr;
    const QString name = BstrToQString(ATableName);
    TCursorGuard wait;
    // TunnelGetTable sets FError itself and may return null, which the client receives with a
    // success code.
    if (FConnectionMethod != "DIRECT") {
      *Value = TunnelGetTable(name);
      return;
    }
    std::shared_ptr<TQzDataModule> cur = Bind();
    if (!cur) return;
    const bool all = name.isEmpty();
    TComPtr<IqzSQLTables> tables((new TqzSQLTables())->GetInterface());
    TProgress progress(all, FAppHandle);
    PumpMessages();
    TPumpPacer pacer(progress.Shown());
    // An empty text keeps the label and a negative percentage keeps the bar, so the engine can
    // report either one alone. The pump runs in both cases.
    FEngine->OnProgress = [&](const QString& Text, int Percent) {
      if (!Text.isEmpty()) progress.Text(Text);
      if (Percent >= 0) progress.Percent(Percent);
      pacer.Pump();
    };
    std::vector<TSchemaTable> read;
    try {
      read = FEngine->GetTable(name);
    } catch (...) {
      // The callback refers to local variables of this call, so it must be removed on the error
      // path as well as the normal one, or a later read would use destroyed objects.
      FEngine->OnProgress = nullptr;
      throw;
    }
    FEngine->OnProgress = nullptr;
    FError = FEngine->Error();
    for (TSchemaTable& t : read) {
      // Adopt takes over the reference that NewTableObject returns without adding another, and the
      // pointer releases it at the end of each pass.
      TComPtr<IDispatch> o = TComPtr<IDispatch>::Adopt(NewTableObject(std::move(t)));
      tables->Append(o.Get());
    }
    *Value = tables.Detach();
  });
}

// Returns one table object that describes the given SQL under the given name. Before LoadDb or
// after UnLoadDb the method is empty, so neither branch runs and the result stays null.
HRESULT TqzSQL::GetView(BSTR AName, BSTR ASQL, IDispatch** Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = nullptr;
    FError.clear();
    PumpMessages();
    const QString name = BstrToQString(AName);
    const QString sql = BstrToQString(ASQL);
    if (FConnectionMethod == "URL") {
      *Value = TunnelGetView(name, sql);
    } else if (FConnectionMethod == "DIRECT") {
      if (!Bind()) return;
      std::optional<TSchemaTable> t = FEngine->GetView(name, sql);
      FError = FEngine->Error();
      if (t) *Value = NewTableObject(std::move(*t));
    }
  });
}

HRESULT TqzSQL::TableExists(BSTR Name, VARIANT_BOOL* Value) {
  return Guard([&] {
    CheckPointer(Value);
    const QString n = BstrToQString(Name);
    bool found = false;
    // Searches the list from the last LoadDb without asking the server, ignoring case: "orders"
    // finds "Orders".
    for (const TSchemaTableInfo& t : FTblList) found = found || t.Name.compare(n, Qt::CaseInsensitive) == 0;
    *Value = found ? VARIANT_TRUE : VARIANT_FALSE;
  });
}

HRESULT TqzSQL::get_Error(BSTR* Value) { return Guard([&] { return Text(Value, FError); }); }
HRESULT TqzSQL::get_DatabaseNames(BSTR* Value) {
  return Guard([&] {
    QString s;
    // The line break follows the last name too: two databases a and b give "a\r\nb\r\n", and an
    // empty list gives an empty string.
    for (const QString& n : FDbList) s += n + "\r\n";
    return Text(Value, s);
  });
}
// Just stores the handle, so a client sets it before GetTable if its window is to own the progress
// form.
HRESULT TqzSQL::put_AppHandle(LONG Value) {
  FAppHandle = Value;
  return S_OK;
}
HRESULT TqzSQL::get_ServerType(BSTR* Value) { return Guard([&] { return Text(Value, FEngine->ServerType()); }); }
HRESULT TqzSQL::put_ServerType(BSTR Value) {
  return Guard([&] { FEngine->SetServerType(BstrToQString(Value)); });
}
HRESULT TqzSQL::get_RegPath(BSTR* Value) { return Guard([&] { return Text(Value, FRegPath); }); }
HRESULT TqzSQL::put_RegPath(BSTR Value) {
  return Guard([&] { FRegPath = BstrToQString(Value); });
}
HRESULT TqzSQL::get_DbQuote(BSTR* Value) {
  return Guard([&] { return Text(Value, FQuoteChr.isNull() ? QString() : QString(FQuoteChr)); });
}
HRESULT TqzSQL::get_ServerVersion(BSTR* Value) {
  return Guard([&] { return Text(Value, QString::number(FServerVersion)); });
}
HRESULT TqzSQL::get_TableCount(LONG* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = LONG(FTblList.size());
  });
}
HRESULT TqzSQL::TableName(LONG Index, BSTR* Value) {
  return Guard([&] { return Text(Value, Entry(Index).Name); });
}
HRESULT TqzSQL::TableType(LONG Index, BSTR* Value) {
  return Guard([&] { return Text(Value, Entry(Index).TypeText()); });
}

// Generates a getter and setter over an engine member, so these settings live in the engine and
// UnLoadDb does not clear them here. Setting one does not reopen anything; LoadDb or the next
// tunnel request picks it up. The two arguments differ where the COM name is spelled differently,
// as in SsLCaCert.
#define QZ_ENGINE_TEXT(Prop, Member)                                                   \
  HRESULT TqzSQL::get_##Prop(BSTR* Value) {                                            \
    return Guard([&] { return Text(Value, FEngine->Member); });                        \
  }                                                                                     \
  HRESULT TqzSQL::put_##Prop(BSTR Value) {                                             \
    return Guard([&] { FEngine->Member = BstrToQString(Value); });                     \
  }
QZ_ENGINE_TEXT(Schema, Schema)
QZ_ENGINE_TEXT(SsLCaCert, SslCaCert)
QZ_ENGINE_TEXT(SslCert, SslCert)
QZ_ENGINE_TEXT(SslCipherList, SslCipherList)
QZ_ENGINE_TEXT(SslKey, SslKey)
QZ_ENGINE_TEXT(SslMode, SslMode)
QZ_ENGINE_TEXT(ClientLibrary, ClientLibrary)
QZ_ENGINE_TEXT(EncryptionAlgorithm, EncryptionAlgorithm)
QZ_ENGINE_TEXT(EncryptionKey, EncryptionKey)
#undef QZ_ENGINE_TEXT

// ---- the tunnel -----------------------------------------------------------------------------

QString TqzSQL::TunnelUrl(int Command) const {
  TTunnelRequest r;
  r.ServerType = FEngine->ServerType();
  r.Host = FHost;
  r.User = FUser;
  r.Password = FPassword;
  r.Port = FPort;
  r.Encoding = FEncoding;
  r.Quote = FQuoteChr;
  r.DatabaseName = FDatabaseName;
  r.Schema = FEngine->Schema;
  return FURL.trimmed() + "?" + TunnelQuery(r, TTunnelCommand(Command));
}

TTunnelKind TqzSQL::TunnelKind() const {
  TTunnelKind k;
  k.IsMySql = FEngine->Kind().IsMySql;
  k.IsPostgreSql = FEngine->ServerType().compare("PostgreSQL", Qt::CaseInsensitive) == 0;
  k.ServerType = FEngine->ServerType();
  k.IsSqlServer = FEngine->Kind().IsSqlServer;
  return k;
}

// Fetches the bare URL, without a command, and recognises a driver tunnel by the word "HttpTunnel"
// in the reply. An empty URL returns false without an error.
bool TqzSQL::ProbeHttpTunnel() {
  if (FURL.isEmpty()) return false;
  // A registry value of the wrong type raises here, as a COM error of LoadDb.
  const THttpReply h = TunnelHttp(FURL, FRegPath);
  if (!h.Error.isEmpty()) {
    FError = h.Error;
    return false;
  }
  return h.Reply.contains("HttpTunnel", Qt::CaseInsensitive);
}

// Accepts a reply only when it has text, parses, and carries no error of its own, checked in that
// order. On false, FError holds the reason and the caller should not use Doc.
bool TqzSQL::ParseTunnelReply(const QString& Reply, std::unique_ptr<TXMLDravikType>* Doc) {
  if (Reply.isEmpty()) {
    FError = EmptyResponse;
    return false;
  }
  try {
    *Doc = std::make_unique<TXMLDravikType>(TXMLDravikType::Load(Reply));
  } catch (const ETunnelReply& e) {
    FError = UnreadableReplyError(Reply, e.Message());
    return false;
  }
  const QString error = (*Doc)->Error();
  if (!error.isEmpty()) {
    FError = error;
    return false;
  }
  return true;
}

// Sends one command and leaves the parsed reply in Doc; a null Body means there is none to send.
// RegistryFaultsRaise decides how a bad registry value shows: TunnelGetTable lets it become a
// failed COM call, while the other two callers report it through FError.
bool TqzSQL::TunnelRequest(int Command, const QString* Body, bool RegistryFaultsRaise,
                           std::unique_ptr<TXMLDravikType>* Doc) {
  THttpReply h;
  try {
    h = TunnelHttp(TunnelUrl(Command), FRegPath, Body);
  } catch (const ERegistryException& e) {
    if (RegistryFaultsRaise) throw;
    FError = e.Message();
    return false;
  }
  // Stored before the checks, so the raw reply is kept even when it turns out to be unusable.
  FXML = h.Reply;
  if (!h.Error.isEmpty()) {
    FError = h.Error;
    return false;
  }
  return ParseTunnelReply(h.Reply, Doc);
}

// Without a database name the reply is read for the list of databases, otherwise for the tables.
// LoadDb has already emptied both lists, so the one not filled stays empty.
void TqzSQL::LoadTunnelTables() {
  std::unique_ptr<TXMLDravikType> doc;
  if (!TunnelRequest(tcDbOrTest, nullptr, false, &doc)) return;
  try {
    FServerVersion = 0;
    const QString version = doc->ServerVersion();
    if (!version.isEmpty()) FServerVersion = TunnelServerVersion(version);
    if (!FDatabaseName.trimmed().isEmpty()) {
      for (const TXmlNode* t : doc->Tables()) {
        TSchemaTableInfo e;
        e.Schema = t->Attributes.value("schema");
        e.Name = t->Attributes.value("name");
        // Type 2 marks a view; other texts, or a missing attribute, give 1.
        e.TableType = t->Attributes.value("tabletype").compare("VIEW", Qt::CaseInsensitive) == 0 ? 2 : 1;
        FTblList.push_back(e);
      }
    } else {
      FDbList = doc->Databases();
    }
  } catch (const ETunnelReply& e) {
    FError = e.Message();
  }
}

// The request carries no table name, so the script's whole reply is searched here for the wanted
// one. The name must match exactly, including case, unlike in TableExists. If nothing matches, the
// client gets an empty collection, not null.
IDispatch* TqzSQL::TunnelGetTable(const QString& ATableName) {
  const bool all = ATableName.isEmpty();
  FError.clear();
  std::unique_ptr<TXMLDravikType> doc;
  if (!TunnelRequest(tcTables, nullptr, true, &doc)) return nullptr;
  // These pointers lead into the parsed document, so doc has to outlive the loop.
  const std::vector<const TXmlNode*> elements = doc->Tables();
  const TTunnelKind kind = TunnelKind();
  TComPtr<IqzSQLTables> tables((new TqzSQLTables())->GetInterface());
  TProgress progress(all, FAppHandle);
  PumpMessages();
  const int count = int(elements.size());
  for (int i = 0; i < count; ++i) {
    const TXmlNode& e = *elements[size_t(i)];
    const QString error = e.ChildText("error");
    // Checked before the name filter, so an error in another table's element that comes first also
    // fails a request for a single table.
    if (!error.isEmpty()) {
      FError = error;
      return nullptr;  // one failed table fails the whole request
    }
    const QString name = e.Attributes.value("name");
    if (!all && name != ATableName) continue;
    FError.clear();
    if (all) progress.Text(QStringLiteral("Reading %1...").arg(name));
    PumpMessages();
    try {
      TComPtr<IDispatch> o = TComPtr<IDispatch>::Adopt(NewTableObject(TableFromTunnelXml(e, kind)));
      tables->Append(o.Get());
    } catch (const ETunnelReply& x) {
      FError = x.Message();
    }
    // Multiplying first keeps the integer division useful: with four tables the bar shows 25, 50,
    // 75 and 100, where dividing first would give 0 until the last.
    if (all) progress.Percent((i + 1) * 100 / count);
    PumpMessages();
  }
  return tables.Detach();
}

IDispatch* TqzSQL::TunnelGetView(const QString& AName, const QString& ASQL) {
  // The view's SQL is sent as a request body, so a local file address is refused before anything
  // is sent.
  if (FURL.trimmed().startsWith("file://", Qt::CaseInsensitive)) {
    FError = "Cannot connect to database via " + FURL + ".";
    return nullptr;
  }
  const QString body = TunnelViewBody(AName, ASQL);
  FError.clear();
  std::unique_ptr<TXMLDravikType> doc;
  if (!TunnelRequest(tcCustomView, &body, false, &doc)) return nullptr;
  const std::vector<const TXmlNode*> elements = doc->Tables();
  // A reply without tables returns null with FError empty, so the client sees no view and no error
  // text. Of several tables the first is used.
  if (elements.empty()) return nullptr;
  try {
    return NewTableObject(TableFromTunnelXml(*elements.front(), TunnelKind()));
  } catch (const ETunnelReply& e) {
    FError = e.Message();
    return nullptr;
  }
}
