// The report dialogs through their widgets on the real component: the report wizard's close
// checks and modes, the sort editor of any object, the crosstab dialog's checks and the
// drill-down dialog's pairs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "program/dialogs/tfrmcrosstab.h"
#include "program/dialogs/tfrmdrilldown.h"
#include "program/dialogs/tfrmrptwiz.h"
#include "support/appfixture.h"

namespace {

// Drives the report wizard, the sort editor, the crosstab dialog and the drill-down dialog through
// their own widgets, on a project opened from generated XML with two tables. A test queues a
// handler with Dialogs->AnswerDialog and then starts the dialog; the handler gets the dialog,
// works its widgets and returns the result that decides what the call reports. Messages gather in
// Dialogs until Clear, so tests that run one dialog several times clear them between the runs.
// What a dialog wrote is then read back from its public lists or from the project's fields.
class ReportDialogsTest : public TAppFixture {
 protected:
  // State and Dialogs belong to the base fixture, so its SetUp has to run before the project is
  // opened and names are registered.
  void SetUp() override {
    TAppFixture::SetUp();
    // The first number after a field's name is the type that the wizard hands back, so
    // region:202:20 becomes {"region", 202} in its lists. The six fields of sales are counted in
    // the crosstab test, and an added field changes that count.
    OpenInComponent(ProjectsFile(
        "Sales.vnx", testsupport::ProjectXml("Sales", {"sales:TABLE=id:3:0:4:pk,region:202:20,city:202:20,amount:131,"
                                                       "sold:135,photo:205",
                                                       "regions:TABLE=region:202:20,manager:202:20"})));
    for (const char* name : {"sales", "regions"}) State->ObjectNames.Add(name, 1);
  }
  TZKTables Tables() const { return State->Project.Database().Tables(); }
  // The returned objects act as handles: their setters are const, and a change made through one
  // shows in a later lookup. The tests rely on this to read what a dialog wrote.
  TZKField Field(const QString& ATable, const QString& AField) const { return Tables().Item(ATable).Fields().Item(AField); }
  // A summary report on sales showing region, city and amount, grouped by region; current.
  TZKTable SummaryReport() {
    EXPECT_TRUE(State->Model().AddReport("Totals", "sales"));
    const TZKTable report = State->Project.Database().Table("Totals");
    report.SetReportType("summary");
    // Unlisting these three leaves region, city and amount, which is why the drill-down grid has
    // exactly three rows.
    for (const char* f : {"id", "sold", "photo"}) report.Fields().Item(f).SetList(false);
    // Grouping by region takes it out of the sort editor's choices but keeps it as a row of the
    // drill-down dialog.
    report.Fields().Item("region").SetGroupSeq(1);
    State->ObjectNames.Add("Totals", 7);
    return report;
  }
};

// Each row opens a new wizard, makes its choices and tries to close it. With both the table and
// the fields missing, the message names the table, so the table is checked before the fields.
TEST_F(ReportDialogsTest, WizardRefusesToCloseWithTheFirstMissingInput) {
  const struct {
    const char* start;  // the name the wizard opens with
    const char* typed;
    bool table, fields;
    const char* message;  // "" closes
  } cases[] = {
      {"Report1", "", true, true, "Please enter report name."},
      {"Report1", "SALES", true, true, "\"SALES\" already exists."},
      {"Report1", "report1", true, true, ""},
      {"Totals", "totals", true, true, "\"totals\" already exists."},  // a case-only rename
      {"Report1", "\xC3\x84rger", true, true, "\"\xC3\x84rger\" already exists."},  // any letter's case
      {"Report1", "Report2", false, false, "Please select table or view."},
      {"Report1", "Report2", true, false, "Please select fields."},
      {"Report1", "Report2", true, true, ""},
  };
  // The bytes are UTF-8 for a small a-umlaut, and the typed name begins with the capital one, so
  // the two match only if case is ignored beyond ASCII too. A hex escape takes in every hex digit
  // after it; it ends here because R is none.
  State->ObjectNames.Add(QString::fromUtf8("\xC3\xA4RGER"), 1);
  // Totals is registered and Report1 is not. That is why "report1" closes the wizard opened as
  // Report1, while "totals" collides although the wizard was opened with that very name.
  State->ObjectNames.Add("Totals", 7);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TfrmRptWiz W(*State);
    W.ReportName = c.start;
    for (int i = 0; i < State->ObjectNames.Count(); ++i) W.TableList << State->ObjectNames.Name(i);
    // Emptied before the answer is queued, so that the texts compared below come from this row
    // alone.
    Dialogs->Clear();
    Dialogs->AnswerDialog([&c](QDialog& D) {
      auto& W = static_cast<TfrmRptWiz&>(D);
      // Going to the sort page and back with nothing chosen yet must not disturb the checks made
      // by accept.
      W.pcWizard->setCurrentIndex(TfrmRptWiz::pgSort);
      W.pcWizard->setCurrentIndex(TfrmRptWiz::pgGeneral);
      W.edName->setText(QString::fromUtf8(c.typed));
      // Items of the box carry the kind after the name, while TableName takes the bare name. A row
      // that skips this step leaves the table unchosen.
      if (c.table) W.cbTable->setCurrentText("sales (Table)");
      if (c.fields) W.btnAddAll->click();
      W.accept();
      EXPECT_EQ(W.pcWizard->currentIndex(), int(TfrmRptWiz::pgGeneral));
      // When accept is refused, result() does not become Accepted, and passing it on makes Execute
      // return false.
      return W.result();
    });
    const bool closed = W.Execute();
    // An empty message marks a row that closes: Execute returns true and no text at all is
    // reported.
    EXPECT_EQ(closed, *c.message == 0);
    EXPECT_EQ(Dialogs->MessageTexts(), *c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList());
  }
}

