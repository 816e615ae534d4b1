/*
 * Builds the Generate dialog's two-level tree of objects and their files, and carries the ticks
 * between the tree and the project. Execute calls FormShow, which adds the object rows, then the
 * "Other files" row, and lets LoadOutputStates read the stored choices into the cells. Clicks and
 * the column commands change cells through SetCell, and UpdateParentCheck derives an object's tick
 * from its files. Closing with either button goes through FormClose, which finds the items again
 * by the hidden ID text and writes the ticks back. Tag names the column for SetColumnChecks and
 * must be set first.
 */
#include "program/panels/generate/tfrmgenerate.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QStyle>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "program/core/tappstate.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tqzmessageboxdlg.h"

namespace {

// The value is kept apart from Qt::CheckStateRole, which only displays it. Decisions read this
// role through Cell, so a check state that Qt flips by itself on a click does not affect the
// result.
constexpr int kCellRole = Qt::UserRole;         // the cell's "True"/"False"/null
constexpr int kPictureRole = Qt::UserRole + 1;  // the picture index of the row

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// Status text selects the invalid picture of a pair: a custom view gives 7 instead of 5, a
// crosstab report 10 instead of 9. Dashboard and custom reports have one picture whatever the
// status.
int ObjectPicture(const TZKTable& ATable) {
  const QString type = ATable.TableType();
  const bool status = !ATable.StatusText().isEmpty();
  if (type == QLatin1String("TABLE")) return 0;
  if (type == QLatin1String("VIEW")) return 1;
  if (type == QLatin1String("CUSTOMVIEW")) return status ? 7 : 5;
  if (type == QLatin1String("REPORT")) {
    const QString report = ATable.ReportType();
    if (report == QLatin1String("crosstab")) return status ? 10 : 9;
    if (report == QLatin1String("dashboard")) return 33;
    if (report.compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0) return 29;
    return status ? 8 : 6;
  }
  return -1;  // a linked table has none
}

int FilePicture(const QString& AFileName) {
  const QString lower = AFileName.toLower();
  const qsizetype dot = lower.lastIndexOf('.');
  // A dot starts an extension only when no slash follows it. "css/site.min.css" gives ".css",
  // while "lib.v2/readme" has its last dot in the folder part, gives an empty extension and so
  // gets the folder picture.
  const QString ext = dot < 0 || lower.indexOf('/', dot) >= 0 ? QString() : lower.mid(dot);
  static const QList<QPair<QStringList, int>> table = {
      {{".asp", ".php"}, 13},  {{".js", ".json"}, 18}, {{".config"}, 4},
      {{".css", ".scss"}, 14}, {{".gif", ".bmp", ".jpg", ".jpeg", ".ico", ".png"}, 15},
      {{".asa", ".asax"}, 16}, {{".txt"}, 17},         {{".aspx"}, 23},
      {{".vb"}, 22},           {{".cs"}, 20},          {{".cshtml"}, 30},
      {{".csproj", ".xproj"}, 31}, {{".master"}, 21},  {{".mdb", ".dbf"}, 24},
      {{".xml"}, 26},          {{".htm", ".html"}, 27}, {{".ttf"}, 32}};
  if (ext.isEmpty()) return 3;
  for (const auto& [exts, picture] : table)
    if (exts.contains(ext)) return picture;
  // The extension table has been tried by now, so "copy a.css" gets 14 and only something like
  // "copy a.xyz" gets 25. A text without an extension has already left with 3.
  if (lower.startsWith(QLatin1String("copy "))) return 25;
  return -1;  // the desktop's icon for the kind of file
}

// The icon a row's picture index stands for: object kinds from the program's image list, a
// file by its kind (the desktop's icon for its MIME type), a folder for a row without an
// extension.
QIcon RowIcon(int APicture, const QString& AFileName) {
  static const QHash<int, int> objects = {
      {0, picTable},          {1, picView},
      {5, picCustomView},     {7, picInvalidCustomView},
      {6, picSummaryReport},  {8, picInvalidSummaryReport},
      {9, picCrosstabReport}, {10, picInvalidCrosstabReport},
      {29, picCustomFile},    {33, picDashboardReport}};
  if (objects.contains(APicture)) return ProgramIcon(objects.value(APicture));
  if (APicture == 3) return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
  if (APicture == 25) return QIcon::fromTheme(QStringLiteral("edit-copy"));
  // Index -1 with no file name is the row of a linked table, which stays without an icon.
  // FilePicture also returns -1, but its caller passes the name along, so the MIME lookup below
  // can run.
  if (AFileName.isEmpty()) return QIcon();
  // MatchExtension judges by the name alone, so the file need not exist on disk. A theme may lack
  // the exact icon, hence the fallback to the generic one and then to the style's plain file icon.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(AFileName, QMimeDatabase::MatchExtension);
  QIcon icon = QIcon::fromTheme(type.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  return icon.isNull() ? QApplication::style()->standardIcon(QStyle::SP_FileIcon) : icon;
}

// Keeps the row's picture index and shows its icon.
void SetRowPicture(QTreeWidgetItem* ARow, int APicture, const QString& AFileName = {}) {
  ARow->setData(TfrmGenerate::colFile, kPictureRole, APicture);
  ARow->setIcon(TfrmGenerate::colFile, RowIcon(APicture, AFileName));
}

// Packs a row's two ticks into one number: Output adds 1 and No header/footer adds 2, so both give
// 3 and the second alone gives 2. A null cell counts as not ticked.
int Flags(const QTreeWidgetItem* AItem) {
  return (TfrmGenerate::Cell(AItem, TfrmGenerate::colOutput).toString() == kTrue ? 1 : 0) +
         (TfrmGenerate::Cell(AItem, TfrmGenerate::colNoHeaderFooter).toString() == kTrue ? 2 : 0);
}

// The "rptchart" entry of the first of the object's charts whose entry names the file.
TZKFileItem ChartEntry(const TZKTable& ATable, const QString& AFileName, TZKChart* AChart = nullptr) {
  TZKCharts charts = ATable.Charts();
  for (int i = 1, n = charts.Count(); i <= n; ++i) {
    TZKChart chart = charts.ItemByIndex(i);
    TZKFileItem entry = chart.FileList().Item(QStringLiteral("rptchart"));
    // Chart rows of one object share the id "rptchart", so the file name is what tells them apart.
    // AChart is written only on a match and otherwise keeps what the caller put there.
    if (entry && entry.FileName() == AFileName) {
      if (AChart) *AChart = chart;
      return entry;
    }
  }
  return TZKFileItem();
}

}  // namespace

TfrmGenerate::TfrmGenerate(TAppState& AState, QWidget* AParent) : QDialog(AParent), FState(AState) {
  setObjectName(QStringLiteral("frmGenerate"));
  setWindowTitle(QStringLiteral("Generate"));
  setMinimumSize(758, 555);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  QAction* select = bar->addAction(QStringLiteral("&Select All"));
  select->setToolTip(QStringLiteral("Select all for output"));
  QAction* unselect = bar->addAction(QStringLiteral("&Unselect All"));
  unselect->setToolTip(QStringLiteral("Unselect all for output"));
  bar->addSeparator();
  QAction* expand = bar->addAction(QStringLiteral("&Expand All"));
  QAction* collapse = bar->addAction(QStringLiteral("&Collapse All"));
  connect(select, &QAction::triggered, this, Guarded([this] { SelectAll(true); }));
  connect(unselect, &QAction::triggered, this, Guarded([this] { SelectAll(false); }));
  connect(expand, &QAction::triggered, this, Guarded([this] { ExpandAll(true); }));
  connect(collapse, &QAction::triggered, this, Guarded([this] { ExpandAll(false); }));

  tlGenerate = new QTreeWidget(this);
  tlGenerate->setObjectName(QStringLiteral("tlGenerate"));
  tlGenerate->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Output"), QStringLiteral("No header/footer"),
                               QStringLiteral("Remark"), QStringLiteral("ID")});
  tlGenerate->setColumnHidden(colId, true);
  tlGenerate->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tlGenerate->header()->setSectionsMovable(false);
  tlGenerate->header()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tlGenerate, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* AItem, int AColumn) { RunHandler([&] { CellClicked(AItem, AColumn); }); });

  PopupMenu = new QMenu(this);
  connect(PopupMenu->addAction(QStringLiteral("Select &All")), &QAction::triggered, this,
          Guarded([this] { SetColumnChecks(true); }));
  connect(PopupMenu->addAction(QStringLiteral("&Unselect All")), &QAction::triggered, this,
          Guarded([this] { SetColumnChecks(false); }));
  connect(tlGenerate->header(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint& APos) {
    const int column = tlGenerate->header()->logicalIndexAt(APos);
    // Tag is cleared before the test, so a right click on another column, or past the last one
    // where the index is -1, leaves nothing for the menu actions to work on.
    Tag = 0;
    if (column != colOutput && column != colNoHeaderFooter) return;
    Tag = column;
    // popup returns at once and the action fires later, so the column has to wait in Tag rather
    // than in a local variable.
    PopupMenu->popup(tlGenerate->header()->mapToGlobal(APos));
  });

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Generate"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmGenerate::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TfrmGenerate::reject);
  layout->addWidget(bar);
  layout->addWidget(tlGenerate, 1);
  layout->addWidget(buttons);
  FPlacement.Restore();
}

