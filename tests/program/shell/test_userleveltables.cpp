// The user level tables of the Advanced Security dialog on the test servers: "Create tables"
// makes them from the template's definitions in the project's database, and "Migrate" copies
// the static levels into them, run after run, one row per key.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include "apptest.h"
#include "program/core/tappstate.h"
#include "program/dialogs/tfrmcreatetable.h"
#include "program/panels/security/tfrmadvsecu.h"
#include "projectmodel/api/tzkdatabase.h"
#include "scratchserver.h"

namespace {

class UserLevelTablesTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Form = &Create();
  }
  TMainForm* Form = nullptr;
};

}  // namespace

TEST_F(UserLevelTablesTest, CreateTablesMakesThemAndMigrateRunsThreeTimesLeavingOneRowPerKey) {
  for (const TServerCase& c : ServerCases()) {
    if (c.Kind == "SQLite") continue;  // refused there ("Database type not supported.")
    SCOPED_TRACE(c.Kind.toStdString());
    Dialogs->Clear();
    TScratch scratch(c.Kind, c.Facts, Home());
    ASSERT_EQ(scratch.Error(), QString());
    const TZK& model = State->Model();
    ASSERT_TRUE(model.NewProject("Levels"));
    State->FetchProject();
    ASSERT_TRUE(model.Connect(scratch.Values())) << model.LastError().toStdString();
    State->FetchProject();
    Form->BrowseData();
    State->Project.SetProjectId("{P}");
    State->LoadedDatabase().SetUseDynamicUserLevel(true);

    TfrmAdvSecu dialog(*State);
    dialog.Synchronize = [this] {
      const bool ok = State->Model().SynchronizeDatabase(false);
      if (ok) Form->BrowseData();
      return ok;
    };
    ASSERT_TRUE(dialog.Load());
    ASSERT_TRUE(dialog.btnCreateTables->isEnabled());
    // The user renames the level table; the kind keeps it in lower case.
    QStringList rows;
    Dialogs->AnswerDialog([&](QDialog& d) {
      auto* create = qobject_cast<TfrmCreateTable*>(&d);
      EXPECT_TRUE(create);
      if (!create) return int(QDialog::Rejected);
      for (int i = 0; i < create->tlNames()->topLevelItemCount(); ++i) rows << create->tlNames()->topLevelItem(i)->text(1);
      create->tlNames()->topLevelItem(0)->setText(1, "User_Levels");
      return int(QDialog::Accepted);
    });
    Dialogs->AnswerMessage(mrOK);
    ASSERT_TRUE(dialog.btnCreateTablesClick()) << Dialogs->MessageTexts().join('\n').toStdString();
    EXPECT_EQ(rows, (QStringList{"UserLevels", "UserLevelPermissions"}));
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Tables have been created successfully."});
    QStringList combos;
    for (QComboBox* combo : dialog.DynamicCombos()) combos << combo->currentText();
    EXPECT_EQ(combos, (QStringList{"user_levels", "userlevelid", "userlevelname", "userlevelpermissions", "tablename", "userlevelid",
                                   "permission"}));
    EXPECT_TRUE(State->LoadedDatabase().IsLoaded("user_levels")) << "the project read the new tables";
    EXPECT_EQ(scratch.Rows("SELECT userlevelid, userlevelname FROM user_levels ORDER BY userlevelid"),
              (QStringList{"-2|Anonymous", "-1|Administrator", "0|Default"}));

    // Three runs, a level added and a permission changed between them.
    ASSERT_EQ(dialog.Levels.AddLevel("Sales", 109), "");
    for (int run = 1; run <= 3; ++run) {
      SCOPED_TRACE(run);
      if (run == 3) dialog.Levels.SetPermit("orders", "Sales", 1);
      Dialogs->Clear();
      Dialogs->AnswerMessage(mrYes);
      Dialogs->AnswerMessage(mrOK);
      ASSERT_TRUE(dialog.btnMigrateClick()) << Dialogs->MessageTexts().join('\n').toStdString();
      EXPECT_EQ(Dialogs->MessageTexts().last(), "User Level permissions have been migrated successfully.");
      EXPECT_EQ(scratch.Rows("SELECT userlevelid, userlevelname FROM user_levels ORDER BY userlevelid"),
                (QStringList{"-2|Anonymous", "-1|Administrator", "0|Default", "1|Sales"}));
      EXPECT_EQ(scratch.Rows("SELECT tablename, userlevelid, permission FROM userlevelpermissions ORDER BY userlevelid"),
                (QStringList{"{P}orders|-2|0", "{P}orders|0|0", QString("{P}orders|1|%1").arg(run == 3 ? 1 : 109)}));
    }
    dialog.done(QDialog::Rejected);
    State->Model().ClearProject();
    State->FetchProject();
  }
}