TEST_F(ReportDialogsTest, ChoosingAnotherTableDiscardsTheChoicesAndTheSameKeepsThem) {
  TfrmRptWiz W(*State);
  W.ReportName = "R";
  W.TableList = {"sales", "regions"};
  // The wizard is filled as if sales had been chosen earlier, with two fields, a summary and the
  // page option set, so that there is something to keep or to lose.
  W.TableName = "sales";
  W.SelectedFields = {{"region", 202}, {"amount", 131}};
  W.SetSummaryFieldsText("amount=1");
  W.ShowPageSummary = true;
  Dialogs->AnswerDialog([](QDialog& D) {
    auto& W = static_cast<TfrmRptWiz&>(D);
    EXPECT_EQ(W.cbTable->currentText(), "sales (Table)");
    EXPECT_EQ(W.cbTable->count(), 3) << "an empty item and the two tables";
    // Called directly, because setting the box to the text it already shows would raise no change
    // signal and the "same table" case would not run.
    W.ChooseTable("sales (Table)");
    EXPECT_EQ(W.SummaryFieldsText(), "amount=1");
    W.cbTable->setCurrentText("regions (Table)");
    EXPECT_TRUE(W.SelectedFields.isEmpty());
    EXPECT_TRUE(W.SummaryFields.isEmpty());
    EXPECT_FALSE(W.ShowPageSummary);
    EXPECT_EQ(W.AvailableFields, (TTypedNames{{"region", 202}, {"manager", 202}}));
    W.reject();
    return W.result();
  });
  EXPECT_FALSE(W.Execute());
}

