#pragma once
// The filter editor: the fields of a table on the left, the filter (the text of a double-quoted
// string of the site's code) on the right; a field dragged into the filter is inserted as its
// name quoted for the project's database. The caller sets the table and the text, shows it
// modally and, on OK, takes the text back.
#include <QDialog>
#include <QString>
#include <memory>

#include "libs/ui/tformplacement.h"
#include "projectmodel/api/tzktable.h"

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class TAppState;

class TSQLBuilderForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSQLBuilderForm(TAppState& AState, QWidget* AParent = nullptr);
  // Edits an object's filter in the dialog; on OK stores the trimmed text, shows the note on
  // what a filter must be (when it is not empty) and answers true.
  static bool EditFilter(TAppState& AState, const TZKTable& ATable, QWidget* AParent);

  // The table whose fields are listed; set before the dialog is shown.
  QString FTableName;

  QTreeWidget* tlWhereFlds() const { return FFields; }
  QPlainTextEdit* mmWhere() const { return FWhere; }
  QLabel* lbNote() const { return FNote; }

  // Fills the field tree (FormShow): the table as the root, its available fields below.
  void FormShow();
  // A field dropped on the filter at character APos; -1 (no position under the mouse)
  // replaces the whole filter. The root (the table) inserts nothing.
  void DropField(const QString& AFieldName, int APos);

  // What a dropped field inserts: its name between the database's quotes (a closing quote
  // inside doubled); at the very start of the filter it is made a string literal of the
  // site's language (C#: inner double quotes escaped by a backslash; else doubled).
  static QString DroppedText(const QString& AFieldName, const QString& AQuoteStart, const QString& AQuoteEnd,
                             bool AAtStart, const QString& ALanguage);

 protected:
  void showEvent(QShowEvent* AEvent) override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void done(int AResult) override;

 private:
  TAppState& FState;
  QTreeWidget* FFields;
  QPlainTextEdit* FWhere;
  QLabel* FNote;
  // The window keeps its place under "FilterEditorForm".
  std::unique_ptr<TFormPlacement> FPlacement;
};