QVariant TfrmGenerate::Cell(const QTreeWidgetItem* AItem, int AColumn) { return AItem->data(AColumn, kCellRole); }

// Stores the value and derives the check box from it. Null shows as partly checked on the Output
// cell of a row with children; elsewhere it removes the box, which is how a file without the
// option looks. Children must therefore exist before their parent's cell is set.
void TfrmGenerate::SetCell(QTreeWidgetItem* AItem, int AColumn, const QVariant& AValue) {
  AItem->setData(AColumn, kCellRole, AValue);
  const QString text = AValue.toString();
  if (text == kTrue)
    AItem->setData(AColumn, Qt::CheckStateRole, Qt::Checked);
  else if (text == kFalse)
    AItem->setData(AColumn, Qt::CheckStateRole, Qt::Unchecked);
  else if (AColumn == colOutput && AItem->childCount() > 0)
    AItem->setData(AColumn, Qt::CheckStateRole, Qt::PartiallyChecked);
  else
    AItem->setData(AColumn, Qt::CheckStateRole, QVariant());
}

// Quotes only the entries that need it and doubles the quotes inside them: the entries a b=1, c=3
// and x"y=2 become "a b=1",c=3,"x""y=2".
QString TfrmGenerate::CommaText(const QStringList& AEntries) {
  QStringList out;
  for (QString entry : AEntries) {
    if (entry.contains(' ') || entry.contains(',') || entry.contains('"'))
      entry = '"' + entry.replace('"', QStringLiteral("\"\"")) + '"';
    out << entry;
  }
  return out.join(',');
}

