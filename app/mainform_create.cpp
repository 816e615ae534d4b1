// Creating, showing, closing and destroying the main window, and the fixed tables of start-up.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QToolBar>
#include <QTreeWidget>

#include "app/approutines.h"
#include "app/charttypes.h"
#include "app/mainform.h"
#include "descriptors/descriptorroutines.h"
#include "descriptors/pellumcodebase.h"
#include "platform/registry/tregistry.h"
#include "platform/registry/tsettingsstore.h"
#include "platform/shell/shellroutines.h"
#include "platform/text/fileroutines.h"
#include "platform/text/textroutines.h"
#include "ui/tqzmessageboxdlg.h"

namespace {

// Sets up the main window at start-up, shows it and tears it down. FormCreate fills the fixed
// tables, reads settings and loads toolbars, code base, themes and project model; a failing
// preview, code base or model is caught so that the window still opens. FormShow then selects the
// first page and opens a project file named in FArguments. FormDestroy saves the placement,
// toolbars and recent list, then releases what was loaded. FormCreate finds actions by name and
// uses them at once, so the actions and widgets must exist before it runs.
const QString kGeneral = QStringLiteral("Settings\\General");

// LoadToolbarLayout and SaveToolbarLayout both take the key from here, so what one run writes the
// next one finds.
QString MenuKey() { return AppSettings().RootPath() + QStringLiteral("Menu"); }

// The program's one node executable name.
const QString kNodeExe = QStringLiteral("node");

}  // namespace

