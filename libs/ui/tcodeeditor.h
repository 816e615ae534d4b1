#pragma once
// The program's one syntax editor: a QScintilla view behind a small interface, so callers
// and their headers never see the editor component. It knows the languages the program edits
// (a scheme per language), loads and hands back plain text, keeps a modified flag, can be
// read-only, shows line numbers in a gutter or none, and lets the Tab key insert a tab or
// move the focus on. The text API has QPlainTextEdit's names, so the editor stands in for one.
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class TCodeEditorView;

// A search in a code editor: what to find, what replaces it, and how the text must match.
struct TCodeSearch {
  QString Text;
  QString Replacement;
  bool MatchCase = false;
  bool WholeWord = false;
};

// clMySQL is SQL as MySQL writes it: back-quoted identifiers and "#" line comments.
enum TCodeLanguage { clPlain, clSQL, clMySQL, clHTML, clCSS, clJavaScript, clCSharp };

class TCodeEditor : public QWidget {
  Q_OBJECT
 public:
  explicit TCodeEditor(QWidget* AParent = nullptr);
  ~TCodeEditor() override;

  TCodeLanguage Language() const { return FLanguage; }
  void SetLanguage(TCodeLanguage ALanguage);

  QString toPlainText() const;
  // Loads a text: the undo history goes and the editor counts as unmodified.
  void setPlainText(const QString& AText);
  // Replaces the whole text as an edit of the user's (undoable, marks the editor modified).
  void ReplaceText(const QString& AText);
  // Inserts a text at the cursor (over the selection) as an edit of the user's; the cursor
  // ends after it.
  void InsertText(const QString& AText);

  // Changed since the last load or SetModified(false).
  bool IsModified() const;
  void SetModified(bool AModified);

  bool isReadOnly() const;
  void setReadOnly(bool AReadOnly);

  // Line numbers in the left margin.
  bool GutterVisible() const { return FGutter; }
  void SetGutterVisible(bool AVisible);

  // True: Tab and Shift+Tab move the focus to the next or previous control; false (the
  // default): Tab inserts a tab character.
  bool TabLeavesEditor() const { return FTabLeaves; }
  void SetTabLeavesEditor(bool ALeaves);

  // The edit commands of the toolbar and popup menu, and whether each can run now.
  void Undo();
  void Redo();
  void Copy();
  void Cut();
  void Paste();
  void SelectAll();
  bool CanUndo() const;
  bool CanRedo() const;
  bool HasSelectedText() const;
  QString SelectedText() const;

  // Completion the user forces (Ctrl+Space; no list ever pops up by itself): the source fills
  // the list for the left part of the word before the cursor and answers whether it handled
  // the request. The list keeps the source's order; picking an entry puts it in place of the
  // word (and of the braces typed before it).
  using TCompletionSource = std::function<bool(const QString& ALeftPart, QStringList& AList)>;
  void SetCompletionSource(TCompletionSource ASource) { FCompletion = std::move(ASource); }
  // What the completion key does: answers the entries offered (none when unhandled or empty).
  QStringList RequestCompletion();
  // What picking an entry of the list does.
  void AcceptCompletion(const QString& AEntry);

  // Long lines wrapped at the window's edge, or not at all (the default).
  void SetWordWrap(bool AWrap);

  // A fixed-pitch font for every style of the scheme (default: the system's fixed font at a
  // height of 13 pixels).
  QFont EditorFont() const;
  void SetEditorFont(const QFont& AFont);

  // The cursor's line and column (0-based; the column counts characters).
  int CursorLine() const;
  void SetCursorPosition(int ALine, int AColumn);
  int LineCount() const;

  // Line commands on the cursor's line; each is an edit (undoable, marks modified). Moving
  // keeps the cursor on the moved line; the first line does not move up, the last not down.
  void MoveLineUp();
  void MoveLineDown();
  void DeleteLine();

  // The scheme's style number of the character at AIndex of toPlainText() after the whole
  // text is coloured; 0 (the default style) for plain text or an index outside the text.
  int StyleAt(int AIndex) const;

  // Searching from the cursor on, going round at the end. Find selects the next match (false
  // when there is none); Replace replaces the next match (AAll: every match), answering how
  // many it replaced. FindNext repeats the editor's last search: after a find the next match,
  // after a replace the next replacement; before either it does nothing.
  bool Find(const TCodeSearch& ASearch);
  int Replace(const TCodeSearch& ASearch, bool AAll);
  bool FindNext();
  // The search dialogs (Ctrl+F, and Ctrl+R where the text may be changed; F3 finds next),
  // run through the dialog service. Every editor's dialogs start from the last search made
  // in any of them.
  void FindDialog();
  void ReplaceDialog();

 signals:
  // The text changed, by the user or by code.
  void textChanged();

 private:
  void ApplyFont();
  void UpdateGutter();
  void SearchDialog(bool AReplace);
  bool FindFirst(const TCodeSearch& ASearch, bool AWrap);
  enum { skNone, skFind, skReplace } FLastKind = skNone;
  TCodeSearch FLast;
  TCodeEditorView* FView;
  QFont FFont;
  TCodeLanguage FLanguage = clPlain;
  bool FGutter = true;
  bool FTabLeaves = false;
  TCompletionSource FCompletion;
};
