/*
 * Brings the open project back in line with its database, as a whole or one table at a time, and
 * updates the object tree to match. The whole run writes the tab's connection values into the
 * project, has the model compare, and merges only after the user agrees; the failure branches put
 * the earlier values back. The single-table run starts from the focused tree node and takes
 * nothing from the tab. In both, the model works inside ReadAside, and its count and LastError,
 * read afterwards, decide which message the user sees.
 */
#include "program/panels/database/tdatabasesync.h"
#include "libs/ui/ttreegrid.h"

#include <QCoreApplication>

#include "program/core/tappstate.h"
#include "program/core/tbackgroundread.h"
#include "program/panels/database/tdatabasetab.h"
#include "program/panels/database/tobjecttreedock.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"

namespace {

const char* const kReportQuestion = "Do you want to view the report of synchronization?";
const char* const kSynced = "Project has been successfully synchronized with the database.";

bool Has(const QString& AText, const char* APart) { return AText.contains(QLatin1String(APart), Qt::CaseInsensitive); }

}  // namespace

// Matches the type box against the stored type, first as equal text and then by alias. For a
// CONNECTIONSTRING project the provider named in the string decides: one holding SQLNCLI passes
// with the box at Microsoft SQL Server, but not at MySQL.
bool TDatabaseSync::TypeAllowed(const QString& ABox, const QString& AType, const QString& AConnStr) {
  if (ABox.compare(AType, Qt::CaseInsensitive) == 0) return true;
  if (AType == "ACCESS" && ABox == "Microsoft Access") return true;
  if (AType == "CONNECTIONSTRING" &&
      (ABox == "Connection String" ||
       ((Has(AConnStr, "SQLOLEDB") || Has(AConnStr, "SQLNCLI")) && ABox == "Microsoft SQL Server") ||
       (Has(AConnStr, "MySQL ODBC") && ABox == "MySQL") || (Has(AConnStr, "PostgreSQL") && ABox == "PostgreSQL") ||
       (Has(AConnStr, "OraOLEDB") && ABox == "Oracle")))
    return true;
  // Either text may contain the other, so a stored type of "SQL Server" passes with the box at
  // Microsoft SQL Server. The empty type is ruled out first because every string contains the
  // empty one.
  return ABox == "Microsoft SQL Server" && !AType.isEmpty() &&
         (QStringLiteral("Microsoft SQL Server").contains(AType, Qt::CaseInsensitive) ||
          AType.contains("Microsoft SQL Server", Qt::CaseInsensitive));
}

void TDatabaseSync::OfferReport(const QString& AText, int AType) {
  const QString report = S.Project.SyncReportFile();
  if (MessageDlg(AText + "\r\n\r\n" + QLatin1String(kReportQuestion), TMsgDlgType(AType), mbYes | mbNo) == mrYes &&
      ViewReport && !report.isEmpty())
    ViewReport(report);
}

void TDatabaseSync::dxBarBtnSyncClick() {
  const TZK& model = S.Model();
  if (S.ProjectName().isEmpty() || model.DatabaseCount() == 0) return;
  if (EnableSync) EnableSync(false);
  // Switches the command back on from its destructor, so each early return below does so as well.
  struct TEnable {
    TDatabaseSync* Sync;
    ~TEnable() {
      if (Sync->EnableSync) Sync->EnableSync(true);
    }
  } enable{this};
  QCoreApplication::processEvents();
  TZKDatabase db = S.Project.Database();
  if (!TypeAllowed(Tab.DbTypeText(), db.DbType(), db.DbConnStr())) {
    ErrorBox(QStringLiteral("Changing database type of a project is not allowed. Synchronization cancelled."));
    return;
  }
  if (!Tab.CheckConnectionInfo(true)) return;

  // The tab's values are what the component compares with; they stay only when the
  // synchronisation works, else the project keeps the values it had.
  const TStoredConnection before = TStoredConnection::Of(db);
  const QString nameBefore = S.DatabaseName;
  auto restore = [&] {
    before.StoreInto(db);
    S.DatabaseName = nameBefore;
  };
  S.DatabaseName = Tab.DatabaseNameFromUI();
  Tab.StoreConnectionInfo(Tab.ConnectionInfoFromUI());
  int n = 0;
  {
    TCursorGuard cursor;
    ReadAside([&] { n = model.Synchronize(); });
  }
  const QString error = model.LastError().trimmed();
  if (n >= 1) {
    if (MessageDlg(QStringLiteral("The database has been altered. Do you want to synchronize this project with it?"),
                   mtConfirmation, mbYes | mbNo) == mrYes) {
      if (SynchronizeDB(true)) {
        if (!S.Project.SyncReportFile().isEmpty()) OfferReport(QLatin1String(kSynced), mtInformation);
        else InformationBox(QLatin1String(kSynced));
      } else {
        const QString why = model.LastError().trimmed();
        restore();
        if (!why.isEmpty()) OfferReport(why, mtError);
      }
    }
  } else if (n == 0) {
    // Zero covers two outcomes: with an error text the comparison failed and the old values
    // return; without one the project already matches.
    if (!error.isEmpty()) {
      restore();
      ErrorBox(model.LastError());
    } else {
      InformationBox(QStringLiteral("The database has not been altered."));
    }
  } else {
    restore();
    if (n == -1 && !error.isEmpty()) OfferReport(error, mtError);
  }
  if (SelectRoot) SelectRoot();
}

