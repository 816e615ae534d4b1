#include "program/panels/html/thtmltab.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#ifdef CORVANE_HAVE_WEBENGINE
#include <QWebEngineView>
#include <unistd.h>
#endif

#include "program/core/tbackgroundread.h"
#include "program/core/tappstate.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/colorroutines.h"
#include "libs/platform/text/fileroutines.h"
#include "libs/platform/text/textroutines.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tformplacement.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/twebcolordlg.h"

namespace {

const QRegularExpression& HashColour() {
  static const QRegularExpression re(QStringLiteral(R"(^#(\w{3}|\w{6})$)"));
  return re;
}

QString StylesheetLink(const QString& AFile) {
  return QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">")
      .arg(QFileInfo(AFile).fileName().toHtmlEscaped());
}

QLineEdit* ButtonEdit(QWidget* AParent, const char* AName, QHBoxLayout*& ARow, QList<QToolButton*>* AButtons = nullptr,
                      int AButtonCount = 0) {
  auto* edit = new QLineEdit(AParent);
  edit->setObjectName(AName);
  ARow = new QHBoxLayout();
  ARow->addWidget(edit);
  for (int i = 0; i < AButtonCount; ++i) {
    auto* button = new QToolButton(AParent);
    button->setObjectName(QStringLiteral("%1Button%2").arg(AName).arg(i + 1));
    button->setText(i == 0 ? QStringLiteral("...") : QStringLiteral("Edit"));
    ARow->addWidget(button);
    if (AButtons) *AButtons << button;
  }
  return edit;
}

}  // namespace

const QList<TCharsetEntry>& CharsetList() {
  static const QList<TCharsetEntry> list = {
      {"(None)", "", ""},
      {"Arabic (ISO)", "iso-8859-6", "28596"},
      {"Arabic (Mac)", "x-mac-arabic", "10004"},
      {"Arabic (Windows)", "windows-1256", "1256"},
      {"Baltic (ISO)", "iso-8859-4", "28594"},
      {"Baltic (Windows)", "windows-1257", "1257"},
      {"Central European (DOS)", "ibm852", "852"},
      {"Central European (ISO)", "iso-8859-2", "28592"},
      {"Central European (Mac)", "x-mac-ce", "10029"},
      {"Central European (Windows)", "windows-1250", "1250"},
      {"Chinese Simplified (GB2312)", "gb2312", "936"},
      {"Chinese Simplified (HZ)", "hz-gb-2312", "52936"},
      {"Chinese Traditional (Big5)", "big5", "950"},
      {"Cyrillic (DOS)", "cp866", "866"},
      {"Cyrillic (ISO)", "iso-8859-5", "28595"},
      {"Cyrillic (KOI8-R)", "koi8-r", "20866"},
      {"Cyrillic (KOI8-U)", "koi8-u", "21866"},
      {"Cyrillic (Mac)", "x-mac-cyrillic", "10007"},
      {"Cyrillic (Windows)", "windows-1251", "1251"},
      {"Greek (ISO)", "iso-8859-7", "28597"},
      {"Greek (Mac)", "x-mac-greek", "10006"},
      {"Greek (Windows)", "windows-1253", "1253"},
      {"Hebrew (ISO-Logical)", "iso-8859-8-i", "38598"},
      {"Hebrew (ISO-Visual)", "iso-8859-8", "28598"},
      {"Hebrew (Mac)", "x-mac-hebrew", "10005"},
      {"Hebrew (Windows)", "windows-1255", "1255"},
      {"Icelandic (Mac)", "x-mac-icelandic", "10079"},
      {"Japanese (EUC)", "euc-jp", "51932"},
      {"Japanese (JIS)", "iso-2022-jp", "50220"},
      {"Japanese (Mac)", "x-mac-japanese", "10001"},
      {"Japanese (Shift-JIS)", "shift_jis", "932"},
      {"Korean (EUC)", "euc-kr", "51949"},
      {"Korean (ISO)", "iso-2022-kr", "50225"},
      {"Korean (Johab)", "Johab", "1361"},
      {"Korean (Mac)", "x-mac-korean", "10003"},
      {"Latin 3 (ISO)", "iso-8859-3", "28593"},
      {"Latin 9 (ISO)", "iso-8859-15", "28605"},
      {"Thai (Windows)", "windows-874", "874"},
      {"Turkish (DOS)", "ibm857", "857"},
      {"Turkish (ISO)", "iso-8859-9", "28599"},
      {"Turkish (Mac)", "x-mac-turkish", "10081"},
      {"Turkish (Windows)", "windows-1254", "1254"},
      {"Unicode (Little-Endian)", "utf-16", "1200"},
      {"Unicode (Big-Endian)", "unicodeFFFE", "1201"},
      {"Unicode (UTF-8)", "utf-8", "65001"},
      {"Vietnamese (Windows)", "windows-1258", "1258"},
      {"Western European (DOS)", "ibm850", "850"},
      {"Western European (ISO)", "iso-8859-1", "28591"},
      {"Western European (Mac)", "macintosh", "10000"},
      {"Western European (Windows)", "windows-1252", "1252"},
  };
  return list;
}