// The order of the steps matters. BaseFolder must be complete before the preview and code base are
// read from it, the toolbar layout is restored before the column positions are recorded, and the
// chart types must be registered before the chart combo box is filled from them.
void TMainForm::FormCreate() {
  TSettingsStore& settings = AppSettings();

  // 1. Scroll-bar mode: only one of the four names, compared exactly, changes the mode.
  QString mode = settings.ReadString(kGeneral, "ScrollbarMode", "Default");
  // An unknown name leaves ScrollbarMode at the value it already had.
  if (ScrollbarModes.contains(mode)) ScrollbarMode = int(ScrollbarModes.indexOf(mode));

  // 2. Caption and product captions.
  setWindowTitle(ApplicationTitle());
  // These texts replace the ones set from the action table, so changing a caption there alone has
  // no visible effect for the actions named in this method.
  Action("dxBarBtnHPage")->setText(tr("Corvane &Home Page"));
  Action("dxBarBtnHPage")->setToolTip(tr("Corvane Home Page"));
  Action("HelpAboutItem")->setData(QStringLiteral("About Corvane"));
  Action("dxBarBtnGen")->setText(tr("Generate ASP.NET"));
  Action("dxBarBtnGen")->setToolTip(tr("Generate ASP.NET"));
  pcSettings->setTabText(pcSettings->indexOf(tabASP), QStringLiteral("ASP.NET"));
  // Compares the page widget instead of a fixed index, so the pages can be reordered without
  // touching this. It is connected before the page is chosen below, so that choice passes through
  // it too.
  connect(pcSettings, &QTabWidget::currentChanged, this, [this](int index) {
    if (pcSettings->widget(index) == tabASP) TabASPShow();
  });

  // 3. Pages.
  pcHTML->setCurrentIndex(0);
  pcSettings->setTabVisible(pcSettings->indexOf(tabSpare), false);
  pcGrid->setCurrentWidget(tabTables);
  pcSettings->setCurrentWidget(tabDatabase);

  // 6. Date formats.
  DateFormats = {{0, "Default"},  {1, "DateTime"}, {2, "Date"},    {3, "Time(AM/PM)"},
                 {4, "Time"},     {5, "Ymd"},      {6, "mdY"},     {7, "dmY"},
                 {8, ""},         {9, "YmdHis"},   {10, "mdYHis"}, {11, "dmYHis"},
                 {12, "ymd"},     {13, "mdy"},     {14, "dmy"},    {15, "ymdHis"},
                 {16, "mdyHis"},  {17, "dmyHis"},  {109, "YmdHi"}, {110, "mdYHi"},
                 {111, "dmYHi"},  {115, "ymdHi"},  {116, "mdyHi"}, {117, "dmyHi"}};

  // 7. Chart types, in this order.
  ClearChartTypes();
  AddChartType(1001, "Column 2D Chart");
  AddChartType(1004, "Bar 2D Chart");
  AddChartType(1005, "Pie 2D Chart");
  AddChartType(1002, "Line 2D Chart");
  AddChartType(1003, "Area 2D Chart");
  AddChartType(1006, "Doughnut 2D Chart");
  AddChartType(2001, "Multi-series Column 2D Chart");
  AddChartType(2002, "Multi-series Line 2D Chart");
  AddChartType(2003, "Multi-series Area 2D Chart");
  AddChartType(2004, "Multi-series Bar 2D Chart");
  AddChartType(3001, "Stacked Column 2D Chart");
  AddChartType(3003, "Stacked Area 2D Chart");
  AddChartType(3004, "Stacked Bar 2D Chart");
  AddChartType(4001, "Multi-series 2D Single Y Combination Chart (Column/Line/Area)");
  AddChartType(4021, "Stacked Column 2D + Line Single Y Axis Chart");
  AddChartType(4031, "Multi-series 2D Dual Y Combination Chart (Column/Line/Area)");

  // 9. Version and template.
  VersionText = QStringLiteral("2020.0.9");
  TemplateZipName = QStringLiteral("aspnet20200.zip");
  TemplateBaseUrl = QStringLiteral("http://www.corvane.example/download/template/");
  HomePageUrl = QStringLiteral("https://www.corvane.example/");
  VersionNumber = QString::number(LeadingInteger(VersionText));

  // 10. About box caption.
  Action("HelpAboutItem")->setToolTip(QStringLiteral("Corvane v") + VersionText);

  // 11. Options page and product captions of the option buttons.
  pcOptions->setCurrentIndex(0);
  Action("dxBarBtnCode")->setText(tr("ASP.NET Settings"));
  Action("dxBarBtnCode")->setToolTip(tr("ASP.NET Settings"));
  Action("dxBarBtnCodeGeneral")->setText(tr("ASP.NET General Settings"));
  Action("dxBarBtnPackageManager")->setVisible(false);
  Action("dxBarBtnMasterDetail")->setVisible(false);
  dpMasterDetail->setVisible(true);
  tlTables->setColumnHidden(2, true);  // "Search"

  // 12.
  LoadAutoUpdateValues();

  // 13.
  for (const char* name : {"dxBarBtnReportSettings", "dxBarBtnReportFieldSettings",
                           "dxBarBtnReportColors", "dxBarBtnCompatibility"})
    Action(name)->setVisible(false);

  // 14, 15. The message box and the show-again flags.
  MessageBoxDlg = new TqzMessageBoxDlg(this);
  MessageBoxDlg->GlyphSpacing = 5;
  MessageBoxDlg->ShowAgainBox = true;
  ShowAgainFlags.fill(true);

  // 16. Validation.
  const char* codes[15] = {"",       "INTEGER", "FLOAT",   "RANGE", "DATE",
                           "",       "",        "TIME",    "CREDITCARD", "GUID",
                           "USPHONE", "USZIP",  "EMAIL",   "USSSN", "REGEX"};
  const char* names[15] = {"(None)", "Integer", "Float", "Range", "Date",
                           "", "", "Time", "Credit Card", "GUID", "US Phone Number",
                           "US Zip Code", "Email", "US SSN", "Regular Expression"};
  // The two arrays run in parallel: a code and its display name share an index. Positions 5 and 6
  // are empty in both and keep the later entries at their numbers, so Time stays 7.
  for (int i = 0; i < 15; ++i) {
    ValidationCodes[i] = QString::fromLatin1(codes[i]);
    ValidationNames[i] = QString::fromLatin1(names[i]);
  }

  // 17. The window starts with no project.
  ObjectNames.Clear();
  ProjectName.clear();
  ProjectFileName.clear();
  DatabaseName.clear();
  FRecentProjects = TMRUList(settings, "ProjectMRUList", 10).Items().mid(0, 10);

  // 18. The main page control without tabs, on its settings page; panels and buttons.
  PageControl1->tabBar()->hide();
  PageControl1->setCurrentWidget(tsSettings);
  dpEditTag->setVisible(true);
  dpLookupTable->setVisible(false);
  dpUserValues->setVisible(false);
  // Nothing is loaded yet, so the actions that work on a table or project start disabled.
  for (const char* name : {"dxBarBtnViewTag", "dxBarBtnEditTag", "dxBarBtnTableSpecific",
                           "dxBarBtnMasterDetail", "dxBarBtnReportFieldSettings",
                           "dxBarBtnXmlSettings", "dxBarBtnRelationships"})
    Action(name)->setEnabled(false);

  // 19. Bar layout and grid column positions.
  settings.DeleteValue("Tables", "DefaultRowHeight");
  LoadToolbarLayout();
  // Runs after the layout is restored, so that the recorded positions describe the grid as it now
  // stands.
  UpdateTableGridIndexes();
  settings.DeleteValue("Fields", "DefaultRowHeight");
  UpdateFieldGridIndexes();

  // 20. Base folder.
  BaseFolder = settings.ReadString(kGeneral, "GitPath", DefaultBaseFolder());
  // Later steps append relative paths directly, so the folder must use forward slashes and end in
  // one: "C:\work" becomes "C:/work/", and the theme file is then "C:/work/themes/qz.scss".
  BaseFolder.replace('\\', '/');
  if (!BaseFolder.endsWith('/')) BaseFolder += '/';

  // 21. Node.
  NodeFolder = FindNodeFolder();
  // An empty NodeFolder is passed over silently; the message appears only for a folder that lacks
  // the executable.
  if (!NodeFolder.isEmpty() && !QFileInfo::exists(QDir(NodeFolder).filePath(kNodeExe))) {
    QString folder = NodeFolder;
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    // The folder goes in last, so a percent sign followed by a digit in its path is not taken for
    // a placeholder. The text reads "node (>= 10.12) not found in ...".
    ErrorBox(QString("node (>= %1.%2) not found in %3.").arg(10).arg(12).arg(folder));
  }

  // 22. Preview: any failure only leaves it off.
  try {
    PreviewReady = false;
    if (!CreatePreviewBrowser()) throw std::runtime_error("no preview browser");
    QFile page(BaseFolder + "themes/preview/qz.htm");
    if (!page.open(QIODevice::ReadOnly)) throw std::runtime_error("no preview page");
    // The two-character break comes first in the pattern, so a CRLF counts as one break. "a\r\nb"
    // gives two lines; with \r tried first it would give three.
    PreviewHtml = QString::fromUtf8(page.readAll()).split(QRegularExpression("\r\n|\r|\n"));
    ThemeScss = QStringList{ReadUtf8File(BaseFolder + "themes/qz.scss")};
    // Set last, so the flag is true only when the browser, page and style sheet steps have all got
    // through.
    PreviewReady = true;
  } catch (const std::exception&) {
    PreviewReady = false;
  }

  // 23. First start: toolbars side by side.
  if (!HasToolbarLayout()) ArrangeToolbars();

  // 24. Code base, themes.
  LoadCodeBase();
  LoadThemes();

  // 25. Return pages, word wrap.
  FNewId = 1;
  const QStringList pages = {"Add Page", "Delete Page", "Edit Page", "List Page", "View Page"};
  for (const char* row : {"After add", "After edit", "After registration"})
    ReturnPageChoices.insert(QString::fromLatin1(row), pages);
  const QStringList gridPages = {"List Page", "List Page (Grid-Add)", "List Page (Grid-Edit)"};
  for (const char* row : {"After Grid-Add", "After Grid-Edit"})
    ReturnPageChoices.insert(QString::fromLatin1(row), gridPages);
  bool wrap = settings.ReadBool(kGeneral, "WordWrap", false);
  Action("dxBarBtnWordWrap")->setChecked(wrap);
  // setChecked does not emit triggered, and this action has no handler in the table, so the
  // editor's wrap mode has to be set here to match the check mark.
  smEvent->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);

  // 26. The project-model component; without it the window still opens.
  try {
    ProjectModel = CreateProjectModelClient();
    ProjectModel->SetOwnerWindow(Handle());
    Project = ProjectModel->Project();
  } catch (const EProjectModelError& e) {
    // Both are cleared together, so later code sees either a usable pair or nothing. The other
    // methods test these pointers before using them.
    ProjectModel.reset();
    Project.reset();
    ErrorBox(e.Message());
  } catch (const std::exception& e) {
    ProjectModel.reset();
    Project.reset();
    ErrorBox(QString::fromUtf8(e.what()));
  }

  // 27. Database types.
  cbDbType->clear();
  // These texts also serve as keys: IsMSSQL, IsMySQL, IsPostgreSQL and IsOracle compare the
  // current text with them exactly, so rewording or translating one breaks its test. When the SQL
  // Server client is absent, MySQL becomes the first entry and the default.
  if (HasSqlServerNativeClient()) cbDbType->addItem("Microsoft SQL Server");
  cbDbType->addItem("MySQL");
  cbDbType->addItem("PostgreSQL");
  if (HasOracleHome()) cbDbType->addItem("Oracle");
  cbDbType->addItem("SQLite");
  cbDbType->addItem("ODBC");
  cbDbType->setCurrentIndex(0);

  // 28. Font sizes for the screen.
  QFont editorFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  editorFont.setPixelSize(ScaleForDpi(13));
  smEvent->setFont(editorFont);

  // 29. Chart types of the chart inspector.
  cbChartType->clear();
  // The chart id is stored as item data because it cannot be worked out from the row: ids start at
  // 1001 and have gaps.
  for (int id : ChartTypes) cbChartType->addItem(ChartTypeNames.value(id), id);

  // 30. Update check.
  if (IsInternetConnected())
    StartUpdateCheck(TextToBool(settings.ReadString(kGeneral, "UpdateTemplateOnStart", "True"))
                         ? -1
                         : 0);
}