// The bookmark is set before the tree is filled and gone back to on both the normal and the
// exception path, so the caller finds the current position where it left it. FormShow and
// FormClose set their own bookmarks inside this pair, so the pairs must nest.
bool TfrmGenerate::Execute() {
  FState.Current.SetBookmark();
  bool ok = false;
  try {
    FormShow();
    ok = DialogService().ExecDialog(*this) == QDialog::Accepted;
  } catch (...) {
    FState.Current.GotoBookmark();
    throw;
  }
  FState.Current.GotoBookmark();
  return ok;
}

void TfrmGenerate::AddFileRow(QTreeWidgetItem* AParent, const QVariant& AFileName, const QVariant& ARemark,
                              const QVariant& AId) {
  auto* row = new QTreeWidgetItem(AParent);
  row->setText(colFile, AFileName.toString());
  row->setText(colRemark, ARemark.toString());
  row->setForeground(colRemark, Qt::blue);
  // The hidden ID is the key by which LoadOutputStates and FormClose find the file item again; a
  // row with a wrong ID would load no ticks and store none.
  row->setText(colId, AId.toString());
  SetRowPicture(row, FilePicture(AFileName.toString()), AFileName.toString());
}

void TfrmGenerate::FormShow() {
  TCursorGuard cursor;
  FState.Current.SetBookmark();
  tlGenerate->setUpdatesEnabled(false);
  tlGenerate->clear();
  // AddObjectRows scans the tables once per kind, so the rows come out grouped in this order,
  // whatever order the database holds them in.
  for (const char* kind : {"TABLE", "VIEW", "CUSTOMVIEW", "REPORT", "LINKTABLE"}) AddObjectRows(QLatin1String(kind));
  TZKProject project = FState.Project;
  auto* other = new QTreeWidgetItem(tlGenerate);
  other->setText(colFile, QStringLiteral("Other files"));
  other->setText(colRemark, QStringLiteral("Includes all required folders and files other than above table-specific pages."));
  other->setForeground(colRemark, Qt::blue);
  // This ID separates the row from object rows, which carry "TABLE". The name alone would not do,
  // since object rows are looked up in the database by their File text.
  other->setText(colId, QStringLiteral("OTHER"));
  SetRowPicture(other, 3);
  TZKFileList files = project.FileList();
  for (int i = 1, n = files.Count(); i <= n; ++i) {
    TZKFileItem item = files.Item(i);
    AddFileRow(other, item.FileName(), item.Remark(), item.FileId());
  }
  other->setExpanded(project.GenerateExpanded());
  // Must come after the rows are complete: it walks the tree, and the parents' ticks are worked
  // out from their children.
  LoadOutputStates();
  tlGenerate->setUpdatesEnabled(true);
  for (int c = colFile; c <= colRemark; ++c) tlGenerate->resizeColumnToContents(c);
  tlGenerate->setFocus();
  FState.Current.GotoBookmark();
}

