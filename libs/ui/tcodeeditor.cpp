/*
 * Wraps a QScintilla view as a code editor with syntax colours, search dialogs and a completion
 * list. The editor keeps the font itself, and a change of language or font goes through
 * ApplyFont(), which hands it to the view, the lexer and the gutter. The dialogs pass their search
 * to Find() or Replace(), which remember it so that FindNext() can repeat it. RequestCompletion()
 * asks the FCompletion callback for entries and shows them; the chosen one comes back through
 * AcceptCompletion(), which works out the word before the cursor anew.
 */
#include "libs/ui/tcodeeditor.h"

#include <Qsci/qscilexercsharp.h>
#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"

// The QScintilla view itself; only the Tab rule is its own.
class TCodeEditorView : public QsciScintilla {
 public:
  using QsciScintilla::QsciScintilla;
  bool TabLeaves = false;

 protected:
  // QScintilla keeps Tab for itself while the text is writable; with TabLeaves the
  // widget's ordinary focus chain takes it.
  bool focusNextPrevChild(bool ANext) override {
    // Naming QWidget in the call goes past QScintilla's own override.
    return TabLeaves ? QWidget::focusNextPrevChild(ANext) : QsciScintilla::focusNextPrevChild(ANext);
  }
};

namespace {

QsciLexer* NewLexer(TCodeLanguage ALanguage, QObject* AParent) {
  switch (ALanguage) {
    case clPlain:
      return nullptr;
    case clSQL:
      return new QsciLexerSQL(AParent);
    case clMySQL: {
      // The same SQL lexer with two MySQL forms switched on: names in backquotes and comments that
      // start with "#".
      auto* lexer = new QsciLexerSQL(AParent);
      lexer->setQuotedIdentifiers(true);
      lexer->setHashComments(true);
      return lexer;
    }
    case clHTML:
      return new QsciLexerHTML(AParent);
    case clCSS:
      return new QsciLexerCSS(AParent);
    case clJavaScript:
      return new QsciLexerJavaScript(AParent);
    case clCSharp:
      return new QsciLexerCSharp(AParent);
  }
  // A value without a case gets no lexer, just like plain text.
  return nullptr;
}

QFont DefaultEditorFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(13);
  return font;
}

// Scintilla sizes its styles in points only: a font given in pixels would draw at a size of
// -1 points, a few pixels high. So a pixel size is turned into points for the screen here.
QFont InPoints(QFont AFont, const QWidget* AWidget) {
  // A font set in pixels reports a point size of -1. The default 13 pixels at 96 dpi become 13 *
  // 72 / 96 = 9.75 points; a font that has a point size passes unchanged.
  if (AFont.pointSizeF() <= 0 && AFont.pixelSize() > 0)
    AFont.setPointSizeF(AFont.pixelSize() * 72.0 / AWidget->logicalDpiY());
  return AFont;
}

}  // namespace

TCodeEditor::TCodeEditor(QWidget* AParent)
    : QWidget(AParent), FView(new TCodeEditorView(this)), FFont(DefaultEditorFont()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FView);
  // Focus given to the editor lands in the view, where the typing happens.
  setFocusProxy(FView);
  FView->setObjectName(QStringLiteral("CodeView"));
  FView->setUtf8(true);
  FView->setEolMode(QsciScintilla::EolUnix);
  FView->setTabWidth(4);
  FView->setIndentationsUseTabs(true);
  FView->setAutoIndent(true);
  FView->setCaretLineVisible(true);
  FView->setMarginWidth(1, 0);  // no symbol margin: nothing sets markers
  // A horizontal scroll bar only when a line is wider than the view.
  FView->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1UL);
  // Tracking widens the scroll width from that one pixel as wider lines are displayed.
  FView->SendScintilla(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1UL);
  connect(FView, &QsciScintilla::textChanged, this, &TCodeEditor::textChanged);
  const auto shortcut = [this](const QKeySequence& AKeys, auto AHandler) {
    // The widget context limits the keys to the view that has the focus, so several editors in one
    // window do not compete for them.
    auto* keys = new QShortcut(AKeys, FView, nullptr, nullptr, Qt::WidgetShortcut);
    connect(keys, &QShortcut::activated, this, Guarded(AHandler));
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { FindDialog(); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_R), [this] {
    if (!isReadOnly()) ReplaceDialog();
  });
  shortcut(QKeySequence(Qt::Key_F3), [this] { FindNext(); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Space), [this] { RequestCompletion(); });
  // The list in the order the source built it.
  FView->SendScintilla(QsciScintillaBase::SCI_AUTOCSETORDER, 2UL);
  // The list's id is ignored, since RequestCompletion() opens its lists under a single id.
  connect(FView, &QsciScintilla::userListActivated, this,
          [this](int, const QString& AEntry) { RunHandler([&] { AcceptCompletion(AEntry); }); });
  ApplyFont();
}

