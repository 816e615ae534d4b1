/*
 * Shows the project's login settings and writes each edit straight back to the project.
 * TabSecurityShow copies the project into the controls under FLoading, and the handlers wrapped by
 * Writes do nothing while that flag is set. SecurityBoxClick turns the two check boxes into one
 * security type, and UpdateUserLevelButton decides whether Advanced can be pressed.
 * AdvancedCommand checks the stored settings, runs the dialog and then looks at the sender
 * address. The content is made late, so the methods that may run first call Made before they touch
 * a control.
 */
#include "program/panels/security/tsecuritytab.h"

#include <QLabel>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "libs/ui/tdialogservice.h"
#include "libs/ui/tmadeonuse.h"
#include "program/core/loadedobjects.h"
#include "program/core/tappstate.h"
#include "program/panels/security/tfrmadvsecu.h"

namespace {

// A combo that refills its list each time it opens.
class TPopupCombo : public QComboBox {
 public:
  std::function<void()> OnPopup;
  using QComboBox::QComboBox;
  // The refill comes before the base call, so the list that opens already holds the new items.
  void showPopup() override {
    if (OnPopup) OnPopup();
    QComboBox::showPopup();
  }
};

// Replaces the list and keeps the text. Clearing and filling change the current text on the way,
// so it is saved first and put back last; in an editable combo it survives even when the new list
// lacks it. Without the blocker the passing empty text would reach the handlers and clear the
// stored table or field.
void SetItems(QComboBox* ACombo, const QStringList& AItems) {
  const QString Text = ACombo->currentText();
  const QSignalBlocker B(ACombo);
  ACombo->clear();
  ACombo->addItems(AItems);
  ACombo->setCurrentText(Text);
}

void Focus(QWidget* AWidget) {
  if (AWidget->isVisible() && AWidget->isEnabled()) AWidget->setFocus();
}

}  // namespace