int CharsetCodePage(const QString& ACharset) {
  for (const TCharsetEntry& entry : CharsetList())
    if (ACharset == QLatin1String(entry.Charset)) return QString::fromLatin1(entry.CodePage).toInt();
  return 0;
}

THtmlTab::THtmlTab(TAppState& AState, QWidget* AParent) : QWidget(AParent), FState(AState) {
  setObjectName("tabHTML");
  splHTML = new QSplitter(this);
  splHTML->setObjectName("splHTML");
  (new QVBoxLayout(this))->addWidget(splHTML);
  pcHTML = new QTabWidget(splHTML);
  pcHTML->setObjectName("pcHTML");
  pcHTML->addTab(BuildGeneralPage(), ProgramIcon(picHtml), tr("General"));
  pcHTML->addTab(BuildThemePage(), tr("Theme"));
  pcHTML->addTab(BuildStylesPage(), ProgramIcon(picStyles), tr("Styles"));
  pcHTML->setCurrentIndex(hpGeneral);
  plWB = new QWidget(splHTML);
  plWB->setObjectName("plWB");
  plWBCaption = new QLabel(QStringLiteral("Internet Explorer not installed"), plWB);
  plWBCaption->setObjectName("plWBCaption");
  plWBCaption->setAlignment(Qt::AlignCenter);
  (new QVBoxLayout(plWB))->addWidget(plWBCaption);
  plWB->layout()->setContentsMargins(0, 0, 0, 0);
  splHTML->addWidget(pcHTML);
  splHTML->addWidget(plWB);
  splHTML->setStretchFactor(0, 1);
  splHTML->setStretchFactor(1, 1);
  splHTML->setChildrenCollapsible(false);
  plWB->setMinimumWidth(200);
  connect(pcHTML, &QTabWidget::currentChanged, this, [this](int AIndex) {
    if (AIndex == hpTheme && vgTheme->isEnabled()) vgTheme->setFocus();
  });

  Timer5.setInterval(250);
  Timer5.setSingleShot(false);
  connect(&Timer5, &QTimer::timeout, this, Guarded([this] {
            Timer5.stop();
            // The preview reads the project, which the database thread may be changing.
            if (ReadingAside()) return Timer5.start();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            TimedPreview();
          }));
}

THtmlTab::~THtmlTab() {
  // The splitter's place is kept for the next start, once the user could see it.
  if (FSplitterPlaced)
    RunSilently("splHTML", [this] { AppSettings().WriteInteger("splHTML", "Position", splHTML->sizes().value(0)); });
}

