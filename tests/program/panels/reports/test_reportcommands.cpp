// The report commands on the real component: what the add and edit commands write to the
// report and its fields, the rename the component refuses, the tree after them, and the
// report-field reader.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "libs/ui/ttreegridmodel.h"
#include "program/core/ttablegridrows.h"
#include "program/dialogs/tfrmcrosstab.h"
#include "program/panels/reports/treportcommands.h"
#include "reportfixture.h"

namespace {

const QString kOdd = QStringLiteral("a=b,c&#61;");  // holds every list separator and an entity's text

class ReportCommandsTest : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    TReportCommands::THooks hooks;
    hooks.GetNewName = [this](const QString& ABase) { return Objects->GetNewName(ABase); };
    hooks.ShowReport = [this](const QString& AOld, const QString& AName) {
      Shown << AOld + ">" + AName;
      Objects->ShowReport(AOld, AName);
    };
    Commands = std::make_unique<TReportCommands>(*State, std::move(hooks));
  }
  void TearDown() override {
    Commands.reset();
    ReportFixture::TearDown();
  }
  // The report node under "Reports" (nullptr for none) and its kind in ObjectNames.
  TTreeGridNode* ReportNode(const QString& AName) const {
    return Tree->TreeModel()->FindChild(Tree->FolderNode("Reports"), AName, Qt::CaseSensitive);
  }
  QString CurrentName() const {
    const TZKTable t = State->Current.GetCurrentTable();
    return t ? t.TableName() : QString();
  }
  // Adds Report1 on sales: region (descending, with summary) and kOdd group it; amount and city
  // were sorted before city became a level; amount sums, kOdd counts.
  void AddSummary() {
    Dialogs->AnswerDialog([](QDialog& D) {
      auto& W = static_cast<TfrmRptWiz&>(D);
      W.cbTable->setCurrentText("sales (Table)");
      Select(W.lbAvailable, {"region", "city", "amount", kOdd});
      W.btnAdd->click();
      W.pcWizard->setCurrentIndex(TfrmRptWiz::pgSort);
      W.cbSort[0]->setCurrentText("city");
      W.cbSort[1]->setCurrentText("amount");
      W.btnSortOrder[1]->click();
      W.pcWizard->setCurrentIndex(TfrmRptWiz::pgGrouping);
      W.cbGroup[0]->setCurrentText("region");
      W.btnGroupOrder[0]->click();
      W.chkGroupSummary[0]->setChecked(true);
      W.cbGroup[1]->setCurrentText(kOdd);
      W.cbGroup[2]->setCurrentText("city");
      W.pcWizard->setCurrentIndex(TfrmRptWiz::pgSummary);
      EXPECT_EQ(W.grdSummary->rowCount(), 1) << "grouping fields get no summary row";
      W.grdSummary->item(0, 1)->setCheckState(Qt::Checked);
      W.rbSummaryOnly->setChecked(true);
      W.accept();
      return W.result();
    });
    Commands->dxBarBtnAddReportClick();
  }
  std::unique_ptr<TReportCommands> Commands;
  QStringList Shown;
};

TEST_F(ReportCommandsTest, AddSummaryWritesTheWizardsFieldsLevelsSortAndSummaries) {
  AddSummary();
  const TZKTable report = Tables().Item("Report1");
  ASSERT_TRUE(report) << "the name proposed from Report";
  EXPECT_EQ(report.ReportType(), "summary");
  EXPECT_EQ(report.SourceTable(), "sales");
  EXPECT_FALSE(report.ShowDetailSummary());
  struct Expect {
    QString field;
    bool list;
    int group, sort;
    const char* order;
    bool summary, sum;
  } expects[] = {
      {"region", true, 1, 0, "DESC", true, false}, {kOdd, true, 2, 0, "ASC", false, false},
      {"city", true, 3, 0, "ASC", false, false},   {"amount", true, 0, 1, "DESC", false, true},
      {"sold", false, 0, 0, "ASC", false, false},  {"photo", false, 0, 0, "ASC", false, false},
  };
  for (const Expect& e : expects) {
    const TZKField f = report.Fields().Item(e.field);
    ASSERT_TRUE(f) << e.field.toStdString();
    EXPECT_EQ(f.List(), e.list) << e.field.toStdString();
    EXPECT_EQ(f.GroupSeq(), e.group) << e.field.toStdString();
    EXPECT_EQ(f.SortSeq(), e.sort) << e.field.toStdString() << ": a grouping level leaves the sort fields";
    EXPECT_EQ(f.SortOrder(), e.order) << e.field.toStdString();
    EXPECT_EQ(f.ShowSummary(), e.summary) << e.field.toStdString();
    EXPECT_EQ(f.SummarySum(), e.sum) << e.field.toStdString();
  }
  // The tree shows it under Reports, current, and ObjectNames knows it.
  EXPECT_EQ(Shown, QStringList{">Report1"});
  ASSERT_TRUE(ReportNode("Report1"));
  EXPECT_EQ(Tree->SelectedNode(), ReportNode("Report1"));
  EXPECT_EQ(CurrentName(), "Report1");
  EXPECT_GE(State->ObjectNames.IndexOf("report1"), 0);
}

