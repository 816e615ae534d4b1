// The user-level editor: what it answers on OK and Cancel, and the names it refuses.
#include <QCheckBox>
#include <QLineEdit>

#include "program/core/ttablesecurity.h"
#include "program/panels/security/tfrmuserlevel.h"
#include "support/appfixture.h"

namespace {
using UserLevelTest = TAppFixture;

// Answers the editor with a name typed and OK pressed; the result code it ends with.
void TypeAndOk(TScriptedDialogService& ADialogs, const QString& AName, std::function<void(TfrmUserLevel&)> AChange = {}) {
  ADialogs.AnswerDialog([AName, AChange](QDialog& D) {
    auto& F = static_cast<TfrmUserLevel&>(D);
    F.edDesc->setText(AName);
    if (AChange) AChange(F);
    F.accept();
    return F.result();
  });
}
}  // namespace

TEST_F(UserLevelTest, OkAnswersTheNameAsTypedAndTheBitsOfTheBoxesOnly) {
  TfrmUserLevel F;
  F.UserLevels = {"Default"};
  QString name;
  int permit = urImport | urList;
  TypeAndOk(*Dialogs, "  Sales  ", [](TfrmUserLevel& D) { D.chkView->setChecked(true); });
  ASSERT_TRUE(F.Execute(name, permit, true));
  EXPECT_EQ(name, "  Sales  ");
  EXPECT_EQ(permit, urList | urView) << "import has no box and is dropped";

  QString kept = "Kept";
  int keptPermit = 109;
  Dialogs->AnswerDialog([](QDialog& D) {
    D.reject();
    return D.result();
  });
  EXPECT_FALSE(F.Execute(kept, keptPermit, true));
  EXPECT_EQ(kept, "Kept");
  EXPECT_EQ(keptPermit, 109);
}

TEST_F(UserLevelTest, RefusesBlankSeparatedTakenAndFixedNames) {
  struct Case {
    const char* name;
    bool checkExist;
    const char* error;  // "" when taken
  } cases[] = {
      {"   ", true, "Name is blank."},
      {"a,b", false, "Please use alphanumeric characters only."},
      {"a;b", true, "Please use alphanumeric characters only."},
      {"DEFAULT", true, "User level \"DEFAULT\" already exists."},
      {"sales", true, "User level \"sales\" already exists."},
      {"administrator", true, "User level \"administrator\" already exists."},
      {"Anonymous", true, "User level \"Anonymous\" already exists."},
      {"sales", false, ""},
      {"Say \"hi\"", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TfrmUserLevel::NameProblem(c.name, {"Default", "Sales"}, c.checkExist), c.error);
  }
  // In the dialog a refusal is an error box and the dialog stays open.
  TfrmUserLevel F;
  F.UserLevels = {"Default"};
  QString name;
  int permit = 0;
  Dialogs->AnswerMessage(mrOK);
  TypeAndOk(*Dialogs, "Administrator");
  EXPECT_FALSE(F.Execute(name, permit, true));
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"User level \"Administrator\" already exists."});
  EXPECT_EQ(name, "");
}