QWidget* THtmlTab::BuildGeneralPage() {
  auto* page = new QWidget(pcHTML);
  page->setObjectName("TabHTMLGeneral");
  auto* form = new QFormLayout(page);
  QHBoxLayout* row = nullptr;
  QList<QToolButton*> buttons;

  cbCharSet = ButtonEdit(page, "cbCharSet", row, &buttons, 1);
  cbCharSet->setText(QStringLiteral("utf-8"));
  form->addRow(tr("Charset"), row);
  LMDListBox1 = new QTreeWidget(this);
  LMDListBox1->setObjectName("LMDListBox1");
  LMDListBox1->setWindowFlags(Qt::Popup);
  LMDListBox1->resize(300, 130);
  LMDListBox1->setRootIsDecorated(false);
  LMDListBox1->setHeaderLabels({tr("Charset Name"), tr("Charset"), tr("CodePage")});
  LMDListBox1->header()->resizeSection(0, 130);
  LMDListBox1->header()->resizeSection(1, 80);
  LMDListBox1->header()->resizeSection(2, 100);
  LMDListBox1->setMouseTracking(true);
  for (const TCharsetEntry& entry : CharsetList())
    new QTreeWidgetItem(LMDListBox1, {QString::fromLatin1(entry.Name), QString::fromLatin1(entry.Charset),
                                      QString::fromLatin1(entry.CodePage)});
  LMDListBox1->hide();
  connect(LMDListBox1, &QTreeWidget::itemEntered, this,
          [this](QTreeWidgetItem* AItem) { LMDListBox1->setCurrentItem(AItem); });
  connect(LMDListBox1, &QTreeWidget::itemClicked, this, Guarded([this] { CharsetCloseUp(false); }));
  LMDListBox1->installEventFilter(this);
  connect(buttons.takeFirst(), &QToolButton::clicked, this, [this] {
    LMDListBox1->move(cbCharSet->mapToGlobal(QPoint(0, cbCharSet->height())));
    LMDListBox1->show();
    LMDListBox1->setFocus();
  });
  connect(cbCharSet, &QLineEdit::textEdited, this, Guarded([this] { CharsetChange(); }));

  EditHTMLTitle = ButtonEdit(page, "EditHTMLTitle", row, &buttons, 1);
  form->addRow(tr("Title"), row);
  connect(EditHTMLTitle, &QLineEdit::textEdited, this,
          Guarded([this] { FState.Project.SetHtmlTitle(EditHTMLTitle->text()); }));
  connect(buttons.takeFirst(), &QToolButton::clicked, this, Guarded([this] {
            if (OnPropertyEditor) OnPropertyEditor(QStringLiteral("Site Title"));
          }));

  cbFontName = new QFontComboBox(page);
  cbFontName->setObjectName("cbFontName");
  cbFontName->setEditable(true);
  form->addRow(tr("Font"), cbFontName);
  connect(cbFontName, &QComboBox::editTextChanged, this, Guarded([this] {
            if (FLoading) return;
            FState.Project.SetFontName(cbFontName->currentText());
            RefreshPreview();
          }));

  CbBxFontSize = new QDoubleSpinBox(page);
  CbBxFontSize->setObjectName("CbBxFontSize");
  CbBxFontSize->setDecimals(3);
  CbBxFontSize->setRange(0, 6.999);
  CbBxFontSize->setSingleStep(0.125);
  form->addRow(tr("Size (rem)"), CbBxFontSize);
  connect(CbBxFontSize, &QDoubleSpinBox::textChanged, this, Guarded([this] {
            if (FLoading) return;
            FState.Project.SetFontSize(CbBxFontSize->cleanText());
            RefreshPreview();
          }));

  edHeaderSiteLogo = ButtonEdit(page, "edHeaderSiteLogo", row, &buttons, 1);
  form->addRow(tr("Brand logo/text"), row);
  connect(edHeaderSiteLogo, &QLineEdit::textEdited, this,
          Guarded([this] { FState.Project.SetHeaderSiteLogo(edHeaderSiteLogo->text()); }));
  connect(buttons.takeFirst(), &QToolButton::clicked, this, Guarded([this] { LogoButtonClick(); }));

  edFooterText = ButtonEdit(page, "edFooterText", row, &buttons, 1);
  form->addRow(tr("Footer text"), row);
  connect(edFooterText, &QLineEdit::textEdited, this,
          Guarded([this] { FState.Project.SetFooterText(edFooterText->text()); }));
  connect(buttons.takeFirst(), &QToolButton::clicked, this, Guarded([this] {
            if (OnPropertyEditor) OnPropertyEditor(QStringLiteral("Site Footer Text"));
          }));

  edSiteIcon = ButtonEdit(page, "edSiteIcon", row, &buttons, 1);
  form->addRow(tr("Site icon"), row);
  connect(edSiteIcon, &QLineEdit::textEdited, this,
          Guarded([this] { FState.Project.SetSiteIcon(edSiteIcon->text()); }));
  connect(buttons.takeFirst(), &QToolButton::clicked, this, Guarded([this] { SiteIconButtonClick(); }));

  edBrandHref = new QLineEdit(page);
  edBrandHref->setObjectName("edBrandHref");
  form->addRow(tr("Brand href"), edBrandHref);
  connect(edBrandHref, &QLineEdit::textEdited, this,
          Guarded([this] { FState.Project.SetBrandHref(edBrandHref->text()); }));
  return page;
}

QWidget* THtmlTab::BuildThemePage() {
  auto* page = new QWidget(pcHTML);
  page->setObjectName("TabTheme");
  auto* column = new QVBoxLayout(page);
  auto* row = new QHBoxLayout();
  cbTheme = new QComboBox(page);
  cbTheme->setObjectName("cbTheme");
  row->addWidget(cbTheme, 1);
  auto* import = new QPushButton(tr("Import theme"), page);
  import->setObjectName("btnImportTheme");
  auto* exportButton = new QPushButton(tr("Export theme"), page);
  exportButton->setObjectName("btnExportTheme");
  row->addWidget(import);
  row->addWidget(exportButton);
  column->addLayout(row);
  vgTheme = new TPropertyGrid(page);
  vgTheme->setObjectName("vgTheme");
  vgTheme->SetHeaderWidth(277);
  vgTheme->SetMinValueWidth(100);
  column->addWidget(vgTheme, 1);
  WebColordlg1 = new TWebColordlg(this);
  WebColordlg1->RegPath = AppSettings().RootPath();
  connect(vgTheme, &TPropertyGrid::CustomColorRequested, this,
          [this](TPropertyRow* ARow) { RunHandler([&] { SelectCustomColor(ARow); }); });
  connect(cbTheme, &QComboBox::activated, this, Guarded([this] { ThemeChange(); }));
  connect(import, &QPushButton::clicked, this, Guarded([this] { ImportTheme(); }));
  connect(exportButton, &QPushButton::clicked, this, Guarded([this] { ExportTheme(); }));
  connect(vgTheme, &TPropertyGrid::EditValueChanged, this, [this] {
    // A failed refresh is not the user's concern here.
    RunSilently("vgThemeEditValueChanged", [this] { RefreshPreview(); });
  });
  // Typed values reach the SCSS sources: refuse what could end a declaration there.
  vgTheme->OnValidate = [](TPropertyRow*, const QVariant& AValue, QString& AMessage) {
    if (IsSafeThemeValue(AValue.toString())) return true;
    AMessage = QStringLiteral("\"%1\" is not a valid theme value.").arg(AValue.toString());
    return false;
  };
  return page;
}

