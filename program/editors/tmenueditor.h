#pragma once
// The menu editor command of the main window: the site menu's items copied into the menu
// table, the tree dialog run on it, and the table written back to the project on OK (with
// the anonymous bits of the tables the items point to).
#include <QHash>
#include <QString>
#include <functional>

#include "program/editors/tmenutable.h"
#include "projectmodel/api/tzkclient.h"

class QWidget;
class TAppState;

class TMenuEditor {
 public:
  explicit TMenuEditor(TAppState& AState);
  TAppState& State() const { return FState; }

  // The main window's menu table; its next id is the state's.
  TMenuTable tblMenu;

  // Runs the editor when the project has a database: false when it did not run or was
  // cancelled. AShowPropertyEditor opens the multi-language property editor on a property id.
  bool dxBarBtnMenuEditorClick(QWidget* AParent, const std::function<void(int)>& AShowPropertyEditor);
  // The project's items into the table; an item that points to a table of the project shows
  // that table's anonymous access, the others their own (as 8 or 0).
  void LoadMenuItems();
  // The component's menu into the table again, values as they are (after an import).
  void ReloadMenuItems();
  // The table into the project: items no longer in it removed (chart items stay while the
  // charts are not in the menu), the others updated or added, the tables' anonymous bits set.
  void SaveMenuItems();
  // The row's text as the editor shows it: an item of a project object or chart without a text
  // of its own (the site then shows the object's caption) shows that caption, else its name.
  QString ShownText(const TMenuRow& ARow) const;

 private:
  // The table of the project's database named AName (not made current); null when none.
  TZKTable TableNamed(const QString& AName) const;
  // The captions (else names) of the objects and charts by their lower-case menu URLs.
  void ReadObjectTexts();
  TAppState& FState;
  QHash<QString, QString> FObjectTexts;
};

// A row with the item's values as they are.
TMenuRow MenuRowOf(const TZKMenuItem& AItem);
