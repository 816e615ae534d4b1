/*
 * Shows one translatable property at a time as a grid of objects by languages, and writes edited
 * texts back to the project's caption store. Choosing a tree node first saves the property shown
 * before, then clears and refills the grid. While filling, each row with texts gets a record of
 * its cells' store keys, and saving walks the same records to pick the matching setter. A snapshot
 * of the texts taken after loading decides whether there is anything to save. Reset and import
 * change the store directly and then reload the grid.
 */
#include "program/editors/tfrmcaptions.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "program/core/approutines.h"
#include "program/core/tappstate.h"
#include "program/core/objectkinds.h"
#include "libs/descriptors/qzlanguage.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/platform/text/listroutines.h"
#include "program/core/tpropertyops.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/ttreegrid.h"
#include "libs/ui/ttreegridmodel.h"

namespace {

// What a property's rows are and how its first column is captioned.
enum TRows { rsObjects, rsFields, rsValues, rsProject, rsMenu, rsCharts, rsPages };

// Rows picks the branch in loading, resetting and the customised check, so a new property of an
// existing kind needs only a table entry, a place in the tree order and a wider id range.
// FirstColumn is the heading of the read-only column.
struct TProperty {
  const char* Name;
  TRows Rows;
  const char* FirstColumn;
};

// Ids 1 to 19.
const TProperty kProperties[] = {
    {"TblCaption", rsObjects, "Table"},           {"FldCaption", rsFields, "Table/Field"},
    {"FldTitle", rsFields, "Table/Field"},        {"FldErrMsg", rsFields, "Table/Field"},
    {"FldAlt", rsFields, "Table/Field"},          {"FldTagValue", rsValues, "Table/Field"},
    {"BodyTitle", rsProject, "Property"},         {"FooterText", rsProject, "Property"},
    {"MenuText", rsMenu, "Menu"},                 {"ChartCaption", rsCharts, "Chart"},
    {"ChartXAxisName", rsCharts, "Chart"},        {"ChartYAxisName", rsCharts, "Chart"},
    {"ChartPYAxisName", rsCharts, "Chart"},       {"ChartSYAxisName", rsCharts, "Chart"},
    {"TblPageCaption", rsPages, "Table/Field"},   {"FldTagLnkDisplay", rsFields, "Table/Field"},
    {"FldTagLnkDisp2", rsFields, "Table/Field"},  {"FldTagLnkDisp3", rsFields, "Table/Field"},
    {"FldTagLnkDisp4", rsFields, "Table/Field"},
};

// The order of the property tree.
const int kTreeOrder[] = {1, 15, 2, 3, 4, 5, 6, 16, 17, 18, 19, 10, 11, 12, 13, 14, 9, 7, 8};

// Ids are 1-based and the array is 0-based: id 15 is entry 14, TblPageCaption. Id 0, which stands
// for no selection, gives nullptr, and callers use that to leave early. The upper bound has to
// grow with the array.
const TProperty* Property(int AId) { return AId >= 1 && AId <= 19 ? &kProperties[AId - 1] : nullptr; }
// These are the four FldTagLnkDisp... entries, whose language columns offer a list of fields
// instead of plain text entry.
bool IsLookupDisplay(int AId) { return AId >= 16 && AId <= 19; }

// Key names used with the caption store. The first two always get a 1-based number appended, as in
// TblPageCaption2 for the second page, while MenuText is used as it stands beside the menu item's
// id.
const QString kUserValue = QStringLiteral("FldTagCaption");
const QString kPage = QStringLiteral("TblPageCaption");
const QString kMenuText = QStringLiteral("MenuText");

// The dialog's pictures in the program's image list.
int ProgramPicture(int AImage) {
  switch (AImage) {
    case TfrmCaptions::imgTable: return picTable;
    case TfrmCaptions::imgField: return picField;
    case TfrmCaptions::imgMenu: return picHtml;
    case TfrmCaptions::imgImportedMenu: return picImport;
    case TfrmCaptions::imgView: return picView;
    case TfrmCaptions::imgCustomView: return picCustomView;
    case TfrmCaptions::imgReport: return picSummaryReport;
    case TfrmCaptions::imgValue: return picOptions;
    case TfrmCaptions::imgPage: return picPageOptions;
    case TfrmCaptions::imgCrosstab: return picCrosstabReport;
    case TfrmCaptions::imgChart: return picCharts;
    case TfrmCaptions::imgCustomReport: return picCustomFile;
    case TfrmCaptions::imgLinkTable: return picLinkedTable;
    case TfrmCaptions::imgDashboard: return picDashboardReport;
    default: return picNone;
  }
}

// A plain copy of what a menu row needs, so that one level can be collected completely before the
// recursion starts on its children.
struct TMenuEntry {
  int Id;
  int ParentId;
  QString Text;
  bool Imported;
};

}  // namespace

