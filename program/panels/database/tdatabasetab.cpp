/*
 * Builds the connection form, shown either as the main window's database tab or inside a dialog,
 * and connects the project to the database it describes. Stored values enter the widgets through
 * LoadFields and leave through Fields(), from which the connection info, database name and
 * connection string are all derived. The chosen type decides which rows are visible and which
 * checks apply. A connect runs the checks, asks for confirmation, probes the server, lets the
 * model read it, and stores the values in the project only after success. FDialog separates the
 * two uses: the dialog neither records its type choice in the shared state nor touches the Oracle
 * direct setting.
 */
#include "program/panels/database/tdatabasetab.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "program/core/approutines.h"
#include "program/core/cleanpath.h"
#include "program/core/tappstate.h"
#include "program/core/tbackgroundread.h"
#include "program/panels/database/tdatabaselists.h"
#include "program/panels/database/tserverprobe.h"
#include "libs/datamodule/odbcdrivers.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/textroutines.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"

namespace {

const char* const kSqliteFilter =
    "SQLite database (*.db, *.db3, *.sqlite, *.sqlite3)|*.DB;*.DB3;*.SQLITE;*.SQLITE3|All files (*.*)|*.*";
const char* const kPathHint = "This path is relative to wwwroot.";

TMRUList ServerMRUList() { return TMRUList(AppSettings(), QStringLiteral("ServerMRUList"), 10); }
// The dialog and the tab keep their recent files under different settings keys, so a file opened
// in one is not offered by the other.
TMRUList DbMRUList(bool ADialog) {
  return TMRUList(AppSettings(), ADialog ? QStringLiteral("frmDatabase.MRUList3") : QStringLiteral("DbMRUList"), 4);
}

// With a button beside it.
QWidget* WithButton(QWidget* AField, QToolButton* AButton) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(AField, 1);
  row->addWidget(AButton);
  return box;
}

// toInt reports overflow through ok as well as stray characters, so "5432" passes while "54x2" and
// "2147483648" do not. The empty text fails too, and callers that allow it must test for it first.
bool Is32BitInteger(const QString& AText) {
  bool ok = false;
  AText.toInt(&ok);
  return ok;
}

}  // namespace

// Gives the security type that is left once the table part has no database behind it. "Both" and
// "Hard Code" become "Hard Code", "Use Table" becomes "None", and other values give an empty
// string.
QString SecurityTypeWithoutDatabase(const QString& AType) {
  // The boxes as the Security tab loads them.
  const bool hardCode = AType == QLatin1String("Hard Code") || AType == QLatin1String("Both");
  const bool useTable = AType == QLatin1String("Use Table") || AType == QLatin1String("Both");
  if (hardCode) return QStringLiteral("Hard Code");
  return useTable ? QStringLiteral("None") : QString();
}

void TDropDownCombo::DropDown() {
  if (OnDropDown) RunHandler(OnDropDown);
}

// The handler runs before the base class opens the list, so the popup already shows the items it
// loaded.
void TDropDownCombo::showPopup() {
  DropDown();
  QComboBox::showPopup();
}

