/*
 * Applies clicks and edits in the table grid to the project's objects and writes the results back
 * into the cells. A click enters at CellClicked, which refuses settings that reports and custom
 * files lack, then passes to FolderToggle or RowToggle; both write through Set, so property and
 * cell change together. The toggles work on the project's current object: they move it to the
 * row's object, and a scope guard puts the earlier one back on each way out. In-place edits come
 * in through CellEditable and EditValueChanged, which look the object up by name instead, as
 * RefreshAllRows does.
 */
#include "program/panels/grids/ttablegridrules.h"

#include "program/core/tableoptions.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include "program/core/tappstate.h"
#include "program/core/objectkinds.h"
#include "libs/platform/text/textroutines.h"
#include "program/core/tpropertyops.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"

namespace {

// The columns that bring up the view warning in WarnSwitchOn; a page column missing here is
// switched on for a view without it.
bool IsUpdatingPage(int AColumn) {
  switch (AColumn) {
    case colTableAdd: case colTableCopy: case colTableDelete: case colTableEdit: case colInlineAdd:
    case colInlineCopy: case colInlineEdit: case colTableMultiUpdate: case colGridAdd: case colGridEdit:
    case colDetailAdd: case colDetailEdit:
      return true;
    default:
      return false;
  }
}

bool IsEmailColumn(int AColumn) {
  return AColumn == colEmailOnAdd || AColumn == colEmailOnEdit || AColumn == colEmailOnDelete;
}

// Columns that switch on from anything but "True" (an empty cell too).
bool TogglesFromTrue(int AColumn) {
  switch (AColumn) {
    case colTableQuickSearch: case colTableExtendedSearch: case colTableAdvancedSearch: case colTableSearchModal:
    case colTableSearchHighlight: case colSearchCriteria: case colTableAddModal: case colTableEditModal:
    case colTableMultiUpdateModal: case colTableViewModal: case colTableDeleteModal:
      return true;
    default:
      return false;
  }
}

// The column switched together with c: off with Add takes Copy, on with Copy takes Add.
int PairOf(int AColumn) {
  switch (AColumn) {
    case colTableAdd: return colTableCopy;
    case colTableCopy: return colTableAdd;
    case colInlineAdd: return colInlineCopy;
    case colInlineCopy: return colInlineAdd;
    default: return -1;
  }
}
// Callers test on == IsCopyColumn(column), which holds for Copy going on and Add going off, the
// two cases that would leave Copy on without Add. Copy on: true == true, so Add goes on too. Add
// on: true == false fails, so Copy stays as it is.
bool IsCopyColumn(int AColumn) { return AColumn == colTableCopy || AColumn == colInlineCopy; }

const QString AuditWarning =
    "By default the Audit Trail feature writes audit record to a file, make sure you have entered the \"Audit trail "
    "folder\"\nsetting in the ASP.NET -> General Options tab. This path should be a subfolder relative to wwwroot,\n"
    "e.g. \"logs/\". The Web server user must have read/write permission to the folder.";
const QString EmailWarning =
    "Make sure you have enter both sender and recipient email addresses in the ASP.NET -> Email Settings tab.";
const QString CaptchaWarning =
    "This feature requires CAPTCHA extension, click Tools -> Extensions from the main menu to enable.\nAlso see "
    "'Third-party Tools' in the help file.";
const QString MultiUpdateNote =
    "Please select at least one field for Multi-Update in Field Setup page or \nthis page will not be generated.";

}  // namespace

QString TTableGridRules::ViewWarning() {
  return "Databases usually do not allow updates to a view, you need to perform updates on the individual tables.\n"
         "Although selecting this checkbox will force generation of the Add/Copy/Delete/Edit/Multi-Update pages,\n"
         "these pages will not work if the view is not updatable or cannot be updated like a regular table.";
}

bool TTableGridRules::CaptchaMissing() const {
  TZKExtensions extensions = S.Project.Extensions();
  return !extensions || !extensions.Exists("CAPTCHA");
}