TCodeEditor::~TCodeEditor() = default;

void TCodeEditor::SetLanguage(TCodeLanguage ALanguage) {
  QsciLexer* old = FView->lexer();
  FLanguage = ALanguage;
  // The new lexer is set before the old one is deleted, so the view does not hold a deleted lexer
  // in between. Either may be null: the new one for plain text, the old one when none was set.
  FView->setLexer(NewLexer(ALanguage, FView));
  delete old;
  // Without a scheme the old scheme's colours would stay on the text.
  if (ALanguage == clPlain) FView->SendScintilla(QsciScintillaBase::SCI_CLEARDOCUMENTSTYLE);
  // The new lexer brings its own fonts, so the editor's font has to be applied after it is set.
  ApplyFont();
}

QFont TCodeEditor::EditorFont() const { return FFont; }

void TCodeEditor::SetEditorFont(const QFont& AFont) {
  FFont = AFont;
  ApplyFont();
}

// A new scheme brings fonts of its own and sets them on the view, so the editor's font is
// kept here and given to every scheme.
void TCodeEditor::ApplyFont() {
  const QFont font = InPoints(FFont, FView);
  FView->setFont(font);
  if (QsciLexer* lexer = FView->lexer()) {
    lexer->setDefaultFont(font);
    lexer->setFont(font, -1);  // every style of the scheme
  }
  FView->setMarginsFont(font);
  // The gutter's width is measured in the margin font, so it is set again after that font changes.
  UpdateGutter();
}

void TCodeEditor::UpdateGutter() {
  FView->setMarginLineNumbers(0, FGutter);
  // The width is that of the five-digit sample text and does not follow the number of lines.
  if (FGutter) FView->setMarginWidth(0, QStringLiteral("00000"));
  else FView->setMarginWidth(0, 0);
}

void TCodeEditor::SetGutterVisible(bool AVisible) {
  FGutter = AVisible;
  UpdateGutter();
}

void TCodeEditor::SetTabLeavesEditor(bool ALeaves) {
  FTabLeaves = ALeaves;
  FView->TabLeaves = ALeaves;
}

QString TCodeEditor::toPlainText() const { return FView->text(); }

void TCodeEditor::setPlainText(const QString& AText) {
  FView->setText(AText);
  // A new text opens at its start: the view kept the sideways and downward scrolling of the
  // text before (the caret goes to the start, the view did not follow it).
  FView->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0UL);
  FView->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
  // Emptying the undo buffer keeps Undo from going back behind the newly loaded text.
  FView->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
  FView->setModified(false);
}

// Works through the selection, so the change counts as an edit: Undo can take it back and the text
// becomes modified, unlike with setPlainText().
void TCodeEditor::ReplaceText(const QString& AText) {
  FView->selectAll();
  FView->replaceSelectedText(AText);
}

bool TCodeEditor::IsModified() const { return FView->isModified(); }
void TCodeEditor::SetModified(bool AModified) { FView->setModified(AModified); }
bool TCodeEditor::isReadOnly() const { return FView->isReadOnly(); }
void TCodeEditor::setReadOnly(bool AReadOnly) { FView->setReadOnly(AReadOnly); }

int TCodeEditor::CursorLine() const {
  int line = 0, index = 0;
  FView->getCursorPosition(&line, &index);
  return line;
}

void TCodeEditor::SetCursorPosition(int ALine, int AColumn) { FView->setCursorPosition(ALine, AColumn); }

int TCodeEditor::LineCount() const { return FView->lines(); }

void TCodeEditor::MoveLineUp() {
  int line = 0, index = 0;
  FView->getCursorPosition(&line, &index);
  // The first line has nowhere to go, and without this return the cursor would be sent to line -1.
  if (line <= 0) return;
  FView->SendScintilla(QsciScintillaBase::SCI_MOVESELECTEDLINESUP);
  FView->setCursorPosition(line - 1, index);
}

void TCodeEditor::MoveLineDown() {
  int line = 0, index = 0;
  FView->getCursorPosition(&line, &index);
  if (line >= FView->lines() - 1) return;
  FView->SendScintilla(QsciScintillaBase::SCI_MOVESELECTEDLINESDOWN);
  FView->setCursorPosition(line + 1, index);
}

