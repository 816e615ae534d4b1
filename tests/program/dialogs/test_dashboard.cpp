// The dashboard dialog, its items kept as data, and its two commands.
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include "program/dialogs/tfrmdashboard.h"
#include "support/appfixture.h"

namespace {

// Adds, edits and refuses dashboard reports by answering the dialog in code, then reads the stored
// items back as plain data. SetUp makes two reports with a chart each, one of them not generated,
// so that the offered entries can be told from those left out. An answer has to be queued before
// the call that opens the dialog. EditDashboardReport is given no report name; the tests call
// Table() for the report just before it.
class DashboardTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    CreateComponent();
    OpenInComponent(ProjectsFile(
        "Sales.vnx", testsupport::ProjectXml("Sales", {"sales:TABLE=id:3:0:4:pk,region:202:50,amount:131:0"})));
    for (const char* name : {"ByRegion", "Hidden"}) {
      ASSERT_TRUE(State->Model().AddReport(name, "sales"));
      TZKTable report = State->LoadedDatabase().Tables().Item(name);
      report.SetReportType("summary");
      report.SetReportAvailable(true);
      State->ObjectNames.Add(name, 7);
    }
    // Hidden is otherwise set up like ByRegion, so this flag alone accounts for its absence from
    // the entries. Its chart has to disappear along with it.
    State->LoadedDatabase().Tables().Item("Hidden").SetGenerate(false);
    ASSERT_TRUE(State->Model().AddChart("Hidden chart", "Hidden"));
    // A chart name holding "|" is no object-and-chart pair to split.
    ASSERT_TRUE(State->Model().AddChart("Q1|Q2", "ByRegion"));
    // A plain table among the object names, which the entry list expected in the first test does
    // not offer.
    State->ObjectNames.Add("sales", 1);
  }
  // Answers the dialog: rows as (item text, width, height), then the name and type.
  void Answer(const QList<QStringList>& ARows, const QString& AName = {}, const QString& AType = {}) {
    // The values are captured by copy because the dialog opens after Answer has returned. An empty
    // name or type leaves what the dialog shows, and the result is read after accept() since the
    // dialog may refuse to close.
    Dialogs->AnswerDialog([=](QDialog& ADialog) {
      auto& d = static_cast<TfrmDashboard&>(ADialog);
      for (int r = 0; r < ARows.size(); ++r) d.SetRow(r, ARows[r][0], ARows[r][1], ARows[r][2]);
      if (!AName.isEmpty()) d.edName->setText(AName);
      if (!AType.isEmpty()) d.SetTypeText(AType);
      d.accept();
      return d.result();
    });
  }
  QList<TDashboardItemData> Stored(const QString& AName) {
    return DashboardItems(State->LoadedDatabase().Tables().Item(AName));
  }
};

}  // namespace

