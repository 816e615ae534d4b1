// The app state: its fixed tables, the changes it tells, the show-again messages, and the one
// error base class every layer's errors derive from.
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <functional>

#include "program/core/tappstate.h"
#include "libs/datamodule/edatabaseerror.h"
#include "libs/descriptors/xmlerrors.h"
#include "libs/platform/com/ecomerror.h"
#include "libs/platform/registry/tregistry.h"
#include "libs/platform/text/efopenerror.h"
#include "support/appfixture.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tqzmessageboxdlg.h"

namespace {
using AppStateTest = TAppFixture;
}  // namespace

TEST(AppState, FixedTablesOfStartUp) {
  TAppState s;
  EXPECT_EQ(s.ValidationCodes[0], "");
  EXPECT_EQ(s.ValidationNames[0], "(None)");
  EXPECT_EQ(s.ValidationCodes[8], "CREDITCARD");
  EXPECT_EQ(s.ValidationNames[10], "US Phone Number");
  // Joining the four strings checks them at once. Slots 5 and 6 carry neither a code nor a name,
  // yet they take up an index, so CREDITCARD stays at 8.
  EXPECT_EQ(s.ValidationCodes[5] + s.ValidationNames[5] + s.ValidationCodes[6] + s.ValidationNames[6], "");
  EXPECT_EQ(s.ValidationCodes[14], "REGEX");
  EXPECT_EQ(s.ValidationNames[14], "Regular Expression");

  EXPECT_EQ(s.DateFormats.size(), 24);
  EXPECT_EQ(s.DateFormats.value(3), "Time(AM/PM)");
  // value() gives an empty string for a key that is missing too, so contains() has to tell format
  // 8, which is there with an empty text, from 18, which is not there.
  EXPECT_TRUE(s.DateFormats.contains(8));
  EXPECT_EQ(s.DateFormats.value(8), "");
  EXPECT_EQ(s.DateFormats.value(117), "dmyHi");
  EXPECT_FALSE(s.DateFormats.contains(18));

  // Comparing lists checks the order as well: 1004 and 1005 come before 1002. The lists below
  // narrow this one, first dropping 1001 to 1006, then keeping 4001, 4021 and 4031, then 4031
  // alone.
  EXPECT_EQ(s.ChartTypes, (QList<int>{1001, 1004, 1005, 1002, 1003, 1006, 2001, 2002, 2003, 2004, 3001, 3003,
                                      3004, 4001, 4021, 4031}));
  EXPECT_EQ(s.MultiSeriesChartTypes, (QList<int>{2001, 2002, 2003, 2004, 3001, 3003, 3004, 4001, 4021, 4031}));
  EXPECT_EQ(s.CombinationChartTypes, (QList<int>{4001, 4021, 4031}));
  EXPECT_EQ(s.DualYChartTypes, (QList<int>{4031}));
  EXPECT_EQ(s.ChartTypeNames.value(1005), "Pie 2D Chart");

  EXPECT_EQ(s.VersionText, "2020.0.9");
  EXPECT_EQ(s.VersionNumber, "2020");
  EXPECT_EQ(s.TemplateZipName, "aspnet20200.zip");
  EXPECT_EQ(s.ReturnPageChoices.value("After registration"),
            (QStringList{"Add Page", "Delete Page", "Edit Page", "List Page", "View Page"}));
  EXPECT_EQ(s.ReturnPageChoices.value("After Grid-Edit"),
            (QStringList{"List Page", "List Page (Grid-Add)", "List Page (Grid-Edit)"}));
  for (int id = 1; id <= 50; ++id) EXPECT_TRUE(s.ShowAgainFlags[id]) << id;
  EXPECT_EQ(TAppState::ScrollbarModes(), (QStringList{"Default", "Touch", "Classic", "Hybrid"}));
  // No component until the window creates it; asking for it says so.
  EXPECT_FALSE(s.ProjectModel);
  EXPECT_FALSE(s.IsProjectOpen());
  EXPECT_FALSE(s.LoadedDatabase());
  // A plain try block is used because the text of the error is checked as well as its type.
  // Without the failure line, a Model() that returned normally would pass unnoticed.
  try {
    s.Model();
    ADD_FAILURE() << "no error without the component";
  } catch (const ECorvaneError& e) {
    EXPECT_EQ(e.Message(), "The project-model component is not available.");
  }
}

TEST_F(AppStateTest, EveryChangeOfTheProjectIsTold) {
  // The spy counts from here on and is not reset, so each expected count below includes the
  // earlier ones: two after the name and the file name, three once the component exists.
  QSignalSpy changed(State.get(), &TAppState::ProjectChanged);
  State->SetProjectName("Shop");
  State->SetProjectName("Shop");  // no change, nothing told
  State->SetProjectFileName("/p/Shop.vnx");
  EXPECT_EQ(changed.count(), 2);
  EXPECT_TRUE(State->HasProject());
  CreateComponent();
  EXPECT_EQ(changed.count(), 3);
  EXPECT_FALSE(State->IsProjectOpen());
  // NewProject and FetchProject together add one signal, from 3 to 4. The project counts as open
  // after this pair, while creating the component alone left it closed.
  State->ProjectModel.NewProject("Shop");
  State->FetchProject();
  EXPECT_EQ(changed.count(), 4);
  EXPECT_TRUE(State->IsProjectOpen());
  EXPECT_EQ(State->Project.ProjectName(), "Shop");
  // An empty name is a change like any other, so it is told as the fifth signal, and HasProject
  // turns false with it.
  State->SetProjectName(QString());
  EXPECT_FALSE(State->HasProject());
  EXPECT_EQ(changed.count(), 5);
}

