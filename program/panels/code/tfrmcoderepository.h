#pragma once
// The code repository: a modeless window beside the main window listing the base folder's code
// snippets that fit the kind of the leaf selected in the code tree (server code, JavaScript or
// a template), grouped by type, and handing the chosen one to the Code tab.
#include <QWidget>
#include <functional>

#include "libs/descriptors/descriptorroutines.h"
#include "libs/ui/tformplacement.h"

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

class TfrmCodeRepository : public QWidget {
  Q_OBJECT
 public:
  TfrmCodeRepository(const QString& ABaseFolder, QWidget* AParent = nullptr);

  // 0 server code, 1 JavaScript, 2 template; a change refills the list.
  int CodeType() const { return FCodeType; }
  void SetCodeType(int AType);
  // Sets the kind and refills the list (the window is first shown).
  void Open(int AType);
  // Refills the list from the snippet files.
  void LoadCode();
  // The snippet of the focused row; null without one.
  const TCodeSnippet* Current() const;
  // Runs AddToEditor with the focused row's snippet (the OK button and a double click).
  void AddToEditorClick();

  // What Add to Editor does with a snippet (the Code tab inserts it).
  std::function<void(const TCodeSnippet&)> AddToEditor;

  QTreeWidget* grdExt;
  QTabWidget* pcCode;
  QPlainTextEdit* memDescription;
  QPlainTextEdit* memCode;
  QPlainTextEdit* memGlobalCode;
  QPushButton* btnAdd;
  QPushButton* btnClose;

 protected:
  // Closing keeps the window's size and position for the next time it opens.
  void closeEvent(QCloseEvent* AEvent) override;

 private:
  void FocusChanged();
  TFormPlacement FPlacement{this, QStringLiteral("CodeRepositoryForm")};
  QString FBaseFolder;
  int FCodeType = 0;
  QList<TCodeSnippet> FSnippets;
};