// Creates the widgets, then the rows, and connects the signals last, so setting up the rows
// triggers none of the handlers. The type box is still empty at the end; FillDbTypes adds its
// entries.
TDatabaseTab::TDatabaseTab(TAppState& AState, QWidget* AParent, bool ADialog)
    : QWidget(AParent), FState(AState), FDialog(ADialog) {
  setObjectName(ADialog ? "frmDatabaseFields" : "tabDatabase");
  PrepareReadAside();  // its reads find the database thread started
  FForm = new QFormLayout(this);
  auto combo = [this](const char* AName, bool AEditable) {
    auto* box = new TDropDownCombo(this);
    box->setObjectName(AName);
    box->setEditable(AEditable);
    if (AEditable) box->setInsertPolicy(QComboBox::NoInsert);
    return box;
  };
  auto edit = [this](const char* AName) {
    auto* e = new QLineEdit(this);
    e->setObjectName(AName);
    return e;
  };
  cbDbType = combo("cbDbType", false);
  FileOpenEdit = combo("FileOpenEdit", true);
  edMappath = edit("edMappath");
  cbDbServer = combo("cbDbServer", true);
  edDbPort = edit("edDbPort");
  edDSN = combo("edDSN", true);
  edOracleServiceName = edit("edOracleServiceName");
  edUID = edit("edUID");
  edPWD = edit("edPWD");
  edPWD->setEchoMode(QLineEdit::Password);
  cbDbName = combo("cbDbName", true);
  cbSchema = combo("cbSchema", true);
  chkOracleDirect = new QCheckBox(tr("Direct"), this);
  chkOracleDirect->setObjectName("chkOracleDirect");
  chkDynamicLoad = new QCheckBox(tr("Load tables dynamically"), this);
  chkDynamicLoad->setObjectName("chkDynamicLoad");
  BtnConnect = new QPushButton(tr("Connect"), this);
  BtnConnect->setObjectName("BtnConnect");

  auto* browse = new QToolButton(this);
  browse->setObjectName("btnFileOpen");
  browse->setText("...");
  auto* odbcAdmin = new QToolButton(this);
  odbcAdmin->setObjectName("btnDSN");
  odbcAdmin->setText("...");
  auto* pathBox = new QWidget(this);
  auto* pathRow = new QHBoxLayout(pathBox);
  pathRow->setContentsMargins(0, 0, 0, 0);
  lblDbPathHint = new QLabel(tr("(relative to application root)"), pathBox);
  pathRow->addWidget(edMappath, 1);
  pathRow->addWidget(lblDbPathHint);

  AddRow("lciDbType", tr("Database type"), cbDbType);
  AddRow("lciDbFile", tr("Database file"), WithButton(FileOpenEdit, browse));
  AddRow("lcgDbPath", tr("Database path"), pathBox);
  AddRow("lciServer", tr("Server"), cbDbServer);
  AddRow("lciPort", tr("Port (if not default)"), edDbPort);
  AddRow("lciDSN", tr("System DSN"), WithButton(edDSN, odbcAdmin));
  AddRow("lciOracleServiceName", tr("TNS name"), edOracleServiceName);
  AddRow("lciUserId", tr("Username"), edUID);
  AddRow("lciPassword", tr("Password"), edPWD);
  AddRow("lciDbName", tr("Database"), cbDbName);
  AddRow("lciSchema", tr("Schema"), cbSchema);
  AddRow("lciOracleDirect", tr("Connection method"), chkOracleDirect);
  FForm->addRow(chkDynamicLoad);
  FForm->addRow(BtnConnect);
  // The dialog shares the layout but offers no dynamic loading and no Connect button of its own.
  // The label is set through its text property, which needs no cast from QWidget to QLabel.
  if (FDialog) {
    FForm->setRowVisible(chkDynamicLoad, false);
    FForm->setRowVisible(BtnConnect, false);
    FForm->labelForField(edOracleServiceName)->setProperty("text", tr("Service name"));
  }

  // The kind predicates read the chosen entry from the state, so they need no widget.
  connect(cbDbType, &QComboBox::currentTextChanged, this, [this](const QString& AText) {
    // Must be written before cbDbTypeChange runs, so that code asking the state for the database
    // kind sees the new choice. The dialog skips it because its choice is not the project's.
    if (!FDialog) FState.DbTypeChoice = AText;
    RunHandler([this] { cbDbTypeChange(); });
  });
  // textEdited fires for typing only, not for setText, so LoadFields can fill the port and path
  // without an error box or a write back to the project.
  connect(edDbPort, &QLineEdit::textEdited, this, Guarded([this] { edDbPortChange(); }));
  connect(edMappath, &QLineEdit::textEdited, this, Guarded([this] { edMappathChange(); }));
  connect(browse, &QToolButton::clicked, this, Guarded([this] { FileOpenEditButtonClick(); }));
  connect(odbcAdmin, &QToolButton::clicked, this, Guarded([this] { edDSNButtonClick(); }));
  connect(chkOracleDirect, &QCheckBox::toggled, this, Guarded([this] { chkOracleDirectChange(); }));
  connect(chkDynamicLoad, &QCheckBox::toggled, this, Guarded([this] { chkDynamicLoadChange(); }));
  connect(BtnConnect, &QPushButton::clicked, this, Guarded([this] { BtnConnectClick(); }));
  // Filling an emptied combo box selects its first item and puts that in the edit line. The typed
  // text is therefore saved first and put back last; the server and DSN lists below do the same.
  FileOpenEdit->OnDropDown = [this] {
    const QString text = FileOpenEdit->currentText();
    FileOpenEdit->clear();
    FileOpenEdit->addItems(DbMRUList(FDialog).Items());
    FileOpenEdit->setEditText(text);
  };
  cbDbServer->OnDropDown = [this] {
    const QString text = cbDbServer->currentText();
    QStringList items = ServerMRUList().Items();
    if (!items.contains("localhost", Qt::CaseInsensitive)) items << "localhost";
    cbDbServer->clear();
    cbDbServer->addItems(items);
    cbDbServer->setEditText(text);
  };
  edDSN->OnDropDown = [this] {
    const QStringList sources = OdbcDataSources();
    const QString text = edDSN->currentText();
    edDSN->clear();
    edDSN->addItems(sources);
    edDSN->setEditText(text);
  };
  cbDbName->OnDropDown = [this] { cbDbNameDropDown(); };
  cbSchema->OnDropDown = [this] { cbSchemaDropDown(); };
  edMappath->installEventFilter(this);
}