void TfrmGenerate::AddObjectRows(const QString& AKind) {
  TZKDatabase db = FState.Project.Database();
  if (!db) return;
  for (int i = 1, n = db.TableCount(); i <= n; ++i) {
    TZKTable table = db.TableByIndex(i);
    // An object that is not marked for generation still gets a row when it has an output
    // selection.
    if (table.TableType() != AKind || !(table.Generate() || !table.OutputSelection().isEmpty())) continue;
    auto* row = new QTreeWidgetItem(tlGenerate);
    SetRowPicture(row, ObjectPicture(table));
    row->setText(colFile, table.TableName());
    row->setText(colId, QStringLiteral("TABLE"));
    TZKFileList files = table.FileList();
    for (int j = 1, m = files.Count(); j <= m; ++j) {
      TZKFileItem item = files.Item(j);
      AddFileRow(row, item.FileName(), item.Remark(), item.FileId());
    }
    TZKCharts charts = table.Charts();
    for (int j = 1, m = charts.Count(); j <= m; ++j) {
      TZKFileList chartFiles = charts.ItemByIndex(j).FileList();
      // A chart without files, or without an "rptchart" entry, adds no row. The chart rows follow
      // the object's own files under the same parent.
      if (chartFiles.Count() < 1) continue;
      TZKFileItem entry = chartFiles.Item(QStringLiteral("rptchart"));
      if (entry) AddFileRow(row, entry.FileName(), entry.Remark(), entry.FileId());
    }
    row->setExpanded(table.GenerateExpanded());
    const bool status = !table.StatusText().isEmpty();
    // At most one remark applies, and an error wins over the missing key. The key is checked only
    // on a loaded table, as empty key fields would otherwise say nothing, and reports are left out
    // of that check.
    QString remark;
    if (AKind == QLatin1String("CUSTOMVIEW") && status)
      remark = QStringLiteral("Invalid SELECT statement. No pages will be generated for this Custom View.");
    else if (AKind == QLatin1String("REPORT") && status)
      remark = QStringLiteral("Source table error. No pages will be generated for this report.");
    else if (table.Loaded() && AKind != QLatin1String("REPORT") && table.KeyFields().isEmpty())
      remark = QStringLiteral("* NOTE: NO PRIMARY KEY. Only add/list/search page will be generated.");
    row->setText(colRemark, remark);
    row->setForeground(colRemark, Qt::blue);
  }
}

void TfrmGenerate::LoadOutputStates() {
  TCursorGuard cursor;
  TZKProject project = FState.Project;
  TZKDatabase db = project.Database();
  for (int i = 0; i < tlGenerate->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = tlGenerate->topLevelItem(i);
    const bool other = top->text(colId) == QLatin1String("OTHER");
    // The object is found again by its displayed name, so the File text of a top row must stay
    // exactly the table name.
    TZKTable table = other || !db ? TZKTable() : db.Table(top->text(colFile));
    for (int j = 0; j < top->childCount(); ++j) {
      QTreeWidgetItem* row = top->child(j);
      const QString id = row->text(colId);
      TZKFileItem item;
      if (other)
        item = project.FileList().Item(id);
      else if (table)
        item = id == QLatin1String("rptchart") ? ChartEntry(table, row->text(colFile)) : table.FileList().Item(id);
      // A row whose item cannot be found keeps null cells: it shows no check boxes and is passed
      // over by clicks and column commands.
      if (!item) continue;
      SetCell(row, colOutput, item.Generate() ? kTrue : kFalse);
      // Null here records that the file does not offer the option, which differs from an option
      // that is off. CellClicked and SetColumnChecks rely on that difference.
      SetCell(row, colNoHeaderFooter, item.AllowNoHeaderFooter() ? QVariant(item.NoHeaderFooter() ? kTrue : kFalse) : QVariant());
    }
    UpdateParentCheck(top, colOutput);
    UpdateParentCheck(top, colNoHeaderFooter);
  }
}

