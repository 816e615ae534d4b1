/*
 * Lets the user pick tables of a linked database, name them for the project and link them.
 * AddLinkTables runs the dialog and, after OK, adds the checked rows and rebuilds the object tree.
 * Choosing a database sets Db, and edDatabaseChange then fills the rows through ListTables. Db
 * also tells FillDatabaseList which entry to select again, by its id. The combo box follows the
 * order of LinkDatabases, counted from 0 instead of 1, so box index 0 is Item(1). FFilling mutes
 * the signals of both lists while code fills them.
 */
#include "program/panels/database/tfrmlinktable.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlError>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "program/core/tappstate.h"
#include "program/panels/database/tfrmdatabase.h"
#include "program/panels/database/tobjecttreedock.h"
#include "libs/datamodule/edatabaseerror.h"
#include "libs/datamodule/tdmunidac.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/ttreegridmodel.h"

namespace {
bool SameText(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }
bool HasText(const QString& A, const char* B) { return A.contains(QLatin1String(B), Qt::CaseInsensitive); }
// Marks the lists being filled by the program, so their change signals are not the user's.
struct TFilling {
  // The destructor clears the flag and does not bring back an earlier value, so two of these must
  // not be nested: the inner one would unmute the signals too early.
  bool& Flag;
  explicit TFilling(bool& AFlag) : Flag(AFlag) { Flag = true; }
  ~TFilling() { Flag = false; }
};
}  // namespace

QString LinkSchemaTablesStatement() {
  return QStringLiteral(
      "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = ? "
      "AND TABLE_TYPE IN ('BASE TABLE', 'VIEW') ORDER BY TABLE_NAME");
}