QWidget* THtmlTab::BuildStylesPage() {
  auto* page = new QWidget(pcHTML);
  page->setObjectName("TabStylesheet");
  auto* column = new QVBoxLayout(page);
  QHBoxLayout* row = nullptr;
  QList<QToolButton*> buttons;
  edCSS = ButtonEdit(page, "edCSS", row, &buttons, 2);
  column->addLayout(row);
  connect(edCSS, &QLineEdit::textChanged, this, Guarded([this] {
            if (!FLoading) StylesheetChange();
          }));
  connect(buttons[0], &QToolButton::clicked, this, Guarded([this] { StylesheetBrowseClick(); }));
  connect(buttons[1], &QToolButton::clicked, this, Guarded([this] { StylesheetEditClick(); }));
  pcStyles = new QTabWidget(page);
  pcStyles->setObjectName("pcStyles");
  mmStyles = new QPlainTextEdit(pcStyles);
  mmStyles->setObjectName("mmStyles");
  mmStyles->setReadOnly(true);
  pcStyles->addTab(mmStyles, tr("System"));
  mmUserStyles = new QPlainTextEdit(pcStyles);
  mmUserStyles->setObjectName("mmUserStyles");
  pcStyles->addTab(mmUserStyles, tr("User"));
  column->addWidget(pcStyles, 1);
  btnCompileUserStyles = new QPushButton(tr("Compile styles"), page);
  btnCompileUserStyles->setObjectName("btnCompileUserStyles");
  btnCompileUserStyles->setEnabled(false);
  column->addWidget(btnCompileUserStyles, 0, Qt::AlignRight);
  connect(pcStyles, &QTabWidget::currentChanged, this,
          [this](int AIndex) { btnCompileUserStyles->setEnabled(AIndex == 1); });
  connect(mmUserStyles, &QPlainTextEdit::textChanged, this, Guarded([this] {
            if (!FLoading && FState.Project) FState.Project.SetUserStyles(mmUserStyles->toPlainText());
          }));
  connect(btnCompileUserStyles, &QPushButton::clicked, this, Guarded([this] { CompileUserStyles(); }));
  return page;
}

void THtmlTab::ShowPage(TPage APage) { pcHTML->setCurrentIndex(APage); }
THtmlTab::TPage THtmlTab::CurrentPage() const { return TPage(pcHTML->currentIndex()); }

void THtmlTab::SetUpPreview() {
  FState.PreviewReady = false;
  try {
    if (!CreatePreviewBrowser()) return;
    FState.PreviewHtml.clear();
    QFile page(FState.BaseFolder + "themes/preview/qz.htm");
    if (!page.open(QIODevice::ReadOnly)) return;
    FState.PreviewHtml = QString::fromUtf8(page.readAll()).split(QRegularExpression("\r\n|\r|\n"));
    FState.ThemeScss = QStringList{ReadUtf8File(FState.BaseFolder + "themes/qz.scss")};
  } catch (const std::exception& e) {
    qInfo().noquote() << "no theme preview:" << ExceptionText(e);
    return;
  }
  FState.PreviewReady = true;
}

bool THtmlTab::CreatePreviewBrowser() {
  if (FBrowser) return true;
#ifdef CORVANE_HAVE_WEBENGINE
  // The browser's engine needs a real display; without one the panel says there is none.
  const QString platform = QGuiApplication::platformName();
  if (platform == "offscreen" || platform == "minimal") return false;
  // The engine refuses to run as root inside its sandbox and ends the whole process; the
  // sandbox is switched off only by the one who starts the program.
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") &&
      !QCoreApplication::arguments().contains("--no-sandbox"))
    return false;
  auto* view = new QWebEngineView(plWB);
  view->setObjectName("PreviewBrowser");
  view->setZoomFactor(0.75);  // the sample page's layout is meant for a wider window
  plWB->layout()->addWidget(view);
  plWBCaption->hide();
  FBrowser = view;
  return true;
#else
  return false;
#endif
}

void THtmlTab::LoadThemes() {
  LoadThemeGrid();
  LoadThemeList();
}