void TCodeEditor::DeleteLine() { FView->SendScintilla(QsciScintillaBase::SCI_LINEDELETE); }

int TCodeEditor::StyleAt(int AIndex) const {
  const QString text = FView->text();
  if (AIndex < 0 || AIndex >= text.size()) return 0;
  // Scintilla styles text lazily, so the whole text is coloured first; otherwise the style of a
  // part not yet drawn could be out of date.
  FView->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
  // AIndex counts QString characters, but Scintilla counts UTF-8 bytes. In "éa" the "a" has index
  // 1 and byte position 2, as "é" takes two bytes.
  const long position = long(text.left(AIndex).toUtf8().size());
  return int(FView->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(position)));
}

namespace {

// The last search of any editor's dialogs, where the next dialog starts.
TCodeSearch& SharedSearch() {
  static TCodeSearch search;
  return search;
}

}  // namespace

bool TCodeEditor::FindFirst(const TCodeSearch& ASearch, bool AWrap) {
  if (ASearch.Text.isEmpty()) return false;
  // The first false turns regular expressions off, so the search text is taken literally.
  return FView->findFirst(ASearch.Text, false, ASearch.MatchCase, ASearch.WholeWord, AWrap);
}

bool TCodeEditor::Find(const TCodeSearch& ASearch) {
  // Remembered before the search runs, so FindNext() repeats it even when nothing was found.
  FLast = ASearch;
  FLastKind = skFind;
  return FindFirst(ASearch, true);
}

int TCodeEditor::Replace(const TCodeSearch& ASearch, bool AAll) {
  FLast = ASearch;
  FLastKind = skReplace;
  // The search is already remembered here, so FindNext() would try the replacement again once the
  // text is writable.
  if (isReadOnly()) return 0;
  if (!AAll) {
    if (!FindFirst(ASearch, true)) return 0;
    FView->replace(ASearch.Replacement);
    return 1;
  }
  // From the start to the end once: a replacement that holds the text is not searched again.
  FView->setCursorPosition(0, 0);
  int count = 0;
  // One undo action around the loop lets a single Undo take back all the replacements.
  FView->beginUndoAction();
  // The search does not wrap, so it ends at the end of the text. Replacing "a" with "aa" in "aba"
  // gives "aabaa" and a count of 2.
  for (bool found = FindFirst(ASearch, false); found; found = FView->findNext()) {
    // replace() works on the match of the search just made, so it may run only after a successful
    // find.
    FView->replace(ASearch.Replacement);
    ++count;
  }
  FView->endUndoAction();
  return count;
}

bool TCodeEditor::FindNext() {
  switch (FLastKind) {
    case skFind:
      return FindFirst(FLast, true);
    case skReplace:
      // After a replacement, repeating replaces the next match as well instead of only finding it.
      return Replace(FLast, false) > 0;
    case skNone:
      break;
  }
  return false;
}

void TCodeEditor::FindDialog() { SearchDialog(false); }
void TCodeEditor::ReplaceDialog() { SearchDialog(true); }