TfrmLinkTable::TfrmLinkTable(TAppState& AState, const QStringList& ATypes, QWidget* AParent)
    : QDialog(AParent), FState(AState), FTypes(ATypes) {
  setObjectName("frmLinkTable");
  setWindowTitle(tr("Add Linked Tables"));
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(tr("Database"), this));
  edDatabase = new QComboBox(this);
  edDatabase->setObjectName("edDatabase");
  edDatabase->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  bar->addWidget(edDatabase, 1);
  btnAddDb = new QPushButton(tr("Add database"), this);
  btnAddDb->setObjectName("btnAddDb");
  btnRemoveDb = new QPushButton(tr("Remove database"), this);
  btnRemoveDb->setObjectName("btnRemoveDb");
  btnSyncDb = new QPushButton(tr("Synchronize database"), this);
  btnSyncDb->setObjectName("btnSyncDb");
  // Push buttons in a dialog are auto-default, so without this Enter could press one of them
  // instead of OK.
  for (QPushButton* b : {btnAddDb, btnRemoveDb, btnSyncDb}) {
    b->setAutoDefault(false);
    bar->addWidget(b);
  }
  layout->addLayout(bar);
  tlTables = new QTreeWidget(this);
  tlTables->setObjectName("tlTables");
  tlTables->setRootIsDecorated(false);
  tlTables->setHeaderLabels({tr("Table"), tr("Linked Table Name")});
  tlTables->header()->setSectionResizeMode(QHeaderView::Stretch);
  layout->addWidget(tlTables);
  DlgBtns = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  DlgBtns->setObjectName("DlgBtns");
  layout->addWidget(DlgBtns);
  resize(640, 420);

  connect(edDatabase, &QComboBox::currentIndexChanged, this, [this] {
    if (!FFilling) RunHandler([this] { edDatabaseChange(); });
  });
  connect(btnAddDb, &QPushButton::clicked, this, Guarded([this] { btnAddDbClick(); }));
  connect(btnRemoveDb, &QPushButton::clicked, this, Guarded([this] { btnRemoveDbClick(); }));
  connect(btnSyncDb, &QPushButton::clicked, this, Guarded([this] { btnSyncDbClick(); }));
  connect(tlTables, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* AItem, int AColumn) {
    // Only the column with the check box counts. ToggleRow writes to the other column, so its own
    // change does not call it again.
    if (!FFilling && AColumn == colTableName) RunHandler([this, AItem] { ToggleRow(AItem); });
  });
  connect(DlgBtns, &QDialogButtonBox::accepted, this, [this] {
    // Stays false when FormCloseQuery throws, so the dialog is not accepted on an unfinished
    // check.
    bool close = false;
    RunHandler([this, &close] { close = FormCloseQuery(); });
    if (close) accept();
  });
  connect(DlgBtns, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TfrmLinkTable::Execute() {
  FillDatabaseList();
  return DialogService().ExecDialog(*this) == QDialog::Accepted;
}

void TfrmLinkTable::FillDatabaseList() {
  int selected = -1;
  {
    const TFilling filling(FFilling);
    edDatabase->clear();
    btnRemoveDb->setEnabled(false);
    btnSyncDb->setEnabled(false);
    const TZKDatabases dbs = FState.Project.LinkDatabases();
    for (int i = 1; i <= dbs.Count(); ++i) {
      const TZKLinkDatabase d = dbs.Item(i);
      const QString type = SameText(d.DbType(), "ACCESS")              ? QStringLiteral("Microsoft Access")
                           : SameText(d.DbType(), "CONNECTIONSTRING") ? QStringLiteral("Connection String")
                                                                       : d.DbType();
      const QString schema = d.DbSchema().isEmpty() ? QString() : ", schema: " + d.DbSchema();
      edDatabase->addItem(d.DbName() + " (var: " + d.DbVar() + ", type: " + type + schema + ")");
      if (Db && Db.Id() == d.Id()) selected = i - 1;
    }
    // A combo box selects the first item added to it by itself. Going back to -1 while the signals
    // are muted makes the selection below a real change, even for index 0.
    edDatabase->setCurrentIndex(-1);
  }
  // This must stay outside the muted block: its change signal runs edDatabaseChange, which enables
  // the buttons and lists the tables. When no entry matches Db, nothing is selected and both
  // buttons stay disabled.
  if (selected >= 0) edDatabase->setCurrentIndex(selected);
}

// A null Db matches no kind, so the IsLink methods can be asked before a database is chosen.
bool TfrmLinkTable::IsLinkKind(const char* AName) const { return Db && SameText(Db.DbType(), AName); }
bool TfrmLinkTable::IsLinkMSSQL() const { return IsLinkKind("Microsoft SQL Server"); }
bool TfrmLinkTable::IsLinkMySQL() const { return IsLinkKind("MySQL"); }
bool TfrmLinkTable::IsLinkPostgreSQL() const { return IsLinkKind("PostgreSQL"); }
bool TfrmLinkTable::IsLinkOracle() const { return IsLinkKind("Oracle"); }
bool TfrmLinkTable::IsLinkSQLite() const { return IsLinkKind("SQLite"); }

// The server type is matched by parts of its text, so the order of the tests matters: one that
// names both Microsoft SQL and Access has to be caught as ACCESS before the MSSQL test. "Microsoft
// SQL Server" passes the first three tests unmatched and gives MSSQL, while "MySQL" already ends
// at the first.
QString TfrmLinkTable::GetLinkDbKind() const {
  if (!Db) return QStringLiteral("OTHER");
  const QString server = Db.ServerType();
  const QString type = Db.DbType();
  if (HasText(server, "MYSQL") || SameText(type, "MYSQL")) return QStringLiteral("MYSQL");
  if (HasText(server, "POSTGRESQL") || SameText(type, "POSTGRESQL")) return QStringLiteral("POSTGRESQL");
  if (HasText(server, "JET") || HasText(server, "ACCESS") || SameText(type, "ACCESS")) return QStringLiteral("ACCESS");
  if (HasText(server, "SQL") && HasText(server, "MICROSOFT")) return QStringLiteral("MSSQL");
  if (HasText(server, "ORACLE") || SameText(type, "ORACLE")) return QStringLiteral("ORACLE");
  if (HasText(server, "SQLITE") || SameText(type, "SQLITE")) return QStringLiteral("SQLITE");
  if (HasText(server, "ODBC") || SameText(type, "ODBC")) return QStringLiteral("ODBC");
  return QStringLiteral("OTHER");
}

// Gives the quotes that listed names of this kind may carry. Kinds such as SQLITE and ODBC get
// empty strings, which edDatabaseChange takes to mean that names are left as they are.
void TfrmLinkTable::GetLinkQuotes(QString& AOpen, QString& AClose) const {
  const QString kind = GetLinkDbKind();
  if (kind == "ACCESS" || kind == "MSSQL") AOpen = "[", AClose = "]";
  else if (kind == "MYSQL") AOpen = AClose = "`";
  else if (kind == "ORACLE" || kind == "POSTGRESQL") AOpen = AClose = "\"";
  else AOpen = AClose = QString();
}

bool TfrmLinkTable::ListTables(QStringList& ANames) {
  TdmUniDac& dm = *FState.dmUniDac;
  // Closes the data module's connection on each way out. It is declared before the try block, so
  // the connection copy and the queries in there are gone by the time Close runs.
  struct TClose {
    TdmUniDac& Dm;
    ~TClose() { Dm.Close(); }
  } close{dm};
  try {
    // The five known types are opened by their fields. Types outside these five, and a known type
    // whose connect method is "URL", are opened by the stored connection string.
    const bool native = (IsLinkMSSQL() || IsLinkMySQL() || IsLinkPostgreSQL() || IsLinkOracle() || IsLinkSQLite()) &&
                        !SameText(Db.DbConnectMethod(), "URL");
    QSqlDatabase c;
    if (native) {
      const QString provider = IsLinkMySQL()        ? "MySQL"
                               : IsLinkPostgreSQL() ? "PostgreSQL"
                               : IsLinkMSSQL()      ? "SQL Server"
                               : IsLinkOracle()     ? "Oracle"
                                                    : "SQLite";
      // For SQLite the file path takes the place of the database name.
      dm.Open(provider, Db.DbHost(), Db.DbPort(), Db.DbUID(), Db.DbPWD(), IsLinkSQLite() ? Db.DbPhyPath() : Db.DbName(),
              Db.DbSchema());
      c = dm.UniConnection1();
    } else {
      dm.OpenAdo(Db.DbConnStr());
      c = dm.ADOConnection1();
    }
    const QString schema = Db.DbSchema();
    if (IsLinkOracle() && !schema.isEmpty()) {
      // The schema goes into the statement as a name, so only a plain identifier is taken.
      if (!QRegularExpression("^[A-Za-z][A-Za-z0-9_$#]*$").match(schema).hasMatch())
        throw EDatabaseError("Invalid schema name: " + schema);
      // A schema like SALES_1 passes the pattern, while one with a space or a quote has been
      // refused before this statement is built. The switch comes before the tables are read below.
      QSqlQuery q(c);
      if (!q.exec("ALTER SESSION SET CURRENT_SCHEMA = " + schema)) throw EDatabaseError(q.lastError().text());
    }
    // PostgreSQL's own list holds every schema's tables, those of other schemas prefixed,
    // which the component cannot link from this database: only the schema's own are listed,
    // "public" where none is given (as the connection's search path has it).
    if ((IsLinkMSSQL() && !schema.isEmpty()) || IsLinkPostgreSQL()) {
      // The type decides this, not the way of connecting: SQL Server opened by a connection string
      // also comes here when it has a schema. A PostgreSQL schema made of blanks counts as none
      // given and becomes "public".
      QSqlQuery q(c);
      q.prepare(LinkSchemaTablesStatement());
      q.addBindValue(IsLinkPostgreSQL() && schema.trimmed().isEmpty() ? QStringLiteral("public") : schema.trimmed());
      if (!q.exec()) throw EDatabaseError(q.lastError().text());
      while (q.next()) ANames << q.value(0).toString();
    } else {
      // The driver's own list, tables first and then views; SQL Server without a schema comes here
      // too.
      ANames = c.tables(QSql::Tables) + c.tables(QSql::Views);
    }
    return true;
  } catch (const std::exception& e) {
    // ANames may be partly filled by now, so a caller must not use it after false.
    ErrorBox(ExceptionText(e).trimmed());
    return false;
  }
}

void TfrmLinkTable::edDatabaseChange() {
  const int index = edDatabase->currentIndex();
  btnRemoveDb->setEnabled(index >= 0);
  btnSyncDb->setEnabled(index >= 0);
  if (index < 0) return;
  // Set before the calls below, since GetLinkQuotes and ListTables both work on Db.
  Db = FState.Project.LinkDatabases().Item(index + 1);
  QString open, closing;
  GetLinkQuotes(open, closing);
  TCursorGuard cursor;
  QStringList names;
  if (!ListTables(names)) return;
  const TFilling filling(FFilling);
  tlTables->clear();
  for (QString name : names) {
    // Takes off the quotes and halves doubled closing ones: with [ and ], the name [a]]b] becomes
    // a]b. The length test keeps a single quote character from counting as both the opening and
    // the closing one.
    if (!open.isEmpty() && name.size() >= 2 && name.startsWith(open) && name.endsWith(closing))
      name = name.mid(1, name.size() - 2).replace(closing + closing, closing);
    auto* item = new QTreeWidgetItem(tlTables, {name, QString()});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    // Check state and icon both raise itemChanged for this column; FFilling keeps them from
    // reaching ToggleRow.
    item->setCheckState(colTableName, Qt::Unchecked);
    item->setIcon(colTableName, ProgramIcon(picLinkedTable));
  }
}

// A name the user has typed is kept, and clearing the check box leaves the name in place.
void TfrmLinkTable::ToggleRow(QTreeWidgetItem* AItem) {
  if (AItem->checkState(colTableName) == Qt::Checked && AItem->text(colLinkTableName).trimmed().isEmpty())
    AItem->setText(colLinkTableName, GetNewLinkName(AItem->text(colTableName)));
}

// Counts up from 2 until the project has no object of that name: with "orders" and "orders2"
// taken, the result is "orders3". The names in the dialog's other rows are not looked at.
QString TfrmLinkTable::GetNewLinkName(const QString& ABase) const {
  QString name = ABase;
  for (int n = 2; FState.ObjectNames.IndexOf(name) >= 0; ++n) name = ABase + QString::number(n);
  return name;
}

void TfrmLinkTable::btnAddDbClick() {
  TfrmDatabase dlg(FState, FTypes, this);
  dlg.SetConnectionInfo(TZKLinkDatabase());
  if (DialogService().ExecDialog(dlg) == QDialog::Accepted && FState.Model().LastError().isEmpty()) {
    // Taking over the new link first makes FillDatabaseList select it, which lists its tables.
    Db = dlg.Db;
    FillDatabaseList();
  }
}

void TfrmLinkTable::btnSyncDbClick() {
  const int index = edDatabase->currentIndex();
  if (index < 0) return;
  Db = FState.Project.LinkDatabases().Item(index + 1);
  TfrmDatabase dlg(FState, FTypes, this);
  dlg.OkButton()->setText(tr("Synchronize"));
  dlg.OkButton()->setFixedWidth(100);
  dlg.SetConnectionInfo(Db);
  // From here on each way out sets Synchronized, a cancelled dialog included, and AddLinkTables
  // then rebuilds the tree even when no table was added.
  struct TMark {
    bool& Flag;
    ~TMark() { Flag = true; }
  } mark{Synchronized};
  if (DialogService().ExecDialog(dlg) != QDialog::Accepted) return;
  const QString error = FState.Model().LastError();
  if (!error.isEmpty()) ErrorBox(error);
  else FillDatabaseList();
}

void TfrmLinkTable::btnRemoveDbClick() {
  const int index = edDatabase->currentIndex();
  if (index < 0) return;
  const TZKLinkDatabase d = FState.Project.LinkDatabases().Item(index + 1);
  if (MessageDlg("Remove '" + d.DbName() + "' from this project?", mtConfirmation, mbOK | mbCancel) != mrOK) return;
  QStringList linked;
  // The current objects are bookmarked during the walk over the tables and put back when the block
  // ends, before a link is removed or a message is shown.
  FState.Current.SetBookmark();
  {
    struct TRestore {
      TCurrentObjects& C;
      ~TRestore() { C.GotoBookmark(); }
    } restore{FState.Current};
    if (const TZKDatabase db = FState.LoadedDatabase())
      for (int i = 1; i <= db.TableCount(); ++i) {
        const TZKTable t = db.Table(i);
        if (t.TableType() == QLatin1String("LINKTABLE") && t.LinkDatabaseId() == d.Id()) linked << t.TableName();
      }
  }
  if (linked.isEmpty()) {
    FState.Model().RemoveLinkDatabase(d.Id());
    // FillDatabaseList does not touch the rows, so they are cleared here. Db is reset so that it
    // does not look for the removed link.
    tlTables->clear();
    Db = TZKLinkDatabase();
    FillDatabaseList();
    return;
  }
  // One table reads "the following table is linked", three read "the following 3 tables are
  // linked".
  ErrorBox("The database cannot be removed since the following " +
           (linked.size() == 1 ? QStringLiteral("table is") : QString::number(linked.size()) + " tables are") +
           " linked to it: " + linked.join(", "));
}

// Runs for OK only; Cancel closes without it. Unchecked rows are skipped, so OK with nothing
// checked is accepted. The check stops at the first row whose linked name is empty or already used
// in the project, and opens that name for editing.
bool TfrmLinkTable::FormCloseQuery() {
  if (edDatabase->currentIndex() < 0) {
    ErrorBox("Please select or create a database connection.");
    edDatabase->setFocus();
    return false;
  }
  for (int i = 0; i < tlTables->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = tlTables->topLevelItem(i);
    if (row->checkState(colTableName) == Qt::Unchecked) continue;
    const QString name = row->text(colLinkTableName).trimmed();
    QString error;
    if (name.isEmpty()) error = "Please enter Linked Table Name for '" + row->text(colTableName) + "'";
    else if (FState.ObjectNames.IndexOf(name) >= 0) error = "The table name '" + name + "' already exists in the project.";
    if (error.isEmpty()) continue;
    ErrorBox(error);
    tlTables->setCurrentItem(row, colLinkTableName);
    tlTables->setFocus();
    tlTables->editItem(row, colLinkTableName);
    return false;
  }
  return true;
}

void TfrmLinkTable::AddLinkTables(TAppState& AState, TObjectTreeDock& ATree, const QStringList& ATypes) {
  TfrmLinkTable dlg(AState, ATypes, DialogParent());
  QStringList added;
  struct TRepaint {
    TObjectTreeDock& Tree;
    ~TRepaint() { Tree.update(); }
  } repaint{ATree};
  if (dlg.Execute()) {
    // The index is not -1 here, since FormCloseQuery refuses OK without a chosen database.
    const QString id = AState.Project.LinkDatabases().Item(dlg.edDatabase->currentIndex() + 1).Id();
    TCursorGuard cursor;
    // Two chosen rows may carry the same linked name: the component refuses the second, and
    // the user is told rather than left with a table silently missing.
    QStringList errors;
    for (int i = 0; i < dlg.tlTables->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = dlg.tlTables->topLevelItem(i);
      if (row->checkState(colTableName) != Qt::Checked) continue;
      if (!AState.Model().AddLinkTable(id, row->text(colTableName), row->text(colLinkTableName)))
        errors << AState.Model().LastError();
      // Refused names are noted as well, so the tree is rebuilt after a refusal too; the search
      // below passes over names that have no table.
      added << row->text(colLinkTableName);
    }
    // Done before the message, so that the box does not appear under the busy cursor.
    cursor.Restore();
    if (!errors.isEmpty()) ErrorBox(errors.join("\n"));
  }
  if (!dlg.Synchronized && added.isEmpty()) return;
  ATree.BrowseData();
  const TZKDatabase db = AState.LoadedDatabase();
  if (!db) return;
  // Selects the first added table that exists and stops there. The node is looked up by the
  // table's own name, not the typed one, and only after BrowseData has rebuilt the nodes.
  for (const QString& name : added) {
    const TZKTable table = db.Table(name);
    if (!table) continue;
    if (TTreeGridNode* folder = ATree.FolderNode(QStringLiteral("Linked Tables"))) {
      if (TTreeGridNode* node = ATree.TreeModel()->FindChild(folder, table.TableName(), Qt::CaseInsensitive))
        ATree.SelectNode(node);
    }
    break;
  }
}
