// The Generate dialog on the real component: the tree it fills from the objects' file lists,
// the check cells and their parents, and what closing stores.
#include <QTreeWidget>

#include "program/core/tappstate.h"
#include "program/panels/generate/tfrmgenerate.h"
#include "libs/ui/ticontable.h"
#include "support/appfixture.h"

namespace {

// Works on a project whose objects differ in what the dialog must tell apart: a table with files
// and a chart, a view without a key, and a table that is not generated.
class GenerateDialogTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    QString xml = QString::fromUtf8(testsupport::ProjectXml(
        "Shop", {"orders:TABLE=id:3:0:4:pk,customer:202:50", "customers:VIEW=id:3,name:202:50", "old:TABLE=id:3:0:4:pk"}));
    // The tag has to match the text ProjectXml writes, character for character. If that text
    // changes, replace() does nothing and the tests fail later on missing rows.
    xml.replace(R"(<table TableName="orders" TableType="TABLE" DisplayOrder="1">)",
                R"(<table TableName="orders" TableType="TABLE" DisplayOrder="1" KeyFields="id">
   <fileitem FileId="list" FileName="OrdersList.cshtml" Remark="the list" Generate="True" AllowNoHeaderFooter="True" NoHeaderFooter="False"/>
   <fileitem FileId="edit" FileName="OrdersEdit.cshtml" Generate="False"/>
   <chart Name="sales"><fileitem FileId="rptchart" FileName="SalesChart.cshtml" Generate="True"/></chart>)");
    xml.replace(R"(<table TableName="old" TableType="TABLE" DisplayOrder="3">)",
                R"(<table TableName="old" TableType="TABLE" DisplayOrder="3" Generate="False">)");
    xml.replace("</corvane-project>", R"( <fileitem FileId="css" FileName="site.css" Generate="True" AllowNoHeaderFooter="False"/>
 <fileitem FileId="web" FileName="web.config" Generate="False"/>
</corvane-project>)");
    OpenInComponent(ProjectsFile("Shop.vnx", xml.toUtf8()));
  }

  // Searches all levels by the exact text of the first column and takes the first hit, so names in
  // the test project have to be unique. Most callers use the row unchecked, and a wrong name gives
  // them a null pointer.
  QTreeWidgetItem* Row(TfrmGenerate& ADlg, const QString& AFile) {
    const auto found = ADlg.tlGenerate->findItems(AFile, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.first();
  }
  // Shows the output cell and the No header/footer cell as one string. "null" stands for a cell
  // without a plain yes or no: a mixed parent, or a file that does not offer the option.
  static QString Cells(QTreeWidgetItem* AItem) {
    const auto show = [](const QVariant& v) { return v.isNull() ? QString("null") : v.toString(); };
    return show(TfrmGenerate::Cell(AItem, 1)) + "/" + show(TfrmGenerate::Cell(AItem, 2));
  }
  TZKTable Table(const QString& AName) { return State->Project.Database().Table(AName); }
};

}  // namespace