// Fields dragged between the two lists move as the buttons move them (the selected ones, to the
// end, with their types); dragged within a list the focused one moves to the drop position.
TEST_F(ReportDialogsTest, WizardFieldsAreDraggedBetweenAndWithinTheLists) {
  TfrmRptWiz W(*State);
  W.ReportName = "R";
  W.TableList = {"sales", "regions"};
  W.TableName = "sales";
  // These preset lists are kept by Execute and not rebuilt from the table: photo, a field of sales
  // missing here, does not turn up in the checks below.
  W.AvailableFields = {{"id", 3}, {"city", 202}, {"sold", 135}};
  W.SelectedFields = {{"region", 202}, {"amount", 131}};
  Dialogs->AnswerDialog([](QDialog& D) {
    auto& W = static_cast<TfrmRptWiz&>(D);
    const auto names = [](const QListWidget* AList) {
      QStringList r;
      for (int i = 0; i < AList->count(); ++i) r << AList->item(i)->text();
      return r;
    };
    const auto select = [](QListWidget* AList, const QStringList& ANames) {
      AList->clearSelection();
      for (int i = 0; i < AList->count(); ++i) AList->item(i)->setSelected(ANames.contains(AList->item(i)->text()));
    };
    // The order of the names given here does not count. Selected items move in the order of their
    // list, so city arrives before sold.
    select(W.lbAvailable, {"sold", "city"});
    EXPECT_TRUE(W.lbSelected->DropFrom(W.lbAvailable, 0)) << "onto the first item: still to the end";
    EXPECT_EQ(names(W.lbSelected), (QStringList{"region", "amount", "city", "sold"}));
    EXPECT_EQ(names(W.lbAvailable), QStringList{"id"});
    EXPECT_TRUE(W.btnRemove->isEnabled() == false && W.btnAddAll->isEnabled()) << "the buttons follow the move";
    // Each move starts from the order left by the one before. The row is counted before the item
    // is taken out: in sold, amount, city, region, dropping sold before row 2 puts it in front of
    // city, which is index 1 afterwards. Dropping city on its own row 2 changes nothing, yet
    // DropFrom still returns true.
    const struct {
      const char* focused;
      int row;  // drop before this row, -1 after the last
      QStringList order;
    } moves[] = {
        {"sold", 0, {"sold", "region", "amount", "city"}},
        {"region", -1, {"sold", "amount", "city", "region"}},
        {"sold", 2, {"amount", "sold", "city", "region"}},
        {"city", 2, {"amount", "sold", "city", "region"}},
    };
    for (const auto& m : moves) {
      SCOPED_TRACE(m.focused);
      // NoUpdate moves the focus without touching the selection, which shows that a drop within a
      // list goes by the focused item and not by the selected ones.
      W.lbSelected->setCurrentItem(W.lbSelected->findItems(m.focused, Qt::MatchExactly).value(0), QItemSelectionModel::NoUpdate);
      EXPECT_TRUE(W.lbSelected->DropFrom(W.lbSelected, m.row));
      EXPECT_EQ(names(W.lbSelected), m.order);
    }
    select(W.lbSelected, {"amount"});
    EXPECT_TRUE(W.lbAvailable->DropFrom(W.lbSelected, 0));
    EXPECT_EQ(names(W.lbAvailable), (QStringList{"id", "amount"}));
    // A drop from anywhere else moves nothing.
    QListWidget stranger;
    EXPECT_FALSE(W.lbAvailable->DropFrom(&stranger, 0));
    EXPECT_FALSE(W.lbSelected->DropFrom(nullptr, 0));
    EXPECT_EQ(names(W.lbAvailable), (QStringList{"id", "amount"}));
    W.accept();
    return W.result();
  });
  ASSERT_TRUE(W.Execute());
  // The order is the one the drags left, and each field has kept its type: amount comes back to
  // the available fields with 131 although the list items were compared by name only.
  EXPECT_EQ(W.SelectedFields, (TTypedNames{{"sold", 135}, {"city", 202}, {"region", 202}}));
  EXPECT_EQ(W.AvailableFields, (TTypedNames{{"id", 3}, {"amount", 131}}));
}