// Just the layout is made here; MakeContent adds its page to it later through layout().
TSecurityTab::TSecurityTab(TAppState& AState, QWidget* AParent) : TMadeOnUse(AParent), FState(AState) {
  setObjectName("tabSecurity");
  (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
}

void TSecurityTab::MakeContent() {
  // The controls lie on one plain widget that fills the tab.
  auto* page = new QWidget(this);
  layout()->addWidget(page);
  chkSecuHardCode = new QCheckBox(tr("Administrator Login (Hard-coded)"), page);
  EditSecuUserName = new QLineEdit(page);
  EditSecuPwd = new QLineEdit(page);
  EditSecuPwd->setEchoMode(QLineEdit::Password);
  chkSecuUseTbl = new QCheckBox(tr("Use Existing Table"), page);
  // The combos are editable so that a stored name shows before any list is filled: setCurrentText
  // on a fixed list would ignore a name that is not among its items.
  const auto Combo = [page](const char* AName, std::function<void()> APopup) {
    auto* C = new TPopupCombo(page);
    C->setObjectName(AName);
    C->setEditable(true);
    C->OnPopup = std::move(APopup);
    return C;
  };
  cbSecuTbl = Combo("cbSecuTbl", [this] { FillTables(); });
  cbSecuUserNameField = Combo("cbSecuUserNameField", [this] { FillFields(cbSecuUserNameField); });
  cbSecuPasswordField = Combo("cbSecuPasswordField", [this] { FillFields(cbSecuPasswordField); });
  btnUserLevel = new QPushButton(tr("&Advanced"), page);
  chkAutoLogin = new QCheckBox(tr("Remember me (Auto-login)"), page);
  chkSecuHardCode->setObjectName("chkSecuHardCode");
  EditSecuUserName->setObjectName("EditSecuUserName");
  EditSecuPwd->setObjectName("EditSecuPwd");
  chkSecuUseTbl->setObjectName("chkSecuUseTbl");
  btnUserLevel->setObjectName("btnUserLevel");
  chkAutoLogin->setObjectName("chkAutoLogin");

  auto* Admin = new QFormLayout;
  Admin->addRow(tr("User Name "), EditSecuUserName);
  Admin->addRow(tr("Password "), EditSecuPwd);
  auto* Table = new QFormLayout;
  Table->addRow(tr("Table"), cbSecuTbl);
  Table->addRow(tr("User Name Field "), cbSecuUserNameField);
  Table->addRow(tr("Password Field "), cbSecuPasswordField);
  // The user table is one of the database's own: nothing here makes it (Advanced's Create
  // tables makes the two user-level tables only).
  lbSecuTblNote = new QLabel(
      tr("The user (login) table must exist in the database: create it with the database's own tools, for example "
         "CREATE TABLE users (id INTEGER PRIMARY KEY, username VARCHAR(50) NOT NULL UNIQUE, password VARCHAR(255) "
         "NOT NULL, email VARCHAR(100), user_level INTEGER), then synchronize (Tools > Synchronize) and choose it "
         "here with its user name and password fields. (Advanced's Create tables makes only the two tables of "
         "dynamic user levels, and not in an SQLite database.)"),
      page);
  lbSecuTblNote->setObjectName("lbSecuTblNote");
  lbSecuTblNote->setWordWrap(true);
  lbSecuTblNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* L = new QVBoxLayout(page);
  L->addWidget(chkSecuHardCode);
  L->addLayout(Admin);
  L->addWidget(chkSecuUseTbl);
  L->addWidget(lbSecuTblNote);
  L->addLayout(Table);
  L->addWidget(btnUserLevel, 0, Qt::AlignLeft);
  L->addWidget(chkAutoLogin);
  L->addStretch();

  // Wraps a handler so that it accepts whatever arguments its signal carries and runs when no load
  // is under way and a project is open.
  const auto Writes = [this](auto AWrite) {
    return [this, AWrite](auto&&...) {
      if (!FLoading && FState.Project) AWrite();
    };
  };
  connect(chkSecuHardCode, &QCheckBox::toggled, this, Writes([this] { SecurityBoxClick(); }));
  connect(chkSecuUseTbl, &QCheckBox::toggled, this, Writes([this] { SecurityBoxClick(); }));
  connect(EditSecuUserName, &QLineEdit::textChanged, this, Writes([this] {
    FState.Project.SetAdminLogin(EditSecuUserName->text());
    UpdateUserLevelButton();
  }));
  connect(EditSecuPwd, &QLineEdit::textChanged, this, Writes([this] {
    FState.Project.SetAdminPassword(EditSecuPwd->text());
    UpdateUserLevelButton();
  }));
  connect(cbSecuTbl, &QComboBox::currentTextChanged, this, Writes([this] {
    // Another user table: its fields are chosen again.
    if (cbSecuTbl->currentText() != FState.Project.SecurityTable()) {
      // The blockers stop the two combos' own handlers, so the stored field names are cleared by
      // the explicit calls below. When the text equals the stored table, nothing is cleared.
      for (QComboBox* C : {cbSecuUserNameField, cbSecuPasswordField}) {
        const QSignalBlocker B(C);
        C->clear();
        C->setCurrentText(QString());
      }
      FState.Project.SetLoginNameField(QString());
      FState.Project.SetLoginPasswordField(QString());
      FState.Project.SetSecurityTable(cbSecuTbl->currentText());
    }
    UpdateUserLevelButton();
  }));
  connect(cbSecuUserNameField, &QComboBox::currentTextChanged, this, Writes([this] {
    FState.Project.SetLoginNameField(cbSecuUserNameField->currentText());
    UpdateUserLevelButton();
  }));
  connect(cbSecuPasswordField, &QComboBox::currentTextChanged, this, Writes([this] {
    FState.Project.SetLoginPasswordField(cbSecuPasswordField->currentText());
    UpdateUserLevelButton();
  }));
  connect(chkAutoLogin, &QCheckBox::toggled, this, Writes([this] { FState.Project.SetAutoLogin(chkAutoLogin->isChecked()); }));
  connect(btnUserLevel, &QPushButton::clicked, this, [this] { AdvancedCommand(); });
  ShowMadeContent(this, {page});
}

void TSecurityTab::showEvent(QShowEvent* AEvent) {
  TMadeOnUse::showEvent(AEvent);
  TabSecurityShow();
}

// FLoading holds the handlers back until all controls agree with the project. On a fresh tab with
// "Both" stored, ticking the first box would otherwise write "Hard Code" before the second is
// ticked.
void TSecurityTab::TabSecurityShow() {
  Made();
  if (!FState.Project) return;
  FLoading = true;
  const QString Type = FState.Project.SecurityType();
  chkSecuHardCode->setChecked(Type == "Hard Code" || Type == "Both");
  chkSecuUseTbl->setChecked(Type == "Use Table" || Type == "Both");
  EditSecuUserName->setText(FState.Project.AdminLogin());
  EditSecuPwd->setText(FState.Project.AdminPassword());
  cbSecuTbl->setCurrentText(FState.Project.SecurityTable());
  cbSecuUserNameField->setCurrentText(FState.Project.LoginNameField());
  cbSecuPasswordField->setCurrentText(FState.Project.LoginPasswordField());
  chkAutoLogin->setChecked(FState.Project.AutoLogin());
  FLoading = false;
  // Called directly, since the handlers were silent during the load: it sets the enabled states of
  // the button and of the auto-login box.
  SecurityBoxClick();
}

// Derives the type from both boxes: both ticked give "Both", the first alone "Hard Code", the
// second alone "Use Table", neither "None". TabSecurityShow reads the same words back, so the two
// must stay in step.
void TSecurityTab::SecurityBoxClick() {
  UpdateUserLevelButton();
  const bool Hard = chkSecuHardCode->isChecked(), Table = chkSecuUseTbl->isChecked();
  const QString Type = Hard && Table ? "Both" : Hard ? "Hard Code" : Table ? "Use Table" : "None";
  // A load ends here too, and the comparison keeps it from writing a type that has not changed.
  if (FState.Project.SecurityType() != Type) FState.Project.SetSecurityType(Type);
  chkAutoLogin->setEnabled(Hard || Table);
}

// One complete way to log in is enough: the table with both of its fields, or the administrator
// with both name and password. The test reads the controls and not the project.
void TSecurityTab::UpdateUserLevelButton() {
  Made();
  const bool Table = chkSecuUseTbl->isChecked() && !cbSecuTbl->currentText().isEmpty() &&
                     !cbSecuUserNameField->currentText().isEmpty() && !cbSecuPasswordField->currentText().isEmpty();
  const bool Admin = chkSecuHardCode->isChecked() && !EditSecuUserName->text().isEmpty() && !EditSecuPwd->text().isEmpty();
  btnUserLevel->setEnabled(Table || Admin);
}

// These checks read the project and ask for the table and both fields, whereas an administrator
// login alone is enough to enable the button.
bool TSecurityTab::btnUserLevelClick() {
  Made();
  const auto Refuse = [](const QString& AText, QWidget* AFocus) {
    DialogService().MessageDlg(AText, mtInformation, mbOK);
    if (AFocus) Focus(AFocus);
    return false;
  };
  if (FState.Model().DatabaseCount() < 1) return Refuse(tr("Please select a database first."), nullptr);
  if (FState.Project.SecurityTable().isEmpty()) return Refuse(tr("Please select the User Table first."), cbSecuTbl);
  if (FState.Project.LoginNameField().isEmpty()) return Refuse(tr("Please select the Login Name Field first."), cbSecuUserNameField);
  if (FState.Project.LoginPasswordField().isEmpty())
    return Refuse(tr("Please select the Password Field first."), cbSecuPasswordField);
  return true;
}

void TSecurityTab::AdvancedCommand() {
  if (!btnUserLevelClick()) return;
  {
    // The inner block ends the dialog's life before the sender address is checked, and the
    // settings read below include what the dialog changed in the project.
    TfrmAdvSecu Dialog(FState, this);
    Dialog.Execute();
  }
  // Whatever the dialog's outcome: mail the site sends needs a sender.
  const TZKProject& P = FState.Project;
  if ((P.RegPageEmail() || P.ChgPwdEmail() || P.PwdRecoveryPage()) && P.FromEmail().trimmed().isEmpty()) {
    if (FocusControl) FocusControl(TFocusTarget::FromEmail);
    WarningBox(tr("Please enter sender email address."));
  }
}

void TSecurityTab::FillTables() {
  // The leading empty item lets the user go back to no table.
  SetItems(cbSecuTbl, QStringList{QString()} + LoadedTables(FState, false));
}

void TSecurityTab::FillFields(QComboBox* ACombo) {
  // Without a table there are no fields to fetch, so the list stays as it is.
  if (cbSecuTbl->currentText().isEmpty()) return;
  QStringList Fields;
  FState.Current.GetFld(cbSecuTbl->currentText(), Fields, [](const TFieldFacts&, const TFieldFacts*) { return true; });
  SetItems(ACombo, Fields);
}
