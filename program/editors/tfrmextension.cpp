// The Extensions dialog: the list, enabling, the window caption and the two modes' folders.
// The attribute grids of the "Advanced" page are in tfrmextension_grids.cpp.
#include "program/editors/tfrmextension.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <nlohmann/json.hpp>

#include "libs/ui/tcodeeditor.h"
#include "program/core/tappstate.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/colorroutines.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/ttreegrid.h"
#include "libs/ui/twebcolordlg.h"

// Lists a template's extension descriptors with a tick box each and stores the user's choice.
// FormShow loads the descriptors into FEntries and a tree whose row Tags index that list, and the
// focus then decides which info pages and whether the Advanced page can be seen. A tick goes
// through SetRowEnabled into the open project, or into the settings store when none is open. With
// a custom tag caption the same dialog preselects from JSON given before Execute and gives the
// result back through Settings. FGridsFor ties the attribute rows to one descriptor, and
// FChangingPage mutes page changes made by the code itself.
TfrmExtension* frmExtension = nullptr;

namespace {

// The list's columns; Name, Version, Enabled, Author and File show.
enum { colName, colVersion, colEnabled, colAuthor, colFile, colType, colDescription, colId, colXmlFile };

const QString kExtensionsKey = QStringLiteral("Extensions\\");

// One settings key per extension type, so a type "Menu" is kept under "Extensions\Menu" and can
// hold a single default.
QString RegistryKey(const QString& AType) { return kExtensionsKey + AType; }

// The first spelling of an item wins, since later ones that differ in letter case only are
// skipped: "b.js|A.js||B.js" gives "A.js", "b.js". Items are not trimmed here, so a blank before a
// name makes it a different item.
QStringList SortedItems(const QString& AText) {
  QStringList items;
  for (const QString& item : AText.split(u'|')) {
    if (item.isEmpty()) continue;
    bool known = false;
    for (const QString& have : std::as_const(items)) known = known || have.compare(item, Qt::CaseInsensitive) == 0;
    if (!known) items << item;
  }
  std::sort(items.begin(), items.end(),
            [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
  return items;
}

}  // namespace

// Builds the widgets and connects them but loads no rows; that waits for FormShow, as the caption
// that selects the mode may still be set after construction.
TfrmExtension::TfrmExtension(TAppState& AState, QWidget* AParent)
    : QDialog(AParent), FState(AState), FCaption(tr("Extensions")) {
  setObjectName(QStringLiteral("frmExtension"));
  resize(760, 560);

  FListModel = new TTreeGridModel(this);
  QList<TGridColumn> columns;
  const auto column = [&](int AId, const QString& AName, const QString& ACaption, TGridColumnKind AKind, bool AVisible) {
    TGridColumn c;
    c.Id = AId;
    c.Name = AName;
    c.Caption = ACaption;
    c.Kind = AKind;
    c.Visible = AVisible;
    c.FolderAggregate = false;
    columns << c;
  };
  column(colName, "Name", tr("Name"), TGridColumnKind::ReadOnly, true);
  column(colVersion, "Version", tr("Version"), TGridColumnKind::ReadOnly, true);
  column(colEnabled, "Enabled", tr("Enabled"), TGridColumnKind::Check, true);
  column(colAuthor, "Author", tr("Author"), TGridColumnKind::ReadOnly, true);
  column(colFile, "File", tr("File"), TGridColumnKind::ReadOnly, true);
  column(colType, "Type", tr("Type"), TGridColumnKind::ReadOnly, false);
  column(colDescription, "Description", tr("Description"), TGridColumnKind::ReadOnly, false);
  column(colId, "ID", tr("ID"), TGridColumnKind::ReadOnly, false);
  column(colXmlFile, "XmlFile", tr("XmlFile"), TGridColumnKind::ReadOnly, false);
  FListModel->SetColumns(columns);
  // Only the Enabled box changes, and only through its click.
  FListModel->CellEditable = [](const TTreeGridNode*, int) { return false; };

  pcMain = new QTabWidget(this);
  auto* tsGeneral = new QWidget;
  tvExt = new TTreeGrid(tsGeneral);
  tvExt->setObjectName(QStringLiteral("tvExt"));
  tvExt->SetGridModel(FListModel);
  pcInfo = new QTabWidget(tsGeneral);
  memNotes = new QTextEdit;
  memNotes->setReadOnly(true);
  memCode = new TCodeEditor;
  memCode->setObjectName(QStringLiteral("memCode"));
  memCode->SetLanguage(clHTML);
  memCode->setReadOnly(true);
  memScripts = new QPlainTextEdit;
  memScripts->setReadOnly(true);
  memStylesheets = new QPlainTextEdit;
  memStylesheets->setReadOnly(true);
  pcInfo->addTab(memNotes, tr("Notes"));
  pcInfo->addTab(memCode, tr("Code"));
  pcInfo->addTab(memScripts, tr("Scripts"));
  pcInfo->addTab(memStylesheets, tr("Stylesheets"));
  auto* splitter = new QSplitter(Qt::Vertical, tsGeneral);
  splitter->addWidget(tvExt);
  splitter->addWidget(pcInfo);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  auto* generalLayout = new QVBoxLayout(tsGeneral);
  generalLayout->addWidget(splitter);

  auto* tsAdvanced = new QWidget;
  pcExt = new QTabWidget(tsAdvanced);
  vgProject = new TPropertyGrid;
  vgProject->setObjectName(QStringLiteral("vgProject"));
  // The rows keep the user's values until the grid is left or the dialog closes.
  vgProject->SetDeferredWrites(true);
  FTableModel = new TTreeGridModel(this);
  FFieldModel = new TTreeGridModel(this);
  tvTables = new TTreeGrid;
  tvTables->setObjectName(QStringLiteral("tvTables"));
  tvTables->SetGridModel(FTableModel);
  tvFields = new TTreeGrid;
  tvFields->setObjectName(QStringLiteral("tvFields"));
  tvFields->SetGridModel(FFieldModel);
  pcExt->addTab(vgProject, tr("Project"));
  pcExt->addTab(tvTables, tr("Tables"));
  pcExt->addTab(tvFields, tr("Fields"));
  auto* advancedLayout = new QVBoxLayout(tsAdvanced);
  advancedLayout->addWidget(pcExt);
  // The page order matters: General is page 0 and Advanced page 1, and the rest of the class
  // addresses them by these numbers.
  pcMain->addTab(tsGeneral, tr("General"));
  pcMain->addTab(tsAdvanced, tr("Advanced"));

  auto* buttons = new QDialogButtonBox(this);
  btnOK = buttons->addButton(QDialogButtonBox::Ok);
  btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
  btnHelp = buttons->addButton(QDialogButtonBox::Help);
  btnHelp->hide();
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcMain);
  layout->addWidget(buttons);

  connect(vgProject, &TPropertyGrid::CustomColorRequested, this,
          [this](TPropertyRow* ARow) { RunHandler([&] { PickRowColor(*vgProject, ARow); }); });
  connect(tvExt, &TTreeGrid::FocusedNodeChanged, this, Guarded([this] { FocusChanged(); }));
  connect(tvExt, &TTreeGrid::CellClicked, this, [this](TTreeGridNode* ANode, int AColumn) {
    RunHandler([&] {
      // The box is a plain text cell, so a click asks for the opposite of "True". The type rows
      // are folders with no extension behind them and are left out.
      if (AColumn == colEnabled && ANode && !ANode->Folder)
        SetRowEnabled(ANode, ANode->Text(colEnabled) != QLatin1String("True"));
    });
  });
  // Connected after the pages were added, because adding the first page to a QTabWidget already
  // signals a change of the current page.
  connect(pcMain, &QTabWidget::currentChanged, this, [this](int AIndex) { RunHandler([&] { pcMainChanging(AIndex); }); });
  // Both grids share their handlers; the captured grid tells the handler which rows and attributes
  // are meant.
  for (TTreeGrid* grid : {tvTables, tvFields}) {
    connect(grid, &TTreeGrid::CellClicked, this, [this, grid](TTreeGridNode* ANode, int AColumn) {
      RunHandler([&] { CellClicked(grid, ANode, AColumn); });
    });
    connect(grid->GridModel(), &TTreeGridModel::CellEdited, this,
            [this, grid](TTreeGridNode* ANode, int AColumn, const QString& AText) {
              RunHandler([&] { CellEdited(grid, ANode, AColumn, AText); });
            });
    connect(grid, &TTreeGrid::ButtonClicked, this, [this, grid](TTreeGridNode* ANode, int AColumn) {
      RunHandler([&] { PickColor(grid, ANode, AColumn); });
    });
    grid->installEventFilter(this);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& APoint) {
      RunHandler([&] {
        // Both items belong to the caller and are held by QPointer, so they read as null when
        // never set or already deleted; then no popup opens. The local menu only borrows them.
        if (!FColItem || !FRowItem) return;
        UpdatePopupItems();
        QMenu menu;
        menu.addAction(FColItem);
        menu.addAction(FRowItem);
        menu.exec(grid->viewport()->mapToGlobal(APoint));
      });
    });
  }
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* AOld, QWidget* ANow) { RunHandler([&] { ApplicationFocusChanged(AOld, ANow); }); });
}