TEST_F(ReportCommandsTest, EditReopensTheReportClosesUpLevelsAndRenamesEverywhere) {
  AddSummary();
  Field("Report1", "city").SetGroupSeq(0);
  Field("Report1", kOdd).SetGroupSeq(3);  // levels 1 and 3: reopened as rows 1 and 2
  Dialogs->AnswerDialog([](QDialog& D) {
    auto& W = static_cast<TfrmRptWiz&>(D);
    EXPECT_FALSE(W.cbTable->isEnabled());
    W.pcWizard->setCurrentIndex(TfrmRptWiz::pgGrouping);
    EXPECT_EQ(W.cbGroup[0]->currentText(), "region");
    EXPECT_EQ(W.btnGroupOrder[0]->property("order").toInt(), 2);
    EXPECT_TRUE(W.chkGroupSummary[0]->isChecked());
    EXPECT_EQ(W.cbGroup[1]->currentText(), kOdd);
    EXPECT_EQ(W.cbGroup[2]->currentText(), "");
    W.pcWizard->setCurrentIndex(TfrmRptWiz::pgSummary);
    EXPECT_TRUE(W.rbSummaryOnly->isChecked());
    // Every summary value off: the field keeps none.
    for (int row = 0; row < W.grdSummary->rowCount(); ++row) W.grdSummary->item(row, 1)->setCheckState(Qt::Unchecked);
    W.pcWizard->setCurrentIndex(TfrmRptWiz::pgGeneral);
    W.edName->setText("Regional");
    W.accept();
    return W.result();
  });
  Commands->dxBarBtnEditReportClick();
  ASSERT_FALSE(Tables().Item("Report1"));
  const TZKTable report = Tables().Item("Regional");
  ASSERT_TRUE(report);
  EXPECT_EQ(Field("Regional", kOdd).GroupSeq(), 2);
  EXPECT_EQ(Field("Regional", "city").GroupSeq(), 0);
  EXPECT_FALSE(Field("Regional", "amount").SummarySum());
  EXPECT_EQ(Shown.last(), "Report1>Regional");
  EXPECT_FALSE(ReportNode("Report1"));
  EXPECT_TRUE(ReportNode("Regional"));
  EXPECT_TRUE(FindFolderRow(Tree->TableGridModel(), "Reports")->Child(0)->Text(colTableName) == "Regional");
  EXPECT_LT(State->ObjectNames.IndexOf("Report1"), 0);
  EXPECT_GE(State->ObjectNames.IndexOf("Regional"), 0);
  EXPECT_EQ(CurrentName(), "Regional");
}

TEST_F(ReportCommandsTest, AddAndRenameShowTheComponentsRefusalAndKeepTheOldName) {
  // The component refuses what the wizard lets through: a blank name.
  Dialogs->AnswerDialog([](QDialog& D) {
    auto& W = static_cast<TfrmRptWiz&>(D);
    W.edName->setText("   ");
    W.cbTable->setCurrentText("regions (Table)");
    W.btnAddAll->click();
    W.accept();
    return W.result();
  });
  Commands->dxBarBtnAddReportClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"An object name cannot be empty"});
  EXPECT_TRUE(Shown.isEmpty());
  EXPECT_EQ(Tables().Count(), 2);

  AddSummary();
  Dialogs->Clear();
  Dialogs->AnswerDialog([](QDialog& D) {
    auto& W = static_cast<TfrmRptWiz&>(D);
    W.edName->setText("  ");
    W.accept();
    return W.result();
  });
  Commands->dxBarBtnEditReportClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"An object name cannot be empty"});
  EXPECT_TRUE(Tables().Item("Report1"));
  EXPECT_EQ(Shown.last(), "Report1>Report1");
  EXPECT_TRUE(ReportNode("Report1"));
  EXPECT_GE(State->ObjectNames.IndexOf("Report1"), 0);
}