// Takes all bars out first and then adds them again row by row, with a break before the second and
// third rows, which gives three lines of toolbars.
void TMainForm::ArrangeToolbars() {
  try {
    setUpdatesEnabled(false);
    for (int row = 0; row < 3; ++row)
      for (QToolBar* bar : ToolbarRows[row]) removeToolBar(bar);
    for (int row = 0; row < 3; ++row) {
      if (row > 0) addToolBarBreak(Qt::TopToolBarArea);
      for (QToolBar* bar : ToolbarRows[row]) {
        addToolBar(Qt::TopToolBarArea, bar);
        // removeToolBar hides a bar as well as taking it out of the layout, so it must be shown
        // again.
        bar->show();
      }
    }
    // Reached only if every row was placed; an exception on the way leaves the flag as it was.
    ToolbarsArranged = true;
  } catch (...) {
  }
  // Stands after the handler so that painting is switched on again after a failure too; otherwise
  // the window would stay frozen.
  setUpdatesEnabled(true);
}

// Gives false when the key or value is absent, as on a first start, or when Qt rejects the data.
// Qt matches toolbars and docks by object name, so renaming one loses its saved place.
bool TMainForm::LoadToolbarLayout() {
  TRegistry reg(HKEY_CURRENT_USER);
  if (!reg.OpenKeyReadOnly(MenuKey())) return false;
  if (!reg.ValueExists("State")) return false;
  return restoreState(reg.ReadBinaryData("State"));
}

