/*
 * Runs one modal dialog over three pages, in one of two modes told apart by which tabs are
 * visible. The constructor hides both list pages, so editing a file or a string shows the Code
 * page alone, while EditScriptsAndStylesheets swaps the visibility before it runs the dialog. The
 * three Edit methods share one path: load the text, call Execute, and on OK write back what the
 * editors report as modified. Page visibility and the editors' modified flags are the state that
 * links these steps, so visibility must be set before Execute and the flags read after it.
 */
#include "program/editors/tfrmcodeeditor.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "program/core/approutines.h"
#include "program/core/tappstate.h"
#include "libs/platform/files/tatomicfile.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/tcodeeditor.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/tformplacement.h"
#include "libs/ui/thandlerguard.h"

// Empty parts are dropped, so "a||b|" gives the two entries "a" and "b", and an empty list gives
// no entry.
QStringList SplitEntryList(const QString& AList) { return AList.split('|', Qt::SkipEmptyParts); }

// Blank lines vanish and the three kinds of line end count alike: "a\r\n\r\nb\n" becomes "a|b".
QString JoinEntryLines(const QString& AText) {
  static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
  return AText.split(lineEnds, Qt::SkipEmptyParts).join('|');
}

TfrmCodeEditor::TfrmCodeEditor(TAppState& AState, QWidget* AParent) : QDialog(AParent), S(AState) {
  setObjectName(QStringLiteral("frmCodeEditor"));
  setWindowTitle(tr("Code Editor"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setMinimumSize(750, 500);

  pcEditor = new QTabWidget(this);
  pcEditor->setObjectName(QStringLiteral("pcEditor"));
  pcEditor->setStyleSheet(QStringLiteral("QTabBar::tab { width: 180px; }"));

  tsCode = new QWidget(pcEditor);
  tsCode->setObjectName(QStringLiteral("tsCode"));
  smEditor = new TCodeEditor(tsCode);
  smEditor->setObjectName(QStringLiteral("smEditor"));
  (new QVBoxLayout(tsCode))->addWidget(smEditor);
  pcEditor->addTab(tsCode, tr("Code"));

  smScript = new TCodeEditor;
  smScript->setObjectName(QStringLiteral("smScript"));
  tsScript = ListPage(smScript, QStringLiteral("Script"));
  pcEditor->addTab(tsScript, tr("Scripts (Global)"));
  smStylesheet = new TCodeEditor;
  smStylesheet->setObjectName(QStringLiteral("smStylesheet"));
  tsStylesheet = ListPage(smStylesheet, QStringLiteral("Stylesheet"));
  pcEditor->addTab(tsStylesheet, tr("Stylesheets (Global)"));
  // Hiding must follow addTab, because a page is found by its index in the tab widget. A hidden
  // page keeps its index, so it can be shown again later.
  SetPageVisible(tsScript, false);
  SetPageVisible(tsStylesheet, false);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, Guarded([this] { OpenHelpFile(S.BaseFolder, QString()); }));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcEditor, 1);
  layout->addWidget(buttons);
}

TfrmCodeEditor::~TfrmCodeEditor() = default;

// Takes over an editor made without a parent, so that the page owns it and frees it with the
// dialog. AName is the common part of the object names: "Script" gives the page tsScript, the bar
// tbScript and the action ScriptMoveUp.
QWidget* TfrmCodeEditor::ListPage(TCodeEditor* AEditor, const QString& AName) {
  auto* page = new QWidget(pcEditor);
  page->setObjectName("ts" + AName);
  AEditor->setParent(page);
  AEditor->SetGutterVisible(false);
  AEditor->SetTabLeavesEditor(true);
  auto* bar = new QToolBar(page);
  bar->setObjectName("tb" + AName);
  bar->setOrientation(Qt::Vertical);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  const struct {
    const char* Name;
    QString Caption;
    void (TCodeEditor::*Command)();
  } commands[] = {{"MoveUp", tr("Move up"), &TCodeEditor::MoveLineUp},
                  {"MoveDown", tr("Move down"), &TCodeEditor::MoveLineDown},
                  {"Delete", tr("Delete"), &TCodeEditor::DeleteLine}};
  for (const auto& c : commands) {
    QAction* action = bar->addAction(c.Caption);
    action->setObjectName(AName + c.Name);
    // The member pointer is copied into the handler because the commands array is gone once this
    // method returns. The focus goes back to the editor so that typing can go on after a button
    // was used.
    connect(action, &QAction::triggered, this, Guarded([AEditor, command = c.Command] {
              (AEditor->*command)();
              AEditor->setFocus();
            }));
  }
  auto* layout = new QHBoxLayout(page);
  layout->addWidget(AEditor, 1);
  layout->addWidget(bar);
  return page;
}

