/*
 * Creates the tab's pages and preview on first use, connects them and passes outside calls on to
 * them. Changes on the General and Theme pages end in RefreshPreview, and the compiled CSS comes
 * back through StylesBuilt into the read-only System view. Each time the tab is shown its controls
 * are refilled from the project, with FLoading set so that the Styles page's text handlers do not
 * write the loaded text back. The child pointers are null until MakeContent has run, so functions
 * that use them call Made() first.
 */
#include "program/panels/html/thtmltab.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "libs/platform/registry/tsettingsstore.h"
#include "libs/ui/tcodeeditor.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/tmadeonuse.h"
#include "libs/ui/tpropertygrid.h"
#include "program/core/tappstate.h"
#include "program/panels/html/thtmlgeneralpage.h"
#include "program/panels/html/thtmlpreview.h"
#include "program/panels/html/thtmlthemeeditor.h"

// Only the empty layout is made here; MakeContent later adds the splitter to it through layout().
THtmlTab::THtmlTab(TAppState& AState, QWidget* AParent) : TMadeOnUse(AParent), FState(AState) {
  setObjectName("tabHTML");
  new QVBoxLayout(this);
}

// The order matters: the preview takes a reference to the theme editor, so that has to exist
// first, and the pages are added in the order of TPage, whose values serve as tab indexes.
void THtmlTab::MakeContent() {
  splHTML = new QSplitter(this);
  splHTML->setObjectName("splHTML");
  layout()->addWidget(splHTML);
  pcHTML = new QTabWidget(splHTML);
  pcHTML->setObjectName("pcHTML");
  FGeneral = new THtmlGeneralPage(FState, pcHTML);
  FTheme = new THtmlThemeEditor(FState, pcHTML);
  pcHTML->addTab(FGeneral, ProgramIcon(picHtml), tr("General"));
  pcHTML->addTab(FTheme, tr("Theme"));
  pcHTML->addTab(BuildStylesPage(), ProgramIcon(picStyles), tr("Styles"));
  pcHTML->setCurrentIndex(hpGeneral);
  FPreview = new THtmlPreview(FState, *FTheme, splHTML);
  splHTML->addWidget(pcHTML);
  splHTML->addWidget(FPreview);
  splHTML->setStretchFactor(0, 1);
  splHTML->setStretchFactor(1, 1);
  splHTML->setChildrenCollapsible(false);
  connect(pcHTML, &QTabWidget::currentChanged, this, [this](int AIndex) {
    if (AIndex == hpTheme && FTheme->ThemeGrid()->isEnabled()) FTheme->ThemeGrid()->setFocus();
  });
  // Forwarded through a lambda that looks at the tab's own callback when called, so the window may
  // set OnPropertyEditor after the pages were made.
  FGeneral->OnPropertyEditor = [this](const QString& AEntry) {
    if (OnPropertyEditor) OnPropertyEditor(AEntry);
  };
  connect(FGeneral, &THtmlGeneralPage::PreviewWanted, this, [this] { RefreshPreview(); });
  connect(FTheme, &THtmlThemeEditor::Changed, this, [this] { RefreshPreview(); });
  connect(FPreview, &THtmlPreview::StylesBuilt, this, [this](const QString& AText) {
    // Painting is held back while the whole text is replaced, so no intermediate state is drawn.
    mmStyles->setUpdatesEnabled(false);
    mmStyles->setPlainText(AText);
    mmStyles->setUpdatesEnabled(true);
  });
  ShowMadeContent(this, {splHTML});
}

// FSplitterPlaced is set only in showEvent, which uses the splitter itself. A tab never shown
// therefore neither touches a null splHTML here nor overwrites the stored position.
THtmlTab::~THtmlTab() {
  // The splitter's place is kept for the next start, once the user could see it.
  if (FSplitterPlaced)
    RunSilently("splHTML", [this] { AppSettings().WriteInteger("splHTML", "Position", splHTML->sizes().value(0)); });
}