// The row is filed under the widget that was added to the form. For a field with a button that is
// the surrounding box and not the edit itself, so show and hide a row through its name here, which
// takes the button along.
void TDatabaseTab::AddRow(const QString& AName, const QString& ALabel, QWidget* AField) {
  AField->setParent(this);
  FForm->addRow(ALabel, AField);
  FRows.insert(AName, AField);
}

// An unknown name yields a null pointer from the map and is ignored.
void TDatabaseTab::SetRowVisible(const QString& AName, bool AVisible) {
  if (QWidget* field = FRows.value(AName)) FForm->setRowVisible(field, AVisible);
}

// SQL Server and Oracle are listed only if their client is found on this machine. The provider
// field passed to the first check is the one Drivers() reads later, so this has to run before
// connection strings are built. The first item added to the empty box becomes current at once,
// which already triggers cbDbTypeChange.
void TDatabaseTab::FillDbTypes() {
  cbDbType->clear();
  if (HasSqlServerNativeClient(&FState.SqlServerProvider)) cbDbType->addItem("Microsoft SQL Server");
  cbDbType->addItem("MySQL");
  cbDbType->addItem("PostgreSQL");
  if (HasOracleHome()) cbDbType->addItem("Oracle");
  cbDbType->addItem("SQLite");
  cbDbType->addItem("ODBC");
  cbDbType->setCurrentIndex(0);
}

QStringList TDatabaseTab::DbTypes() const { return ComboItems(cbDbType); }
QString TDatabaseTab::DbTypeText() const { return cbDbType->currentText(); }

TOdbcDriverNames TDatabaseTab::Drivers() const { return TOdbcDriverNames::Installed(FState.SqlServerProvider); }

// Loads the project's database into the fields, or clears fields that still show a database no
// longer loaded. FLoading stays set until the method is left, even by an exception, so that
// setting the check box at the end is not written back to the project by chkDynamicLoadChange.
void TDatabaseTab::TabDatabaseShow() {
  FLoading = true;
  struct TEndLoading {
    bool& Flag;
    ~TEndLoading() { Flag = false; }
  } endLoading{FLoading};
  TZKDatabase db = FState.LoadedDatabase();
  if (db) {
    LoadFields(TStoredConnection::Of(db));
    FShowsDatabase = true;
  } else if (FShowsDatabase) {
    // The fields show a database that is no longer the project's (a project closed, cleared or
    // new): they start empty, so nothing of it (its path, its password) goes into the next one.
    // What was typed but never connected stays.
    LoadFields(TStoredConnection());
    FShowsDatabase = false;
  }
  // LoadFields leaves the index at -1 for an empty type or one the box does not list, so the first
  // entry is taken instead.
  if (cbDbType->currentIndex() < 0 && cbDbType->count() > 0) cbDbType->setCurrentIndex(0);
  // Called directly because the combo box sends no signal when the type is the same as before, and
  // the visible rows must still be set.
  cbDbTypeChange();
  if (FState.IsProjectOpen()) chkDynamicLoad->setChecked(FState.Project.DynamicLoad());
}