QString TfrmCaptions::PropertyName(int AId) {
  const TProperty* p = Property(AId);
  return p ? QString::fromLatin1(p->Name) : QString();
}

TfrmCaptions::TfrmCaptions(TAppState& AState, QWidget* AParent) : QDialog(AParent), FState(AState) {
  setObjectName("frmCaptions");
  setWindowTitle("Unicode Property Editor");
  resize(900, 560);

  FTree = new QTreeWidget;
  FTree->setObjectName("tvProperty");
  FTree->setHeaderHidden(true);
  FTree->setRootIsDecorated(false);
  FTree->setItemsExpandable(false);
  FTree->setEditTriggers(QAbstractItemView::NoEditTriggers);

  FModel = new TTreeGridModel(this);
  FModel->PictureIcon = [](int APicture) { return ProgramIcon(ProgramPicture(APicture)); };
  // A cell can be edited exactly when it has store keys. That excludes column 0 and heading rows,
  // such as a table's row above its fields, which have nowhere to save a text.
  FModel->CellEditable = [this](const TTreeGridNode* ANode, int AColumn) { return CellProp(ANode, AColumn) != nullptr; };
  FGrid = new TTreeGrid;
  FGrid->setObjectName("Grid");
  FGrid->SetGridModel(FModel);
  FGrid->setSortingEnabled(false);
  FGrid->setDragEnabled(false);
  FGrid->header()->setSectionsMovable(false);

  FToolBar = new QToolBar("Main");
  FToolBar->setObjectName("Main");
  // The object name is the key that Action() looks up in the toolbar, and callers use the result
  // directly. Renaming an entry here means changing those lookups as well.
  const auto add = [this](const char* AName, const char* ACaption, void (TfrmCaptions::*AHandler)()) {
    QAction* action = FToolBar->addAction(tr(ACaption));
    action->setObjectName(QLatin1String(AName));
    connect(action, &QAction::triggered, this, Guarded([this, AHandler] { (this->*AHandler)(); }));
    return action;
  };
  add("miFullExpand", "Expand all", &TfrmCaptions::miFullExpandClick);
  add("miFullCollapse", "Collapse all", &TfrmCaptions::miFullCollapseClick);
  FToolBar->addSeparator();
  FToolBar->addWidget(new QLabel(tr("Find")));
  FFind = new QLineEdit;
  FFind->setObjectName("miFindCur");
  FFind->setFixedWidth(150);
  FToolBar->addWidget(FFind);
  add("miPrev", "Previous", &TfrmCaptions::miPrevClick)->setEnabled(false);
  add("miNext", "Next", &TfrmCaptions::miNextClick)->setEnabled(false);
  FToolBar->addSeparator();
  add("miReset", "Reset", &TfrmCaptions::miResetClick);
  FToolBar->addSeparator();
  add("miExport", "Export", &TfrmCaptions::miExportClick);
  add("miImport", "Import", &TfrmCaptions::miImportClick);
  // textEdited reacts to typing only. The setText call in miFindExit therefore does not start
  // another search, which textChanged would do.
  connect(FFind, &QLineEdit::textEdited, this, [this](const QString& AText) { RunHandler([&] { miFindCurChange(AText); }); });
  connect(FFind, &QLineEdit::editingFinished, this, Guarded([this] { miFindExit(); }));

  auto* right = new QWidget;
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(FToolBar);
  rightLayout->addWidget(FGrid);
  auto* splitter = new QSplitter;
  splitter->addWidget(FTree);
  splitter->addWidget(right);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({220, 680});

  // Only Cancel, captioned "Close": the texts are written when leaving a property.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("Close"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("Close");
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter);
  layout->addWidget(buttons);

  connect(FTree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* ACurrent, QTreeWidgetItem* APrevious) {
            RunHandler([&] { tvPropertyChange(ACurrent, APrevious); });
          });
  connect(FGrid, &TTreeGrid::FocusedNodeChanged, this,
          [this](TTreeGridNode*, TTreeGridNode* ANode) { RunHandler([&] { GridFocusedNodeChanged(ANode); }); });
  // Comes last because it fills the tree and sets its bold marks, so the widgets must exist by
  // now.
  FormCreate();
}

