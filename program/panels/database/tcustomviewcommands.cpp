/*
 * Adds, edits and converts custom views and database views through one shared query editor. A
 * command sets the editor's mode, dialect, connection string, name and SQL, runs it, and on OK
 * applies what changed through the model or the DoView hook. Rebuilt then reloads the object tree
 * and selects the result. Since the editor is reused, a property left unset keeps its value from
 * the previous run.
 */
#include "program/panels/database/tcustomviewcommands.h"

#include <QLineEdit>

#include "program/core/tappstate.h"
#include "program/panels/database/tfrmquerybuilder.h"
#include "program/panels/database/tobjecttreedock.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/tqzmessageboxdlg.h"
#include "libs/ui/ttreegridmodel.h"

namespace {
// Sets the bookmark on construction and goes back to it on destruction, so the current object
// returns on every way out of the scope.
struct TBookmark {
  TCurrentObjects& C;
  explicit TBookmark(TCurrentObjects& AC) : C(AC) { C.SetBookmark(); }
  ~TBookmark() { C.GotoBookmark(); }
};
}  // namespace

TCustomViewCommands::TCustomViewCommands(TAppState& AState, TObjectTreeDock& ATree, THooks AHooks)
    : S(AState), FTree(ATree), FHooks(std::move(AHooks)) {}

// Defined here because the unique_ptr can delete the editor only where TfrmQueryBuilder is a
// complete type; the header merely declares it.
TCustomViewCommands::~TCustomViewCommands() = default;

TfrmQueryBuilder& TCustomViewCommands::QueryBuilder() {
  if (!FQueryBuilder) FQueryBuilder = std::make_unique<TfrmQueryBuilder>(S, FHooks.DoView);
  return *FQueryBuilder;
}

// Kinds without a case of their own keep the general qbSQL dialect.
TdbType TCustomViewCommands::PrepareQueryBuilder() {
  const TdbType kind = S.DbKind.GetDbType();
  TqbType type = qbSQL;
  switch (kind) {
    case dbAccess: type = qbAccess; break;
    case dbMSSQL: type = qbMSSQL; break;
    case dbMySQL: type = qbMySQL; break;
    case dbOracle: type = qbOracle; break;
    case dbPostgreSQL: type = qbPostgreSQL; break;
    case dbSQLite: type = qbSQLite; break;
    default: break;
  }
  TfrmQueryBuilder& qb = QueryBuilder();
  qb.QBType = type;
  const TZKDatabase db = S.LoadedDatabase();
  // An ODBC database is reached through the MSDASQL provider, with the database name as the data
  // source. Other types use the ConnStr hook, or an empty string when no hook is set.
  if (db && db.DbType() == "ODBC")
    qb.ConnectionString = "Provider=MSDASQL.1;Password=" + db.DbPWD() + ";User ID=" + db.DbUID() +
                          ";Data Source=" + db.DbName();
  else
    qb.ConnectionString = FHooks.ConnStr ? FHooks.ConnStr() : QString();
  return kind;
}

// Nodes are looked up after BrowseData, since earlier pointers may no longer be valid. If the
// object is not in the tree its folder is selected, and without the folder the selection is left
// alone.
void TCustomViewCommands::Rebuilt(const QString& AFolder, const QString& AName) {
  FTree.BrowseData();
  TTreeGridNode* folder = FTree.FolderNode(AFolder);
  TTreeGridNode* node = folder ? FTree.TreeModel()->FindChild(folder, AName, Qt::CaseInsensitive) : nullptr;
  if (node) FTree.SelectNode(node);
  else if (folder) FTree.SelectNode(folder);
}

// The caller must have set the editor's mode, which decides whether the proposed name starts from
// "View" or "CustomView".
void TCustomViewCommands::AddObject(const QString& AFolder) {
  TfrmQueryBuilder& qb = QueryBuilder();
  qb.SetName(FHooks.GetNewName(qb.QBMode() == qbView ? QStringLiteral("View") : QStringLiteral("CustomView")));
  qb.SetSQL(QString());
  qb.EditMode = false;
  // An earlier Alter View run may have left the name box disabled.
  qb.edName->setEnabled(true);
  if (!qb.Execute()) return;
  const TZKDatabase db = S.LoadedDatabase();
  // OK alone is not enough: the tree is rebuilt only if the database now knows an object of that
  // name.
  if (!db || !db.Table(qb.Name())) return;
  Rebuilt(AFolder, qb.Name());
}