void TDatabaseTab::LoadFields(const TStoredConnection& AStored) {
  {
    const TConnectionFields f = FieldsOf(AStored, DbTypes(), FDialog, [this] { return Drivers(); });
    cbDbType->setCurrentIndex(f.Type.isEmpty() ? -1 : cbDbType->findText(f.Type));
    FileOpenEdit->setEditText(f.File);
    edMappath->setText(f.Path);
    cbDbServer->setEditText(f.Server);
    edDbPort->setText(f.Port);
    edDSN->setEditText(f.Dsn);
    edOracleServiceName->setText(f.OracleName);
    edUID->setText(f.User);
    edPWD->setText(f.Password);
    cbDbName->setEditText(f.Database);
    cbSchema->setEditText(f.Schema);
    // The direct option is a model setting and not part of the stored connection. It may come back
    // as true, 1 or -1, and all three count as on; a missing value gives an empty text and counts
    // as off.
    if (f.Type == "Oracle" && !FDialog) {
      const QVariant direct = FState.Model().GetSetting("OracleDirect");
      const QString text = direct.toString().trimmed();
      chkOracleDirect->setChecked(text.compare("true", Qt::CaseInsensitive) == 0 || text == "1" || text == "-1");
      // toggled is sent only when the check state changes, so the rows and the label are brought
      // up to date here in either case.
      chkOracleDirectChange();
    }
  }
}

void TDatabaseTab::TakeFocus() {
  if (cbDbType->isEnabled() && cbDbType->isVisible()) cbDbType->setFocus();
}

// Shows the rows that the chosen type needs and hides the rest. The dialog accepts a type text
// that merely contains "Microsoft SQL Server", but shows its schema row only for the exact name.
// Oracle needs a server and port only for a direct connection from the tab; otherwise the service
// or TNS name identifies the server.
void TDatabaseTab::cbDbTypeChange() {
  const QString t = cbDbType->currentText();
  const bool mssql = FDialog ? t.contains("Microsoft SQL Server", Qt::CaseInsensitive) : t == "Microsoft SQL Server",
             mysql = t == "MySQL", pg = t == "PostgreSQL",
             oracle = t == "Oracle", sqlite = t == "SQLite", odbc = t == "ODBC";
  SetRowVisible("lciDbFile", sqlite);
  SetRowVisible("lcgDbPath", sqlite);
  const bool server = mssql || mysql || pg || (oracle && !FDialog && chkOracleDirect->isChecked());
  SetRowVisible("lciServer", server);
  SetRowVisible("lciPort", server);
  SetRowVisible("lciDSN", odbc);
  SetRowVisible("lciOracleServiceName", oracle);
  SetRowVisible("lciUserId", mssql || mysql || pg || oracle || odbc);
  SetRowVisible("lciPassword", mssql || mysql || pg || oracle || odbc);
  SetRowVisible("lciDbName", mssql || mysql || pg);
  SetRowVisible("lciSchema", (FDialog ? t == "Microsoft SQL Server" : mssql) || pg || oracle);
  // Hidden for all types, yet the check box keeps its meaning: LoadFields sets it from the model's
  // setting, and the rows, the checks and Fields() read it.
  SetRowVisible("lciOracleDirect", false);
  if (auto* label = qobject_cast<QLabel*>(FForm->labelForField(edOracleServiceName)))
    label->setText(FDialog || chkOracleDirect->isChecked() ? tr("Service name") : tr("TNS name"));
  // Focus moves only while the window is active, so loading a project behind another window does
  // not shift it.
  if (!window()->isActiveWindow()) return;
  if (sqlite) FileOpenEdit->setFocus();
  else if (mssql || mysql || pg) cbDbServer->setFocus();
  else if (oracle) edOracleServiceName->setFocus();
  else if (odbc) edDSN->setFocus();
}

