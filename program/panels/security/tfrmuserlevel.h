#pragma once
// The user-level editor: the name and default permissions of one static user level, opened by
// the Advanced Security dialog to add, copy and edit levels.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLineEdit;

class TfrmUserLevel : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmUserLevel(QWidget* AParent = nullptr);

  // On OK ADesc takes the name as typed (the caller trims it) and APermit the bits of the
  // checked boxes (a bit without a box, import, is dropped); else both stay as they were.
  bool Execute(QString& ADesc, int& APermit, bool ACheckExist);
  // The level names in use, checked against when ACheckExist is on.
  QStringList UserLevels;
  // Why a level name cannot be taken (empty: it can); also the in-place rename's check.
  static QString NameProblem(const QString& AName, const QStringList& AUserLevels, bool ACheckExist);

  QLineEdit* edDesc;
  QCheckBox *chkAdd, *chkDelete, *chkEdit, *chkList, *chkSearch, *chkView, *chkLookup;

  void done(int AResult) override;

 private:
  QList<QPair<QCheckBox*, int>> Boxes() const;
  bool FCheckExist = false;
};
