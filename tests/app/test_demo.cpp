// The window on the real project model with the demo project built from demo/demo.sql.
#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "app/approutines.h"
#include "app/tzkprojectmodelclient.h"
#include <QProcess>
#include "projectmodel/wrappers/tzkclient.h"
#include "apptest.h"
#include "support/testsupport.h"
#include "ui/tfrmchecklist.h"

namespace {

class DemoTest : public AppTest {
 protected:
  // The component is reached as the program reaches it: through its class registration.
  static void SetUpTestSuite() {
    // Set before the process starts, because a child process takes over the environment as it is
    // at that moment.
    qputenv("CORVANE_SECRET_STORE", "file");
    QProcess p;
    p.start(QStringLiteral(CORV_REGSVR), {QStringLiteral(CORVN17_LIBRARY)});
    // waitForFinished also returns false when the program could not be started, so a missing tool
    // fails here and not later as an unexplained model error.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
  void SetUp() override {
    AppTest::SetUp();
    // The factory is set after the base class's SetUp, so it is the one in force when a test calls
    // Create().
    SetProjectModelFactory([] { return CreateZKProjectModelClient(); });
    FDemo = testsupport::BinaryDir() + "/demo/demo.vnx";
    ASSERT_TRUE(QFileInfo::exists(FDemo)) << "build the demo target first";
    // Work on a copy, so the build's demo stays as built.
    Copy = FTemp.path() + "/demo.vnx";
    // QFile::copy does not overwrite and would fail on an existing target. The temporary folder
    // belongs to the single test, so the name is free each time.
    ASSERT_TRUE(QFile::copy(FDemo, Copy));
  }
  QString Copy;

 private:
  QString FDemo;
  QTemporaryDir FTemp;
};

}  // namespace

TEST_F(DemoTest, DemoProjectOpensFromTheCommandLine) {
  TMainForm& form = Create({Copy});
  form.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(Dialogs->Prompts().size(), 0);
  EXPECT_EQ(ProjectName, "demo");
  EXPECT_EQ(ProjectFileName, Copy);
  EXPECT_EQ(form.windowTitle(), ApplicationTitle() + " - demo [demo.vnx]");
  EXPECT_EQ(ProjectModel->DatabaseCount(), 1);
  ASSERT_NE(ProjectModelComponent(), nullptr);
  EXPECT_EQ(ProjectModelComponent()->Project().ProjectName(), "demo");
  EXPECT_EQ(form.GetDbType(), dbSQLite);
  QString s, e;
  form.GetSQLQuote(s, e);
  // Joining both quote characters checks them at once: one double quote on each side.
  EXPECT_EQ(s + e, "\"\"");

  // The object tree lists the tables and the view.
  ASSERT_EQ(form.tvDatabase->topLevelItemCount(), 2);
  EXPECT_EQ(form.tvDatabase->topLevelItem(0)->text(0), "Tables");
  EXPECT_EQ(form.tvDatabase->topLevelItem(0)->childCount(), 5);
  EXPECT_EQ(form.tvDatabase->topLevelItem(1)->text(0), "Views");
  EXPECT_EQ(form.tvDatabase->topLevelItem(1)->child(0)->text(0), "order_totals");
  // Five tables and one view make the six names.
  EXPECT_EQ(ObjectNames.Count(), 6);
  // The lookup ignores case, and kind 2 marks a view.
  EXPECT_EQ(ObjectNames.Kind(ObjectNames.IndexOf("ORDER_TOTALS")), 2);
  EXPECT_EQ(DatabaseName, "demo.db");
  EXPECT_EQ(form.StatusText(0), "demo.db");

  // Field lists read the component's fields and types, and leave the current table alone.
  Project->Database()->Tables()->SetCurrent("order_totals");
  QStringList fields;
  QList<int> types;
  form.GetFld("orders", fields, nullptr, &types);
  // The lists run in parallel: the leading blank entry has type 0, followed by one type for each
  // of the five fields.
  EXPECT_EQ(fields, (QStringList{"", "order_id", "customer_id", "order_date", "shipped", "notes"}));
  EXPECT_EQ(types, (QList<int>{0, 3, 3, 133, 135, 203}));
  EXPECT_EQ(form.GetCurrentTable()->TableName(), "order_totals");
  // Of the five fields only notes, the one with type 203, gets through this filter.
  form.GetFld6("orders", fields);
  EXPECT_EQ(fields, (QStringList{"", "notes"}));

  Project->Database()->Table("orders")->Fields()->SetCurrent("order_id");
  form.UpdateStatusBar(false);
  EXPECT_EQ(form.StatusText(1), "orders");
  EXPECT_EQ(form.StatusText(2), "order_id");
  EXPECT_EQ(form.StatusImage(2), 38);
}

TEST_F(DemoTest, SaveAsThenHistoryListsTheEarlierVersion) {
  TMainForm& form = Create();
  form.OpenProjFile(Copy, true);
  ASSERT_EQ(ProjectName, "demo");
  QString target = QFileInfo(Copy).absolutePath() + "/Shop.vnx";
  // The file name is queued first, because SaveProjectAs asks for it while it runs. The project
  // then takes the base name of the file, so Shop.vnx gives "Shop".
  Dialogs->AnswerFile(target);
  EXPECT_TRUE(form.SaveProjectAs());
  EXPECT_EQ(ProjectName, "Shop");
  EXPECT_EQ(ProjectFileName, target);
  // A second save keeps the first in the history.
  form.FileSave();
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join('|').toStdString();
  QStringList captions;
  // The captions are copied while the dialog is open, since the list cannot be relied on after it
  // closes. Returning Rejected leaves without choosing a version to go back to.
  Dialogs->AnswerDialog([&](QDialog& dlg) {
    auto& list = static_cast<TfrmCheckList&>(dlg);
    for (int i = 0; i < list.Count(); ++i) captions << list.Caption(i);
    return int(QDialog::Rejected);
  });
  form.dxBarBtnHistoryClick();
  // Two saves leave one earlier version, as the current one is not listed.
  ASSERT_EQ(captions.size(), 1);
  EXPECT_TRUE(captions.first().startsWith("Shop (")) << captions.first().toStdString();

  // Reopened, the project has its new name.
  EXPECT_TRUE(form.CloseProj(false));
  form.OpenProjFile(target, true);
  EXPECT_EQ(ProjectName, "Shop");
}

TEST_F(DemoTest, AMissingOrBrokenProjectShowsTheComponentsError) {
  TMainForm& form = Create();
  QFile broken(QFileInfo(Copy).absolutePath() + "/broken.vnx");
  broken.open(QIODevice::WriteOnly);
  // The text ends in the middle of a tag, so it cannot be parsed. The file is closed before it is
  // opened as a project, so that the buffered bytes are on disk.
  broken.write("<corvane-project format=\"1\"><database");
  broken.close();
  form.OpenProjFile(broken.fileName(), true);
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_FALSE(Dialogs->MessageTexts().first().isEmpty());
  // A failed open must leave no trace: no name, no open project and the bare title.
  EXPECT_TRUE(ProjectName.isEmpty());
  EXPECT_FALSE(ProjectModel->IsProjectOpen());
  EXPECT_EQ(form.windowTitle(), ApplicationTitle());
}