// Saves the choice as 1 or 0 in the model when a project is open, then adjusts the rows that
// depend on it. Does nothing in the dialog or for another type, so a hidden check box cannot
// change those rows.
void TDatabaseTab::chkOracleDirectChange() {
  if (FDialog || cbDbType->currentText() != "Oracle") return;
  const bool direct = chkOracleDirect->isChecked();
  if (FState.IsProjectOpen()) FState.Model().SetSetting("OracleDirect", direct ? 1 : 0);
  SetRowVisible("lciServer", direct);
  SetRowVisible("lciPort", direct);
  if (auto* label = qobject_cast<QLabel*>(FForm->labelForField(edOracleServiceName)))
    label->setText(direct ? tr("Service name") : tr("TNS name"));
}

// The result is false in every case, so a failed check can show its message, set the focus and
// leave with a single return statement.
bool TDatabaseTab::Inform(const QString& AText, QWidget* AFocus) {
  MessageDlg(AText, mtInformation, mbOK);
  if (AFocus && AFocus->isEnabled() && AFocus->isVisible()) AFocus->setFocus();
  return false;
}

// Stops at the first missing value and puts the focus on its field. With ACheckDb false the
// database and schema names may be empty, which the drop-down lists rely on: they are opened to
// find those names, so requiring them would block the search.
bool TDatabaseTab::CheckConnectionInfo(bool ACheckDb) {
  const QString t = cbDbType->currentText();
  if (cbDbType->currentIndex() < 0 || t.isEmpty()) return Inform(tr("Please select a database type first."), cbDbType);
  if (t == "SQLite" && FileOpenEdit->currentText().trimmed().isEmpty())
    return Inform(tr("Please select a database first."), FDialog ? nullptr : FileOpenEdit);
  if (t == "ODBC" && edDSN->currentText().trimmed().isEmpty())
    return Inform(tr("Please select a database first."), edDSN);
  if (t == "Oracle" && edOracleServiceName->text().trimmed().isEmpty()) {
    if (FDialog) return Inform(tr("Please enter service name."), edOracleServiceName);
    const auto* label = qobject_cast<QLabel*>(FForm->labelForField(edOracleServiceName));
    return Inform(tr("Please enter %1.").arg(label ? label->text() : tr("TNS name")), edOracleServiceName);
  }
  // The tab also answers for a loaded SQL Server database, whatever the box shows.
  const bool mssql = FDialog ? t.contains("Microsoft SQL Server") : FState.DbKind.IsMSSQL();
  if ((mssql || t == "MySQL" || t == "PostgreSQL" || (t == "Oracle" && !FDialog && chkOracleDirect->isChecked())) &&
      cbDbServer->currentText().trimmed().isEmpty())
    return Inform(tr("Please enter server name or IP."), cbDbServer);
  if (ACheckDb && (mssql || t == "MySQL" || t == "PostgreSQL") && cbDbName->currentText().trimmed().isEmpty())
    return Inform(tr("Please enter database name."), cbDbName);
  if (ACheckDb && t == "Oracle" && cbSchema->currentText().trimmed().isEmpty())
    return Inform(tr("Please enter schema name."), cbSchema);
  // The existence test comes last and applies to SQLite alone. isFile also turns down a folder,
  // and the text is selected so that a new path can be typed over it.
  const QString file = FileOpenEdit->currentText().trimmed();
  if (t == "SQLite" && !file.isEmpty() && !QFileInfo(file).isFile()) {
    ErrorBox(tr("Database does not exist."));
    if (QLineEdit* line = FileOpenEdit->lineEdit()) line->selectAll();
    if (FDialog) FileOpenEdit->setFocus();
    return false;
  }
  return true;
}

// Copies the widgets into plain values on the window's thread. Work done in ReadAside must use
// such a copy, since widgets may be touched only from the window's thread.
TConnectionFields TDatabaseTab::Fields() const {
  TConnectionFields f;
  f.Type = cbDbType->currentText();
  f.File = FileOpenEdit->currentText();
  f.Path = edMappath->text();
  f.Server = cbDbServer->currentText();
  f.Port = edDbPort->text();
  f.Dsn = edDSN->currentText();
  f.OracleName = edOracleServiceName->text();
  f.User = edUID->text();
  f.Password = edPWD->text();
  f.Database = cbDbName->currentText();
  f.Schema = cbSchema->currentText();
  f.OracleDirect = chkOracleDirect->isChecked();
  return f;
}

