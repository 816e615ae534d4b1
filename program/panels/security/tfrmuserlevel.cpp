/*
 * Edits the name and default permission bits of one user level in a modal dialog. Execute fills
 * the controls, runs the dialog and writes the results back after an accepted close. Boxes pairs
 * each check box with its bit and serves both directions, while done keeps the dialog open as long
 * as the name has a problem.
 */
#include "program/panels/security/tfrmuserlevel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "libs/ui/tdialogservice.h"
#include "program/core/tadvancedsecurity.h"

TfrmUserLevel::TfrmUserLevel(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle(tr("User Level"));
  edDesc = new QLineEdit(this);
  edDesc->setObjectName("edDesc");
  auto* Group = new QGroupBox(tr("Default Permissions"), this);
  auto* G = new QVBoxLayout(Group);
  const auto Box = [&](const char* AName, const QString& ACaption) {
    auto* C = new QCheckBox(ACaption, Group);
    C->setObjectName(AName);
    G->addWidget(C);
    return C;
  };
  chkAdd = Box("chkAdd", tr("Add/Copy"));
  chkDelete = Box("chkDelete", tr("Delete"));
  chkEdit = Box("chkEdit", tr("Edit"));
  chkList = Box("chkList", tr("List"));
  chkSearch = Box("chkSearch", tr("Search"));
  chkView = Box("chkView", tr("View"));
  chkLookup = Box("chkLookup", tr("Lookup"));
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* Name = new QFormLayout;
  Name->addRow(tr("Name"), edDesc);
  auto* L = new QVBoxLayout(this);
  L->addLayout(Name);
  L->addWidget(Group);
  L->addWidget(Buttons);
}

QList<QPair<QCheckBox*, int>> TfrmUserLevel::Boxes() const {
  return {{chkAdd, urAdd},   {chkDelete, urDelete}, {chkEdit, urEdit},    {chkList, urList},
          {chkSearch, urSearch}, {chkView, urView}, {chkLookup, urLookup}};
}

// ACheckExist is stored because done needs it while ExecDialog is still running. UserLevels must
// be filled before this call if names in use are to be found.
bool TfrmUserLevel::Execute(QString& ADesc, int& APermit, bool ACheckExist) {
  FCheckExist = ACheckExist;
  edDesc->setText(ADesc);
  for (const auto& [Box, Bit] : Boxes()) Box->setChecked(APermit & Bit);
  setResult(Rejected);
  edDesc->setFocus();
  if (DialogService().ExecDialog(*this) != Accepted) return false;
  ADesc = edDesc->text();
  APermit = 0;
  for (const auto& [Box, Bit] : Boxes())
    if (Box->isChecked()) APermit |= Bit;
  return true;
}

QString TfrmUserLevel::NameProblem(const QString& AName, const QStringList& AUserLevels, bool ACheckExist) {
  return LevelNameProblem(AName, AUserLevels, ACheckExist);
}

// OK and Cancel both arrive here, since accept and reject call done with their result codes.
// Returning before the base call keeps the dialog open for a correction; a rejected close skips
// the check.
void TfrmUserLevel::done(int AResult) {
  if (AResult == Accepted) {
    const QString Problem = NameProblem(edDesc->text(), UserLevels, FCheckExist);
    if (!Problem.isEmpty()) {
      DialogService().MessageDlg(Problem, mtError, mbOK);
      edDesc->setFocus();
      return;
    }
  }
  QDialog::done(AResult);
}