TEST_F(GenerateDialogTest, TheTreeListsTheObjectsToGenerateWithTheirFiles) {
  TfrmGenerate dlg(*State);
  // Called directly to fill the tree, so the dialog need not appear on screen.
  dlg.FormShow();
  QStringList tops;
  for (int i = 0; i < dlg.tlGenerate->topLevelItemCount(); ++i) tops << dlg.tlGenerate->topLevelItem(i)->text(0);
  EXPECT_EQ(tops, QStringList({"orders", "customers", "Other files"})) << "an object not generated is not listed";
  QTreeWidgetItem* orders = Row(dlg, "orders");
  // Ends the test on a wrong count, because child(2) below would otherwise be a null pointer.
  ASSERT_EQ(orders->childCount(), 3);
  EXPECT_EQ(orders->child(2)->text(0), "SalesChart.cshtml");
  EXPECT_EQ(orders->child(2)->text(4), "rptchart");
  EXPECT_EQ(Row(dlg, "OrdersList.cshtml")->text(3), "the list");
  // Output mixed (one file off), No header/footer "False" (the one file that offers it is off).
  EXPECT_EQ(Cells(orders), "null/False");
  EXPECT_EQ(orders->data(1, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
  EXPECT_EQ(Cells(Row(dlg, "OrdersList.cshtml")), "True/False");
  EXPECT_EQ(Cells(Row(dlg, "OrdersEdit.cshtml")), "False/null");
  EXPECT_EQ(Row(dlg, "customers")->text(3), "* NOTE: NO PRIMARY KEY. Only add/list/search page will be generated.");
  EXPECT_EQ(Row(dlg, "orders")->text(3), "");
  EXPECT_EQ(Row(dlg, "Other files")->text(3), "Includes all required folders and files other than above table-specific pages.");
  // site.css is on and web.config is off, which makes the output cell of their parent mixed.
  EXPECT_EQ(Cells(Row(dlg, "Other files")), "null/False");
  // Every row shows its picture: an object its kind's, a file its type's, the project's files a folder.
  EXPECT_EQ(orders->icon(0).pixmap(16).toImage(), ProgramIcon(picTable).pixmap(16).toImage());
  for (const char* name : {"customers", "Other files", "OrdersList.cshtml", "SalesChart.cshtml"})
    EXPECT_FALSE(Row(dlg, name)->icon(0).isNull()) << name;

  // Clicks: a cell without the option stays; a file's tick moves its parent; the parent's
  // tick goes to every file that has the cell.
  dlg.CellClicked(Row(dlg, "OrdersEdit.cshtml"), 2);
  EXPECT_EQ(Cells(Row(dlg, "OrdersEdit.cshtml")), "False/null");
  dlg.CellClicked(Row(dlg, "OrdersList.cshtml"), 2);
  // OrdersList.cshtml is the only file here that offers this option, so its tick alone decides the
  // parent's cell.
  EXPECT_EQ(Cells(orders), "null/True");
  // A click on a mixed parent switches everything on, not off.
  dlg.CellClicked(orders, 1);
  EXPECT_EQ(Cells(orders), "True/True");
  EXPECT_EQ(Cells(Row(dlg, "OrdersEdit.cshtml")), "True/null");
  // One file switched off is enough to make the parent mixed again.
  dlg.CellClicked(Row(dlg, "SalesChart.cshtml"), 1);
  EXPECT_EQ(Cells(orders), "null/True");
}

TEST_F(GenerateDialogTest, ClosingStoresTheTicksAndOkNeedsAFile) {
  {
    // The inner block destroys this dialog before the second one is built, so the later checks and
    // the second dialog see only what was stored.
    TfrmGenerate dlg(*State);
    dlg.FormShow();
    dlg.CellClicked(Row(dlg, "OrdersList.cshtml"), 2);
    dlg.CellClicked(Row(dlg, "OrdersEdit.cshtml"), 1);
    dlg.CellClicked(Row(dlg, "web.config"), 1);
    Row(dlg, "orders")->setExpanded(true);
    EXPECT_TRUE(dlg.FormClose(true));
  }
  TZKTable orders = Table("orders");
  // Each number adds 1 for output and 2 for No header/footer. The list file has both, 1 + 2 = 3,
  // and the edit file only its output, 1.
  EXPECT_EQ(orders.FileOutputFlags(), "list=3,edit=1");
  EXPECT_TRUE(orders.GenerateExpanded());
  EXPECT_TRUE(orders.FileList().Item(QString("list")).NoHeaderFooter());
  EXPECT_TRUE(orders.FileList().Item(QString("edit")).Generate());
  // Charts are counted from 1 here, so this is the single chart of the table.
  EXPECT_EQ(orders.Charts().ItemByIndex(1).FileOutputFlags(), "rptchart=1");
  EXPECT_EQ(State->Project.FileOutputFlags(), "css=1,web=1");
  EXPECT_TRUE(State->Project.FileList().Item(QString("web")).Generate());

  // Nothing to write: OK is refused and the dialog stays; Cancel still stores.
  TfrmGenerate dlg(*State);
  dlg.FormShow();
  dlg.SelectAll(false);
  // Only the output cells are cleared. The No header/footer tick stored by the first dialog is
  // still there.
  EXPECT_EQ(Cells(Row(dlg, "orders")), "False/True");
  Dialogs->AnswerMessage(mrOK);
  EXPECT_FALSE(dlg.FormClose(true));
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"No file is selected."});
  EXPECT_TRUE(dlg.FormClose(false));
  // With the output gone, the list file keeps just the 2 of its No header/footer tick.
  EXPECT_EQ(Table("orders").FileOutputFlags(), "list=2,edit=0");
  EXPECT_EQ(State->Project.FileOutputFlags(), "css=0,web=0");
}

TEST_F(GenerateDialogTest, WithoutATableToGenerateOkAsksFirst) {
  // The third table is already off in the project file, so after this no object is marked for
  // generation.
  for (const char* name : {"orders", "customers"}) Table(name).SetGenerate(false);
  Table("orders").SetOutputSelection("list");  // still listed
  TfrmGenerate dlg(*State);
  int runs = 0;
  // The handler stands in for the user while Execute() runs, and it queues one message answer
  // before each accept(), which opens the question.
  Dialogs->AnswerDialog([&](QDialog& ADlg) {
    auto& generate = static_cast<TfrmGenerate&>(ADlg);
    ++runs;
    EXPECT_NE(Row(generate, "orders"), nullptr);
    Dialogs->AnswerMessage(mrNo);
    generate.accept();
    // A dialog that has not been closed still has Rejected as its result, so this shows that
    // accept() did not go through.
    EXPECT_EQ(generate.result(), QDialog::Rejected) << "No keeps the dialog open";
    Dialogs->AnswerMessage(mrYes);
    generate.accept();
    return generate.result();
  });
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(runs, 1);
  const QString question =
      "No tables are selected to generate. The default page will have no table to display.\r\nDo you want to continue?";
  // The question appears twice, once per accept(), so an earlier No is not remembered.
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList({question, question}));
}

TEST(CommaText, QuotesEntriesWithBlanksCommasOrQuotes) {
  // Only entries with a blank, a comma or a quote are put in quotes, and a quote inside is
  // doubled: f"g=2 becomes "f""g=2". An equals sign alone needs none.
  EXPECT_EQ(TfrmGenerate::CommaText({"a=1", "b c=3", "d,e=0", "f\"g=2"}), R"(a=1,"b c=3","d,e=0","f""g=2")");
  EXPECT_EQ(TfrmGenerate::CommaText({}), "");
}