TfrmCaptions::~TfrmCaptions() = default;

void TfrmCaptions::FormCreate() {
  // The project's languages, in file order, each with the id and description of its file. A
  // file that does not load as a language with a well-formed id gets no column: its texts
  // could not be told apart from another language's.
  TLanguages languages(FState);
  for (TLangProp file : languages.GetLanguageFiles()) {
    // Only selected languages become columns. The loop works on a copy of each entry, so the id
    // and description read from the file go into the list kept here and leave the source list as
    // it was.
    if (!file.Selected) continue;
    try {
      const IXMLQzlanguageType language = LoadQzlanguage(FState.BaseFolder + "languages/" + file.XmlFile);
      if (!TLanguages::IsLanguageTag(language->Id())) continue;
      file.Id = language->Id();
      file.Desc = language->Desc();
    } catch (const ECorvaneError&) {
      continue;
    }
    FLanguages << file;
  }
  for (int id : kTreeOrder) {
    auto* item = new QTreeWidgetItem(FTree, {PropertyEditorCaption(id)});
    // The id travels with the item because the tree order differs from the id order: the second
    // node is id 15. IdOf reads it back and gives 0 for no item.
    item->setData(0, Qt::UserRole, id);
  }
  UpdateMarks();
}

bool TfrmCaptions::Execute() {
  FPlacement.Restore();
  return DialogService().ExecDialog(*this) == QDialog::Accepted;
}

// FormClose can open a question box, so done may be entered again while it runs. The flag makes
// such a nested call skip the save and go straight to QDialog::done. The guard clears the flag on
// both paths, so a dialog kept open by a failed save tries to save again on the next close.
void TfrmCaptions::done(int AResult) {
  if (!FClosing) {
    FClosing = true;
    auto reset = qScopeGuard([this] { FClosing = false; });
    // A failed write keeps the dialog open, so the texts are not lost unseen.
    if (!RunHandler([this] { FormClose(); })) return;
  }
  QDialog::done(AResult);
}

void TfrmCaptions::FormClose() {
  // Saving precedes storing the placement, so an exception from the save leaves the placement
  // unsaved too.
  if (FShownId) SaveProperty(FShownId);
  FPlacement.Save();
}

int TfrmCaptions::IdOf(const QTreeWidgetItem* AItem) const { return AItem ? AItem->data(0, Qt::UserRole).toInt() : 0; }
int TfrmCaptions::PropertyId() const { return IdOf(FTree->currentItem()); }

bool TfrmCaptions::SelectProperty(const QString& ACaption) {
  return FindTreeNode(FTree, nullptr, ACaption, true) != nullptr;
}

QAction* TfrmCaptions::Action(const QString& AName) const { return FToolBar->findChild<QAction*>(AName); }

void TfrmCaptions::tvPropertyChange(QTreeWidgetItem* ACurrent, QTreeWidgetItem* APrevious) {
  // The comparison makes sure the grid really holds the node being left. After a load that broke
  // off, FShownId is 0 and nothing is written.
  if (APrevious && FShownId == IdOf(APrevious)) SaveProperty(FShownId);
  if (ACurrent) LoadProperty(IdOf(ACurrent));
}

// Both lookups are shifted by one: Tag 3 means FRows entry 2, and grid column 1 means language 0.
// Tag 0 marks a row without cells, and a column past the last language gives nullptr.
const TCellProp* TfrmCaptions::CellProp(const TTreeGridNode* ANode, int AColumn) const {
  if (!ANode || ANode->Tag <= 0 || AColumn < 1) return nullptr;
  const TRowCells& row = FRows.at(size_t(ANode->Tag - 1));
  return AColumn <= row.Cells.size() ? &row.Cells.at(AColumn - 1) : nullptr;
}

// Rows and their records go together, because a Tag left from an earlier load would point into the
// wrong entry. Setting FShownId to 0 blocks saving until a new load has finished.
void TfrmCaptions::ClearGrid() {
  FModel->Clear();
  FRows.clear();
  FLoaded.clear();
  FShownId = 0;
}

// Flattens the grid row by row, including the first column: ten rows with two languages give
// thirty texts. Two snapshots can be compared directly because rows and columns stay fixed between
// loads.
QStringList TfrmCaptions::Snapshot() const {
  QStringList texts;
  for (TTreeGridNode* node : FModel->AllRows())
    for (int c = 0; c < FModel->ColumnCount(); ++c) texts << node->Text(c);
  return texts;
}