void THtmlTab::LoadThemeGrid() {
  FDefs = LoadThemeStyleDefs(FState.BaseFolder + "themes/theme.xml");
  vgTheme->BeginUpdate();
  vgTheme->Clear();
  QMap<QString, TPropertyRow*> categories;
  for (const TThemeStyleDef& def : FDefs) {
    TPropertyRow*& category = categories[def.Category];
    if (!category) category = vgTheme->AddCategory(QString(), def.Category);
    TPropertyRow* row = nullptr;
    if (!def.Options.isEmpty()) {
      row = vgTheme->AddRow(def.Id, def.Caption, ekList, category);
      row->SetItems(def.Options);
      row->SetClearOnDelete(true);
    } else if (def.Type == "BOOLEAN") {
      row = vgTheme->AddRow(def.Id, def.Caption, ekCheck, category);
      row->SetCheckValues(QStringLiteral("1"), QStringLiteral("0"));
    } else if (def.Type == "INTEGER" || def.Type == "DOUBLE" || def.Type == "FLOAT") {
      row = vgTheme->AddRow(def.Id, def.Caption, def.Type == "INTEGER" ? ekSpin : ekNumber, category);
      if (def.Min) row->SetMin(*def.Min);
      if (def.Max) row->SetMax(*def.Max);
    } else if (def.Type == "COLOR") {
      row = vgTheme->AddRow(def.Id, def.Caption, ekColor, category);
      row->SetNullColorText(QStringLiteral("inherit"));
      row->SetClearOnDelete(true);
    } else if (def.Type == "FONT") {
      row = vgTheme->AddRow(def.Id, def.Caption, ekFont, category);
      row->SetClearOnDelete(true);
    } else {
      row = vgTheme->AddRow(def.Id, def.Caption, ekText, category);
    }
    row->SetTag(def.Tag());
  }
  vgTheme->EndUpdate();
}

void THtmlTab::LoadThemeList() {
  cbTheme->clear();
  QList<TThemeFileInfo> themes = ScanThemeFiles(FState.BaseFolder + "themes");
  std::sort(themes.begin(), themes.end(),
            [](const TThemeFileInfo& A, const TThemeFileInfo& B) { return A.Name.localeAwareCompare(B.Name) < 0; });
  for (const TThemeFileInfo& theme : themes) cbTheme->addItem(theme.Name, theme.XmlFile);
  cbTheme->setCurrentIndex(-1);
}

void THtmlTab::RefreshPreview() {
  if (!FState.ProjectModel) return;
  if (FState.IsProjectOpen() && !FState.LoadedDatabase()) return;
  Timer5.stop();
  Timer5.start();
}

void THtmlTab::TimedPreview() {
  // One build at a time: a request while one runs is dropped.
  if (FBuilding) return;
  FBuilding = true;
  const bool ok = RunHandler([this] { BuildStylePreview(); });
  FBuilding = false;
  Q_UNUSED(ok);
}

QString THtmlTab::PreviewPageFile() { return QDir::tempPath() + QStringLiteral("/corvane_preview.html"); }

QString THtmlTab::PreviewLocation() const {
#ifdef CORVANE_HAVE_WEBENGINE
  if (auto* view = qobject_cast<QWebEngineView*>(FBrowser)) return view->url().toString();
#endif
  return QString();
}

TCssBuild THtmlTab::CssBuild() const {
  TCssBuild build;
  build.Model = FState.ProjectModel;
  build.BaseFolder = FState.BaseFolder;
  build.NodeFolder = FState.NodeFolder;
  build.FilePrefix = FState.ProjectName();
  return build;
}

void THtmlTab::BuildStylePreview() {
  if (!FState.PreviewReady) return;
  if (!WritePreviewPage()) return;
#ifdef CORVANE_HAVE_WEBENGINE
  if (auto* view = qobject_cast<QWebEngineView*>(FBrowser)) {
    if (view->url().isEmpty())
      view->setUrl(QUrl::fromLocalFile(PreviewPageFile()));
    else
      view->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
  }
#endif
}