TEST_F(DashboardTest, AddKeepsPairsAsDataAndNumbersTheItemsWithoutGaps) {
  const QList<TDashboardEntry> entries = DashboardEntries(*State);
  QStringList texts;
  for (const TDashboardEntry& e : entries) texts << e.Text;
  // Objects that are not generated are offered neither as items nor with their charts.
  EXPECT_EQ(texts, (QStringList{"", "ByRegion", "ByRegion|Q1|Q2"}));

  // The second row has sizes but no object and must not become an item.
  Answer({{"ByRegion|Q1|Q2", "400", "300"}, {"", "1", "1"}}, "Board", "Horizontal");
  QString added;
  // "Dashboard1" is only the proposed name; the answer replaces it, and the callback receives the
  // report as Board.
  ASSERT_TRUE(AddDashboardReport(*State, "Dashboard1", [&](const TZKTable& AReport) { added = AReport.TableName(); }));
  EXPECT_EQ(added, "Board");
  const TZKTable board = State->LoadedDatabase().Tables().Item("Board");
  EXPECT_EQ(board.ReportType(), "dashboard");
  // The type is stored in lower case although the dialog shows it with a capital.
  EXPECT_EQ(board.Type(), "horizontal");
  // Only the first "|" separates object from chart: ByRegion|Q1|Q2 gives ByRegion and the chart
  // Q1|Q2.
  EXPECT_EQ(Stored("Board"), (QList<TDashboardItemData>{{"ByRegion", "Q1|Q2", 400, 300}}));
  EXPECT_EQ(board.DashboardItem(1).Name(), "Item1");

  // Edited: the type shown with a capital, rows refilled from the items, a skipped row
  // leaves no gap in the names, the old items replaced.
  State->LoadedDatabase().Table("Board");
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    auto& d = static_cast<TfrmDashboard&>(ADialog);
    EXPECT_EQ(d.TypeText(), "Horizontal");
    // One row for each offered entry that is not empty, so the second row is there although one
    // item is stored.
    EXPECT_EQ(d.grid->rowCount(), 2);
    EXPECT_EQ(qobject_cast<QComboBox*>(d.grid->cellWidget(0, 0))->currentText(), "ByRegion|Q1|Q2");
    EXPECT_EQ(qobject_cast<QLineEdit*>(d.grid->cellWidget(0, 1))->text(), "400");
    // Clearing the first row makes the item of the second row the first one stored, and it takes
    // the name Item1. Its empty width is stored as 0.
    d.SetRow(0, "", "", "");
    d.SetRow(1, "ByRegion", "", "250");
    d.SetTypeText("Custom");
    d.accept();
    return d.result();
  });
  ASSERT_TRUE(EditDashboardReport(*State, {}));
  EXPECT_EQ(board.Type(), "custom");
  EXPECT_EQ(Stored("Board"), (QList<TDashboardItemData>{{"ByRegion", "", 0, 250}}));
  EXPECT_EQ(board.DashboardItem(1).Name(), "Item1");
}

TEST_F(DashboardTest, SurplusItemsGoAndTheReplaceIsWhole) {
  ASSERT_TRUE(State->Model().AddReport("Board", ""));
  TZKTable board = State->LoadedDatabase().Tables().Item("Board");
  board.SetReportType("dashboard");
  board.SetType("vertical");
  // Written directly and not through the dialog, so the list can hold sales, which the dialog does
  // not offer, and be longer than the grid.
  const QList<TDashboardItemData> three{{"ByRegion", "", 1, 2}, {"ByRegion", "Q1|Q2", 3, 4}, {"sales", "", 5, 6}};
  ASSERT_TRUE(WriteDashboardItems(board, three));
  EXPECT_EQ(Stored("Board"), three);
  // Two entries are offered, so the third item finds no row and goes on OK.
  State->LoadedDatabase().Table("Board");
  Dialogs->AnswerDialog([](QDialog& ADialog) {
    ADialog.accept();
    return ADialog.result();
  });
  ASSERT_TRUE(EditDashboardReport(*State, {}));
  // The first two items come back with order and sizes intact, although the dialog was accepted
  // untouched.
  EXPECT_EQ(Stored("Board"), three.mid(0, 2));
}

TEST_F(DashboardTest, CloseChecks) {
  State->LoadedDatabase().Tables().Item("ByRegion");
  struct TCase {
    QString Name, Type, Message;
  };
  // A name of spaces counts as missing, byregion clashes with ByRegion because case is ignored,
  // and a type of one space is no choice.
  for (const TCase& c : {TCase{"  ", "Vertical", "Please enter report name."},
                         TCase{"byregion", "Vertical", "\"byregion\" already exists."},
                         TCase{"Board", " ", "Please select Dashboard type."}}) {
    // Removes the message of the previous case, since the list is compared as a whole below.
    Dialogs->Clear();
    TfrmDashboard dialog(*State);
    dialog.ReportName = "Dashboard1";
    dialog.IsAdd = true;
    // Capturing by reference works here because the dialog lives until Execute() has returned.
    Dialogs->AnswerDialog([&](QDialog& ADialog) {
      dialog.edName->setText(c.Name);
      dialog.SetTypeText(c.Type);
      ADialog.accept();
      EXPECT_EQ(ADialog.result(), QDialog::Rejected) << c.Message.toStdString();
      // Ends the dialog as if cancelled after the refused accept, so Execute() returns false.
      return int(QDialog::Rejected);
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{c.Message});
    // The title takes the name untrimmed, so even the name of two spaces follows the dash.
    EXPECT_EQ(dialog.windowTitle(), c.Name.isEmpty() ? "Dashboard" : "Dashboard - " + c.Name);
  }
}
