#pragma once
// The report wizard: the table a summary report reads, its name, the fields it shows, up to six
// grouping levels and six sort fields, the summary values per field and four display options.
// It never writes the project: its caller fills the values (TRptWizValues), runs Execute and
// writes them back. It is also the sort editor of any object (sort-only mode).
#include <QDialog>
#include <functional>

#include "program/core/treportsettings.h"
#include "program/dialogs/tfielddraglist.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class TAppState;

class TfrmRptWiz : public QDialog, public TRptWizValues {
  Q_OBJECT
 public:
  enum TPage { pgGeneral, pgGrouping, pgSort, pgSummary };
  explicit TfrmRptWiz(TAppState& AState, QWidget* AParent = nullptr);

  // Shows the dialog; on OK the open page's inputs are stored and it answers true.
  bool Execute();
  // The lists as comma text (writing clears the list first).
  QString GroupFieldsText() const;
  QString SortFieldsText() const;
  QString SummaryFieldsText() const;
  void SetGroupFieldsText(const QString& AText);
  void SetSortFieldsText(const QString& AText);
  void SetSummaryFieldsText(const QString& AText);
  void SetSortOnly(bool AOn);
  void SetGroupLevelOnly(bool AOn);

  // The sort editor of an object (its sort cell): on OK its sort fields are written and
  // AClause (when given) takes the object's sort clause for the cell.
  static bool EditTableSort(TAppState& AState, const TZKTable& ATable, QWidget* AParent, QString* AClause = nullptr);

  // Page switches store the page left and load the page shown, as a click on a tab does.
  void ShowPage(TPage APage);
  // The table box's choice (by its item text).
  void ChooseTable(const QString& AItemText);
  // ">" "<" ">>" "<<".
  void MoveSelected(bool AToSelected);
  void MoveAll(bool AToSelected);
  // The twelve field boxes' items when a list drops down.
  QStringList FreeFieldItems() const;

  QTabWidget* pcWizard;
  QLineEdit* edName;
  QComboBox* cbTable;
  TFieldDragList* lbAvailable;
  TFieldDragList* lbSelected;
  QPushButton *btnAdd, *btnRemove, *btnAddAll, *btnRemoveAll;
  QLabel* lbGroupLevels;
  QComboBox* cbGroup[6];
  QPushButton* btnGroupOrder[6];
  QCheckBox* chkGroupSummary[6];
  QComboBox* cbSort[6];
  QPushButton* btnSortOrder[6];
  QTableWidget* grdSummary;
  QRadioButton* rbDetailSummary;
  QRadioButton* rbSummaryOnly;
  QCheckBox* chkGrandSummary;
  QCheckBox* chkPageSummary;
  QCheckBox* chkSummaryView;
  QPushButton* btnHelp;

  void done(int AResult) override;

 protected:
  // Ctrl+Up and Ctrl+Down move the focused field of the available list.
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void StorePage(int APage);
  void LoadPage(int APage);
  void LoadGeneral();
  void LoadGrouping();
  void LoadSort();
  void LoadSummary();
  void StoreSummaryGrid();
  void UpdateButtons();
  void UpdateCaption();
  // A refused close: the General page, the warning (or error), the focus.
  void Refuse(const QString& AMessage, bool AError, QWidget* AFocus);
  TAppState& S;
  bool FSortOnly = false;
  bool FGroupLevelOnly = false;
  int FPage = -1;
  bool FLoading = false;
  QString FStartName;
};