bool THtmlTab::WritePreviewPage() {
  QString page;
  for (const QString& line : FState.PreviewHtml) page += line + "\r\n";
  CommitThemeEditor();
  const QString css = BuildProjectStyles(CssBuild(), FDefs, FState.ThemeScss.join(QString()));
  if (css.isEmpty() || !QFileInfo::exists(css)) return false;
  const TZK& model = FState.ProjectModel;
  const auto setting = [&model](const char* AName) { return model.GetSetting(AName).toString().toHtmlEscaped(); };
  page.replace("<!--STYLE-->",
               "<style>" + ReadUtf8File(FState.BaseFolder + "themes/preview/adminlte.min.css") + "</style>" +
                   StylesheetLink(css),
               Qt::CaseInsensitive);
  const QString stylesheet = FState.Project.StylesheetFile();
  if (!stylesheet.isEmpty() && QFileInfo(stylesheet).isFile()) {
    const QString copy = QDir::tempPath() + '/' + QFileInfo(stylesheet).fileName();
    QFile::remove(copy);
    QFile::copy(stylesheet, copy);  // a failed copy leaves whatever file of that name is there
    page.replace("<!--STYLESHEET-->", StylesheetLink(copy), Qt::CaseInsensitive);
  }
  page.replace("{ThemeSidebarClass}", setting("ThemeSidebarClass"), Qt::CaseInsensitive);
  page.replace("{ThemeNavbarClass}", NavbarClass(model.GetSetting("ThemeNavbarClass").toString()).toHtmlEscaped(),
               Qt::CaseInsensitive);
  page.replace("{ThemeBrandLogoClass}", setting("ThemeBrandLogoClass"), Qt::CaseInsensitive);
  page.replace("{ThemeAccentColor}", setting("ThemeAccentColor"), Qt::CaseInsensitive);
  page.replace("{ThemeNavbarBorder}",
               TextToBool(model.GetSetting("ThemeNavbarBorder").toString()) ? QStringLiteral("border-bottom") : QString(),
               Qt::CaseInsensitive);
  QFile file(PreviewPageFile());
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  file.write(page.toUtf8());
  file.close();
  const QString compiled = ReadUtf8File(css);
  mmStyles->setUpdatesEnabled(false);
  mmStyles->setPlainText(SystemStylesSection(compiled) + "\r\n\r\n" + UserStylesSection(compiled));
  mmStyles->setUpdatesEnabled(true);
  return true;
}

void THtmlTab::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  if (!FSplitterPlaced) {
    FSplitterPlaced = true;
    const int width = splHTML->width();
    const int left = AppSettings().ReadInteger("splHTML", "Position", width / 2);
    splHTML->setSizes({left, std::max(0, width - left)});
  }
  RunHandler([this] { TabHTMLShow(); });
}

void THtmlTab::TabHTMLShow() {
  if (!FState.Project) return;
  FLoading = true;
  const auto done = qScopeGuard([this] { FLoading = false; });
  const TZKProject& project = FState.Project;
  // The theme: the project's, or the program's default theme for a project that never set one.
  QString name = project.Theme();
  if (name.isEmpty() && FState.ProjectModel.GetSetting("ThemeGridLineWidth").toString().isEmpty())
    name = AppSettings().ReadString("Settings\\Project", "ApplicationTheme", "Silver");
  const int index = cbTheme->findText(name, Qt::MatchFixedString);
  if (index >= 0 && index != cbTheme->currentIndex()) {
    cbTheme->setCurrentIndex(index);
    ThemeChange();
  } else if (index < 0) {
    cbTheme->setCurrentIndex(-1);
  }
  if (cbTheme->currentIndex() < 0) {
    vgTheme->BeginUpdate();
    for (TPropertyRow* row : vgTheme->Rows())
      if (!row->IsCategory()) SetThemeRowText(row, FState.ProjectModel.GetSetting(row->Name()).toString());
    vgTheme->EndUpdate();
  }
  EditHTMLTitle->setText(project.HtmlTitle());
  cbCharSet->setText(project.HtmlCharset());
  cbFontName->setEditText(project.FontName());
  const QString size = project.FontSize();
  if (!IsFloatText(size) || LeadingInteger(size) > 6) project.SetFontSize(QStringLiteral("0.875"));
  CbBxFontSize->setValue(QLocale().toDouble(project.FontSize().trimmed()));
  edCSS->setText(project.StylesheetFile());
  edHeaderSiteLogo->setText(LongPathName(project.HeaderSiteLogo()));
  edFooterText->setText(project.FooterText());
  edSiteIcon->setText(LongPathName(project.SiteIcon()));
  mmUserStyles->setPlainText(project.UserStyles());
  btnCompileUserStyles->setEnabled(pcStyles->currentIndex() == 1);
  edBrandHref->setText(project.BrandHref());
  for (QWidget* box : {static_cast<QWidget*>(edHeaderSiteLogo), static_cast<QWidget*>(edBrandHref),
                       static_cast<QWidget*>(edFooterText)})
    box->setEnabled(true);
  RunSilently("TabHTMLShow", [this] { RefreshPreview(); });
}

void THtmlTab::SelectTheme(const QString& ATheme) {
  const int index = cbTheme->findText(ATheme, Qt::MatchFixedString);
  if (index == cbTheme->currentIndex()) return;
  cbTheme->setCurrentIndex(index);
  if (index >= 0) ThemeChange();
}

QString THtmlTab::CurrentTheme() const { return cbTheme->currentIndex() < 0 ? QString() : cbTheme->currentText(); }

void THtmlTab::ThemeChange() {
  if (cbTheme->currentIndex() < 0) return;
  const auto refocus = qScopeGuard([this] { cbTheme->setFocus(); });
  FState.Project.SetTheme(cbTheme->currentText());
  const QString file = cbTheme->currentData().toString();
  if (!QFileInfo::exists(file)) {
    ErrorBox("File " + file + " not found,");
    return;
  }
  ApplyThemeFile(LoadTheme(file));
  for (const char* base : {"themes/bootstrap.xml", "themes/adminlte.xml"})
    if (QFileInfo::exists(FState.BaseFolder + base)) ApplyThemeFile(LoadTheme(FState.BaseFolder + base));
  RefreshPreview();
}