TTreeGridNode* TfrmCaptions::AddRow(TTreeGridNode* AParent, const QString& AText, int APicture) {
  TTreeGridNode* node = FModel->AddRow(AParent, AText);
  node->Picture = APicture;
  node->Expanded = true;
  return node;
}

// Fills one row's language cells and records the keys for writing them back. AText is called at
// once, once per language, and is not kept, so callers may capture their locals by reference. The
// new record's index plus one goes into Tag, which is why it is read from the size after the push.
void TfrmCaptions::SetCells(TTreeGridNode* ANode, TRowKind AKind, const QString& ATable, const QString& AItem,
                            const QString& AProp, const std::function<QString(const QString&)>& AText) {
  TRowCells row{AKind, {}};
  for (int j = 0; j < FLanguages.size(); ++j) {
    const QString lang = FLanguages.at(j).Id;
    row.Cells << TCellProp{ATable, AItem, AProp, lang};
    FModel->SetCell(ANode, j + 1, AText(lang));
  }
  FRows.push_back(row);
  ANode->Tag = int(FRows.size());
}

int TfrmCaptions::ObjectImage(const TZKTable& ATable) const {
  // The component's type text decides first, and only reports are split further by their report
  // type. Any other text, including TABLE, gets the table picture.
  const QString kind = ATable.TableType();
  if (kind == "VIEW") return imgView;
  if (kind == "CUSTOMVIEW") return imgCustomView;
  if (kind == "LINKTABLE") return imgLinkTable;
  if (kind == "REPORT") {
    switch (GetReportType(ATable)) {
      case okCrosstab: return imgCrosstab;
      case okCustomFile: return imgCustomReport;
      case okDashboard: return imgDashboard;
      default: return imgReport;
    }
  }
  return imgTable;
}

void TfrmCaptions::LoadProperty(int AId) {
  const TProperty* property = Property(AId);
  if (!property) return;
  // Drops the rows shown so far without asking. Callers that want to keep edits must call
  // SaveProperty first, as the tree's change handler does.
  ClearGrid();
  QList<TGridColumn> columns;
  columns << GridColumn(0, "colName", property->FirstColumn, 0, TGridColumnKind::ReadOnly);
  for (int j = 0; j < FLanguages.size(); ++j) {
    TGridColumn column = GridColumn(j + 1, "", "", 0, IsLookupDisplay(AId) ? TGridColumnKind::List : TGridColumnKind::Text);
    column.Name = "col" + FLanguages.at(j).Id;
    column.Caption = FLanguages.at(j).Desc;
    columns << column;
  }
  FModel->SetColumns(columns);

  {
    TCursorGuard cursor;
    // Filling walks through the project's tables, so the current position is bookmarked and
    // restored even after an exception. The guards unwind in reverse order: the grid update ends
    // first, then the position returns, then the cursor guard goes.
    FState.Current.SetBookmark();
    auto back = qScopeGuard([this] { FState.Current.GotoBookmark(); });
    FModel->BeginUpdate();
    auto update = qScopeGuard([this] { FModel->EndUpdate(); });
    if (property->Rows == rsProject) {
      AddProjectRow(AId);
    } else if (property->Rows == rsMenu) {
      QList<int> placed;
      AddMenuRows(FModel->Root(), -1, placed);
    } else {
      // One pass over the database per kind groups the rows: all tables first, then views, custom
      // views, reports and linked tables, each group in database order.
      for (const char* kind : {"TABLE", "VIEW", "CUSTOMVIEW", "REPORT", "LINKTABLE"}) AddObjects(AId, kind);
    }
  }
  // Set only after filling succeeded. If a loader throws, the id stays 0 and a half-filled grid
  // cannot be saved over the stored texts.
  FShownId = AId;
  setWindowTitle("Multi-Language Property Editor (" + PropertyEditorCaption(AId) + ")");
  FGrid->ApplyExpansion();
  FGrid->expandAll();
  FGrid->BestFitAll();
  // Must come after the last change to the rows, or an untouched grid would differ from its
  // snapshot and raise the save question.
  FLoaded = Snapshot();
}

void TfrmCaptions::AddObjects(int AId, const QString& AKind) {
  const TZKDatabase db = FState.LoadedDatabase();
  if (!db) return;
  for (int i = 1, n = db.TableCount(); i <= n; ++i) {
    const TZKTable table = db.TableByIndex(i);
    if (!table || table.TableType() != AKind || !table.Loaded()) continue;
    // Lets pending events such as repaints through during a long fill, but holds back mouse and
    // keyboard input, so the user cannot switch property while rows are still being added.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    AddObject(AId, table);
  }
}

