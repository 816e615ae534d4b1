// Property-grid rows bound to the real component: an options grid is a list of bindings to
// a project object's properties, project settings and registry values.
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include "program/dialogs/tzkpropertybinding.h"
#include "program/dialogs/tzksettingbinding.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "settingsdialogtest.h"
#include "libs/ui/tpropgrideditor.h"
#include "libs/ui/tregistrybinding.h"

namespace {

// Checks bindings between property-grid rows and the real component, first by themselves and then
// in a visible grid worked with keys and clicks. The grid mixes an object's properties, a project
// setting and a registry value, and each edit is looked up afterwards in the place it belongs to.
// Both tests get the project from the base class, which opens a copy, so their changes do not
// reach the built demo. Moving the focus to another row also stores what was typed in the row just
// left, so the order of the steps matters.
class ModelBindings : public TDemoProjectTest {
 protected:
  // Returns null if the row has no editor or its input is not a W, so callers assert the pointer
  // before use. It belongs to the editor open at that moment: fetch it again after the focus has
  // moved, as is done for RecPerPage.
  template <class W>
  W* Focus(TPropertyGrid& grid, const char* name) {
    EXPECT_TRUE(grid.SetFocusedRow(grid.RowByName(QString::fromLatin1(name)))) << name;
    return grid.Editor() ? qobject_cast<W*>(grid.Editor()->Input()) : nullptr;
  }
};

}  // namespace

TEST_F(ModelBindings, RowsFollowThePropertyTable) {
  TZK& project = Demo();
  const TZKTable orders = DemoTable(QStringLiteral("orders"));
  const TZKField notes = orders.Fields().Item(QStringLiteral("notes"));
  struct Case {
    TZKPropertyBinding binding;
    const char* name;
    TPropEditorKind kind;
    bool readOnly;
    QVariant def;
  };
  // The second case is asked for by its key tblcaption but has to report the name Caption.
  // TableName and NotNull are the two that may not be edited.
  const Case cases[] = {
      {{project, orders, QStringLiteral("TableName")}, "TableName", ekText, true, QString()},
      {{project, orders, QStringLiteral("tblcaption")}, "Caption", ekText, false, QString()},  // by its key
      {{project, orders, QStringLiteral("RecPerPage")}, "RecPerPage", ekSpin, false, 20},
      {{project, orders, QStringLiteral("InlineEdit")}, "InlineEdit", ekCheck, false, false},
      {{project, notes, QStringLiteral("ViewTag")}, "ViewTag", ekText, false, QStringLiteral("FORMATTED TEXT")},
      {{project, notes, QStringLiteral("NotNull")}, "NotNull", ekCheck, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.binding.Name(), QString::fromLatin1(c.name));
    // With no caption argument, the caption equals the property name.
    EXPECT_EQ(c.binding.Caption(), QString::fromLatin1(c.name));
    EXPECT_EQ(c.binding.Kind(), c.kind) << c.name;
    EXPECT_EQ(c.binding.ReadOnly(), c.readOnly) << c.name;
    EXPECT_EQ(c.binding.Default(), c.def) << c.name;
  }
  // Cases are picked by position here, 0 for TableName and 4 for ViewTag, so a case inserted
  // before them shifts these checks.
  EXPECT_EQ(cases[0].binding.Read().toString(), QStringLiteral("orders"));
  EXPECT_EQ(cases[4].binding.Read(), notes.GetProperty(QStringLiteral("ViewTag")));
  EXPECT_EQ(TZKPropertyBinding(project, orders, QStringLiteral("Caption"), QStringLiteral("Title")).Caption(),
            QStringLiteral("Title"));
  // RecPerPage exists for the table orders but not for a field. The constructor itself has to
  // throw, so a wrong pairing shows up before any row is made.
  try {
    TZKPropertyBinding(project, notes, QStringLiteral("RecPerPage"));
    ADD_FAILURE() << "a table property bound on a field";
  } catch (const EPropertyGridError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("RecPerPage is not a property of a field"));
  }
}