// The tests are independent, so Multi-Update on a view without a multi-update field meets two of
// them. The messages only inform; nothing here stops the switch.
void TTableGridRules::WarnSwitchOn(int AColumn, bool AViewLike, const TZKTable* ATable) {
  if (AViewLike && IsUpdatingPage(AColumn)) S.ShowAgainMessage(6, mtInformation, ViewWarning());
  if (IsEmailColumn(AColumn) &&
      (S.Project.FromEmail().trimmed().isEmpty() || S.Project.ToEmail().trimmed().isEmpty()))
    S.ShowAgainMessage(23, mtWarning, EmailWarning);
  if (AColumn == colAuditTrail && S.Project.AuditTrailFolder().trimmed().isEmpty())
    S.ShowAgainMessage(24, mtWarning, AuditWarning);
  if ((AColumn == colTableAddCaptcha || AColumn == colTableEditCaptcha) && CaptchaMissing())
    S.ShowAgainMessage(32, mtWarning, CaptchaWarning);
  if (AColumn == colTableMultiUpdate && ATable && !HasMultiUpdateField(*ATable))
    S.ShowAgainMessage(29, mtInformation, MultiUpdateNote);
}

// Folder cells are not recomputed here; that is left to the callers.
void TTableGridRules::Set(const TZKTable& ATable, TTreeGridNode* ARow, int AColumn, bool AOn) {
  ATable.SetProperty(TableColumnProperty(AColumn), AOn);
  FGrid->SetCell(ARow, AColumn, BoolToText(AOn));
}

void TTableGridRules::CellClicked(TTreeGridNode* ARow, int AColumn) {
  if (!ARow || AColumn < 0) return;
  const bool folder = ARow->Level() == 0;
  // Level 0 rows are the folders, and an object's folder is its parent. The caption decides what
  // kind of object the row holds, so the texts compared here must match those the grid is filled
  // with.
  const QString folderCaption = folder ? ARow->Text(colTableName) : ARow->Parent()->Text(colTableName);
  if (!ReportColumns().contains(AColumn)) {
    if (folderCaption == QLatin1String("Reports")) {
      S.ShowAgainMessage(18, mtInformation, "The setting is not applicable to reports.");
      return;
    }
    if (folderCaption == QLatin1String("Custom Files")) {
      S.ShowAgainMessage(49, mtInformation, "The setting is not applicable to Custom Files.");
      return;
    }
  }
  if (folder) {
    if (TableCheckColumns().contains(AColumn)) FolderToggle(ARow, AColumn);
    return;
  }
  RowToggle(ARow, AColumn);
  S.CurrentObjectMoved();
}

void TTableGridRules::FolderToggle(TTreeGridNode* AFolder, int AColumn) {
  TZKDatabase db = S.LoadedDatabase();
  if (!db) return;
  TZKTables tables = db.Tables();
  const QString remembered = tables.CurrentTableName();
  // Declared before the update guard and therefore run after it. On the normal way out
  // UpdateGenerateStates has also run by then, while the object set last in the loop is still the
  // current one.
  auto restore = qScopeGuard([&] {
    tables.SetCurrent(remembered);
    S.CurrentObjectMoved();
  });
  // The folder's own cell decides, not its rows: anything but "True" goes on, and each object
  // found gets that same state whatever it held before.
  const bool on = AFolder->Text(AColumn) != QLatin1String("True");
  FGrid->SetCell(AFolder, AColumn, BoolToText(on));
  const QString caption = AFolder->Text(colTableName);
  if (on) {
    const bool viewLike = caption == QLatin1String("Views") || caption == QLatin1String("Custom Views");
    WarnSwitchOn(AColumn, viewLike, nullptr);  // no object: the multi-update field note is for one object only
  }
  const int pair = PairOf(AColumn);
  FGrid->BeginUpdate();
  auto ended = qScopeGuard([&] { FGrid->EndUpdate(); });
  for (int i = 0; i < AFolder->ChildCount(); ++i) {
    TTreeGridNode* row = AFolder->Child(i);
    tables.SetCurrent(row->Text(colTableName));
    TZKTable table = S.Current.GetCurrentTable();
    if (!table) continue;
    Set(table, row, AColumn, on);
    if (pair >= 0 && on == IsCopyColumn(AColumn)) Set(table, row, pair, on);
  }
  // The clicked column's folder cell was set directly above; the partner's has to be worked out
  // from the rows.
  if (pair >= 0) UpdateFolderRows(FGrid, pair);
  // The update is ended by hand so that UpdateGenerateStates runs on a finished grid. Without the
  // dismiss, EndUpdate would run a second time for the one BeginUpdate.
  ended.dismiss();
  FGrid->EndUpdate();
  if (AColumn == colGenerate && UpdateGenerateStates) UpdateGenerateStates(QString());
}