QWidget* THtmlTab::BuildStylesPage() {
  auto* page = new QWidget(pcHTML);
  page->setObjectName("TabStylesheet");
  auto* column = new QVBoxLayout(page);
  auto* row = new QHBoxLayout();
  edCSS = new QLineEdit(page);
  edCSS->setObjectName("edCSS");
  row->addWidget(edCSS);
  QToolButton* buttons[2];
  for (int i = 0; i < 2; ++i) {
    buttons[i] = new QToolButton(page);
    buttons[i]->setObjectName(QStringLiteral("edCSSButton%1").arg(i + 1));
    buttons[i]->setText(i == 0 ? QStringLiteral("...") : QStringLiteral("Edit"));
    row->addWidget(buttons[i]);
  }
  column->addLayout(row);
  // Filling the field from the project also fires textChanged; FLoading keeps that from being
  // stored as a user's edit.
  connect(edCSS, &QLineEdit::textChanged, this, Guarded([this] {
            if (!FLoading) StylesheetChange();
          }));
  connect(buttons[0], &QToolButton::clicked, this, Guarded([this] { StylesheetBrowseClick(); }));
  connect(buttons[1], &QToolButton::clicked, this, Guarded([this] { StylesheetEditClick(); }));
  pcStyles = new QTabWidget(page);
  pcStyles->setObjectName("pcStyles");
  mmStyles = new TCodeEditor(pcStyles);
  mmStyles->setObjectName("mmStyles");
  mmStyles->SetLanguage(clCSS);
  mmStyles->setReadOnly(true);
  pcStyles->addTab(mmStyles, tr("System"));
  mmUserStyles = new TCodeEditor(pcStyles);
  mmUserStyles->setObjectName("mmUserStyles");
  mmUserStyles->SetLanguage(clCSS);
  pcStyles->addTab(mmUserStyles, tr("User"));
  column->addWidget(pcStyles, 1);
  btnCompileUserStyles = new QPushButton(tr("Compile styles"), page);
  btnCompileUserStyles->setObjectName("btnCompileUserStyles");
  btnCompileUserStyles->setEnabled(false);
  column->addWidget(btnCompileUserStyles, 0, Qt::AlignRight);
  // Index 1 is the User page, the only one whose text can be edited and compiled.
  connect(pcStyles, &QTabWidget::currentChanged, this,
          [this](int AIndex) { btnCompileUserStyles->setEnabled(AIndex == 1); });
  // Typing stores the text but asks for no preview; the compile button does the build.
  connect(mmUserStyles, &TCodeEditor::textChanged, this, Guarded([this] {
            if (!FLoading && FState.Project) FState.Project.SetUserStyles(mmUserStyles->toPlainText());
          }));
  connect(btnCompileUserStyles, &QPushButton::clicked, this, Guarded([this] { CompileUserStyles(); }));
  return page;
}

void THtmlTab::ShowPage(TPage APage) { Made(); pcHTML->setCurrentIndex(APage); }
THtmlTab::TPage THtmlTab::CurrentPage() const { Made(); return TPage(pcHTML->currentIndex()); }

void THtmlTab::SetUpPreview() { Made(); FPreview->SetUpPreview(); }

void THtmlTab::LoadThemes() {
  Made();
  FTheme->LoadThemeGrid();
  FTheme->LoadThemeList();
}

void THtmlTab::LoadThemesWhenMade() {
  if (IsMade()) return LoadThemes();
  // The definitions are captured by value, so the later fill uses the list read now and does not
  // read the file a second time.
  WhenMade([this, defs = THtmlThemeEditor::ReadThemeDefs(FState)] {
    FTheme->LoadThemeGrid(defs);
    FTheme->LoadThemeList();
  });
}