TEST_F(ModelBindings, AnOptionsGridIsAListOfBindings) {
  // Collects the messages shown during the test; the list must stay empty through the accepted
  // edits and gain one entry for the refused one.
  TScriptedDialogService dialogs;
  TZK& project = Demo();
  const TZKTable orders = DemoTable(QStringLiteral("orders"));
  const QString general = QStringLiteral("Settings\\General");
  // Known starting values for the registry and the project setting, so that the row texts below do
  // not depend on what was stored earlier.
  AppSettings().WriteString(general, QStringLiteral("NodePath"), QStringLiteral("/usr/bin"));
  project.SetSetting(QStringLiteral("ProjName"), QStringLiteral("demo"));

  TPropertyGrid grid;
  grid.resize(500, 400);
  grid.show();
  std::vector<std::unique_ptr<TPropertyBinding>> options;
  options.push_back(std::make_unique<TZKPropertyBinding>(project, orders, QStringLiteral("TableName")));
  options.push_back(std::make_unique<TZKPropertyBinding>(project, orders, QStringLiteral("Caption")));
  options.push_back(std::make_unique<TZKPropertyBinding>(project, orders, QStringLiteral("RecPerPage")));
  options.push_back(std::make_unique<TZKPropertyBinding>(project, orders, QStringLiteral("InlineEdit")));
  // The last argument is only the caption: the row shows "Project name" but is still found as
  // ProjName.
  options.push_back(std::make_unique<TZKSettingBinding>(project, QStringLiteral("ProjName"), QVariant(),
                                                        QStringLiteral("Project name")));
  options.push_back(std::make_unique<TRegistryBinding>(general, QStringLiteral("NodePath"), rvText, QVariant(),
                                                       QStringLiteral("Node.js folder")));
  // The grid takes over the bindings, leaving the vector empty; the rows come back in the order of
  // the list.
  const QList<TPropertyRow*> rows = grid.AddBoundRows(std::move(options));
  QStringList shown;
  for (const TPropertyRow* row : rows) shown << row->Caption() + QStringLiteral("=") + row->Text();
  // The caption is read from the component, so the demo project may change its wording without
  // breaking this check.
  EXPECT_EQ(shown, (QStringList{"TableName=orders", "Caption=" + orders.Caption(), "RecPerPage=20", "InlineEdit=false",
                                "Project name=demo", "Node.js folder=/usr/bin"}));
  EXPECT_TRUE(rows[0]->ReadOnly());

  // Edited through the grid, each change lands where the row came from.
  auto* caption = Focus<QLineEdit>(grid, "Caption");
  ASSERT_TRUE(caption);
  // Selecting all first makes the typed text replace the old caption. Return stores it at once,
  // without leaving the row.
  caption->selectAll();
  QTest::keyClicks(caption, QStringLiteral("All orders"));
  QTest::keyClick(caption, Qt::Key_Return);
  EXPECT_EQ(orders.Caption(), QStringLiteral("All orders"));
  auto* perPage = Focus<QSpinBox>(grid, "RecPerPage");
  ASSERT_TRUE(perPage);
  perPage->selectAll();
  QTest::keyClicks(perPage, QStringLiteral("50"));
  // Leaving RecPerPage for this row is what stores the 50, so the check has to come after the
  // focus moves.
  auto* inlineEdit = Focus<QCheckBox>(grid, "InlineEdit");
  EXPECT_EQ(orders.RecPerPage(), 50);
  ASSERT_TRUE(inlineEdit);
  inlineEdit->click();
  EXPECT_TRUE(orders.InlineEdit());
  auto* name = Focus<QLineEdit>(grid, "ProjName");
  ASSERT_TRUE(name);
  // Nothing is selected first, so the key is added at the end: demo becomes demo2. The value is
  // stored when NodePath gets the focus.
  QTest::keyClicks(name, QStringLiteral("2"));
  auto* node = Focus<QLineEdit>(grid, "NodePath");
  EXPECT_EQ(project.GetSetting(QStringLiteral("ProjName")).toString(), QStringLiteral("demo2"));
  ASSERT_TRUE(node);
  node->selectAll();
  QTest::keyClicks(node, QStringLiteral("/opt/node/bin"));
  // No further row is focused after this one, so closing the editor is what stores the folder.
  EXPECT_TRUE(grid.CloseEditor());
  EXPECT_EQ(AppSettings().ReadString(general, QStringLiteral("NodePath")), QStringLiteral("/opt/node/bin"));
  EXPECT_TRUE(dialogs.MessageTexts().isEmpty());

  // A value the component refuses shows its LastError, and the row keeps the stored value.
  TPropertyRow* perPageRow = grid.RowByName(QStringLiteral("RecPerPage"));
  // Lets the Delete key clear the row, which sends Null to an integer property and provokes the
  // refusal.
  perPageRow->SetClearOnDelete(true);
  perPage = Focus<QSpinBox>(grid, "RecPerPage");
  ASSERT_TRUE(perPage);
  QTest::keyClick(perPage, Qt::Key_Delete);
  EXPECT_EQ(dialogs.MessageTexts(), QStringList{"Null is not an integer value for RecPerPage"});
  EXPECT_EQ(orders.RecPerPage(), 50);
  // Both the row and the open spin box must go back to 50, so the user does not see a value that
  // was not stored.
  EXPECT_EQ(perPageRow->Value(), QVariant(50));
  EXPECT_EQ(perPage->value(), 50);
}