void TTableGridRules::RowToggle(TTreeGridNode* ARow, int AColumn) {
  const QString name = ARow->Text(colTableName);
  if (S.ObjectNames.IndexOf(name) < 0) return;
  TZKDatabase db = S.LoadedDatabase();
  if (!db) return;
  TZKTables tables = db.Tables();
  const QString remembered = tables.CurrentTableName();
  auto restore = qScopeGuard([&] { tables.SetCurrent(remembered); });
  tables.SetCurrent(name);
  TZKTable table = S.Current.GetCurrentTable();
  if (!table) return;
  const QString type = table.TableType();
  // Tables and views may be known by name only and are loaded on their first toggle. The handle is
  // then fetched again by name, and as ObjectLoaded may rebuild the row, the cell's text is read
  // only after this block.
  if ((type == QLatin1String("TABLE") || type == QLatin1String("VIEW")) && !table.Loaded()) {
    S.Current.LoadTable(name);
    const QString error = S.Project.LastError();
    if (!error.isEmpty()) {
      ErrorBox(error);
      return;
    }
    table = db.Tables().Item(name);
    if (!table) return;
    if (ObjectLoaded) ObjectLoaded(table, ARow);
  }
  const QString cell = ARow->Text(AColumn);
  const bool viewLike = type == QLatin1String("VIEW") || type == QLatin1String("CUSTOMVIEW");
  const QString folder = ARow->Parent()->Text(colTableName);
  switch (AColumn) {
    case colGenerate: {
      // Only the exact texts "True" and "False" switch Generate; any other text sets nothing. An
      // error from GenerateError is shown but does not stop the switch.
      if (cell == QLatin1String("True")) {
        Set(table, ARow, AColumn, false);
      } else if (cell == QLatin1String("False")) {
        const QString error = table.GenerateError();
        if (!error.isEmpty()) ErrorBox(error);
        Set(table, ARow, AColumn, true);
      }
      UpdateFolderRows(FGrid, colGenerate);
      if (UpdateGenerateStates) UpdateGenerateStates(name);
      return;
    }
    // Filter and Sort are no toggles: a click at most explains why the folder's objects have none,
    // and the return keeps them away from the check column code below.
    case colFilter:
      if (folder == QLatin1String("Reports"))
        InformationBox("Report does not support Filter, but you can setup Filter in the source table.");
      return;
    case colTableSort:
      if (folder == QLatin1String("Custom Views"))
        InformationBox("Custom View does not support Sort, you should use an ORDER BY clause in your SQL.");
      return;
    case colDefault: {
      // One default object per project: every other object loses it, also those not shown.
      const bool on = cell == QLatin1String("False");
      // This call deals with the project's other objects, the loop below with their cells. Only
      // "False" switches on, so a click on the present default takes the mark off without choosing
      // another.
      if (on) MakeDefaultObject(db, table);
      Set(table, ARow, AColumn, on);
      if (on) {
        TTreeGridNode* root = FGrid->Root();
        for (int f = 0; f < root->ChildCount(); ++f)
          for (int i = 0; i < root->Child(f)->ChildCount(); ++i)
            if (TTreeGridNode* row = root->Child(f)->Child(i); row != ARow) FGrid->SetCell(row, colDefault, "False");
      }
      return;
    }
    default:
      break;
  }
  if (!TableCheckColumns().contains(AColumn)) return;
  // An empty cell is where the two rules differ: a TogglesFromTrue column turns it to "True", the
  // other columns turn it to "False", since they go on only from an exact "False".
  const bool on = TogglesFromTrue(AColumn) ? cell != QLatin1String("True") : cell == QLatin1String("False");
  Set(table, ARow, AColumn, on);
  const int pair = PairOf(AColumn);
  if (pair >= 0 && on == IsCopyColumn(AColumn)) {
    Set(table, ARow, pair, on);
    UpdateFolderRows(FGrid, pair);
  }
  if (on) WarnSwitchOn(AColumn, viewLike, &table);
  UpdateFolderRows(FGrid, AColumn);
}