TEST_F(AppStateTest, ShowAgainMessageStopsOnceTicked) {
  TqzMessageBoxDlg box;
  box.ShowAgainBox = true;
  State->MessageBoxDlg = &box;
  int shown = 0;
  // Queues the answer to one dialog. The inner function runs after this one has returned, so tick
  // is copied into it, while shown is taken by reference to let the test read the count.
  auto answer = [&](bool tick) {
    Dialogs->AnswerDialog([&, tick](QDialog& dlg) {
      ++shown;
      // The box is ticked before OK is pressed, because the result is read straight after that
      // click and nothing more is done to the dialog.
      if (tick) dlg.findChild<QCheckBox*>("ShowAgainBox")->click();
      dlg.findChild<QPushButton*>("OK")->click();
      return dlg.result();
    });
  };
  const QString text = "The setting is not applicable to reports.";
  answer(false);
  State->ShowAgainMessage(18, mtInformation, text);
  EXPECT_TRUE(State->ShowAgainFlags[18]);
  answer(true);
  State->ShowAgainMessage(18, mtInformation, text);
  EXPECT_FALSE(State->ShowAgainFlags[18]);
  // No answer is queued for this third call. With the flag off nothing is shown, so the count
  // stays at 2.
  State->ShowAgainMessage(18, mtInformation, text);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(Dialogs->Unanswered(), 0);
  EXPECT_EQ(box.DlgType, mtInformation);
  // Another message is not affected; ids outside 1..50 show nothing.
  answer(false);
  State->ShowAgainMessage(49, mtInformation, "The setting is not applicable to Custom Files.");
  EXPECT_EQ(shown, 3);
  State->ShowAgainMessage(51, mtInformation, text);
  State->ShowAgainMessage(0, mtInformation, text);
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}

TEST(ErrorBase, EveryErrorTypeIsCaughtAsTheBaseWithItsText) {
  // The functions and the texts below are matched by index, so a new error type needs an entry at
  // the same place in both. std::function lets lambdas of different types share one array.
  const std::function<void()> raisers[] = {
      [] { throw EFOpenError("/tmp/x", "Gone."); },
      [] { throw EComError("com failed"); },
      [] { throw EZKError("component failed", E_FAIL); },
      [] { throw ERegistryException("hive unreadable"); },
      [] { throw EDatabaseError("no database"); },
      [] { throw EXMLBindingError("bad binding"); },
      [] { throw EPropertyGridError("bad row"); },
  };
  // The first text is put together from the path and the reason given to the constructor. The
  // other constructors pass their text through unchanged.
  const QString texts[] = {"Cannot open file \"/tmp/x\". Gone.", "com failed", "component failed",
                           "hive unreadable", "no database", "bad binding", "bad row"};
  // The bound comes from raisers alone, so texts must be at least as long. An error that does not
  // derive from the base would miss the catch and fail the test.
  for (size_t i = 0; i < std::size(raisers); ++i) {
    try {
      raisers[i]();
      ADD_FAILURE() << "nothing raised";
    } catch (const ECorvaneError& e) {
      EXPECT_EQ(e.Message(), texts[i]);
      EXPECT_EQ(QString::fromUtf8(e.what()), texts[i]);
    }
  }
}

// The object names find the first object of a name in any case, also after objects were added,
// deleted, renamed or cleared between look-ups.
TEST(ObjectNamesTest, FindTheFirstOfANameInAnyCaseThroughChanges) {
  TObjectNames names;
  names.Add("Orders", 1);
  names.Add("ORDERS", 2);
  names.Add("Items", 3);
  EXPECT_EQ(names.IndexOf("orders"), 0);
  EXPECT_EQ(names.IndexOf("Missing"), -1);
  // The cases share one object and run in order, each starting from what the last left. After the
  // first delete the list is ORDERS, Items, Lines; the rename makes it ORDERS, Products, Lines;
  // deleting index 2 and adding Lines again puts it back at 2.
  const struct {
    const char* what;
    std::function<void()> change;
    const char* name;
    int index;
  } cases[] = {
      {"added after a look-up", [&] { names.Add("Lines", 4); }, "LINES", 3},
      {"the first of two deleted", [&] { names.Delete(0); }, "orders", 0},
      {"the items moved up", [] {}, "items", 1},
      {"renamed", [&] { names.SetName(1, "Products"); }, "products", 1},
      {"the old name gone", [] {}, "Items", -1},
      {"added while not looked up", [&] { names.Delete(2); names.Add("Lines", 5); }, "lines", 2},
      {"cleared", [&] { names.Clear(); }, "orders", -1},
      {"added after clearing", [&] { names.Add("Orders", 6); }, "oRdErS", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A look-up has run before each change, so an index remembered from it and not renewed would
    // give a wrong answer here.
    c.change();
    EXPECT_EQ(names.IndexOf(c.name), c.index);
    if (c.index >= 0) {
      EXPECT_EQ(names.Name(c.index).toLower(), QString(c.name).toLower());
    }
  }
  // The kind belongs to the Orders added after the clearing, which shows that the kinds were
  // emptied together with the names.
  EXPECT_EQ(names.Kind(0), 6);
}