TEST_F(ReportCommandsTest, CrosstabStoresOnlyRealFieldsAndTheResetClearsTheColumnInterval) {
  Dialogs->AnswerDialog([](QDialog& D) {
    auto& X = static_cast<TfrmCrosstab&>(D);
    X.cbTable->setCurrentText("sales (Table)");
    X.ChooseField(0, "region");
    X.ChooseField(1, "nosuch");  // typed: no field of the table
    X.ChooseField(2, "city");
    X.btnRowOrder[2]->click();
    X.ChooseField(TfrmCrosstab::kColumnBox, "sold");
    EXPECT_EQ(X.cbInterval->currentText(), "Quarter");
    X.cbInterval->setCurrentText("Month");
    X.chkYearFilter->setChecked(true);
    X.ChooseField(TfrmCrosstab::kFirstValueBox, "amount");
    EXPECT_EQ(X.cbFunction[0]->currentText(), "SUM");
    X.ChooseField(TfrmCrosstab::kFirstValueBox + 1, "amount");
    X.cbFunction[1]->setCurrentText("AVG");
    X.ChooseField(TfrmCrosstab::kFirstValueBox + 2, "ghost");
    X.chkGrandSummary->setChecked(true);
    X.accept();
    return X.result();
  });
  Commands->dxBarBtnAddReportCClick();
  const TZKTable report = Tables().Item("Crosstab1");
  ASSERT_TRUE(report);
  EXPECT_EQ(report.ReportType(), "crosstab");
  EXPECT_EQ(Field("Crosstab1", "region").CrosstabRowId(), 1);
  EXPECT_EQ(Field("Crosstab1", "city").CrosstabRowId(), 2) << "positions close up over the unknown name";
  EXPECT_EQ(Field("Crosstab1", "city").SortOrder(), "DESC");
  EXPECT_EQ(Field("Crosstab1", "sold").CrosstabColumnId(), 1);
  EXPECT_EQ(Field("Crosstab1", "sold").CrosstabColumnInterval(), "m");
  EXPECT_TRUE(Field("Crosstab1", "sold").YearSelect());
  EXPECT_EQ(Field("Crosstab1", "amount").CrosstabValueId(), 3);
  EXPECT_EQ(Field("Crosstab1", "amount").SummaryFunction(), "AVG");
  EXPECT_EQ(report.CrosstabValueFields(), "amount||amount");
  EXPECT_EQ(report.CrosstabSummaryFunctions(), "SUM||AVG");
  EXPECT_TRUE(report.GrandSummary());

  // Reopened as stored; the column moves to a text field, so the date loses its interval.
  Dialogs->AnswerDialog([](QDialog& D) {
    auto& X = static_cast<TfrmCrosstab&>(D);
    EXPECT_EQ(X.cbField[0]->currentText(), "region");
    EXPECT_EQ(X.cbField[1]->currentText(), "city");
    EXPECT_EQ(X.btnRowOrder[1]->property("order").toInt(), 2);
    EXPECT_EQ(X.cbInterval->currentText(), "Month");
    EXPECT_EQ(X.cbFunction[0]->currentText(), "SUM");
    EXPECT_EQ(X.cbFunction[1]->currentText(), "AVG");
    X.ChooseField(1, QString());
    X.ChooseField(TfrmCrosstab::kColumnBox, "city");
    EXPECT_FALSE(X.cbInterval->isEnabled());
    X.ChooseField(TfrmCrosstab::kFirstValueBox + 1, QString());
    X.cbFunction[0]->setCurrentText("COUNT");
    X.accept();
    return X.result();
  });
  Commands->dxBarBtnEditReportClick();
  EXPECT_EQ(Field("Crosstab1", "sold").CrosstabColumnId(), 0);
  EXPECT_EQ(Field("Crosstab1", "sold").CrosstabColumnInterval(), "");
  EXPECT_FALSE(Field("Crosstab1", "sold").YearSelect());
  EXPECT_EQ(Field("Crosstab1", "city").CrosstabRowId(), 0);
  EXPECT_EQ(Field("Crosstab1", "city").CrosstabColumnId(), 1);
  EXPECT_EQ(Field("Crosstab1", "city").CrosstabColumnInterval(), "") << "no interval for a text column";
  EXPECT_EQ(Field("Crosstab1", "amount").CrosstabValueId(), 1);
  EXPECT_EQ(report.CrosstabSummaryFunctions(), "COUNT");
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}

TEST_F(ReportCommandsTest, EditReportOpensNothingForOtherObjects) {
  State->Project.Database().Table("sales");  // made current
  Commands->dxBarBtnEditReportClick();
  EXPECT_EQ(Dialogs->Prompts().size(), 0);
  bool dashboard = false;
  TReportCommands::THooks hooks;
  hooks.EditDashboardReport = [&] { dashboard = true; };
  TReportCommands commands(*State, hooks);
  ASSERT_TRUE(State->Model().AddReport("Board", QString()));
  State->Project.Database().Table("Board").SetReportType("dashboard");
  commands.dxBarBtnEditReportClick();
  EXPECT_TRUE(dashboard);
}

TEST_F(ReportCommandsTest, ReportFieldValueByPropertyNameInAnyCase) {
  QVariant value = 7;
  GetReportFieldValue(*State, "region", "RowID", value);
  EXPECT_EQ(value, 7) << "no current object: left alone";
  ASSERT_TRUE(State->Model().AddReport("Cross", "sales"));
  State->Project.Database().Table("Cross");  // made current
  Field("Cross", "region").SetCrosstabRowId(2);
  Field("Cross", "region").SetCaption("Area");
  const struct {
    const char* property;
    QVariant expected;
  } cases[] = {{"rowid", 2}, {"ROWID", 2}, {"ColumnID", 0}, {"groupby", 0}, {"caption", "Area"}, {"Size", QVariant()}};
  for (const auto& c : cases) {
    value = 7;
    GetReportFieldValue(*State, "region", c.property, value);
    EXPECT_EQ(value, c.expected) << c.property;
  }
  value = 7;
  GetReportFieldValue(*State, "nosuch", "RowID", value);
  EXPECT_FALSE(value.isValid());
  EXPECT_EQ(CurrentName(), "Cross");
}

}  // namespace