bool TTableGridRules::CellEditable(const TTreeGridNode* ARow, int AColumn) const {
  if (!ARow) return false;
  const bool folder = ARow->Level() == 0;
  const QString caption = folder ? ARow->Text(colTableName) : ARow->Parent()->Text(colTableName);
  const bool report = caption == QLatin1String("Reports");
  const bool customView = caption == QLatin1String("Custom Views");
  const bool customFile = caption == QLatin1String("Custom Files");
  switch (AColumn) {
    case colTableCaption: return !folder;
    case colFilter: return !folder && !report && !customView && !customFile;
    case colTableSort: return !folder && !customView && !customFile;
    // These two have no folder test: a folder row's own cell is open for editing too, except under
    // Reports and Custom Files.
    case colTableSearchDefault:
    case colTableSearchFieldsPerRow: return !report && !customFile;
    default: return false;
  }
}

void TTableGridRules::EditValueChanged(TTreeGridNode* ARow, int AColumn, const QString& AText) {
  TZKDatabase db = S.LoadedDatabase();
  if (!db || !ARow || ARow->Level() == 0) return;
  // Looked up without making it current.
  TZKTable table = db.Tables().Item(ARow->Text(colTableName));
  if (!table) return;
  switch (AColumn) {
    case colTableCaption: table.SetCaption(AText); break;
    case colFilter: table.SetFilter(AText); break;
    case colTableSearchDefault: table.SetSearchDefault(AText); break;
    case colTableSearchFieldsPerRow: {
      bool ok = false;
      const int value = AText.trimmed().toInt(&ok);
      // Text that is no whole number is stored as 0, and the cell is rewritten to show what was
      // stored: " 3 " becomes 3, "abc" becomes 0.
      table.SetSearchFieldsPerRow(ok ? value : 0);
      FGrid->SetCell(ARow, AColumn, QString::number(ok ? value : 0));
      break;
    }
    default: break;
  }
}

void TTableGridRules::Edited(TTreeGridNode* ARow, int AColumn) {
  if (ARow && AColumn == colTableSearchDefault) ShowExpressionNote(S, ARow->Text(AColumn), 43);
}

void TTableGridRules::RefreshAllRows() {
  TZKDatabase db = S.LoadedDatabase();
  if (!db) return;
  TCursorGuard cursor;
  TZKTables tables = db.Tables();
  QString quoteStart, quoteEnd;
  // The quotes are the same for all objects, so they are fetched once and used for each row's sort
  // clause.
  S.DbKind.GetSQLQuote(quoteStart, quoteEnd);
  FGrid->BeginUpdate();
  auto ended = qScopeGuard([&] { FGrid->EndUpdate(); });
  TTreeGridNode* root = FGrid->Root();
  for (int f = 0; f < root->ChildCount(); ++f) {
    TTreeGridNode* folder = root->Child(f);
    for (int i = 0; i < folder->ChildCount(); ++i) {
      TTreeGridNode* row = folder->Child(i);
      if (TZKTable table = tables.Item(row->Text(colTableName)))
        WriteObjectRow(FGrid, row, table, GetTableSortClause(table, quoteStart, quoteEnd), false);
    }
    // Lets the window repaint after each folder during a long refresh. User input is held back,
    // since a click handled here could change the rows while the loops walk them.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  // Folder cells depend on their rows, so they come last, still inside the update that the guard
  // ends.
  UpdateAllFolderRows(FGrid);
}