void TfrmGenerate::UpdateParentCheck(QTreeWidgetItem* AItem, int AColumn) {
  int n = 0, yes = 0, no = 0;
  for (int i = 0; i < AItem->childCount(); ++i) {
    const QString text = Cell(AItem->child(i), AColumn).toString();
    if (text.isEmpty()) continue;
    ++n;
    if (text == kTrue) ++yes;
    if (text == kFalse) ++no;
  }
  // n counts only children that have the option. With none, no and n are both 0, so the parent
  // becomes "False". Two ticked files and one unticked give n=3, yes=2, no=1: Output becomes null
  // and shows as partly checked, while No header/footer falls back to "False".
  if (no == n)
    SetCell(AItem, AColumn, kFalse);
  else if (yes == n)
    SetCell(AItem, AColumn, kTrue);
  else
    SetCell(AItem, AColumn, AColumn == colNoHeaderFooter ? QVariant(kFalse) : QVariant());
}

void TfrmGenerate::CellClicked(QTreeWidgetItem* AItem, int AColumn) {
  Tag = 0;
  if (!AItem || (AColumn != colOutput && AColumn != colNoHeaderFooter)) return;
  const QVariant cell = Cell(AItem, AColumn);
  if (AItem->parent() && cell.isNull()) return;  // a file without the option
  tlGenerate->setUpdatesEnabled(false);
  // A mixed parent is null, not "True", so the first click on it ticks all its files that have the
  // option and the next click clears them.
  const QString value = cell.toString() == kTrue ? kFalse : kTrue;
  SetCell(AItem, AColumn, value);
  for (int i = 0; i < AItem->childCount(); ++i)
    if (!Cell(AItem->child(i), AColumn).isNull()) SetCell(AItem->child(i), AColumn, value);
  // Only a click on a file needs this; after a click on a parent, its children with the option
  // already hold the same value.
  if (AItem->parent()) UpdateParentCheck(AItem->parent(), AColumn);
  tlGenerate->setUpdatesEnabled(true);
}

void TfrmGenerate::SetColumnChecks(bool AValue) {
  if (Tag != colOutput && Tag != colNoHeaderFooter) return;
  const QString value = AValue ? kTrue : kFalse;
  for (int i = 0; i < tlGenerate->topLevelItemCount(); ++i) {
    QTreeWidgetItem* top = tlGenerate->topLevelItem(i);
    if (!Cell(top, Tag).isNull()) SetCell(top, Tag, value);
    for (int j = 0; j < top->childCount(); ++j)
      if (!Cell(top->child(j), Tag).isNull()) SetCell(top->child(j), Tag, value);
  }
  // Mixed parents were null and skipped in the loop above, so parents are worked out again from
  // their files. Rows without children keep what that loop gave them, because the count would turn
  // them to "False".
  for (int i = 0; i < tlGenerate->topLevelItemCount(); ++i)
    if (tlGenerate->topLevelItem(i)->childCount() > 0) UpdateParentCheck(tlGenerate->topLevelItem(i), Tag);
  Tag = 0;
}

void TfrmGenerate::SelectAll(bool AValue) {
  // SetColumnChecks acts on Tag and resets it to 0 at its end, so the column is set anew for each
  // toolbar click.
  Tag = colOutput;
  SetColumnChecks(AValue);
}

void TfrmGenerate::ExpandAll(bool AExpand) {
  AExpand ? tlGenerate->expandAll() : tlGenerate->collapseAll();
  for (int c = colFile; c <= colRemark; ++c) tlGenerate->resizeColumnToContents(c);
}

// Looks at the tables' own generate marks, not at the ticks in the tree, so ticking files here
// does not change the answer.
bool TfrmGenerate::HasTableGen() const {
  TZKDatabase db = FState.Project.Database();
  if (!db) return false;
  for (int i = 1, n = db.TableCount(); i <= n; ++i)
    if (db.TableByIndex(i).Generate()) return true;
  return false;
}