void THtmlTab::ApplyThemeFile(const IXMLThemeType& ATheme) {
  TCursorGuard cursor;
  vgTheme->BeginUpdate();
  const auto restore = qScopeGuard([this] { vgTheme->EndUpdate(); });
  for (int i = 0; i < ATheme->Count(); ++i)
    if (TPropertyRow* row = vgTheme->RowByName(ATheme->Style(i)->Id()))
      SetThemeRowText(row, ATheme->Style(i)->Value());
}

QString THtmlTab::ThemeRowText(TPropertyRow* ARow) const {
  if (!ARow) return QString();
  const QVariant value = vgTheme->FocusedRow() == ARow && vgTheme->Editing() ? vgTheme->EditorValue() : ARow->Value();
  const TThemeStyleDef* def = FindThemeStyle(FDefs, ARow->Name());
  return ThemeValueText(ARow->Tag() == 1 ? def : nullptr, value);
}

void THtmlTab::SetThemeRowText(TPropertyRow* ARow, const QString& AText) {
  const QString text = AText.trimmed();
  if (ARow->Tag() != 1) {
    ARow->SetValue(text);
  } else if (text.isEmpty()) {
    SetColourRowValue(ARow, true, QVariant());
  } else if (HashColour().match(text).hasMatch()) {
    SetColourRowValue(ARow, true, text);
  } else {
    SetColourRowValue(ARow, false, text);
  }
}

void THtmlTab::SetColourRowValue(TPropertyRow* ARow, bool AColourMode, const QVariant& AValue) {
  if (AColourMode) {
    if (ARow->Kind() != ekColor) {
      ARow->SetKind(ekColor);
      ARow->SetNullColorText(QStringLiteral("inherit"));
      ARow->SetClearOnDelete(true);
    }
    const bool none = !AValue.isValid() || AValue.isNull();
    ARow->SetValue(none ? QVariant() : QVariant(ColorToHtml(HtmlToColor(AValue.toString()))));
  } else {
    if (ARow->Kind() != ekText) ARow->SetKind(ekText);
    ARow->SetValue(AValue);
  }
}

void THtmlTab::SelectCustomColor(TPropertyRow* ARow) {
  QTreeWidget* tree = vgTheme->Tree();
  const QRect rowRect = tree->visualItemRect(tree->currentItem());
  int x = tree->viewport()->width() - TWebColorForm::WebColorFormWidth - 2;
  if (tree->verticalScrollBar()->isVisible()) x -= 19;
  const QPoint at = tree->viewport()->mapToGlobal(QPoint(x, rowRect.bottom() + 2));
  WebColordlg1->ScreenLeft = at.x();
  WebColordlg1->ScreenTop = at.y();
  WebColordlg1->OffsetY = rowRect.height();
  const QString picked = WebColordlg1->Execute(QString());
  TColor color = 0;
  if (!picked.isEmpty() && TryHtmlToColor(picked, color)) vgTheme->PostValue(ARow, ColorToHtml(color));
}

void THtmlTab::CommitThemeEditor() {
  const QString file = cbTheme->currentIndex() >= 0 ? cbTheme->currentData().toString() : QString();
  const IXMLThemeType theme = !file.isEmpty() && QFileInfo::exists(file) ? LoadTheme(file) : IXMLThemeType();
  bool compare = bool(theme);
  for (TPropertyRow* row : vgTheme->Rows()) {
    if (row->IsCategory()) continue;
    const QString text = ThemeRowText(row);
    FState.ProjectModel.SetSetting(row->Name(), text);
    if (!compare) continue;
    for (int i = 0; i < theme->Count(); ++i) {
      if (theme->Style(i)->Id() != row->Name()) continue;
      if (theme->Style(i)->Value().compare(text, Qt::CaseInsensitive) != 0) {
        cbTheme->setCurrentIndex(-1);
        FState.Project.SetTheme(QString());
        compare = false;
      }
      break;
    }
  }
}

void THtmlTab::ImportTheme() {
  TFileDialogOptions options;
  options.Filter = QStringLiteral("XML Files (*.xml)|*.XML");
  options.FileMustExist = true;
  const QStringList chosen = DialogService().OpenFileDialog(options);
  if (chosen.isEmpty()) return;
  const QString file = chosen.first();
  if (!QFileInfo::exists(file)) {
    ErrorBox("File " + file + " does not exist.");
    return;
  }
  ApplyThemeFile(LoadTheme(file));
  cbTheme->setCurrentIndex(-1);
  FState.Project.SetTheme(QString());
  RefreshPreview();
  cbTheme->setFocus();
}