void TfrmCodeEditor::SetPageVisible(QWidget* APage, bool AVisible) {
  pcEditor->setTabVisible(pcEditor->indexOf(APage), AVisible);
}

bool TfrmCodeEditor::PageVisible(QWidget* APage) const { return pcEditor->isTabVisible(pcEditor->indexOf(APage)); }

// Sets the window caption as well as the syntax scheme, so a caller that wants another caption
// must set it afterwards, as EditScriptsAndStylesheets does. Three of the languages share the HTML
// case.
void TfrmCodeEditor::SetLanguage(TpsLanguage ALanguage) {
  switch (ALanguage) {
    case psCSS:
      setWindowTitle(QStringLiteral("CSS"));
      smEditor->SetLanguage(clCSS);
      break;
    case psJavaScript:
      setWindowTitle(QStringLiteral("Client-side Events (JavaScript)"));
      smEditor->SetLanguage(clJavaScript);
      break;
    case psVBScript:
    case psPHP:
    case psHTML:
      setWindowTitle(QStringLiteral("HTML"));
      smEditor->SetLanguage(clHTML);
      break;
  }
}

bool TfrmCodeEditor::Modified() const { return smEditor->IsModified(); }

// Fills the list pages only when the script page is visible; the Code page's text must already be
// loaded by the caller. Nothing is stored here: the callers act on the result.
bool TfrmCodeEditor::Execute() {
  if (PageVisible(tsScript)) {
    const TZKProject project = S.Model().Project();
    smScript->setPlainText(SplitEntryList(project.CustomScript()).join('\n'));
    smStylesheet->setPlainText(SplitEntryList(project.CustomStylesheet()).join('\n'));
  }
  pcEditor->setCurrentWidget(PageVisible(tsCode) ? tsCode : tsScript);
  // This placement name differs from the dialog's object name and is shared by both modes, so they
  // restore and save one common size and position.
  TFormPlacement placement(this, QStringLiteral("frmCssEditor"));
  placement.Restore();
  const bool ok = DialogService().ExecDialog(*this) == QDialog::Accepted;
  // The placement is saved whatever the answer, so a resize survives a Cancel too.
  placement.Save();
  return ok;
}

bool TfrmCodeEditor::EditFile(const QString& AFileName) {
  if (AFileName.trimmed().isEmpty()) return false;
  if (!QFileInfo::exists(AFileName)) {
    ErrorBox(QStringLiteral("File does not exist."));
    return false;
  }
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) throw ECorvaneError("Cannot read " + AFileName + ": " + file.errorString());
  const QByteArray bytes = file.readAll();
  // Closed before the dialog opens, so that the file is not held during the editing and can be
  // replaced by the write below.
  file.close();
  // A file that is no UTF-8 (an older stylesheet in an 8-bit code page) is read and written
  // back byte for byte as Latin-1, so that saving an edit does not replace its accented
  // letters.
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  // The decoder converts when its result is assigned to the QString, so the error flag counts only
  // after that line. A lone byte 0xE9 before a plain letter, for example, is invalid UTF-8 and
  // sets it; Latin-1 reads that byte as U+00E9 and writes it back as 0xE9.
  const bool latin1 = utf8.hasError();
  if (latin1) text = QString::fromLatin1(bytes);
  smEditor->setPlainText(text);
  if (!Execute()) return false;
  // An OK without a change leaves the file untouched and still returns true.
  if (Modified()) {
    const QString edited = smEditor->toPlainText();
    QString error;
    if (!TAtomicFile::Write(AFileName, latin1 ? edited.toLatin1() : edited.toUtf8(), error))
      throw ECorvaneError("Cannot write " + AFileName + ": " + error);
  }
  return true;
}

// AString keeps its old value on Cancel and also on an OK without a change, so the result tells
// only how the dialog was closed.
bool TfrmCodeEditor::EditString(QString& AString) {
  smEditor->setPlainText(AString);
  if (!Execute()) return false;
  if (Modified()) AString = smEditor->toPlainText();
  return true;
}

bool TfrmCodeEditor::EditScriptsAndStylesheets() {
  // Visibility comes first because Execute takes it as the sign to load the project's lists and to
  // start on the script page.
  SetPageVisible(tsCode, false);
  SetPageVisible(tsScript, true);
  SetPageVisible(tsStylesheet, true);
  SetLanguage(psHTML);
  setWindowTitle(QStringLiteral("Scripts & Stylesheets"));
  if (!Execute()) return false;
  TZKProject project = S.Model().Project();
  // Each list is judged by its own editor, so changing one does not rewrite the other.
  if (smScript->IsModified()) project.SetCustomScript(JoinEntryLines(smScript->toPlainText()));
  if (smStylesheet->IsModified()) project.SetCustomStylesheet(JoinEntryLines(smStylesheet->toPlainText()));
  return true;
}