TEST_F(ReportDialogsTest, SortEditorOffersSortableFieldsAndWritesTheirOrder) {
  const TZKTable sales = State->Project.Database().Table("sales");
  // An existing sort on city makes the first box open with it, and lets the test see that a field
  // dropped from the sort is reset.
  sales.Fields().Item("city").SetSortSeq(1);
  Dialogs->AnswerDialog([](QDialog& D) {
    auto& W = static_cast<TfrmRptWiz&>(D);
    EXPECT_EQ(W.windowTitle(), "Sort");
    EXPECT_TRUE(W.pcWizard->tabBar()->isHidden());
    EXPECT_TRUE(W.btnHelp->isHidden());
    EXPECT_EQ(W.cbSort[0]->currentText(), "city");
    EXPECT_EQ(W.cbSort[0]->findText("photo"), -1) << "binary fields do not sort";
    W.cbSort[0]->setCurrentText("amount");
    // One click turns the first box to descending. The second box's button is left alone, so
    // region is stored as ascending.
    W.btnSortOrder[0]->click();
    W.cbSort[1]->setCurrentText("region");
    W.edName->clear();  // no report name: no message in sort-only mode
    W.accept();
    return W.result();
  });
  ASSERT_TRUE(TfrmRptWiz::EditTableSort(*State, sales, nullptr));
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
  // The sequence written is the box's position counted from 1: box 0 gives amount 1 and box 1
  // gives region 2.
  EXPECT_EQ(Field("sales", "amount").SortSeq(), 1);
  EXPECT_EQ(Field("sales", "amount").SortOrder(), "DESC");
  EXPECT_EQ(Field("sales", "region").SortSeq(), 2);
  EXPECT_EQ(Field("sales", "region").SortOrder(), "ASC");
  // Replaced in its box, city goes back to sequence 0 and an empty order and does not keep its old
  // place beside amount.
  EXPECT_EQ(Field("sales", "city").SortSeq(), 0);
  EXPECT_EQ(Field("sales", "city").SortOrder(), "");

  // On a summary report: only the listed fields, and no grouping field.
  const TZKTable report = SummaryReport();
  Dialogs->AnswerDialog([](QDialog& D) {
    auto& W = static_cast<TfrmRptWiz&>(D);
    QStringList items;
    for (int i = 0; i < W.cbSort[0]->count(); ++i) items << W.cbSort[0]->itemText(i);
    EXPECT_EQ(items, (QStringList{"", "city", "amount"}));
    W.reject();
    return W.result();
  });
  EXPECT_FALSE(TfrmRptWiz::EditTableSort(*State, report, nullptr));
}

// The crosstab dialog opens at the size its pages and tabs need: every tab in view (no scroll
// arrows), each page whole.
TEST_F(ReportDialogsTest, CrosstabOpensAtTheSizeItsPagesNeed) {
  TfrmCrosstab X(*State);
  X.SetTableName("sales");
  X.show();
  // The layout must have run before sizes are read, so pending events are handled after show.
  QApplication::processEvents();
  QTabBar* tabs = X.pcCrosstab->tabBar();
  EXPECT_FALSE(X.pcCrosstab->usesScrollButtons());
  EXPECT_GE(tabs->width(), tabs->sizeHint().width());
  for (int i = 0; i < tabs->count(); ++i)
    EXPECT_TRUE(tabs->rect().contains(tabs->tabRect(i))) << tabs->tabText(i).toStdString();
  for (int i = 0; i < X.pcCrosstab->count(); ++i) {
    QWidget* page = X.pcCrosstab->widget(i);
    // A page smaller than its minimum size hint could not give its widgets the room they need.
    EXPECT_GE(page->width(), page->minimumSizeHint().width()) << i;
    EXPECT_GE(page->height(), page->minimumSizeHint().height()) << i;
  }
}