// Only file rows count. A parent's tick is derived and can be set on a row that has no files.
bool TfrmGenerate::HasOutput() const {
  for (int i = 0; i < tlGenerate->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* top = tlGenerate->topLevelItem(i);
    for (int j = 0; j < top->childCount(); ++j)
      if (Cell(top->child(j), colOutput).toString() == kTrue) return true;
  }
  return false;
}

// The ticks are stored first, whatever AOk is, so Cancel keeps them too. The inner block ends
// before the checks so that the cursor guard is gone when a message box appears.
bool TfrmGenerate::FormClose(bool AOk) {
  {
    TCursorGuard cursor;
    FState.Current.SetBookmark();
    TZKProject project = FState.Project;
    TZKDatabase db = project.Database();
    for (int i = 0; i < tlGenerate->topLevelItemCount(); ++i) {
      QTreeWidgetItem* top = tlGenerate->topLevelItem(i);
      QStringList entries;
      if (top->text(colId) == QLatin1String("OTHER")) {
        for (int j = 0; j < top->childCount(); ++j) {
          QTreeWidgetItem* row = top->child(j);
          TZKFileItem item = project.FileList().Item(row->text(colId));
          if (!item) continue;
          item.SetGenerate(Cell(row, colOutput).toString() == kTrue);
          item.SetNoHeaderFooter(Cell(row, colNoHeaderFooter).toString() == kTrue);
          // The choice goes both to the item and into a text of flags: a file with id "x" and both
          // boxes ticked is written as "x=3".
          entries << row->text(colId) + '=' + QString::number(Flags(row));
        }
        project.SetFileOutputFlags(CommaText(entries));
        project.SetGenerateExpanded(top->isExpanded());
        continue;
      }
      TZKTable table = db ? db.Table(top->text(colFile)) : TZKTable();
      if (!table) continue;
      for (int j = 0; j < top->childCount(); ++j) {
        QTreeWidgetItem* row = top->child(j);
        const QString id = row->text(colId);
        // ChartEntry sets this only for a chart row. Such a row stores its flags on the chart
        // itself and stays out of the table's list, where several rows would share the id
        // "rptchart".
        TZKChart chart;
        TZKFileItem item = id == QLatin1String("rptchart") ? ChartEntry(table, row->text(colFile), &chart)
                                                           : table.FileList().Item(id);
        if (!item) continue;
        item.SetGenerate(Cell(row, colOutput).toString() == kTrue);
        item.SetNoHeaderFooter(Cell(row, colNoHeaderFooter).toString() == kTrue);
        if (chart)
          chart.SetFileOutputFlags(QStringLiteral("rptchart=") + QString::number(Flags(row)));
        else
          entries << id + '=' + QString::number(Flags(row));
      }
      table.SetFileOutputFlags(CommaText(entries));
      table.SetGenerateExpanded(top->isExpanded());
    }
    FState.Current.GotoBookmark();
  }
  if (!AOk) return true;
  // The ticks are already stored at this point; returning false only keeps the dialog open.
  if (!HasOutput()) {
    ErrorBox(QStringLiteral("No file is selected."));
    return false;
  }
  // The question is asked only when no table is marked and the flag still allows it. Otherwise the
  // run goes ahead without asking.
  if (HasTableGen() || !FState.ShowAgainFlags[26]) return true;
  const QString question = QStringLiteral("No tables are selected to generate. The default page will have no table to "
                                          "display.\r\nDo you want to continue?");
  int answer = mrNo;
  if (FState.MessageBoxDlg) {
    FState.MessageBoxDlg->ShowAgain = true;
    answer = FState.MessageBoxDlg->MessageDlg(question, mtWarning, mbYes | mbNo);
    // The flag takes over the box's show-again state whichever button was pressed. The plain
    // message box in the other branch leaves it alone.
    FState.ShowAgainFlags[26] = FState.MessageBoxDlg->ShowAgain;
  } else {
    answer = MessageDlg(question, mtWarning, mbYes | mbNo);
  }
  return answer == mrYes;
}

void TfrmGenerate::accept() {
  // Starts as false, so the dialog stays open unless FormClose runs to its end and agrees.
  bool close = false;
  RunHandler([&] { close = FormClose(true); });
  if (!close) return;
  FPlacement.Save();
  QDialog::accept();
}

void TfrmGenerate::reject() {
  // The result is ignored: with AOk false FormClose only stores the ticks, and the dialog closes
  // in any case.
  RunHandler([&] { FormClose(false); });
  FPlacement.Save();
  QDialog::reject();
}
