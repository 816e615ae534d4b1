#pragma once
// The Advanced Security dialog: the tree of user levels (Anonymous, Administrator, Default and
// the project's own) with the permission grid of the eight rights per object, and the user
// login options. The levels and permissions are edited in a TAdvancedSecurity filled from
// every object at once; OK (after the closing checks) stores them and the options, Cancel
// nothing.
#include <QDialog>
#include <QMap>
#include <functional>

#include "program/core/tadvancedsecurity.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolBar;
class QToolButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TAppState;
class TfrmUserLevel;

class TfrmAdvSecu : public QDialog {
  Q_OBJECT
 public:
  TfrmAdvSecu(TAppState& AState, QWidget* AParent = nullptr);
  ~TfrmAdvSecu() override;

  // Fills the dialog from the project and runs it; false (and nothing written) on Cancel or
  // when a stored permission text is damaged, which an error box names.
  bool Execute();
  // Fills the dialog from the project (false after the error box); Store writes it back.
  bool Load();
  void Store();

  // The columns of the permission grid, from 1 on (0 is the object), with their bits.
  static const QList<QPair<QString, int>>& Columns();

  // The selected level's cell of an object: toggled as a click toggles it (with the user
  // table's warning for a grant); false when nothing changed.
  bool ToggleCell(int ARow, int AColumn);
  // "Select all" and "Unselect all" of a column for the selected level.
  bool SetColumn(int AColumn, bool AOn);
  // The level commands on the selected level; the editor is the program's one instance.
  void AddLevel();
  void CopyLevel();
  void EditLevel();
  void DeleteLevel();
  bool SelectLevel(const QString& ALevel);
  // A level dropped onto another (Default or an own level) moves in front of it.
  bool DropLevel(const QString& ALevel, const QString& AOnto);
  QString CurrentLevel() const;
  // The bar combo of the user ID fields that needs attention after its message, or none: a
  // parent user ID field without a user ID field, or the two of different kinds (text or
  // number), which warns until the warning is switched off.
  QComboBox* CheckParentUserIDField();
  // "&Migrate": the static levels and permissions as they stand in the dialog, copied into the
  // tables the dynamic page names (after a confirmation; never into a linked table); false
  // when nothing was written.
  bool btnMigrateClick();
  // "&Create tables": the two tables and the fixed levels' rows from the template's
  // definitions (the names as the user edits them, every one quoted), then the project re-reads
  // the database and the dynamic page names the new tables; false when nothing was made.
  bool btnCreateTablesClick();
  // Re-reads the database after the tables are made (by default the component's own
  // synchronisation, linked databases left out).
  std::function<bool()> Synchronize;
  // The dynamic page's combos in the order of their checks, with their project settings.
  QList<QComboBox*> DynamicCombos() const;
  // The first closing check of the login options that refuses (empty: none), the question
  // about the e-mail field of the registration page left unasked.
  QString LoginOptionsProblem() const;
  // The registration page's fields picked from the user table's: their marks are written at
  // once, whatever the dialog's outcome.
  void edFieldsEditPropertiesButtonClick();
  // The objects that get a permission setup page, picked from every loaded object by kind;
  // written at once, whatever the dialog's outcome.
  void cbTableNameFldButtonClick();
  void done(int AResult) override;

  // The login option rows by their names (chkMd5, edMaxLoginRetry, cbEmailField, ...).
  QCheckBox* SwitchRow(const QString& AName) const;
  QLineEdit* NumberRow(const QString& AName) const;
  QComboBox* FieldRow(const QString& AName) const;
  // "Fields" of the registration page: the names of the user table's fields marked for it.
  QLineEdit* edFields;

  TAdvancedSecurity Levels;
  QTreeWidget* TreeView1;
  // The pages the tree shows (their tabs hidden); the user levels' static and dynamic pages.
  QTabWidget *PageControl, *pcUserLevels;
  // The page and caption of the selected node.
  void ShowNodePage();
  QTableWidget* TableGrid;
  // Per table, view and report: its user ID field and "Allow View All".
  QTableWidget* UserIDGrid;
  QToolButton *BarBtnUserLevelAdd, *BarBtnUserLevelDelete, *BarBtnUserLevelEdit, *BarBtnUserLevelCopy;
  // "Sort ascending" and "Sort descending": the tree's top-level nodes by their text, ignoring
  // case (the levels keep their order).
  QToolButton *dxBarBtnSortAsc, *dxBarBtnSortDesc;
  // "User Level" above the permission grid, "User ID Field" above the User ID grid, "User Level 2"
  // with the user level field above the static and dynamic level pages.
  QToolBar *barUserLevel, *barUserIDField, *barUserLevel2;
  void SortAscending();
  void SortDescending();
  // The tree's menu: "&Add user level", "&Delete user level", "&Edit user level", "&Copy user
  // level", the last three only on an own level.
  QMenu* PopupMenu1;
  TfrmUserLevel* UserLevelEditor;
  QComboBox *dxBarCbUserIDField, *dxBarCbParentUserIDField, *dxBarCbUserLevelField;
  QCheckBox* chkUseDynamicUserLevel;
  QComboBox *cbUserLevelTable, *cbUserLevelIDFld, *cbUserLevelNameFld, *cbUserLevelPrivTable, *cbTableNameFld, *cbUserLevelFld,
      *cbUserLevelPrivFld;
  QPushButton *btnCreateTables, *btnMigrate;

 private:
  // Set once the dialog is filled: from then on a parent user ID field is checked as it is chosen.
  bool FShowing = false;
  void BuildTree(const QString& ASelect);
  QWidget* BuildLoginOptions();
  QWidget* BuildDynamicLevels();
  void UpdateDynamic();
  QStringList ObjectsByKind() const;
  void FillUserIDGrid();
  void StoreUserIDGrid();
  void LoadLoginOptions();
  void StoreLoginOptions();
  void FillGrid();
  void UpdateButtons();
  // Whether a user level field is chosen: without one, Add and every level but Anonymous are
  // disabled.
  bool HasLevelField() const;
  void UpdateLevelNodes();
  void SortTree(Qt::SortOrder AOrder);
  bool FSorted = false;
  Qt::SortOrder FSort = Qt::AscendingOrder;
  // A refusal of the login options' closing checks: its text and the row to focus (none for a
  // question answered Cancel, which refuses without a message).
  struct TLoginRefusal {
    QString Text;
    QWidget* Row = nullptr;
    bool Cancelled = false;
  };
  // AAsk: whether the question about the registration page's e-mail field is asked (else it
  // counts as answered No).
  TLoginRefusal CheckLoginOptions(bool AAsk) const;
  void SelectTopNode(const QString& AText);
  void Renamed(QTreeWidgetItem* AItem);
  bool Grants(const QStringList& AObjects, const QString& ALevel);
  QTreeWidgetItem* LevelsNode() const;
  bool RunEditor(QString& AName, int& APermit, const QStringList& ANames);
  TAppState& FState;
  bool FFilling = false;
  // The user table's field types, by name, for the parent user ID check.
  QMap<QString, int> FFieldTypes;
};
