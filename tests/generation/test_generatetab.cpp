// The Generate tab's commands on the real component: "GenAll" for the run and afterwards.
#include "generation/tgeneratetab.h"
#include "support/appfixture.h"

namespace {

using GenerateTabTest = TAppFixture;

}  // namespace

TEST_F(GenerateTabTest, GenerateAllPutsTheFlagBackSoAnUnchangedProjectStaysUnchanged) {
  TGenerateTab tab(*State, nullptr);
  CreateComponent();
  // A new project never held the flag; a saved one holds it off; a stale one left on.
  ASSERT_TRUE(State->ProjectModel.NewProject("shop"));
  tab.GenerateAll();
  EXPECT_FALSE(State->ProjectModel.GetSetting("GenAll").isValid());
  EXPECT_FALSE(State->ProjectModel.Modified());

  const QString path = ProjectsFile("shop.vnx", {});
  State->ProjectModel.SetSetting("GenAll", false);
  ASSERT_TRUE(State->ProjectModel.Save(path));
  tab.GenerateAll();
  EXPECT_EQ(State->ProjectModel.GetSetting("GenAll"), QVariant(false));
  EXPECT_FALSE(State->ProjectModel.Modified());

  State->ProjectModel.SetSetting("GenAll", "True");
  tab.GenerateAll();
  EXPECT_EQ(State->ProjectModel.GetSetting("GenAll"), QVariant(false));

  // Generate Last leaves the last selection as it is.
  State->ProjectModel.SetSetting("GenAll", "True");
  tab.GenerateLast();
  EXPECT_EQ(State->ProjectModel.GetSetting("GenAll"), QVariant("True"));
  EXPECT_EQ(tab.objectName(), "tabGenerate");
}

TEST_F(GenerateTabTest, WithoutTheComponentGenerateAllSaysSo) {
  TGenerateTab tab(*State, nullptr);
  try {
    tab.GenerateAll();
    ADD_FAILURE() << "no error without the component";
  } catch (const ECorvaneError& e) {
    EXPECT_EQ(e.Message(), "The project-model component is not available.");
  }
}