TConnectionInfo TDatabaseTab::ConnectionInfoFromUI() const { return ConnectionInfoOf(Fields(), FDialog, Drivers()); }
QString TDatabaseTab::DatabaseNameFromUI() const { return DatabaseNameOf(Fields(), FDialog); }
QString TDatabaseTab::GetConnStr(bool ADbName) const { return BuildConnStr(Fields(), ADbName, FDialog, Drivers()); }

// Writes the info into the project's database object and does nothing when there is none. The host
// is stored only for server types, the port for MySQL, PostgreSQL and SQL Server, so for SQLite
// and ODBC both keep what they held. The type is read back after it was set, and the PostgreSQL
// default schema is taken from the schema written just before.
void TDatabaseTab::StoreConnectionInfo(const TConnectionInfo& I) {
  TZKDatabase db = FState.Project ? FState.Project.Database() : TZKDatabase();
  if (!db) return;
  db.SetDbName(I.dbName);
  db.SetDbType(I.dbType);
  db.SetDbUID(I.dbUID);
  db.SetDbPWD(I.dbPWD);
  db.SetDbPath(I.dbPath);
  db.SetDbPhyPath(I.dbPhyPath);
  db.SetDbSchema(I.dbSchema);
  db.SetDbConnStr(I.dbConnStr);
  const QString type = db.DbType();
  if (type.compare("MySQL", Qt::CaseInsensitive) == 0 || type.compare("PostgreSQL", Qt::CaseInsensitive) == 0) {
    db.SetDbHost(I.dbHost);
    db.SetDbPort(I.dbPort);
    db.SetDbConnectMethod(I.dbConnectMethod);
    if (type.compare("PostgreSQL", Qt::CaseInsensitive) == 0) db.SetDefaultSchema(db.DbSchema());
  } else if (type.contains("Oracle", Qt::CaseInsensitive)) {
    db.SetDbHost(I.dbHost);
  } else if (type.contains("Microsoft SQL Server", Qt::CaseInsensitive)) {
    db.SetDbHost(I.dbHost);
    db.SetDbPort(I.dbPort);
  }
}

// Returns at once when a database is loaded and ACloseFirst is false. A true result does not say
// that the connect worked: the model's failure is left in LastError, which the caller has to read.
// A server that does not answer raises an exception instead.
bool TDatabaseTab::CheckConnection(bool ACloseFirst) {
  const TZK& model = FState.Model();
  if (!ACloseFirst && model.DatabaseCount() > 0) return true;
  TCursorGuard cursor;
  // The database in place stays until the new one has been read: the component puts the new
  // one in only when it could read it, so a failed connect leaves the project as it was.
  BtnConnect->setEnabled(false);
  // The destructor enables the button and clears the status text on the way out, also when the
  // silent server raises below.
  struct TRestore {
    TDatabaseTab* Tab;
    ~TRestore() {
      Tab->BtnConnect->setEnabled(true);
      if (Tab->Hooks.SetStatusText) Tab->Hooks.SetStatusText(3, QString());
    }
  } restore{this};
  const TConnectionInfo info = ConnectionInfoFromUI();
  bool portOk = false;
  // An empty or unreadable port leaves portOk false and the probe receives 0, while "5433" is
  // passed on as 5433. The model gets the values unchanged.
  const int port = info.dbPort.toInt(&portOk);
  // The server is asked first whether it answers at all, then the component reads it; both
  // off the window's thread.
  const TZKConnectionValues values = info.Values();
  QString silent;
  ReadAside(
      [&] {
        // A text from the probe means no answer, and Connect is then skipped. The lambda fills
        // locals of this method, so they must outlive the read; the exception is raised only
        // afterwards, back on the window's thread.
        silent = ProbeServer(info.dbType, info.dbHost, portOk ? port : 0, ServerAnswerTimeout);
        if (silent.isEmpty()) model.Connect(values);
      });
  if (!silent.isEmpty())
    throw ECorvaneError(tr("Cannot connect to database %1 on %2: %3").arg(info.dbName, info.dbHost, silent));
  // The project takes the new values only after a read without error, so a failed connect cannot
  // leave it with the new server and the old tables.
  if (model.LastError().isEmpty()) {
    StoreConnectionInfo(info);
    FShowsDatabase = true;
    if (Hooks.SetStatusText) Hooks.SetStatusText(0, FState.DatabaseName + "  ");
  }
  return true;
}