void TCodeEditor::SearchDialog(bool AReplace) {
  QDialog dialog(this);
  dialog.setObjectName(AReplace ? QStringLiteral("EditReplaceDialog") : QStringLiteral("EditFindDialog"));
  dialog.setWindowTitle(AReplace ? tr("Replace") : tr("Find"));
  auto* form = new QFormLayout(&dialog);
  TCodeSearch search = SharedSearch();
  const QString selected = FView->selectedText();
  // A selection within one line becomes the proposed search text; one with a line break does not
  // suit the single-line field, so the last search stays.
  if (!selected.isEmpty() && !selected.contains('\n')) search.Text = selected;
  auto* text = new QLineEdit(search.Text, &dialog);
  text->setObjectName("edFindText");
  form->addRow(tr("Find what:"), text);
  // The field exists in the find dialog too, hidden, because its text is read back below. That way
  // a plain find keeps the last replacement text.
  auto* replacement = new QLineEdit(search.Replacement, &dialog);
  replacement->setObjectName("edReplaceText");
  if (AReplace) form->addRow(tr("Replace with:"), replacement);
  else replacement->hide();
  auto* matchCase = new QCheckBox(tr("Match case"), &dialog);
  matchCase->setObjectName("chkMatchCase");
  matchCase->setChecked(search.MatchCase);
  auto* wholeWord = new QCheckBox(tr("Whole words only"), &dialog);
  wholeWord->setObjectName("chkWholeWord");
  wholeWord->setChecked(search.WholeWord);
  form->addRow(matchCase);
  form->addRow(wholeWord);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, &dialog);
  QPushButton* go = buttons->addButton(AReplace ? tr("Replace") : tr("Find"), QDialogButtonBox::AcceptRole);
  go->setObjectName("btnFind");
  go->setDefault(true);
  // The result code tells the buttons apart: mrOK for one step, mrAll for replacing all. The
  // button box's accepted signal is not connected, so the dialog closes through these handlers.
  connect(go, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(mrOK); });
  if (AReplace) {
    QPushButton* all = buttons->addButton(tr("Replace all"), QDialogButtonBox::AcceptRole);
    all->setObjectName("btnReplaceAll");
    connect(all, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(mrAll); });
  }
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  const int result = DialogService().ExecDialog(dialog);
  // The focus goes back to the editor the dialog searched.
  FView->setFocus();
  // On cancel the shared search stays as it was, because the fields were filled from a copy.
  if (result != mrOK && result != mrAll) return;
  search.Text = text->text();
  search.Replacement = replacement->text();
  search.MatchCase = matchCase->isChecked();
  search.WholeWord = wholeWord->isChecked();
  SharedSearch() = search;
  if (AReplace) Replace(search, result == mrAll);
  else Find(search);
}

void TCodeEditor::SetWordWrap(bool AWrap) { FView->setWrapMode(AWrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone); }

// With no selection the text goes in at the cursor; a selection is replaced by it.
void TCodeEditor::InsertText(const QString& AText) { FView->replaceSelectedText(AText); }

void TCodeEditor::Undo() { FView->undo(); }
void TCodeEditor::Redo() { FView->redo(); }
void TCodeEditor::Copy() { FView->copy(); }
void TCodeEditor::Cut() { FView->cut(); }
void TCodeEditor::Paste() { FView->paste(); }
void TCodeEditor::SelectAll() { FView->selectAll(); }
bool TCodeEditor::CanUndo() const { return FView->isUndoAvailable(); }
bool TCodeEditor::CanRedo() const { return FView->isRedoAvailable(); }
bool TCodeEditor::HasSelectedText() const { return FView->hasSelectedText(); }
QString TCodeEditor::SelectedText() const { return FView->selectedText(); }

namespace {

// The word before the cursor: its letters, digits and "_" (the left part), after any "{" typed.
struct TWordBefore {
  QString LeftPart;
  int Start = 0;  // the column the word and its braces start at
};

TWordBefore WordBefore(const QString& ALine, int AColumn) {
  TWordBefore W;
  // The column is limited to the line's length, so the loops cannot read behind its end.
  int I = qMin(AColumn, int(ALine.size()));
  const int End = I;
  while (I > 0 && (ALine[I - 1].isLetterOrNumber() || ALine[I - 1] == QLatin1Char('_'))) --I;
  W.LeftPart = ALine.mid(I, End - I);
  while (I > 0 && ALine[I - 1] == QLatin1Char('{')) --I;
  // In "x {{ab" with the cursor at column 6 the left part is "ab" and Start is 2, in front of both
  // braces.
  W.Start = I;
  return W;
}

}  // namespace

QStringList TCodeEditor::RequestCompletion() {
  if (!FCompletion || isReadOnly()) return {};
  int line = 0, index = 0;
  FView->getCursorPosition(&line, &index);
  QStringList list;
  // The callback gets the word without its braces. If it returns false or leaves the list empty,
  // no list opens and the caller gets an empty result.
  if (!FCompletion(WordBefore(FView->text(line), index).LeftPart, list) || list.isEmpty()) return {};
  // A user list inserts nothing by itself; it only signals the choice, and AcceptCompletion()
  // changes the text.
  FView->showUserList(1, list);
  return list;
}

void TCodeEditor::AcceptCompletion(const QString& AEntry) {
  if (isReadOnly()) return;
  int line = 0, index = 0;
  FView->getCursorPosition(&line, &index);
  // The selection runs from the braces to the cursor, so the entry has to bring its own braces:
  // "{{abc}}" chosen after "x {{ab" gives "x {{abc}}". Letters to the right of the cursor stay.
  FView->setSelection(line, WordBefore(FView->text(line), index).Start, line, index);
  FView->replaceSelectedText(AEntry);
}