TEST_F(ReportDialogsTest, CrosstabChecksDuplicatesAndFocusTheFirstEmptyBoxLettingTypedTextPass) {
  TfrmCrosstab X(*State);
  X.SetTableName("sales");
  ASSERT_EQ(X.AvailableFields().size(), 6);
  // One numbering runs through row, column and value boxes. Region already stands in row box 4, so
  // box 1 refuses it and is left empty. The message names the role of the box that holds the
  // field, not of the one being filled.
  X.ChooseField(4, "region");
  X.ChooseField(1, "region");
  EXPECT_EQ(X.cbField[1]->currentText(), "");
  X.ChooseField(TfrmCrosstab::kFirstValueBox + 2, "city");
  X.ChooseField(TfrmCrosstab::kColumnBox, "city");
  EXPECT_EQ(X.cbField[TfrmCrosstab::kColumnBox]->currentText(), "");
  EXPECT_EQ(Dialogs->MessageTexts(), (QStringList{"The field \"region\" has already been selected as row heading.",
                                                  "The field \"city\" has already been selected as value field."}));
  // A text value field: COUNT, MAX, MIN with MAX, which leaves the options off.
  X.ChooseField(TfrmCrosstab::kFirstValueBox, "city");
  EXPECT_EQ(X.cbFunction[0]->count(), 3);
  EXPECT_EQ(X.cbFunction[0]->currentText(), "MAX");
  EXPECT_FALSE(X.chkGrandSummary->isEnabled());
  // Switching from MAX to COUNT on the same text field enables the option again, so it depends on
  // the function and not on the field alone.
  X.cbFunction[0]->setCurrentText("COUNT");
  EXPECT_TRUE(X.chkGrandSummary->isEnabled());
  // A date column: Quarter, with the year filter; Date switches the filter off.
  X.ChooseField(TfrmCrosstab::kColumnBox, "sold");
  EXPECT_EQ(X.cbInterval->currentText(), "Quarter");
  EXPECT_TRUE(X.chkYearFilter->isEnabled());
  X.cbInterval->setCurrentText("Date");
  EXPECT_FALSE(X.chkYearFilter->isEnabled());

  // The closing checks in their order, each focusing its box; typed text that is no field
  // passes them (storing skips it).
  X.SetReportName("Cross");
  // Earlier steps left region, sold and city in their boxes. All are emptied so that the first row
  // below meets no row heading.
  for (int i = 0; i < 6; ++i) X.ChooseField(i, QString());
  for (int box : {TfrmCrosstab::kColumnBox, TfrmCrosstab::kFirstValueBox, TfrmCrosstab::kFirstValueBox + 2}) X.ChooseField(box, QString());
  // The rows build on each other, since text put in a box stays for the next run. "nosuch" in row
  // box 4 satisfies the row check, so the column check is the next to fail, then the value check,
  // until "ghost" in value box 1 lets the dialog close.
  const struct {
    int box;  // the box typed into before OK (-1: none)
    const char* text;
    const char* message;  // "" closes
    int page;
    QWidget* focus;
  } cases[] = {
      {-1, "", "Please select at least one field for row headings.", TfrmCrosstab::pgRows, X.cbField[0]},
      {4, "nosuch", "Please select a field for column headings.", TfrmCrosstab::pgColumn, X.cbField[TfrmCrosstab::kColumnBox]},
      {TfrmCrosstab::kColumnBox, "typed", "Please select a field to summarize.", TfrmCrosstab::pgValue,
       X.cbField[TfrmCrosstab::kFirstValueBox]},
      // Value box 1 is the one checked: a field in box 4 alone does not do.
      {TfrmCrosstab::kFirstValueBox + 3, "amount", "Please select a field to summarize.", TfrmCrosstab::pgValue,
       X.cbField[TfrmCrosstab::kFirstValueBox]},
      {TfrmCrosstab::kFirstValueBox, "ghost", "", 0, nullptr},
  };
  X.show();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.box >= 0) X.ChooseField(c.box, c.text);
    Dialogs->Clear();
    Dialogs->AnswerDialog([](QDialog& D) {
      D.accept();
      return D.result();
    });
    EXPECT_EQ(X.Execute(), *c.message == 0);
    EXPECT_EQ(Dialogs->MessageTexts(), *c.message ? QStringList{c.message} : QStringList());
    if (!c.focus) continue;
    EXPECT_EQ(X.pcCrosstab->currentIndex(), c.page);
    // focusWidget() on the dialog tells which child holds its focus even when the window is not
    // the active one, so the check does not depend on the desktop.
    EXPECT_EQ(X.focusWidget(), c.focus);
  }
  EXPECT_EQ(X.cbFunction[0]->currentText(), "MAX") << "a typed value field counts as no number";
  // An empty summary box 1 is refused with its box focused; the name box for a missing name.
  X.cbFunction[0]->clear();
  Dialogs->Clear();
  Dialogs->AnswerDialog([](QDialog& D) {
    D.accept();
    return D.result();
  });
  EXPECT_FALSE(X.Execute());
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Please select a summary value."});
  EXPECT_EQ(X.focusWidget(), X.cbFunction[0]);
  // The summary box is still empty from the step above, yet the name message is the one that
  // appears, so the name is checked first.
  X.SetReportName("");
  Dialogs->Clear();
  Dialogs->AnswerDialog([](QDialog& D) {
    D.accept();
    return D.result();
  });
  EXPECT_FALSE(X.Execute());
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Please enter report name."});
  EXPECT_EQ(X.focusWidget(), X.edName);
}