void TCustomViewCommands::dxBarBtnAddCustomViewClick() {
  const TdbType kind = PrepareQueryBuilder();
  const TZKDatabase db = S.LoadedDatabase();
  bool ok = false;
  const int version = db ? db.ServerVersion().toInt(&ok) : 0;
  // For MySQL the version must read as a whole number above 50000: 50022 passes, while 40100 or
  // text that does not parse fails. Other kinds pass whatever their version.
  const bool viewsSupported = kind != dbMySQL || (ok && version > 50000);
  if (viewsSupported && S.ShowAgainFlags[42] && S.MessageBoxDlg) {
    // ShowAgain is raised before the question and read back after it, so the user's choice decides
    // whether the question appears next time.
    S.MessageBoxDlg->ShowAgain = true;
    const int answer = S.MessageBoxDlg->MessageDlg(
        QStringLiteral("The database supports views. It is recommended that you always use database views whenever "
                       "possible.\r\nDo you want to create a database view instead of Custom View?"),
        mtConfirmation, mbYes | mbNo);
    S.ShowAgainFlags[42] = S.MessageBoxDlg->ShowAgain;
    // Yes hands over to the view command, which sets its own mode and folder.
    if (answer == mrYes) return dxBarBtnAddViewClick();
  }
  QueryBuilder().SetQBMode(qbCustomView);
  AddObject(QStringLiteral("Custom Views"));
}

void TCustomViewCommands::dxBarBtnAddViewClick() {
  QueryBuilder().SetQBMode(qbView);
  PrepareQueryBuilder();
  AddObject(QStringLiteral("Views"));
}

// Serves both kinds of view, told apart by the table type. A rename is done first, then the SQL
// change, then the reports built on the view are brought up to date, and last the tree.
void TCustomViewCommands::dxBarBtnEditCustomViewClick() {
  const TTreeGridNode* node = FTree.SelectedNode();
  const TZKDatabase db = S.LoadedDatabase();
  // Only second-level nodes are accepted here, the objects below a folder.
  if (!node || node->Level() != 2 || !db) return;
  QString name = node->Text(0);
  TBookmark bookmark(S.Current);
  const TZKTable table = db.Table(name);
  if (!table) return;
  TfrmQueryBuilder& qb = QueryBuilder();
  const QString type = table.TableType();
  QString oldSql;
  if (type == "VIEW") {
    // DoView takes the name by reference, so it gets a copy and the original stays usable for
    // later comparisons.
    QString shown = name;
    if (!FHooks.DoView(QStringLiteral("SHOW"), shown, oldSql)) oldSql.clear();
    qb.SetQBMode(qbView);
  } else if (type == "CUSTOMVIEW") {
    oldSql = table.CustomViewStatement();
    qb.SetQBMode(qbCustomView);
  }
  PrepareQueryBuilder();
  qb.SetName(name);
  qb.SetSQL(oldSql);
  qb.EditMode = true;
  // Only a custom view can be renamed here; the name of a database view is fixed.
  qb.edName->setEnabled(type != "VIEW");
  if (!qb.Execute()) return;

  QString newName = name;
  const bool customView = type == "CUSTOMVIEW";
  bool renamed = false;
  // The name is trimmed before comparing, so added outer blanks alone are no rename.
  if (customView && qb.Name().trimmed() != name) {
    newName = qb.Name().trimmed();
    if (!db.Tables().Rename(name, newName)) return ErrorBox(S.Model().LastError());
    renamed = true;
  }
  const QString newSql = qb.SQL();
  bool sqlChanged = false;
  if (newSql != oldSql) {
    if (customView) {
      // The rename is already done, so the object must be fetched by its new name.
      const TZKTable object = db.Table(newName);
      object.SetCustomViewStatement(newSql);
      S.Model().RefreshCustomView(newName);
    } else if (type == "VIEW") {
      QString viewName = name, sql = newSql;
      // If ALTER fails the command ends here, with no refresh of the table, its reports or the
      // tree.
      if (!FHooks.DoView(QStringLiteral("ALTER"), viewName, sql)) return;
      S.Model().RefreshTable(name);
    }
    sqlChanged = true;
  }
  if (!renamed && !sqlChanged) return;
  const int count = db.Tables() ? db.Tables().Count() : 0;
  // Table indexes run from 1 to count. Reports still hold the old name, hence the test against it;
  // a report gets its new source before it is refreshed.
  for (int i = 1; i <= count; ++i) {
    const TZKTable report = db.TableByIndex(i);
    if (!report || report.TableType().compare("REPORT", Qt::CaseInsensitive) != 0 || report.SourceTable() != name)
      continue;
    if (renamed) report.SetSourceTable(newName);
    if (sqlChanged) S.Model().RefreshReport(report.TableName());
  }
  Rebuilt(customView ? QStringLiteral("Custom Views") : QStringLiteral("Views"), newName);
}

