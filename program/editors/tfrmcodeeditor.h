#pragma once
// The code editor dialog: edits one text or one file in a syntax editor (a stylesheet in CSS,
// a tag template in HTML, client events in JavaScript) or, in the Scripts & Stylesheets mode,
// the project's two global lists of script and stylesheet entries, one entry per line. Each use
// creates the dialog, sets its language (and caption), runs it once and frees it. A Cancel
// discards every change.
#include <QDialog>
#include <QString>

class QTabWidget;
class TAppState;
class TCodeEditor;

enum TpsLanguage { psCSS, psVBScript, psPHP, psHTML, psJavaScript };

// The project's lists hold their entries joined by "|": the entries without the empty ones,
// and back from the editor's lines.
QStringList SplitEntryList(const QString& AList);
QString JoinEntryLines(const QString& AText);

class TfrmCodeEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCodeEditor(TAppState& AState, QWidget* AParent = nullptr);
  ~TfrmCodeEditor() override;

  // The caption and the Code page's syntax scheme.
  void SetLanguage(TpsLanguage ALanguage);
  // The Code page's text was changed since it was loaded.
  bool Modified() const;

  // Edits a file: false at once for a blank name; "File does not exist." and false for a
  // missing one; else true when closed with OK, and then a changed text is saved back to the
  // file. A file that cannot be read or written raises.
  bool EditFile(const QString& AFileName);
  // Edits a text: true when closed with OK, and then a changed text is in AString.
  bool EditString(QString& AString);
  // The Scripts & Stylesheets mode: the project's lists, stored back on OK where changed.
  bool EditScriptsAndStylesheets();

  QTabWidget* pcEditor;
  QWidget* tsCode;
  QWidget* tsScript;
  QWidget* tsStylesheet;
  TCodeEditor* smEditor;
  TCodeEditor* smScript;
  TCodeEditor* smStylesheet;

 private:
  // A page of one list: the editor with its Move up, Move down and Delete buttons.
  QWidget* ListPage(TCodeEditor* AEditor, const QString& AName);
  void SetPageVisible(QWidget* APage, bool AVisible);
  bool PageVisible(QWidget* APage) const;
  // Fills the visible list pages from the project, picks the first page and runs the
  // dialog modally; true on OK.
  bool Execute();
  TAppState& S;
};