// Success is judged by an empty LastError. The changed names arrive as one text split at CRLF with
// empty parts dropped, so "A\r\n\r\nB" hands the tree A and B. After an error the tree is browsed
// again only if the loaded database's name differs from the one the model reports for the
// synchronisation.
bool TDatabaseSync::SynchronizeDB(bool ACheckLinkDb) {
  QCoreApplication::processEvents();
  const TZK& model = S.Model();
  {
    TCursorGuard cursor;
    ReadAside([&] { model.SynchronizeDatabase(ACheckLinkDb); });
  }
  if (model.LastError().isEmpty()) {
    Tree.BrowseChanged(model.SyncChangedObjects().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    return true;
  }
  TZKDatabase db = S.LoadedDatabase();
  if (db && model.SyncDatabaseName() != db.Name()) Tree.BrowseData();
  return false;
}

void TDatabaseSync::Refresh(TTreeGridNode* ANode, const QString& AName) {
  const TZK& model = S.Model();
  // The synced object's own kind decides, not whichever object happens to be current.
  TZKTable table;
  if (TZKDatabase db = S.LoadedDatabase()) table = db.Tables().Item(AName);
  // Without a loaded database the table stays null and the plain refresh is used.
  if (table && table.TableType() == "LINKTABLE") model.RefreshLinkTable(AName);
  else model.RefreshTable(AName);
  Tree.Tag = 2;  // the selection skips the on-demand load
  Tree.TreeView1Change(ANode);
  Tree.Tag = 0;
}

void TDatabaseSync::dxBarBtnSyncTableClick(bool AFromCommand) {
  TTreeGridNode* node = Tree.Tree()->FocusedNode();
  if (!node) return;
  // Under the root and its folders: a field's object, or the object itself.
  if (node->Level() == 3) node = node->Parent();
  if (node->Level() != 2) return;
  const QString name = node->Text(0);
  if (!AFromCommand) {
    Refresh(node, name);
    return;
  }
  const TZK& model = S.Model();
  int n = 0;
  {
    TCursorGuard cursor;
    ReadAside([&] { n = model.SynchronizeTable(name); });
  }
  // A linked table's own status text takes precedence over the model's error; the unaltered
  // message appears only when neither has anything to say.
  if (n < 1) {
    const QString error = model.LastError().trimmed();
    if (node->Parent()->Text(0) == "Linked Tables") {
      TZKTable table = S.LoadedDatabase() ? S.LoadedDatabase().Tables().Item(name) : TZKTable();
      if (table && !table.StatusText().isEmpty()) {
        ErrorBox(table.StatusText());
        return;
      }
    }
    if (!error.isEmpty()) {
      ErrorBox(error);
      return;
    }
    InformationBox(QStringLiteral("The table '%1' has not been altered.").arg(name));
    return;
  }
  Refresh(node, name);
  InformationBox(QStringLiteral("The table '%1' has been successfully synchronized with the database.").arg(name));
}