// Names are compared exactly, case included. It runs after the conversion has succeeded under a
// different name, and needs a loaded database.
void TCustomViewCommands::RenameReferences(const QString& AOld, const QString& ANew) {
  TZKDatabase db = S.LoadedDatabase();
  if (S.Project.SecurityTable() == AOld) S.Project.SetSecurityTable(ANew);
  if (db.UserLevelTable() == AOld) db.SetUserLevelTable(ANew);
  if (db.UserLevelPrivTable() == AOld) db.SetUserLevelPrivTable(ANew);
  if (S.Project.AuditTrailTable() == AOld) S.Project.SetAuditTrailTable(ANew);
  {
    // The walk over all tables and fields is bracketed so that the current object is the same
    // afterwards.
    TBookmark bookmark(S.Current);
    const int count = db.Tables() ? db.Tables().Count() : 0;
    for (int i = 1; i <= count; ++i) {
      const TZKTable table = db.TableByIndex(i);
      if (!table) continue;
      if (table.TableType() == "REPORT" && table.SourceTable() == AOld) table.SetSourceTable(ANew);
      const TZKFields fields = table.Fields();
      const int fieldCount = fields ? fields.Count() : 0;
      for (int f = 1; f <= fieldCount; ++f)
        if (const TZKField field = fields.ItemByIndex(f); field && field.LinkTable() == AOld) field.SetLinkTable(ANew);
    }
  }
  // The relationships' ends the component re-points itself when the conversion renames.
}

void TCustomViewCommands::dxBarBtnConvertCustomViewClick() {
  const TTreeGridNode* node = FTree.SelectedNode();
  const TZKDatabase db = S.LoadedDatabase();
  if (!node || node->Level() != 2 || !db) return;
  const QString oldName = node->Text(0);
  const TZKTable table = db.Table(oldName);
  if (!table) return;
  // A custom view with a reported error is refused before anything is created.
  if (const QString status = table.StatusText(); !status.trimmed().isEmpty())
    return ErrorBox("The Custom View has error, please fix it first.\r\n\r\nError: " + status);
  QString sql = table.CustomViewStatement();
  if (sql.trimmed().isEmpty()) return ErrorBox(QStringLiteral("Missing SQL."));
  if (MessageDlg("Are you sure you want to convert Custom View '" + oldName +
                     "' to database view? This action cannot be undone.",
                 mtConfirmation, mbOK | mbCancel) != mrOK)
    return;
  try {
    TCursorGuard cursor;
    QString name = oldName;
    // The view is created in the database first, so a failed CREATE leaves the custom view as it
    // was. The name goes in by reference and may come back changed, which is why it is compared
    // with the old one below.
    if (!FHooks.DoView(QStringLiteral("CREATE"), name, sql)) return;
    if (!S.Model().ConvertCustomView(oldName, name)) return ErrorBox(S.Model().LastError());
    if (name != oldName) RenameReferences(oldName, name);
    Rebuilt(QStringLiteral("Views"), oldName);
  } catch (const std::exception& e) {
    // Standard exceptions from these steps end in an error box and do not leave the command.
    ErrorBox(QString::fromUtf8(e.what()));
  }
}