// Adds one object's row and the rows below it. AId indexes the array unchecked here, since
// LoadProperty has already rejected ids outside the range. Objects without several pages or
// without charts are left out before a row is made, so no empty heading appears.
void TfrmCaptions::AddObject(int AId, const TZKTable& ATable) {
  const TProperty& property = kProperties[AId - 1];
  const QString prop = QString::fromLatin1(property.Name);
  const QString name = ATable.TableName();
  const TZKLanguage store = FState.Project.Language();
  if (property.Rows == rsPages && !IsMultiPage(ATable)) return;
  if (property.Rows == rsCharts && ATable.Charts().Count() == 0) return;
  TTreeGridNode* object = AddRow(FModel->Root(), name, ObjectImage(ATable));

  switch (property.Rows) {
    case rsObjects:
      SetCells(object, rkTable, name, {}, prop, [&](const QString& ALang) {
        const QString text = store.GetTableCaption(ALang, name, prop);
        // The fallback used throughout the grid: a language without a stored text shows the
        // object's own text, so an untranslated row reads the same in every language column.
        return text.isEmpty() ? ATable.GetProperty(prop).toString() : text;
      });
      break;
    case rsPages: {
      // A page's own name is its label among the table's page labels ("Page n" without one).
      const QStringList labels = PageLabels(ATable);
      for (int i = 1; i <= labels.size(); ++i) {
        TTreeGridNode* page = AddRow(object, "Page " + QString::number(i), imgPage);
        const QString pageProp = kPage + QString::number(i);
        SetCells(page, rkTable, name, {}, pageProp, [&](const QString& ALang) {
          const QString text = store.GetTableCaption(ALang, name, pageProp);
          return text.isEmpty() ? labels.at(i - 1) : text;
        });
      }
      break;
    }
    case rsFields:
    case rsValues: {
      const TZKFields fields = ATable.Fields();
      for (int i = 1, n = fields.Count(); i <= n; ++i) {
        const TZKField field = fields.ItemByIndex(i);
        const QString fieldName = field.FieldName();
        if (property.Rows == rsFields) {
          TTreeGridNode* row = AddRow(object, fieldName, imgField);
          SetCells(row, rkField, name, fieldName, prop, [&](const QString& ALang) {
            const QString text = store.GetFieldCaption(ALang, name, fieldName, prop);
            return text.isEmpty() ? field.GetProperty(prop).toString() : text;
          });
          continue;
        }
        QString values = field.UserValues();
        if (values.isEmpty()) continue;
        // The field's row is only a heading here. It gets no cells, and its value rows below carry
        // the texts.
        TTreeGridNode* row = AddRow(object, fieldName, imgField);
        // Brings mixed line breaks to one form. Everything is reduced to a line feed first and
        // then widened, so an existing CR LF pair is not doubled: CR, CR LF and LF all end up as
        // one CR LF.
        values.replace("\r\n", "\n").replace('\r', '\n').replace('\n', "\r\n");
        // Empty parts are dropped before numbering: "1,One||2,Two" gives two items, numbered 1 and
        // 2.
        const QStringList items = values.trimmed().split('|', Qt::SkipEmptyParts);
        for (int v = 1; v <= items.size(); ++v) {
          // An item that is no value and label pair gets no row, but keeps its number.
          const QStringList pair = FromDelimitedText(items.at(v - 1), u',', u'"', true);
          if (pair.size() != 2) continue;
          TTreeGridNode* value = AddRow(row, UnescapeListValue(pair.at(0)).remove(u'"'), imgValue);
          // The key is FldTagCaption plus the item's position, not the listed property name
          // FldTagValue. A stored text thus belongs to the position: if items are reordered in the
          // field's list, the texts stay with the numbers.
          const QString valueProp = kUserValue + QString::number(v);
          const QString label = UnescapeListValue(pair.at(1));
          SetCells(value, rkField, name, fieldName, valueProp, [&](const QString& ALang) {
            const QString text = store.GetFieldCaption(ALang, name, fieldName, valueProp);
            return text.isEmpty() ? label : text;
          });
        }
      }
      break;
    }
    case rsCharts: {
      const TZKCharts charts = ATable.Charts();
      for (int i = 1, n = charts.Count(); i <= n; ++i) {
        const TZKChart chart = charts.ItemByIndex(i);
        const QString chartName = chart.Name();
        TTreeGridNode* row = AddRow(object, chartName, imgChart);
        SetCells(row, rkChart, name, chartName, prop, [&](const QString& ALang) {
          const QString text = store.GetChartCaption(ALang, name, chartName, prop);
          return text.isEmpty() ? chart.GetProperty(prop).toString() : text;
        });
      }
      break;
    }
    default:
      break;
  }
}