void THtmlTab::ExportTheme() {
  const IXMLThemeType theme = CreateThemeDocument();
  for (TPropertyRow* row : vgTheme->Rows()) {
    if (row->IsCategory()) continue;
    const IXMLStyleType style = theme->Add();
    style->SetId(row->Name());
    style->SetValue(ThemeRowText(row));
  }
  TFileDialogOptions options;
  options.Filter = QStringLiteral("XML Files (*.xml)|*.XML");
  QString file = DialogService().SaveFileDialog(options);
  if (file.isEmpty()) return;
  const QFileInfo info(file);
  file = info.path() + '/' + info.completeBaseName() + ".xml";
  theme->SetName(info.completeBaseName());
  theme->SetVersion(FState.VersionText);
  theme->SetAuthor(QStringLiteral("Corvane"));
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw ECorvaneError("Cannot write " + file);
  out.write(theme->IndentedXML().toUtf8());
}

void THtmlTab::CharsetChange() {
  FState.Project.SetHtmlCharset(cbCharSet->text());
  FState.Project.SetCodePage(CharsetCodePage(cbCharSet->text()));
  RefreshPreview();
}

bool THtmlTab::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched != LMDListBox1) return QWidget::eventFilter(AWatched, AEvent);
  if (AEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(AEvent)->key();
    if (key == Qt::Key_Escape) {
      RunHandler([this] { CharsetCloseUp(true); });
      return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && LMDListBox1->currentItem()) {
      RunHandler([this] { CharsetCloseUp(false); });
      return true;
    }
  } else if (AEvent->type() == QEvent::Hide && !FCharsetClosing) {
    // Closed by a click elsewhere: the selected item counts.
    RunHandler([this] { CharsetCloseUp(false); });
  }
  return QWidget::eventFilter(AWatched, AEvent);
}

void THtmlTab::CharsetCloseUp(bool AEscape) {
  FCharsetClosing = true;
  LMDListBox1->hide();
  FCharsetClosing = false;
  if (AEscape) return;
  if (QTreeWidgetItem* item = LMDListBox1->currentItem()) {
    cbCharSet->setText(item->text(1));
    CharsetChange();
  }
}

QString THtmlTab::BrowseFile(const QString& ACurrent, const QString& AFilter) {
  TFileDialogOptions options;
  options.Filter = AFilter;
  const QString folder = QFileInfo(ACurrent).path();
  if (!ACurrent.isEmpty() && QFileInfo(folder).isDir()) options.InitialDir = folder;
  const QStringList chosen = DialogService().OpenFileDialog(options);
  return chosen.isEmpty() ? QString() : chosen.first();
}

void THtmlTab::LogoButtonClick() {
  const QString file = BrowseFile(FState.Project.HeaderSiteLogo(),
                                  "Web images (*.bmp, *.gif, *.jpg, *.jpeg, *.png)|*.BMP;*.GIF;*.JPG;*.JPEG;*.PNG");
  if (file.isEmpty()) return;
  edHeaderSiteLogo->setText(file);
  if (QFileInfo::exists(file)) FState.Project.SetHeaderSiteLogo(file);
}

void THtmlTab::SiteIconButtonClick() {
  const QString file = BrowseFile(FState.Project.SiteIcon(), "Icon files (*.ico)|*.ICO");
  if (file.isEmpty()) return;
  edSiteIcon->setText(file);
  if (QFileInfo::exists(file)) FState.Project.SetSiteIcon(file);
}

void THtmlTab::SetEditorPixelSize(int APixels) {
  for (QWidget* editor : {static_cast<QWidget*>(mmStyles), static_cast<QWidget*>(mmUserStyles),
                          static_cast<QWidget*>(vgTheme)}) {
    QFont font = editor->font();
    font.setPixelSize(APixels);
    editor->setFont(font);
  }
}

void THtmlTab::StylesheetChange() {
  FState.Project.SetStylesheetFile(edCSS->text().trimmed());
  RefreshPreview();
}

void THtmlTab::StylesheetBrowseClick() {
  const QString file = BrowseFile(edCSS->text().trimmed(), "Cascading Style Sheet (*.css)|*.CSS");
  if (!file.isEmpty()) edCSS->setText(file);
  RefreshPreview();
}

void THtmlTab::StylesheetEditClick() {
  const QString file = edCSS->text().trimmed();
  if (file.isEmpty()) return;
  if (!QFileInfo::exists(file)) {
    ErrorBox(QStringLiteral("File does not exist."));
    return;
  }
  if (OnEditStylesheet) OnEditStylesheet(file);
  RefreshPreview();
}

void THtmlTab::CompileUserStyles() {
  TCursorGuard cursor;
  FState.Project.SetUserStyles(mmUserStyles->toPlainText());
  BuildStylePreview();
  mmStyles->verticalScrollBar()->setValue(mmStyles->verticalScrollBar()->maximum());
  pcStyles->setCurrentIndex(0);
}
