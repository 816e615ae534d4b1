// The Security tab: its settings written at once, and the checks of the Advanced command.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "program/panels/security/tsecuritytab.h"
#include "support/appfixture.h"

namespace {
using SecurityTabTest = TAppFixture;
}  // namespace

// The two boxes together encode one string in the project. Expectations read State->Project
// straight after each setter, with no apply or save call between, so the tab has to write through
// on every change.
TEST_F(SecurityTabTest, TheTwoBoxesWriteTheSecurityTypeAndEnableRememberMe) {
  OpenInComponent(ShopProject());
  TSecurityTab tab(*State, nullptr);
  tab.TabSecurityShow();
  struct Case {
    bool hard, table;
    const char* type;
  } cases[] = {{true, false, "Hard Code"}, {true, true, "Both"}, {false, true, "Use Table"}, {false, false, "None"}};
  // After the first row, each row flips just one box: hard only, then both, then table only, then
  // none. A change to either box alone must therefore recompute the type from both.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    tab.chkSecuHardCode->setChecked(c.hard);
    tab.chkSecuUseTbl->setChecked(c.table);
    EXPECT_EQ(State->Project.SecurityType(), c.type);
    EXPECT_EQ(tab.chkAutoLogin->isEnabled(), c.hard || c.table);
  }
  // The loop leaves both boxes off, which disables chkAutoLogin, so one is ticked again before the
  // login values are entered.
  tab.chkSecuHardCode->setChecked(true);
  tab.EditSecuUserName->setText("chief");
  tab.EditSecuPwd->setText("pw 1");
  tab.chkAutoLogin->setChecked(true);
  EXPECT_EQ(State->Project.AdminLogin(), "chief");
  EXPECT_EQ(State->Project.AdminPassword(), "pw 1");
  EXPECT_TRUE(State->Project.AutoLogin());
  EXPECT_EQ(tab.EditSecuPwd->echoMode(), QLineEdit::Password);

  // Shown again, the tab shows what the project holds.
  TSecurityTab again(*State, nullptr);
  // The second tab shares only State with the first, so what it shows must have been loaded from
  // the project.
  again.TabSecurityShow();
  EXPECT_TRUE(again.chkSecuHardCode->isChecked());
  EXPECT_FALSE(again.chkSecuUseTbl->isChecked());
  EXPECT_EQ(again.EditSecuUserName->text(), "chief");
  EXPECT_TRUE(again.btnUserLevel->isEnabled());
}

// The control pointers stay null after construction. Code that uses them must first show the tab
// or call TabSecurityShow, as the other tests do.
TEST_F(SecurityTabTest, ItsControlsAreMadeWhenTheTabIsFirstShown) {
  OpenInComponent(ShopProject());
  TSecurityTab tab(*State, nullptr);
  EXPECT_EQ(tab.chkSecuHardCode, nullptr);
  tab.resize(500, 400);
  tab.show();
  // ASSERT rather than EXPECT, because the lines below dereference the pointer.
  ASSERT_NE(tab.chkSecuHardCode, nullptr);
  EXPECT_TRUE(tab.chkSecuHardCode->isVisible());
  EXPECT_TRUE(tab.chkAutoLogin->isVisible());
  EXPECT_GT(tab.cbSecuTbl->width(), 100);  // laid out in the tab
}

// Nothing makes the user table: the tab says it must be the database's own, how to make one,
// and that Advanced's Create tables is not the way.
TEST_F(SecurityTabTest, TheTabSaysTheUserTableMustExistInTheDatabaseAndHowToMakeOne) {
  OpenInComponent(ShopProject());
  TSecurityTab tab(*State, nullptr);
  tab.resize(500, 400);
  tab.show();
  ASSERT_NE(tab.lbSecuTblNote, nullptr);
  EXPECT_TRUE(tab.lbSecuTblNote->isVisible());
  EXPECT_TRUE(tab.lbSecuTblNote->wordWrap());
  const QString note = tab.lbSecuTblNote->text();
  // The match is case-sensitive, so rewording the note must keep these fragments intact.
  for (const char* part : {"The user (login) table must exist in the database", "CREATE TABLE users (",
                           "Tools > Synchronize", "Create tables makes only the two tables of dynamic user levels",
                           "not in an SQLite database"})
    EXPECT_TRUE(note.contains(part)) << part << " in " << note.toStdString();
  // Between the box that chooses a user table and the table's boxes.
  EXPECT_GT(tab.lbSecuTblNote->y(), tab.chkSecuUseTbl->y());
  EXPECT_LT(tab.lbSecuTblNote->y(), tab.cbSecuTbl->y());
}