QString TfrmCaptions::ProjectText(const QString& AProp) const {
  // A non-empty named setting wins, and only the two site texts have a second source on the
  // project.
  const QString setting = FState.Model().GetSetting(AProp).toString();
  if (!setting.isEmpty()) return setting;
  // The HTML tab keeps the site's title and footer on the project itself.
  if (AProp == QLatin1String("BodyTitle")) return FState.Project.HtmlTitle();
  if (AProp == QLatin1String("FooterText")) return FState.Project.FooterText();
  return {};
}

void TfrmCaptions::AddProjectRow(int AId) {
  const QString prop = PropertyName(AId);
  const TZKLanguage store = FState.Project.Language();
  TTreeGridNode* row = AddRow(FModel->Root(), PropertyEditorCaption(AId), imgValue);
  SetCells(row, rkProject, {}, {}, prop, [&](const QString& ALang) {
    const QString text = store.GetProjectCaption(ALang, prop);
    return text.isEmpty() ? ProjectText(prop) : text;
  });
}

// Adds the children of one menu item and calls itself for each of them. The first call passes the
// grid's root and parent id -1, and APlaced is shared by all levels.
void TfrmCaptions::AddMenuRows(TTreeGridNode* AParent, int AParentId, QList<int>& APlaced) {
  // The shown items, read once per level; an item is placed once even when the parent ids
  // make a loop.
  const TZKMenus menus = FState.Model().Menus();
  QList<TMenuEntry> entries;
  for (int i = 1, n = FState.Project.MenuItemCount(); i <= n; ++i) {
    const TZKMenuItem item = menus.Item(i);
    // Children are reached only through a placed parent, so hiding an item also leaves out
    // everything below it.
    if (!item || !item.Show() || item.ParentId() != AParentId || APlaced.contains(item.Id())) continue;
    entries << TMenuEntry{item.Id(), item.ParentId(), item.Text(), !item.Source().isEmpty()};
  }
  const TZKLanguage store = FState.Project.Language();
  for (const TMenuEntry& entry : entries) {
    // Checked again because the list was collected before any of its entries was placed. Two items
    // with the same id on one level both pass the first test, and the second is dropped here.
    if (APlaced.contains(entry.Id)) continue;
    APlaced << entry.Id;
    TTreeGridNode* row = AddRow(AParent, entry.Text, entry.Imported ? imgImportedMenu : imgMenu);
    // For menus the item's id takes the place of the property name in the cell keys. SaveProperty
    // passes it to SetMenuCaption together with MenuText.
    const QString id = QString::number(entry.Id);
    SetCells(row, rkMenu, {}, {}, id, [&](const QString& ALang) {
      const QString text = store.GetMenuCaption(ALang, id, kMenuText);
      return text.isEmpty() ? entry.Text : text;
    });
    AddMenuRows(row, entry.Id, APlaced);
  }
}

void TfrmCaptions::SaveProperty(int AId) {
  // The grid holds the texts of one property only, so a request for any other id is ignored.
  if (!Property(AId) || AId != FShownId) return;
  // Posting comes before the snapshot, so a text that the editor hands over is part of the
  // comparison.
  FGrid->PostEditor();
  if (Snapshot() == FLoaded) return;
  // After No the old snapshot stays, so a later save of the same grid asks again. When the
  // question came from a tree change, the load that follows replaces the edits.
  if (MessageDlg("Save the changes for " + PropertyEditorCaption(AId) + "?", mtConfirmation, mbYes | mbNo) != mrYes)
    return;
  TCursorGuard cursor;
  const TZKLanguage store = FState.Project.Language();
  for (TTreeGridNode* node : FModel->AllRows()) {
    if (node->Tag <= 0) continue;
    const TRowCells& row = FRows.at(size_t(node->Tag - 1));
    for (int j = 0; j < row.Cells.size(); ++j) {
      const TCellProp& cell = row.Cells.at(j);
      const QString text = node->Text(j + 1);
      switch (row.Kind) {
        case rkTable: store.SetTableCaption(cell.LangId, cell.TableName, cell.PropId, text); break;
        case rkField: store.SetFieldCaption(cell.LangId, cell.TableName, cell.FieldName, cell.PropId, text); break;
        case rkChart: store.SetChartCaption(cell.LangId, cell.TableName, cell.FieldName, cell.PropId, text); break;
        case rkMenu: store.SetMenuCaption(cell.LangId, cell.PropId, kMenuText, text); break;
        case rkProject: store.SetProjectCaption(cell.LangId, cell.PropId, text); break;
      }
    }
  }
  // What is stored now is what the grid shows: leaving again asks nothing.
  FLoaded = Snapshot();
  UpdateMarks();
}