void TMainForm::SaveToolbarLayout() {
  TRegistry reg(HKEY_CURRENT_USER);
  if (reg.OpenKey(MenuKey(), true)) reg.WriteBinaryData("State", saveState());
}

// Records for each logical column where it now stands on screen, always 48 entries long. Numbers
// beyond the grid's last column get -1. A hidden column still has a position, so hiding one does
// not shift the others.
void TMainForm::UpdateTableGridIndexes() {
  TableColumnIndex.clear();
  for (int i = 0; i < 48; ++i)
    TableColumnIndex << (i < tlTables->columnCount() ? tlTables->header()->visualIndex(i) : -1);
}

// The same record for the field grid, with 32 entries.
void TMainForm::UpdateFieldGridIndexes() {
  FieldColumnIndex.clear();
  for (int i = 0; i < 32; ++i)
    FieldColumnIndex << (i < tlFields->columnCount() ? tlFields->header()->visualIndex(i) : -1);
}

void TMainForm::LoadAutoUpdateValues() {
  cbAutoUpdateValue->clear();
  // A blank first row lets the user choose no value.
  cbAutoUpdateValue->addItem(QString());
  QString values = AppSettings().ReadString(kGeneral, "AutoUpdateValues");
  // Splitting an empty string yields one empty piece, which would add a second blank row, hence
  // the test. Pieces are not trimmed: "a, b" gives "a" and " b".
  if (!values.isEmpty()) cbAutoUpdateValue->addItems(values.split(','));
}

