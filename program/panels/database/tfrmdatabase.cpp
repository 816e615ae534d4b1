/*
 * Runs the connection dialog for a linked database: a null Db means a new one is added to the
 * project, otherwise the one in Db is changed. The fields belong to a TDatabaseTab in dialog mode,
 * and loading, checking and reading them is forwarded to it. OK runs DlgBtnsClickOk, which checks,
 * saves and shows errors. It sets FStayOpen to keep the dialog open, and done refuses to close as
 * well while the component holds an error text.
 */
#include "program/panels/database/tfrmdatabase.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "program/core/tappstate.h"
#include "program/panels/database/tdatabasetab.h"
#include "libs/ui/tcursorguard.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"

TfrmDatabase::TfrmDatabase(TAppState& AState, const QStringList& ATypes, QWidget* AParent)
    : QDialog(AParent), FState(AState) {
  setObjectName("frmDatabase");
  setWindowTitle(tr("Database Connection"));
  auto* layout = new QVBoxLayout(this);
  FFields = new TDatabaseTab(AState, this, true);
  layout->addWidget(FFields);
  DlgBtns = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  DlgBtns->setObjectName("DlgBtns");
  OkButton()->setText(tr("Connect"));
  layout->addWidget(DlgBtns);
  FFields->cbDbType->addItems(ATypes);
  FFields->cbDbType->setCurrentIndex(ATypes.isEmpty() ? -1 : 0);
  connect(DlgBtns, &QDialogButtonBox::accepted, this, [this] {
    FStayOpen = false;
    RunHandler([this] { DlgBtnsClickOk(); });
    if (!FStayOpen) accept();
  });
  connect(DlgBtns, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QPushButton* TfrmDatabase::OkButton() const { return DlgBtns->button(QDialogButtonBox::Ok); }

void TfrmDatabase::SetConnectionInfo(const TZKLinkDatabase& ADb) {
  Db = ADb;
  if (ADb) FFields->LoadFields(TStoredConnection::Of(ADb));
  // A null link loads nothing and keeps the first type. If loading leaves no type selected, the
  // first is taken too, so cbDbTypeChange has a type to show unless the list is empty.
  if (FFields->cbDbType->currentIndex() < 0 && FFields->cbDbType->count() > 0) FFields->cbDbType->setCurrentIndex(0);
  FFields->cbDbTypeChange();
}

TConnectionInfo TfrmDatabase::GetConnectionInfo() const { return FFields->ConnectionInfoFromUI(); }
bool TfrmDatabase::ValidateConnection(bool ACheckDb) { return FFields->CheckConnectionInfo(ACheckDb); }
QString TfrmDatabase::GetDialogDbName() const { return FFields->DatabaseNameFromUI(); }
QString TfrmDatabase::GetDialogConnStr(bool ADbName) const { return FFields->GetConnStr(ADbName); }

bool TfrmDatabase::SaveLinkDatabase() {
  TCursorGuard cursor;
  OkButton()->setEnabled(false);
  // The destructor enables the button again, so it comes back after a thrown error as well as
  // after a return.
  struct TRestore {
    QPushButton* Button;
    ~TRestore() { Button->setEnabled(true); }
  } restore{OkButton()};
  TConnectionInfo info = GetConnectionInfo();
  const TZK& model = FState.Model();
  bool result;
  if (Db) {
    info.dbID = Db.Id();
    model.UpdateLinkDatabase(info.dbID, info.Values());
    result = model.LastError().isEmpty();
  } else {
    info.dbID = model.AddLinkDatabase(info.Values());
    result = model.LastError().isEmpty() && !info.dbID.isEmpty();
    // Db now refers to the stored link, so the caller can select it, and a further save would
    // update it instead of adding a second one.
    if (result) Db = FState.Project.LinkDatabases().ItemById(info.dbID);
  }
  if (result) FFields->Remember(info);
  return result;
}

void TfrmDatabase::DlgBtnsClickOk() {
  if (!ValidateConnection(true)) {
    FStayOpen = true;
    return;
  }
  if (GetDialogDbName().isEmpty()) return;
  try {
    if (!SaveLinkDatabase()) FStayOpen = true;
    const QString error = FState.Model().LastError();
    if (!error.isEmpty()) throw ECorvaneError(error);
  } catch (const std::exception& e) {
    ErrorBox(ExceptionText(e));
  }
}

void TfrmDatabase::done(int AResult) {
  // Closing with OK needs the component's error text to be empty.
  if (AResult == QDialog::Accepted && !FState.Model().LastError().isEmpty()) return;
  QDialog::done(AResult);
}