// Adds the file or server to the recent list unless it is there already, ignoring case, so
// "LOCALHOST" is not added beside "localhost". Oracle and ODBC connections are not recorded.
// BtnConnectClick calls it after a successful connect, which keeps mistyped names out.
void TDatabaseTab::Remember(const TConnectionInfo& AInfo) {
  const QString t = cbDbType->currentText();
  if (t == "SQLite") {
    const QString file = FileOpenEdit->currentText().trimmed();
    if (!file.isEmpty() && !DbMRUList(FDialog).Items().contains(file, Qt::CaseInsensitive)) DbMRUList(FDialog).Add(file);
  } else if (t.contains("Microsoft SQL Server") || t == "MySQL" || t == "PostgreSQL") {
    const QString server = AInfo.dbHost.trimmed();
    if (!server.isEmpty() && !ServerMRUList().Items().contains(server, Qt::CaseInsensitive))
      ServerMRUList().Add(server);
  }
}

// Runs the whole connect: checks, a project if none is open, confirmation, the connection, then
// the tree and the recent lists. An old name in the state means a database would be replaced, and
// the warning differs between another database and the same one again. Cancelling leaves before
// the name is changed.
void TDatabaseTab::BtnConnectClick() {
  if (!CheckConnectionInfo(true)) return;
  if (FState.ProjectName().isEmpty() && Hooks.NewProj) Hooks.NewProj();
  // Has to follow the NewProj hook, so that a project opened there receives the dynamic loading
  // choice as well.
  if (FState.Project) FState.Project.SetDynamicLoad(chkDynamicLoad->isChecked());
  const QString n = DatabaseNameFromUI();
  const QString old = FState.DatabaseName;
  if (!old.isEmpty()) {
    const QString text =
        n != old ? tr("Are you sure you want to remove the current database '%1' and connect to '%2'?").arg(old, n) +
                       "\r\n\r\n" +
                       tr("WARNING: If you continue, all current settings (except project level settings) will be lost.")
                 : tr("Are you sure you want to connect to the database '%1' again?").arg(old) + "\r\n\r\n" +
                       tr("WARNING: If you continue, all current settings (except project level settings) will be "
                          "lost. If you have altered the database and just want to update the project, you should "
                          "click Tools -> Synchronize.");
    if (MessageDlg(text, mtWarning, mbOK | mbCancel) != mrOK) return;
  }
  // Set before connecting because CheckConnection puts this name in the status bar. The catch
  // block below undoes it.
  FState.DatabaseName = n;
  if (n.isEmpty()) return;
  if (Hooks.SetStatusText) Hooks.SetStatusText(3, tr("Connecting to database, please wait...  "));
  try {
    const TConnectionInfo info = ConnectionInfoFromUI();
    CheckConnection(true);
    const QString error = FState.Model().LastError();
    // Turns the model's error text into an exception, so that a refused connect and a silent
    // server end in the same catch block.
    if (!error.isEmpty()) throw ECorvaneError(error);
    if (Hooks.BrowseData) Hooks.BrowseData();
    Remember(info);
    if (Hooks.Connected) Hooks.Connected();
  } catch (const std::exception& e) {
    ErrorBox(ExceptionText(e));
    // The component kept the database it had; so does the window.
    FState.DatabaseName = FState.LoadedDatabase() ? old : QString();
    if (Hooks.UpdateStatusBar) Hooks.UpdateStatusBar(FState.DatabaseName.isEmpty());
  }
}

// Runs with each edit. An empty port is accepted and stands for the server's default.
void TDatabaseTab::edDbPortChange() {
  const QString port = edDbPort->text().trimmed();
  if (!port.isEmpty() && !Is32BitInteger(port)) {
    ErrorBox(tr("Port number is not a valid integer"));
    edDbPort->setFocus();
  }
}