bool TfrmCaptions::IsCustomised(int AId) const {
  const TProperty* property = Property(AId);
  // With no database open nothing counts as customised, and the caption store is not asked.
  if (!property || FState.Model().DatabaseCount() <= 0) return false;
  const TZKLanguage store = FState.Project.Language();
  const QString name = QString::fromLatin1(property->Name);
  switch (property->Rows) {
    case rsObjects: return store.IsTableCaptionCustom(name);
    case rsPages: return store.IsTableCaptionCustom(kPage + "1");
    case rsValues: return store.IsFieldCaptionCustom(kUserValue + "1");
    case rsFields: return store.IsFieldCaptionCustom(name);
    case rsProject: return store.IsProjectCaptionCustom(name);
    case rsMenu: return store.IsMenuCaptionCustom(kMenuText);
    case rsCharts: return store.IsChartCaptionCustom(name);
  }
  return false;
}

void TfrmCaptions::UpdateMarks() {
  for (int i = 0; i < FTree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = FTree->topLevelItem(i);
    QFont font = item->font(0);
    font.setBold(IsCustomised(IdOf(item)));
    item->setFont(0, font);
  }
}

void TfrmCaptions::miResetClick() {
  const int id = PropertyId();
  const TProperty* property = Property(id);
  if (!property) return;
  // The question comes before any change, because the reset acts on the store itself and covers
  // the property in all objects, not just the focused row.
  if (MessageDlg(QString("Reset all unicode phrases for '%1'? This action cannot be undone.").arg(PropertyEditorCaption(id)),
                 mtConfirmation, mbOK | mbCancel) != mrOK)
    return;
  QAction* reset = Action("miReset");
  reset->setEnabled(false);
  auto enable = qScopeGuard([reset] { reset->setEnabled(true); });
  const TZKLanguage store = FState.Project.Language();
  const QString name = QString::fromLatin1(property->Name);
  switch (property->Rows) {
    case rsObjects: store.ResetTableCaption(name); break;
    case rsValues:
      // Numbered texts: up to the first number without customised texts.
      for (int n = 1; store.IsFieldCaptionCustom(kUserValue + QString::number(n)); ++n)
        store.ResetFieldCaption(kUserValue + QString::number(n));
      break;
    // With pages 1 to 3 customised, the loop resets those three and the check on 4 ends it. Each
    // number is tested before its own reset, so clearing one does not cut the loop short.
    case rsPages:
      for (int n = 1; store.IsTableCaptionCustom(kPage + QString::number(n)); ++n)
        store.ResetTableCaption(kPage + QString::number(n));
      break;
    case rsFields: store.ResetFieldCaption(name); break;
    case rsProject: store.ResetProjectCaption(name); break;
    case rsMenu: store.ResetMenuCaption(kMenuText); break;
    case rsCharts: store.ResetChartCaption(name); break;
  }
  // Reloads straight from the store without a save question. Edits not yet saved are dropped,
  // since saving them would bring back texts that were just reset.
  LoadProperty(id);
  UpdateMarks();
}

void TfrmCaptions::miImportClick() {
  TFileDialogOptions options;
  options.Filter = "XML Files (*.xml)|*.XML";
  const QStringList chosen = DialogService().OpenFileDialog(options);
  if (chosen.isEmpty()) return;
  const QString file = chosen.first();
  if (!QFileInfo::exists(file)) {
    ErrorBox("File " + file + " does not exists.");
    return;
  }
  if (!FState.Model().ImportCaptions(file)) {
    ErrorBox("Failed to load " + file);
    return;
  }
  // The imported texts replace what the grid shows, without a save question.
  if (const int id = PropertyId()) LoadProperty(id);
  // An import can touch any property, so all marks are recomputed, not only that of the selected
  // node.
  UpdateMarks();
}