TEST_F(ReportDialogsTest, DrillDownPairsCompleteRowsAndMarksTheDetailReportsParameters) {
  SummaryReport();
  const TZKField region = Field("Totals", "region");
  // Both lists are joined with "||" and paired by position: city goes with region, nosuch with
  // manager.
  region.SetDrilldownSourceFields("city||nosuch");
  region.SetDrilldownTargetFields("region||manager");
  // Written in capitals to show that the report is found whatever the case; the dialog shows and
  // stores it as "regions".
  region.SetDetailReport("REGIONS");
  // Switched off beforehand, so that the check after closing proves the dialog switched it on for
  // the chosen detail report.
  Tables().Item("regions").SetGenerate(false);
  Dialogs->AnswerDialog([](QDialog& D) {
    auto& F = static_cast<TfrmDrillDown&>(D);
    EXPECT_EQ(F.cbDetailReport->currentText(), "regions");
    EXPECT_EQ(F.grdFields->rowCount(), 3) << "the grouping field and the listed fields";
    // The later checks use rows 1 and 2, so a wrong count ends the handler here. ASSERT macros
    // cannot be used in a lambda that returns a value; the rejected result makes the ASSERT_TRUE
    // below fail instead.
    if (F.grdFields->rowCount() != 3) return int(QDialog::Rejected);
    EXPECT_EQ(F.CellBox(0, 0)->currentText(), "city");
    EXPECT_EQ(F.CellBox(0, 1)->currentText(), "region");
    EXPECT_EQ(F.CellBox(1, 0)->currentText(), "") << "no longer a field of the report";
    EXPECT_EQ(F.CellBox(1, 1)->currentText(), "manager");
    F.CellBox(1, 0)->setCurrentText("amount");
    F.CellBox(2, 0)->setCurrentText("region");  // no target: left out of both lists
    F.accept();
    return F.result();
  });
  QString detail;
  ASSERT_TRUE(TfrmDrillDown::EditFieldDrillDown(*State, region, nullptr, &detail));
  EXPECT_EQ(detail, "regions");
  EXPECT_EQ(region.DetailReport(), "regions");
  // Two full pairs remain, city with region and amount with manager, so both lists have two
  // entries and still match by position.
  EXPECT_EQ(region.DrilldownSourceFields(), "city||amount");
  EXPECT_EQ(region.DrilldownTargetFields(), "region||manager");
  EXPECT_TRUE(Tables().Item("regions").Generate());
  EXPECT_TRUE(Field("regions", "region").DrilldownParameter());
  EXPECT_TRUE(Field("regions", "manager").DrilldownParameter());

  // The empty detail report empties both lists.
  Dialogs->AnswerDialog([](QDialog& D) {
    auto& F = static_cast<TfrmDrillDown&>(D);
    // Index 0 is the empty item. Choosing it and accepting still counts as success, which is how a
    // drill-down is removed.
    F.cbDetailReport->setCurrentIndex(0);
    F.accept();
    return F.result();
  });
  ASSERT_TRUE(TfrmDrillDown::EditFieldDrillDown(*State, region, nullptr, &detail));
  EXPECT_EQ(region.DetailReport(), "");
  EXPECT_EQ(region.DrilldownSourceFields(), "");
  EXPECT_EQ(region.DrilldownTargetFields(), "");
}

}  // namespace