// With a database loaded, the cleaned path goes into the project as it is typed, without a new
// connect. Otherwise the text waits in the field until StoreConnectionInfo.
void TDatabaseTab::edMappathChange() {
  TZKDatabase db = FState.LoadedDatabase();
  if (db) db.SetDbPath(CleanPath(edMappath->text(), "\\"));
}

// The dialog starts in the folder of the current file only if that folder still exists, and
// cancelling leaves the box as it was.
void TDatabaseTab::FileOpenEditButtonClick() {
  TFileDialogOptions options;
  const QString folder = QFileInfo(FileOpenEdit->currentText()).absolutePath();
  if (!FileOpenEdit->currentText().isEmpty() && QDir(folder).exists()) options.InitialDir = folder;
  if (cbDbType->currentText() == "SQLite") options.Filter = QLatin1String(kSqliteFilter);
  const QStringList chosen = DialogService().OpenFileDialog(options);
  if (!chosen.isEmpty()) FileOpenEdit->setEditText(chosen.first());
}

void TDatabaseTab::edDSNButtonClick() {
  QString error;
  if (!OpenOdbcAdministrator(error)) {
    ErrorBox(error);
    return;
  }
  if (Hooks.SetStatusText)
    Hooks.SetStatusText(3, tr("Editing %1; the system data sources are in %2.").arg(UserOdbcIni(), SystemOdbcIni()));
}

void TDatabaseTab::cbDbNameDropDown() {
  if (!CheckConnectionInfo(false)) return;
  if (FDialog) cbDbName->setEditText(QString());
  cbDbName->clear();
  TCursorGuard cursor;
  QString error;
  // Taken before the read starts, so the lambda uses this copy and not the widgets.
  const TConnectionFields fields = Fields();
  QStringList names;
  ReadAside([&] { names = DatabaseNames(FState.Model(), fields, error); });
  if (!error.isEmpty()) {
    // Ends the busy cursor before the message box opens, as the guard would otherwise hold it
    // until the method returns.
    cursor.Restore();
    ErrorBox(error);
    return;
  }
  const QString text = cbDbName->currentText();
  cbDbName->addItems(names);
  cbDbName->setEditText(text);
}

void TDatabaseTab::cbSchemaDropDown() {
  const QString t = cbDbType->currentText();
  // The dialog demands a database name first, except for Oracle, whose schemas are listed without
  // one. The tab lets the name stay empty.
  if (!CheckConnectionInfo(FDialog && t != "Oracle")) return;
  if (!t.contains("Microsoft SQL Server", Qt::CaseInsensitive) && t != "PostgreSQL" && t != "Oracle") return;
  // Only the tab's SQL Server schema survives the refill. In the other cases the box ends up empty
  // with the list ready to choose from.
  const QString text =
      !FDialog && t.contains("Microsoft SQL Server", Qt::CaseInsensitive) ? cbSchema->currentText() : QString();
  cbSchema->clear();
  cbSchema->setEditText(text);
  if (!FState.dmUniDac) throw ECorvaneError(tr("The data module is missing."));
  TCursorGuard cursor;
  QStringList partial;
  try {
    const TConnectionFields fields = Fields();
    QStringList names;
    ReadAside([&] { names = SchemaNames(*FState.dmUniDac, fields, FDialog, &partial); });
    cbSchema->addItems(names);
  } catch (const std::exception& e) {
    // The names read before the failure are still offered, so a list that broke off halfway
    // remains usable.
    cbSchema->addItems(partial);
    cursor.Restore();
    ErrorBox(ExceptionText(e));
  }
  // Needed after both outcomes, since adding items to the emptied box selects the first of them.
  cbSchema->setEditText(text);
}

void TDatabaseTab::chkDynamicLoadChange() {
  // Ignores changes made while TabDatabaseShow loads the box, which come from the project itself.
  if (!FLoading && FState.IsProjectOpen()) FState.Project.SetDynamicLoad(chkDynamicLoad->isChecked());
}

// Shows the path hint when the pointer enters the field. The event is then passed on to the base
// class, so the field still handles it as usual.
bool TDatabaseTab::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == edMappath && AEvent->type() == QEvent::Enter)
    FState.ShowPassingStatus(tr(kPathHint), quintptr(edMappath));
  return QWidget::eventFilter(AWatched, AEvent);
}