TfrmExtension::~TfrmExtension() {
  // The pointer is cleared only while it names this dialog, so that one destroyed later than its
  // successor's start does not wipe the successor's entry.
  if (frmExtension == this) frmExtension = nullptr;
  // The widgets and models go after this body: what they signal on the way (focus, current
  // rows) must not reach the handlers of a dialog that is gone.
  disconnect(qApp, nullptr, this, nullptr);
  for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

void TfrmExtension::reject() {
  // isHidden tells whether the button itself was hidden; isVisible would also be false whenever
  // the dialog around it is not on screen.
  if (btnCancel->isHidden()) accept();
  else QDialog::reject();
}

// Compares with the same translated text the constructor stored, letter case included; any other
// caption puts the dialog into template choosing.
bool TfrmExtension::IsExtensionsMode() const { return FCaption == tr("Extensions"); }

bool TfrmExtension::ProjectOpen() const { return FState.IsProjectOpen(); }

// Turns "custom view tag" into "Custom View Tag", so the folder lookup and ListExtensions get one
// spelling. Other captions, "Extensions" among them, pass unchanged.
QString TfrmExtension::ModeCaption() const {
  // The folder goes by the caption, whatever its letter case.
  for (const QString& mode : {QStringLiteral("Custom View Tag"), QStringLiteral("Custom Edit Tag")})
    if (FCaption.compare(mode, Qt::CaseInsensitive) == 0) return mode;
  return FCaption;
}

QString TfrmExtension::ExtensionFolderPath() const {
  return QDir(FState.BaseFolder).filePath(ExtensionFolder(ModeCaption()));
}

// FormShow is called by hand before the modal loop, so the list, the preselection and the focus
// are ready when the dialog appears.
bool TfrmExtension::Execute() {
  FormShow();
  const bool ok = DialogService().ExecDialog(*this) == QDialog::Accepted;
  // Closing writes the grids back, OK or not (the extensions mode has no Cancel).
  WriteAllRows();
  return ok;
}

// The two PostEditor calls must come first: a value still being typed in a cell would otherwise be
// missing from the rows that are written below.
void TfrmExtension::WriteAllRows() {
  tvTables->PostEditor();
  tvFields->PostEditor();
  WriteProjectRows();
  WriteTableRows();
  WriteFieldRows();
}

void TfrmExtension::FormShow() {
  LoadExtensions();
  UpdateCaption();
  if (!IsExtensionsMode()) {
    pcMain->setTabText(1, tr("Settings"));
    pcExt->tabBar()->hide();
    // Empty or malformed text parses to an empty object, which gives an empty id and so no
    // preselection.
    const QJsonObject settings = QJsonDocument::fromJson(FSettings.toUtf8()).object();
    const QString id = settings.value(QStringLiteral("id")).toString();
    if (!id.isEmpty())
      for (int i = 0; i < FEntries.size(); ++i)
        if (FEntries[i].Id.compare(id, Qt::CaseInsensitive) == 0) {
          // Set directly and not through SetRowEnabled, because showing a choice that was made
          // before must not change the project's script and stylesheet lists.
          FEntries[i].Enabled = true;
          if (TTreeGridNode* node = EntryNode(FEntries[i].Name)) FListModel->SetCell(node, colEnabled, QStringLiteral("True"));
        }
  }
  // Needed after the preselection: the focus set while loading saw the entries before their
  // Enabled flags changed, and the second page's visibility depends on that flag.
  FocusChanged();
  // Without the flag, going back to page 0 would count as leaving the Advanced page and write the
  // grids.
  FChangingPage = true;
  pcMain->setCurrentIndex(0);
  pcInfo->setCurrentIndex(0);
  FChangingPage = false;
  tvExt->setFocus();
}

void TfrmExtension::LoadExtensions() {
  FListModel->BeginUpdate();
  FListModel->Clear();
  // Stays empty without an open project. With one, the extensions mode asks the project, where an
  // extension it does not have counts as disabled, and the custom tag modes start with nothing
  // ticked.
  TExtensionEnabledFunc projectEnabled;
  if (ProjectOpen()) {
    if (IsExtensionsMode())
      projectEnabled = [this](const QString& AName) {
        TZKExtensions extensions = FState.Project.Extensions();
        return extensions.Exists(AName) && extensions.Item(AName).Enabled();
      };
    else
      projectEnabled = [](const QString&) { return false; };
  }
  const QString folder = ExtensionFolderPath();
  FEntries.clear();
  for (const TExtensionEntry& entry : ListExtensions(FState.BaseFolder, ModeCaption(), projectEnabled)) {
    // Checked before the entry is appended, so FEntries holds only entries that get a row and its
    // indexes match the Tags given below.
    if (!QFileInfo(QDir(folder).filePath(entry.File)).isFile()) {
      WarningBox(tr("The file \"%1\" cannot be found in the extensions folder. The extension \"%2\" is not loaded.")
                     .arg(entry.File, entry.Name));
      continue;
    }
    FEntries << entry;
  }
  const bool grouped = IsExtensionsMode();
  for (int i = 0; i < FEntries.size(); ++i) {
    const TExtensionEntry& e = FEntries[i];
    TTreeGridNode* parent = nullptr;
    if (grouped) {
      // Types are matched with letter case, as in SetRowEnabled, so the rows under one folder are
      // exactly those that exclude each other.
      parent = FListModel->FindChild(FListModel->Root(), e.Type, Qt::CaseSensitive);
      if (!parent) {
        parent = FListModel->AddRow(nullptr, e.Type);
        parent->Folder = true;
        parent->Expanded = true;
      }
    }
    TTreeGridNode* node = FListModel->AddRow(parent, e.Name);
    // The row's index in FEntries, the link FocusedEntry and SetRowEnabled rely on. Reordering or
    // shortening FEntries without building the rows again would point rows at the wrong extension.
    node->Tag = i;
    // The values stand in the order of the column ids, since the loop uses the list index as the
    // column. A new column needs its value at the same place.
    const QStringList cells{e.Name, e.Version, e.Enabled ? "True" : "False", e.Author, e.File,
                            e.Type, e.Description, e.Id, e.Path};
    for (int c = 0; c < cells.size(); ++c) FListModel->SetCell(node, c, cells[c]);
  }
  FListModel->EndUpdate();
  tvExt->BestFitAll();
  tvExt->ApplyExpansion();
  tvExt->expandAll();
  if (!FEntries.isEmpty()) {
    TTreeGridNode* first = FListModel->Root()->Child(0);
    // In the grouped list the first top row is a type folder, so the focus goes to the first
    // extension inside it.
    if (first->Folder && first->ChildCount() > 0) first = first->Child(0);
    tvExt->FocusNode(first, 0, false);
  }
}

TTreeGridNode* TfrmExtension::EntryNode(const QString& AName) const {
  // Folder rows are skipped so that a type with the same text as an extension's name is not taken
  // for it.
  return FListModel->FindRow(
      [&AName](const TTreeGridNode* ANode) { return !ANode->Folder && ANode->Text(colName) == AName; });
}

// Null for no focus or a type folder. The pointer leads into FEntries and must not be kept across
// LoadExtensions, which clears that list.
const TExtensionEntry* TfrmExtension::FocusedEntry() const {
  const TTreeGridNode* node = tvExt->FocusedNode();
  if (!node || node->Folder || node->Tag < 0 || node->Tag >= FEntries.size()) return nullptr;
  return &FEntries[node->Tag];
}

// Without a project and with an extension "Abc" focused, the title reads "Extensions [Default] -
// Abc".
void TfrmExtension::UpdateCaption() {
  QString caption = FCaption;
  if (!ProjectOpen()) caption += tr(" [Default]");
  if (FListModel->RowCount() > 0)
    if (const TExtensionEntry* entry = FocusedEntry()) caption += QStringLiteral(" - ") + entry->Name;
  setWindowTitle(caption);
}

void TfrmExtension::FocusChanged() {
  UpdateCaption();
  // Hidden first, and shown again only for an enabled extension whose descriptor exists and
  // declares settings.
  pcMain->setTabVisible(1, false);
  const TExtensionEntry* entry = FocusedEntry();
  if (entry && entry->Enabled && QFileInfo::exists(entry->Path)) {
    // A descriptor that cannot be read now says so when its page is entered.
    try {
      pcMain->setTabVisible(1, ExtensionDeclaresSettings(LoadQzextension(entry->Path)));
    } catch (const EXMLBindingError&) {
      pcMain->setTabVisible(1, true);
    }
  }
  // Hides a page whose text is blank. Notes is not passed through here, so at least one info page
  // remains.
  const auto show = [&](QWidget* APage, const QString& AText) {
    pcInfo->setTabVisible(pcInfo->indexOf(APage), !AText.trimmed().isEmpty());
  };
  memNotes->setPlainText(entry ? entry->Description : QString());
  memCode->setPlainText(entry ? entry->Code : QString());
  memScripts->setPlainText(entry ? entry->Script : QString());
  memStylesheets->setPlainText(entry ? entry->Stylesheet : QString());
  show(memCode, memCode->toPlainText());
  show(memScripts, memScripts->toPlainText());
  show(memStylesheets, memStylesheets->toPlainText());
}

// Runs when the page has already changed, so a refusal cannot stop the change and has to go back
// to page 0 instead.
void TfrmExtension::pcMainChanging(int AIndex) {
  if (FChangingPage) return;
  if (AIndex != 1) {
    // Leaving the page leaves its grids.
    WriteAllRows();
    return;
  }
  const TExtensionEntry* entry = FocusedEntry();
  const auto refuse = [this] {
    FChangingPage = true;
    pcMain->setCurrentIndex(0);
    FChangingPage = false;
  };
  if (!entry || !entry->Enabled) return refuse();
  if (!QFileInfo::exists(entry->Path)) {
    refuse();
    ErrorBox(entry->Path + tr(" does not exists."));
    return;
  }
  try {
    // Fills the page being entered. When that fails the user is put back on General before the
    // error travels on to the handler's guard, so no half-built page stays in view.
    pcExtChange();
  } catch (...) {
    refuse();
    throw;
  }
}

// Keeps at most one extension enabled per type: ticking one first switches off the others of its
// type, while unticking may leave the type with none. The choice is stored next, in the project or
// the settings store, and the entry and its cell follow last. The custom tag modes store no choice
// here; it is read through Settings.
void TfrmExtension::SetRowEnabled(TTreeGridNode* ANode, bool AEnabled) {
  if (!ANode || ANode->Folder) return;
  TExtensionEntry& entry = FEntries[ANode->Tag];
  const bool extensionsMode = IsExtensionsMode();
  const bool open = ProjectOpen();
  // The project's global lists follow the extensions that are enabled, so an extension that
  // gives way to another of its type takes its entries with it.
  const auto updateLists = [&](const TExtensionEntry& AEntry, bool AAdd) {
    if (!open) return;
    TZKProject project = FState.Project;
    // Picks one of the two list functions, so adding and removing share the same two lines. An
    // extension without scripts or stylesheets leaves that list as it is.
    const auto list = AAdd ? &TfrmExtension::MergeListText : &TfrmExtension::RemoveListText;
    project.SetCustomScript(list(project.CustomScript(), AEntry.Script.trimmed()));
    project.SetCustomStylesheet(list(project.CustomStylesheet(), AEntry.Stylesheet.trimmed()));
  };
  // Must run before the new entry's lists are merged, so that an item both extensions use
  // survives. With "a.js|b.js" in the project, an old extension owning "b.js" and a new one owning
  // "b.js|c.js", the list becomes "a.js" and then "a.js|b.js|c.js".
  if (AEnabled)
    for (int i = 0; i < FEntries.size(); ++i) {
      TExtensionEntry& other = FEntries[i];
      if (i == ANode->Tag || other.Type != entry.Type || !other.Enabled) continue;
      other.Enabled = false;
      if (TTreeGridNode* node = EntryNode(other.Name)) FListModel->SetCell(node, colEnabled, QStringLiteral("False"));
      if (extensionsMode && open && FState.Project.Extensions().Exists(other.Name))
        FState.Project.Extensions().Item(other.Name).SetEnabled(false);
      updateLists(other, false);
    }
  const QString descriptor = QFileInfo(entry.Path).fileName();
  if (extensionsMode && open) {
    // The project learns of an extension at its first tick; later ones find it there and only
    // change its Enabled flag.
    if (!FState.Project.Extensions().Exists(entry.Name) &&
        !FState.ProjectModel.AddExtension(entry.Name, entry.File, descriptor))
      throw ECorvaneError(FState.ProjectModel.LastError());
    FState.Project.Extensions().Item(entry.Name).SetEnabled(AEnabled);
  } else if (extensionsMode) {
    const QString key = RegistryKey(entry.Type);
    const QString current = AppSettings().ReadString(key, QStringLiteral("Name"));
    const auto write = [&](const QString& AName, const QString& AFile, const QString& AXml) {
      AppSettings().WriteString(key, QStringLiteral("Name"), AName);
      AppSettings().WriteString(key, QStringLiteral("Template"), AFile);
      AppSettings().WriteString(key, QStringLiteral("XmlFile"), AXml);
    };
    // The type's single record is overwritten by the newly ticked extension, so the former default
    // needs no clearing. An untick empties the record only when it names this extension, leaving
    // another one's default alone.
    if (AEnabled && current != entry.Name) write(entry.Name, entry.File, descriptor);
    if (!AEnabled && current == entry.Name) write({}, {}, {});
  }
  updateLists(entry, AEnabled);
  entry.Enabled = AEnabled;
  FListModel->SetCell(ANode, colEnabled, AEnabled ? QStringLiteral("True") : QStringLiteral("False"));
  FGridsFor.clear();  // the grids are built again for the new state
  tvExt->FocusNode(ANode, -1, false);
  // Called directly because the focus may already have been on this row, and the second page must
  // still follow the new state.
  FocusChanged();
}

// A's spelling is kept for items in both lists: "b.js|a.js" with "A.js|c.js" gives
// "a.js|b.js|c.js".
QString TfrmExtension::MergeListText(const QString& A, const QString& B) {
  if (B.isEmpty()) return A;
  return SortedItems(A + QStringLiteral("|") + B).join(u'|');
}

// "c.js|a.js|b.js" without "B.js" gives "a.js|c.js". With a B that is not empty the result comes
// back sorted even when nothing matched.
QString TfrmExtension::RemoveListText(const QString& A, const QString& B) {
  if (B.isEmpty()) return A;
  QStringList items = SortedItems(A);
  for (const QString& item : B.split(u'|'))
    items.removeIf([&](const QString& AHave) { return AHave.compare(item, Qt::CaseInsensitive) == 0; });
  return items.join(u'|');
}

// The names match in capitals only. Anything else gives 0, which ObjectTypeCaption shows as
// "(All)".
int TfrmExtension::StrToObjectType(const QString& AType) {
  static const QList<QPair<QString, int>> kinds{{"TABLE", 1}, {"VIEW", 2}, {"CUSTOMVIEW", 3}, {"REPORT", 4}, {"LINKTABLE", 6}};
  for (const auto& kind : kinds)
    if (kind.first == AType) return kind.second;
  return 0;
}

QString TfrmExtension::ObjectTypeCaption(int AType) {
  switch (AType) {
    case 1: return tr("Tables");
    case 2: return tr("Views");
    case 3: return tr("Custom Views");
    case 4: return tr("Reports");
    case 6: return tr("Linked Tables");
    default: return tr("(All)");
  }
}

QString TfrmExtension::Settings() const {
  const TExtensionEntry* entry = FocusedEntry();
  // Rows to choose from but none enabled in focus means no template was chosen, so the text is
  // empty.
  if (FListModel->RowCount() > 0 && (!entry || !entry->Enabled)) return {};
  // Settings given to the dialog stay as they were while their template's rows were not
  // built (the Settings page not entered): OK must not lose them.
  const QJsonObject given = QJsonDocument::fromJson(FSettings.toUtf8()).object();
  if (entry && FGridsFor != entry->Path && !given.isEmpty() &&
      given.value(QStringLiteral("id")).toString().compare(entry->Id, Qt::CaseInsensitive) == 0)
    return FSettings;
  // Members in the rows' order, after the template's id and name.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  if (entry) {
    json["id"] = entry->Id.toStdString();
    json["name"] = entry->Name.toStdString();
  }
  // The attribute rows are read only while they were built for the focused descriptor; otherwise
  // just id and name are written. FProjectAttributes and FProjectRows run in parallel, one row per
  // attribute.
  if (entry && FGridsFor == entry->Path)
    for (int i = 0; i < FProjectAttributes.size(); ++i) {
      const TAttribute& attribute = FProjectAttributes[i];
      const QString name = attribute.Setting.Name;
      // The id and name members were set from the entry above, and a setting of the same name
      // would overwrite them.
      if (name == QLatin1String("id") || name == QLatin1String("name") || name.startsWith(QLatin1String("__"))) continue;
      const QVariant value = ValueToModel(FProjectRows[i]->Value(), attribute);
      nlohmann::ordered_json& member = json[name.toStdString()];
      // An empty value is written as null, so its member stays in the text. A Boolean false or a 0
      // is not empty as text and keeps its own value.
      if (!value.isValid() || value.isNull() || value.toString().isEmpty()) member = nullptr;
      else if (attribute.ValueType == vtBoolean) member = value.toBool();
      else if (attribute.ValueType == vtInteger) member = value.toLongLong();
      else if (attribute.ValueType == vtFloat) member = value.toDouble();
      else member = value.toString().toStdString();
    }
  if (json.empty()) return {};
  return QString::fromStdString(json.dump());
}

// The dialog does not own the items; UpdatePopupItems sets their state each time before the popup
// shows.
void TfrmExtension::SetGridPopupItems(QAction* AColItem, QAction* ARowItem) {
  FColItem = AColItem;
  FRowItem = ARowItem;
}