void THtmlTab::RefreshPreview() { Made(); FPreview->RefreshPreview(); }
const QTimer& THtmlTab::PreviewTimer() const { Made(); return FPreview->PreviewTimer(); }
void THtmlTab::SelectTheme(const QString& ATheme) { Made(); FTheme->SelectTheme(ATheme); }
void THtmlTab::ThemeChange() { Made(); FTheme->ThemeChange(); }

void THtmlTab::showEvent(QShowEvent* AEvent) {
  // The base class goes first, since the code below needs the splitter to exist.
  TMadeOnUse::showEvent(AEvent);
  if (!FSplitterPlaced) {
    FSplitterPlaced = true;
    const int width = splHTML->width();
    // On the first show only, the stored position is used, or half the width: 1000 pixels with
    // nothing stored gives 500 and 500. A stored 1200 in the same window would leave -200 for the
    // preview, which is raised to 0.
    const int left = AppSettings().ReadInteger("splHTML", "Position", width / 2);
    splHTML->setSizes({left, std::max(0, width - left)});
  }
  RunHandler([this] { TabHTMLShow(); });
}

void THtmlTab::TabHTMLShow() {
  Made();
  if (!FState.Project) return;
  FLoading = true;
  // Cleared by a scope guard, so that a load that throws does not leave the Styles page ignoring
  // the user's edits.
  const auto done = qScopeGuard([this] { FLoading = false; });
  const TZKProject& project = FState.Project;
  FTheme->ShowProjectTheme();
  FGeneral->LoadFromProject();
  edCSS->setText(project.StylesheetFile());
  mmUserStyles->setPlainText(project.UserStyles());
  btnCompileUserStyles->setEnabled(pcStyles->currentIndex() == 1);
  for (const char* name : {"edHeaderSiteLogo", "edBrandHref", "edFooterText"})
    if (TPropertyRow* row = FGeneral->Grid()->RowByName(name)) row->SetEnabled(true);
  RunSilently("TabHTMLShow", [this] { RefreshPreview(); });
}

void THtmlTab::SetEditorPixelSize(int APixels) {
  Made();
  for (TCodeEditor* editor : {mmStyles, mmUserStyles}) {
    QFont font = editor->EditorFont();
    font.setPixelSize(APixels);
    editor->SetEditorFont(font);
  }
  QFont font = FTheme->ThemeGrid()->font();
  font.setPixelSize(APixels);
  FTheme->ThemeGrid()->setFont(font);
}

// Runs on each change of the text, so half-typed paths are stored too. WritePreviewPage links the
// stylesheet only when it is an existing file, so such a path merely leaves it out.
void THtmlTab::StylesheetChange() {
  Made();
  FState.Project.SetStylesheetFile(edCSS->text().trimmed());
  RefreshPreview();
}

void THtmlTab::StylesheetBrowseClick() {
  Made();
  TFileDialogOptions options;
  options.Filter = QStringLiteral("Cascading Style Sheet (*.css)|*.CSS");
  const QString current = edCSS->text().trimmed();
  const QString folder = QFileInfo(current).path();
  // A bare name such as "site.css" has the path ".", so the dialog then starts in the current
  // folder.
  if (!current.isEmpty() && QFileInfo(folder).isDir()) options.InitialDir = folder;
  const QStringList chosen = DialogService().OpenFileDialog(options);
  // Setting the text stores the choice through textChanged. Picking the file already shown fires
  // nothing, and the refresh below covers that case.
  if (!chosen.isEmpty()) edCSS->setText(chosen.first());
  RefreshPreview();
}

void THtmlTab::StylesheetEditClick() {
  Made();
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
  Made();
  TCursorGuard cursor;
  FState.Project.SetUserStyles(mmUserStyles->toPlainText());
  // Built directly instead of through the timer, so StylesBuilt has already filled mmStyles when
  // the cursor moves to its last line. The user section stands at the end of that text, so this
  // brings the user's own compiled styles into view.
  FPreview->BuildStylePreview();
  mmStyles->SetCursorPosition(std::max(0, mmStyles->LineCount() - 1), 0);
  pcStyles->setCurrentIndex(0);
}
