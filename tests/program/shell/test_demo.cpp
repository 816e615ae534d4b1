// The window on the demo project built from demo/demo.sql.
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "program/core/approutines.h"
#include "apptest.h"
#include "program/panels/database/tobjecttreedock.h"
#include "support/testsupport.h"
#include "libs/ui/tfrmchecklist.h"

namespace {

// Opens a private copy of the built demo project in the main window and compares what the window
// shows with the demo's known contents. SetUp makes the copy but leaves creating the window to
// each test, since one passes the path as a start argument and the other opens it afterwards. If
// the demo is missing, SetUp fails and the test body does not run.
class DemoTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    const QString demo = testsupport::BinaryDir() + "/demo/demo.vnx";
    ASSERT_TRUE(QFileInfo::exists(demo)) << "build the demo target first";
    // Work on a copy, so the build's demo stays as built.
    Copy = FTemp.path() + "/demo.vnx";
    ASSERT_TRUE(QFile::copy(demo, Copy));
  }
  QString Copy;

 private:
  QTemporaryDir FTemp;
};

}  // namespace

TEST_F(DemoTest, DemoProjectOpensFromTheCommandLine) {
  TMainForm& form = Create({Copy});
  form.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(Dialogs->Prompts().size(), 0);
  EXPECT_EQ(State->ProjectName(), "demo");
  EXPECT_EQ(State->ProjectFileName(), Copy);
  EXPECT_EQ(form.windowTitle(), ApplicationTitle() + " - demo [demo.vnx]");
  EXPECT_EQ(State->ProjectModel.DatabaseCount(), 1);
  EXPECT_EQ(State->Project.ProjectName(), "demo");
  EXPECT_EQ(State->DbKind.GetDbType(), dbSQLite);
  // Joining the opening and closing quotes lets one comparison cover both: two double quotes in a
  // row.
  QString s, e;
  State->DbKind.GetSQLQuote(s, e);
  EXPECT_EQ(s + e, "\"\"");

  // The object tree lists the tables and the view.
  auto* tree = Find<TObjectTreeDock>();
  ASSERT_NE(tree->RootNode(), nullptr);
  EXPECT_EQ(tree->RootNode()->Text(0), "demo.db");
  ASSERT_EQ(tree->RootNode()->ChildCount(), 6);
  EXPECT_EQ(tree->FolderNode("Tables")->ChildCount(), 5);
  ASSERT_EQ(tree->FolderNode("Views")->ChildCount(), 1);
  EXPECT_EQ(tree->FolderNode("Views")->Child(0)->Text(0), "order_totals");
  EXPECT_EQ(tree->SelectedNode(), tree->RootNode());
  // Five tables and one view make six names. The lookup below uses capitals, so it must find
  // order_totals whatever the case.
  EXPECT_EQ(State->ObjectNames.Count(), 6);
  EXPECT_EQ(State->ObjectNames.Kind(State->ObjectNames.IndexOf("ORDER_TOTALS")), 2);
  EXPECT_EQ(State->DatabaseName, "demo.db");
  EXPECT_EQ(form.StatusText(0), "demo.db");

  // Field lists read the component's fields and types, and leave the current table alone.
  State->Project.Database().Tables().SetCurrent("order_totals");
  QStringList fields;
  QList<int> types;
  // The lists run parallel and start with a blank entry of type 0, so order_id at index 1 has type
  // 3 and notes at index 5 has type 203.
  State->Current.GetFld("orders", fields, nullptr, &types);
  EXPECT_EQ(fields, (QStringList{"", "order_id", "customer_id", "order_date", "shipped", "notes"}));
  EXPECT_EQ(types, (QList<int>{0, 3, 3, 133, 135, 203}));
  EXPECT_EQ(State->Current.GetCurrentTable().TableName(), "order_totals");
  // The same list is passed again, so the names from the previous call must be gone.
  State->Current.GetFld6("orders", fields);
  EXPECT_EQ(fields, (QStringList{"", "notes"}));

  // The current table was order_totals until here, yet the status bar must now name orders as well
  // as its field.
  State->Project.Database().Table("orders").Fields().SetCurrent("order_id");
  form.UpdateStatusBar(false);
  EXPECT_EQ(form.StatusText(1), "orders");
  EXPECT_EQ(form.StatusText(2), "order_id");
  EXPECT_EQ(form.StatusImage(2), 38);
}

TEST_F(DemoTest, SaveAsThenHistoryListsTheEarlierVersion) {
  TMainForm& form = Create();
  form.OpenProjFile(Copy, true);
  ASSERT_EQ(State->ProjectName(), "demo");
  const QString target = QFileInfo(Copy).absolutePath() + "/Shop.vnx";
  // The answer has to be queued before SaveProjectAs asks for a file.
  Dialogs->AnswerFile(target);
  EXPECT_TRUE(form.SaveProjectAs());
  EXPECT_EQ(State->ProjectName(), "Shop");
  EXPECT_EQ(State->ProjectFileName(), target);
  // A second save keeps the first in the history.
  form.FileSave();
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join('|').toStdString();
  QStringList captions;
  // The handler reads the captions while the dialog is open, then rejects it so that no entry is
  // chosen.
  Dialogs->AnswerDialog([&](QDialog& dlg) {
    auto& list = static_cast<TfrmCheckList&>(dlg);
    for (int i = 0; i < list.Count(); ++i) captions << list.Caption(i);
    return int(QDialog::Rejected);
  });
  form.dxBarBtnHistoryClick();
  ASSERT_EQ(captions.size(), 1);
  EXPECT_TRUE(captions.first().startsWith("Shop (")) << captions.first().toStdString();

  // Reopened, the project has its new name.
  EXPECT_TRUE(form.CloseProj(false));
  // The project was closed first, so the name has to come from the saved file.
  form.OpenProjFile(target, true);
  EXPECT_EQ(State->ProjectName(), "Shop");
}