TEST_F(SecurityTabTest, AnotherUserTableClearsTheFieldsAndTheButtonNeedsAllThree) {
  OpenInComponent(ShopProject());
  TSecurityTab tab(*State, nullptr);
  tab.TabSecurityShow();
  tab.chkSecuUseTbl->setChecked(true);
  tab.cbSecuTbl->setCurrentText("customers");
  tab.cbSecuUserNameField->setCurrentText("name");
  // Table and name are set but the password field is empty, so two of three is not enough.
  EXPECT_FALSE(tab.btnUserLevel->isEnabled()) << "no password field yet";
  tab.cbSecuPasswordField->setCurrentText("notes");
  EXPECT_TRUE(tab.btnUserLevel->isEnabled());
  EXPECT_EQ(State->Project.LoginPasswordField(), "notes");

  tab.cbSecuTbl->setCurrentText("customers");  // the same table: nothing changes
  EXPECT_EQ(State->Project.LoginNameField(), "name");
  // A real change of table drops both field names, in the project and in the box, since they were
  // picked for the previous table. Losing them also disables the button again.
  tab.cbSecuTbl->setCurrentText("orders");
  EXPECT_EQ(State->Project.SecurityTable(), "orders");
  EXPECT_EQ(State->Project.LoginNameField(), "");
  EXPECT_EQ(State->Project.LoginPasswordField(), "");
  EXPECT_EQ(tab.cbSecuUserNameField->currentText(), "");
  EXPECT_FALSE(tab.btnUserLevel->isEnabled());
}

TEST_F(SecurityTabTest, TheAdvancedCommandChecksTheProjectInOrder) {
  OpenInComponent(ShopProject());
  TSecurityTab tab(*State, nullptr);
  tab.TabSecurityShow();
  struct Case {
    const char *table, *name, *password, *message;
  } cases[] = {
      {"", "name", "notes", "Please select the User Table first."},
      {"customers", "", "notes", "Please select the Login Name Field first."},
      {"customers", "name", "", "Please select the Password Field first."},
  };
  // Each row blanks one setting and fills the other two, so the message must name the blank one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Settings go directly into the project and the handler is called directly, so the result
    // depends neither on the boxes nor on the button being enabled.
    State->Project.SetSecurityTable(c.table);
    State->Project.SetLoginNameField(c.name);
    State->Project.SetLoginPasswordField(c.password);
    Dialogs->AnswerMessage(mrOK);
    EXPECT_FALSE(tab.btnUserLevelClick());
    ASSERT_FALSE(Dialogs->MessageTexts().isEmpty());
    EXPECT_EQ(Dialogs->MessageTexts().last(), c.message);
  }
  State->Project.SetLoginPasswordField("notes");
  // The count is taken before the call that passes; an equal count afterwards proves it raised no
  // further prompt.
  const auto asked = Dialogs->Prompts().size();
  EXPECT_TRUE(tab.btnUserLevelClick());
  EXPECT_EQ(Dialogs->Prompts().size(), asked);
}

TEST_F(SecurityTabTest, TheAdvancedCommandAsksForASenderWhenTheSiteMailsWhateverTheDialogsOutcome) {
  OpenInComponent(ShopProject());
  // All of this is set before the tab is shown, so that it loads a complete setup and the button
  // is enabled; click() on a disabled button does nothing.
  State->Project.SetSecurityTable("customers");
  State->Project.SetLoginNameField("name");
  State->Project.SetLoginPasswordField("notes");
  State->Project.SetPwdRecoveryPage(true);
  State->Project.SetSecurityType("Use Table");
  TSecurityTab tab(*State, nullptr);
  tab.TabSecurityShow();
  // The sender's box is shown and focused before the warning.
  QStringList order;
  // The hook records how many messages had appeared when focus was requested. "focus 0" means
  // focus came first; a warning shown earlier would give "focus 1".
  tab.FocusControl = [&](TFocusTarget ATarget) {
    EXPECT_EQ(ATarget, TFocusTarget::FromEmail);
    order << QString("focus %1").arg(Dialogs->MessageTexts().size());
  };
  // The dialog is cancelled, yet the sender warning is still expected, so the check must not
  // depend on the dialog being accepted.
  Dialogs->AnswerDialog([](QDialog&) { return int(QDialog::Rejected); });
  Dialogs->AnswerMessage(mrOK);
  tab.btnUserLevel->click();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Please enter sender email address."});
  EXPECT_EQ(order, QStringList{"focus 0"});
  // With a sender set, the second click must add neither a message nor a focus request, so both
  // totals stay at 1.
  State->Project.SetFromEmail("site@example.com");
  Dialogs->AnswerDialog([](QDialog&) { return int(QDialog::Rejected); });
  tab.btnUserLevel->click();
  EXPECT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_EQ(order.size(), 1);
}