void TMainForm::LoadValidationFormats() {
  cbValidation->clear();
  // Empty names are skipped, so a row in the box is not an index into ValidationCodes: Time has
  // index 7 but stands in row 5. The 13 named entries fill rows 0 to 12, and custom functions
  // follow from row 13.
  for (const QString& name : ValidationNames)
    if (!name.isEmpty()) cbValidation->addItem(name);
  QString custom = AppSettings().ReadString(kGeneral, "CustomValidationFunctions");
  if (!custom.isEmpty()) cbValidation->addItems(custom.split(','));
}

namespace {

// One tree item per node of the code-base tree; a leaf keeps its script with it.
void AddCodeTreeNodes(QTreeWidgetItem* AParent, const QList<TCodeTreeNode>& ANodes) {
  for (const TCodeTreeNode& node : ANodes) {
    // Constructing the item with a parent attaches it and hands over ownership, so clearing the
    // tree deletes it.
    auto* item = new QTreeWidgetItem(AParent, {node.Caption});
    if (node.Script) item->setData(0, Qt::UserRole, QVariant::fromValue(*node.Script));
    AddCodeTreeNodes(item, node.Children);
  }
}

}  // namespace

// Empties the tree and drops the old code base before reading, so a failed load leaves both empty
// instead of showing stale scripts.
void TMainForm::LoadCodeBase() {
  // The code base's families, script kinds, page groups and scripts; the code editor adds the
  // editing.
  tvEvents->clear();
  CodeBase.reset();
  try {
    CodeBase = LoadPellumcodebase(BaseFolder + "src/aspnetcodebase.xml");
  } catch (const std::exception&) {
    // Without a readable code base the Code tab stays empty; start-up goes on.
    return;
  }
  AddCodeTreeNodes(tvEvents->invisibleRootItem(), BuildCodeBaseTree(CodeBase));
  tvEvents->expandAll();
  if (tvEvents->topLevelItemCount() > 0) tvEvents->setCurrentItem(tvEvents->topLevelItem(0));
}

void TMainForm::FormShow() {
  pcChart->setCurrentIndex(0);
  ShowSettingsPage(tabDatabase);
  TabDatabaseShow();
  if (cbDbType->isEnabled() && cbDbType->isVisible()) cbDbType->setFocus();
  PageControl1Change();
  if (FArguments.isEmpty()) return;
  QString file = JoinArguments(FArguments);
  // The suffix is compared in lower case, so "Shop.VNX" is accepted too. Other arguments, and
  // names that are no existing file, are ignored without a message.
  if (QFileInfo(file).suffix().toLower() == "vnx" && QFileInfo(file).isFile())
    OpenProjFile(file, true);
}

bool TMainForm::FormClose() {
  if (!CloseProj(true)) return false;
  return true;
}

void TMainForm::FormDestroy() {
  // Makes a second call harmless, since everything below must run once.
  if (FDestroyed) return;
  FDestroyed = true;
  qApp->removeEventFilter(this);
  // A window that was never shown has no placement worth keeping, so the stored one is left alone.
  if (FShown) FPlacement.Save();
  SaveToolbarLayout();
  // The recent list keeps its first 10 entries.
  TMRUList mru(AppSettings(), "ProjectMRUList", 10);
  mru.Clear();
  QStringList keep = FRecentProjects.mid(0, 10);
  // Adds from the end to the start, so the head of the list is the latest one added: for A, B, C
  // the calls are C, B, A.
  for (int i = int(keep.size()) - 1; i >= 0; --i) mru.Add(keep.at(i));
  ObjectNames.Clear();
  PreviewHtml.clear();
  ThemeScss.clear();
  tvEvents->clear();
  CodeBase.reset();
  // Project was obtained from ProjectModel, so it is released first.
  Project.reset();
  ProjectModel.reset();
  // The dialog is a child of this window and is deleted with it; only the shared pointer is
  // cleared, so nothing uses it afterwards.
  if (MessageBoxDlg && MessageBoxDlg->parent() == this) MessageBoxDlg = nullptr;
}