void TfrmCaptions::miExportClick() {
  // The export is made by the model, not from the grid, so pending edits must be stored first to
  // be included. If the user answers No, the file is still written, without them.
  if (FShownId) SaveProperty(FShownId);
  TFileDialogOptions options;
  options.Filter = "XML Files (*.xml)|*.XML";
  options.DefaultExt = "xml";
  QString file = DialogService().SaveFileDialog(options);
  if (file.isEmpty()) return;
  const QFileInfo info(file);
  // Replaces the last extension only: "texts.de.txt" becomes "texts.de.xml", and a name without an
  // extension gets one.
  file = info.path() + "/" + info.completeBaseName() + ".xml";
  if (!FState.Model().ExportCaptions(file)) ErrorBox("Failed to save " + file);
}

void TfrmCaptions::miFindCurChange(const QString& AText) {
  FFindText = AText;
  Action("miPrev")->setEnabled(!AText.isEmpty());
  Action("miNext")->setEnabled(!AText.isEmpty());
  if (AText.isEmpty()) {
    FGrid->selectionModel()->clear();
    return;
  }
  // Each edit searches again from the top row, in the first column only. Without a match the focus
  // stays where it was.
  const QList<TTreeGridNode*> rows = FModel->AllRows();
  for (TTreeGridNode* node : rows) {
    if (node->Text(0).contains(AText, Qt::CaseInsensitive)) {
      FGrid->FocusNode(node, 0);
      FGrid->scrollTo(FModel->IndexOf(node), QAbstractItemView::PositionAtTop);
      return;
    }
  }
}

void TfrmCaptions::miNextClick() {
  if (FFindText.isEmpty()) return;
  const QList<TTreeGridNode*> rows = FModel->AllRows();
  // indexOf gives -1 when no row has the focus, so the search then begins at row 0. It stops at
  // the last row and does not wrap round.
  for (int i = int(rows.indexOf(FGrid->FocusedNode())) + 1; i < rows.size(); ++i) {
    if (rows.at(i)->Text(0).contains(FFindText, Qt::CaseInsensitive)) {
      FGrid->FocusNode(rows.at(i), 0);
      return;
    }
  }
}

void TfrmCaptions::miPrevClick() {
  if (FFindText.isEmpty()) return;
  const QList<TTreeGridNode*> rows = FModel->AllRows();
  const int focused = int(rows.indexOf(FGrid->FocusedNode()));
  // Without a focused row the search starts at the end: of five rows, row 4 is tried first. With
  // row 3 focused it starts at row 2, and with row 0 focused the loop does not run.
  for (int i = (focused < 0 ? int(rows.size()) : focused) - 1; i >= 0; --i) {
    if (rows.at(i)->Text(0).contains(FFindText, Qt::CaseInsensitive)) {
      FGrid->FocusNode(rows.at(i), 0);
      return;
    }
  }
}

void TfrmCaptions::miFindExit() { FFind->setText(FFindText); }

void TfrmCaptions::miFullExpandClick() {
  // The flag in each node is set along with the view, so the two agree about what is open.
  for (TTreeGridNode* node : FModel->AllRows()) node->Expanded = true;
  FGrid->expandAll();
}

void TfrmCaptions::miFullCollapseClick() {
  for (TTreeGridNode* node : FModel->AllRows()) node->Expanded = false;
  FGrid->collapseAll();
}

void TfrmCaptions::GridFocusedNodeChanged(TTreeGridNode* ANode) {
  // Any language column would do, as all cells of a row share the same table and field. Column 1
  // is missing only for rows without cells or when there are no languages.
  const TCellProp* cell = CellProp(ANode, 1);
  if (!cell || !IsLookupDisplay(FShownId)) return;
  // The language columns offer the display fields of the field's lookup table.
  QStringList items;
  const TZKTable table = FState.LoadedDatabase() ? FState.LoadedDatabase().Tables().Item(cell->TableName) : TZKTable();
  const TZKField field = table ? table.Fields().Item(cell->FieldName) : TZKField();
  const QString lookup = field ? field.LinkTable() : QString();
  if (!lookup.isEmpty()) FState.Current.GetLnkFld(lookup, items);
  // The lists belong to whole columns, so they are replaced on each change of row. A field without
  // a lookup table sets an empty list, which removes the choices of the row focused before.
  for (int j = 1; j < FModel->ColumnCount(); ++j) FModel->SetColumnItems(j, items);
}
