#pragma once
// The small modal picker: several items checked in a check list, or one line chosen from a
// plain list. Callers fill the controls, run Execute and read the checks or the selection.
#include <QDialog>

class QListWidget;
class QMenu;
class QPushButton;
class QStackedWidget;
class QWidget;

class TfrmCheckList : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmCheckList(QWidget* AParent = nullptr);
  ~TfrmCheckList() override;

  // Shows the dialog modally; true when it closed with OK.
  bool Execute();

  // Check-list items: answers the new item's index. The picture is a number of the
  // program's image list (ui/ticontable); -1 means none.
  int AddItem(const QString& ACaption, bool AChecked, int AImageIndex = -1, bool AEnabled = true);
  // A group heading (bold, highlight colour, not checkable).
  int AddHeading(const QString& ACaption);
  int Count() const;
  bool Checked(int AIndex) const;
  void SetChecked(int AIndex, bool AChecked);
  int IndexOf(const QString& ACaption) const;  // -1 when absent
  QString Caption(int AIndex) const;
  void SetAllChecked(bool AChecked);           // headings and disabled items stay as they are

  // Shows the plain list instead of the check list.
  void ShowList();
  // The selected line of the plain list, -1 when none.
  int SelectedLine() const;

  QStackedWidget* PageControl = nullptr;
  QWidget* tsCheckList = nullptr;
  QWidget* tsList = nullptr;
  QListWidget* ItemList = nullptr;
  QListWidget* ItemList2 = nullptr;
  QMenu* CheckListPopupMenu = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* AEvent) override;
};

// The picker the Select All / Unselect All commands act on, while a caller holds one.
extern TfrmCheckList* frmCheckList;
