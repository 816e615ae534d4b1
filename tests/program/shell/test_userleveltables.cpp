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
    State->Project.SetDynamicLoad(true);
    const auto names = [](const QString& ALevels, const QString& APermissions) {
      return [=](QDialog& d) {
        auto* create = qobject_cast<TfrmCreateTable*>(&d);
        if (!create) return int(QDialog::Rejected);
        create->tlNames()->topLevelItem(0)->setText(1, ALevels);
        create->tlNames()->topLevelItem(1)->setText(1, APermissions);
        return int(QDialog::Accepted);
      };
    };
    // Cancelled: nothing is made, nothing said.
    Dialogs->AnswerDialog([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(dialog.btnCreateTablesClick());
    EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
    // The project cannot read the schema again: the tables stay made, the combos keep their names.
    const auto sync = dialog.Synchronize;
    dialog.Synchronize = [] { return false; };
    Dialogs->AnswerDialog(names("Old_Levels", "Old_Permissions"));
    Dialogs->AnswerMessage(mrOK);
    EXPECT_FALSE(dialog.btnCreateTablesClick());
    EXPECT_EQ(Dialogs->MessageTexts().size(), 1) << "the project's error is shown";
    EXPECT_EQ(dialog.cbUserLevelTable->currentText(), "");
    EXPECT_EQ(scratch.Rows("SELECT COUNT(*) FROM old_levels"), QStringList{"3"});
    dialog.Synchronize = sync;
    // The same tables again: the database refuses, its message is shown and nothing changes.
    Dialogs->Clear();
    Dialogs->AnswerDialog(names("Old_Levels", "Old_Permissions"));
    Dialogs->AnswerMessage(mrOK);
    EXPECT_FALSE(dialog.btnCreateTablesClick());
    ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
    EXPECT_TRUE(Dialogs->MessageTexts().first().contains("old_levels", Qt::CaseInsensitive)) << Dialogs->MessageTexts().first().toStdString();
    EXPECT_EQ(scratch.Rows("SELECT COUNT(*) FROM old_levels"), QStringList{"3"});
    EXPECT_TRUE(State->Project.DynamicLoad()) << "restored after every try";
    // The template names the key constraints: the tables go before they are made again.
    EXPECT_EQ(scratch.Rows("DROP TABLE old_permissions"), QStringList());
    EXPECT_EQ(scratch.Rows("DROP TABLE old_levels"), QStringList());
    Dialogs->Clear();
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
    EXPECT_TRUE(State->Project.DynamicLoad());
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
