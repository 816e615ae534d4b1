// Loading setting-definition documents: value sources, row kinds, hidden and read-only
// rules, check-selection mode and the caption filter.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "libs/descriptors/xmlerrors.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "settingsdialogtest.h"
#include "libs/ui/tpropgrideditor.h"

namespace {

// Loads setting documents into TfrmSetting and checks the grid rows they produce: where a value
// comes from, which editor a row gets, which rows are left out or read-only, and what OK writes
// back. Stored values, project settings and the model are put in place before LoadFromFile,
// because rows take their values while loading. Edits then stay in the rows until OK, which writes
// them only when SetApplyOnOK is on. ValueOf finds a row by its setting's id; for a missing row it
// records a failure and returns an invalid value, so a check for "no value" cannot pass by
// mistake.
QVariant ValueOf(const TfrmSetting& dlg, const char* name) {
  const TPropertyRow* row = dlg.vgSetting()->RowByName(QString::fromLatin1(name));
  EXPECT_TRUE(row) << name;
  return row ? row->Value() : QVariant();
}

// Adds nothing to the demo project fixture; it gives these tests their own suite name.
class SettingsDialog : public TDemoProjectTest {};

// Clicks the dialog's real button, so whatever OK or Cancel sets off runs as it does for a user.
void Press(TfrmSetting& dlg, QDialogButtonBox::StandardButton which) {
  dlg.findChild<QDialogButtonBox*>()->button(which)->click();
}

}  // namespace

// The section's name picks the source: General reads the settings store, Project and Locale read
// the project's settings, Convert takes the value attribute in the document, and another name
// gives rows without a value.
TEST_F(SettingsDialog, ValueSourcesBySection) {
  TSettingsStore& store = AppSettings();
  const QString general = QStringLiteral("Settings\\General");
  store.WriteInteger(general, QStringLiteral("GInt"), 42);
  // The smallest int stands for "no number": the row ends up null, and the value="7" of its
  // setting does not step in.
  store.WriteInteger(general, QStringLiteral("GNoInt"), std::numeric_limits<int>::min());
  store.WriteFloat(general, QStringLiteral("GDbl"), 1.5);
  store.WriteString(general, QStringLiteral("GText"), QStringLiteral("stored"));
  // Stored under General but asked for by a section named "general", so it must not be found.
  store.WriteString(general, QStringLiteral("LowerText"), QStringLiteral("stored"));

  TZK& project = Demo();
  project.SetSetting(QStringLiteral("PText"), QStringLiteral("from project"));
  project.SetSetting(QStringLiteral("PBool"), QStringLiteral("1"));
  // An empty project setting counts as missing, so the row falls back to the default in the
  // document.
  project.SetSetting(QStringLiteral("PEmpty"), QString());
  project.SetSetting(QStringLiteral("LText"), QStringLiteral("from locale"));
  // The same id appears in the Convert section, which must show its own default and ignore this.
  project.SetSetting(QStringLiteral("CText"), QStringLiteral("never read"));

  TfrmSetting dlg;
  dlg.SetModel(&Model());
  // Rows are found by id, so the names a, b and c may repeat from section to section. The final
  // false loads the rows with their values; true would start check-selection mode.
  dlg.LoadFromFile(SettingText({
      R"(<section name="General">
           <setting name="a" id="GInt" type="INTEGER"/>
           <setting name="b" id="GNoInt" type="INTEGER" value="7"/>
           <setting name="c" id="GDbl" type="DOUBLE"/>
           <setting name="d" id="GText"/>
           <setting name="e" id="GNever" value="default unused"/>
           <setting name="f" id="GNoDbl" type="FLOAT"/>
         </section>)",
      R"(<section name="Project">
           <setting name="a" id="PText" value="default"/>
           <setting name="b" id="PMissing" value="default"/>
           <setting name="c" id="PBool" type="BOOLEAN" value="0"/>
           <setting name="d" id="PBoolMissing" type="BOOLEAN" value="1"/>
           <setting name="e" id="PEmpty" value="default"/>
         </section>)",
      R"(<section name="Locale"><setting name="a" id="LText" value="x"/></section>)",
      R"(<section name="Convert">
           <setting name="a" id="CText" value="default"/>
           <setting name="b" id="CFalse" type="BOOLEAN" value="False"/>
           <setting name="c" id="COne" type="boolean" value="1"/>
           <setting name="d" id="CZero" type="BOOLEAN" value="0"/>
           <setting name="e" id="CNone" type="BOOLEAN"/>
         </section>)",
      R"(<section name="general"><setting name="a" id="LowerText" value="x"/></section>)",
      R"(<section name="Other"><setting name="a" id="OText" value="x"/></section>)"}),
                   false);

  EXPECT_EQ(ValueOf(dlg, "GInt"), QVariant(42));
  EXPECT_TRUE(dlg.vgSetting()->RowByName(QStringLiteral("GNoInt"))->IsNull());
  EXPECT_DOUBLE_EQ(ValueOf(dlg, "GDbl").toDouble(), 1.5);
  EXPECT_EQ(ValueOf(dlg, "GText").toString(), QStringLiteral("stored"));
  // A General row takes no default from the document: with nothing stored it has no value,
  // although its setting has one.
  EXPECT_FALSE(ValueOf(dlg, "GNever").isValid());
  EXPECT_FALSE(ValueOf(dlg, "GNoDbl").isValid());

  EXPECT_EQ(ValueOf(dlg, "PText").toString(), QStringLiteral("from project"));
  EXPECT_EQ(ValueOf(dlg, "PMissing").toString(), QStringLiteral("default"));
  // The stored "1" wins over the default "0" and is turned into the text the check box uses.
  EXPECT_EQ(ValueOf(dlg, "PBool").toString(), QStringLiteral("True"));
  EXPECT_EQ(ValueOf(dlg, "PBoolMissing").toString(), QStringLiteral("False"));  // no default for a check box
  EXPECT_EQ(ValueOf(dlg, "PEmpty").toString(), QStringLiteral("default"));
  EXPECT_EQ(ValueOf(dlg, "LText").toString(), QStringLiteral("from locale"));

  EXPECT_EQ(ValueOf(dlg, "CText").toString(), QStringLiteral("default"));
  EXPECT_EQ(ValueOf(dlg, "CFalse").toString(), QStringLiteral("True"));  // only "0" is false
  EXPECT_EQ(ValueOf(dlg, "COne").toString(), QStringLiteral("True"));
  EXPECT_EQ(ValueOf(dlg, "CZero").toString(), QStringLiteral("False"));
  // Without a value attribute the check box stays unset, unlike the missing project setting above,
  // which shows False.
  EXPECT_FALSE(ValueOf(dlg, "CNone").isValid());

  EXPECT_FALSE(ValueOf(dlg, "LowerText").isValid());  // "general" is not "General"
  // The section is none of the known ones, so even value="x" is not taken, but the row itself
  // exists.
  EXPECT_FALSE(ValueOf(dlg, "OText").isValid());
  EXPECT_EQ(dlg.RowSection(dlg.vgSetting()->RowByName(QStringLiteral("GInt"))), QStringLiteral("General"));
}

TEST_F(SettingsDialog, RowKindsAndTypeCodes) {
  TfrmSetting dlg;
  dlg.LoadFromFile(SettingText({R"(<section name="S">
      <setting name="Int" id="Int" type="INTEGER" min="1" max="9"/>
      <setting name="IntList" id="IntList" type="INTEGER" options="10,20"/>
      <setting name="Bool" id="Bool" type="Boolean"/>
      <setting name="Font" id="Font" type="FONT"/>
      <setting name="Memo" id="Memo" type="MEMO"/>
      <setting name="Image" id="Image" type="IMAGE"/>
      <setting name="Dbl" id="Dbl" type="DOUBLE"/>
      <setting name="Unquoted" id="Unquoted" options="a b,c"/>
      <setting name="Quoted" id="Quoted" options='"a b",c'/>
    </section>)"}),
                   false);
  struct Expect {
    const char* name;
    TPropEditorKind kind;
    int code;
  };
  // Options win over the type: Int and IntList are both INTEGER, but the first is a spin editor
  // with tag 3 and the second a list with tag 0. Image and Dbl share the text editor, and only the
  // tag tells them apart. The type's case does not matter, as "Boolean" shows.
  for (const Expect& e : {Expect{"Int", ekSpin, 3}, Expect{"IntList", ekList, 0}, Expect{"Bool", ekCheck, 4},
                          Expect{"Font", ekFont, 0}, Expect{"Memo", ekMemo, 0}, Expect{"Image", ekText, 2},
                          Expect{"Dbl", ekText, 0}}) {
    const TPropertyRow* row = dlg.vgSetting()->RowByName(QString::fromLatin1(e.name));
    // The row is used right after this, so a missing one has to end the test here.
    ASSERT_TRUE(row) << e.name;
    EXPECT_EQ(row->Kind(), e.kind) << e.name;
    EXPECT_EQ(row->Tag(), e.code) << e.name;
  }
  const TPropertyRow* spin = dlg.vgSetting()->RowByName(QStringLiteral("Int"));
  EXPECT_EQ(spin->Min(), 1.0);
  EXPECT_EQ(spin->Max(), 9.0);
  EXPECT_TRUE(spin->ClearOnDelete());
  EXPECT_EQ(dlg.vgSetting()->RowByName(QStringLiteral("Memo"))->Height(), 75);
  EXPECT_FALSE(dlg.vgSetting()->RowByName(QStringLiteral("Memo"))->MemoWantsReturns());
  // Spaces separate options just as commas do: a b,c gives three items. Quotes keep a space inside
  // one item, so "a b",c gives two.
  EXPECT_EQ(dlg.vgSetting()->RowByName(QStringLiteral("Unquoted"))->Items(), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(dlg.vgSetting()->RowByName(QStringLiteral("Quoted"))->Items(), (QStringList{"a b", "c"}));
  const TPropertyRow* check = dlg.vgSetting()->RowByName(QStringLiteral("Bool"));
  // Check rows hold the texts True and False and not a bool, which is why the tests compare their
  // values as strings.
  EXPECT_EQ(check->CheckedValue().toString(), QStringLiteral("True"));
  EXPECT_EQ(check->UncheckedValue().toString(), QStringLiteral("False"));
}

// Both attributes follow one rule: absent, 0 or false in either case means no, and the other texts
// tried here mean yes, the empty one included.
TEST_F(SettingsDialog, HiddenAndReadOnlyRules) {
  TfrmSetting dlg;
  dlg.LoadFromFile(SettingText({R"(<section name="S">
      <setting name="h0" id="H0" hidden="0"/>
      <setting name="hfalse" id="HFalse" hidden="false"/>
      <setting name="hempty" id="HEmpty" hidden=""/>
      <setting name="h1" id="H1" hidden="1"/>
      <setting name="htrue" id="HTrue" hidden="true"/>
      <setting name="rFALSE" id="RFalse" readonly="FALSE"/>
      <setting name="ryes" id="RYes" readonly="yes"/>
      <setting name="rnone" id="RNone"/>
      <setting name="rimage" id="RImage" type="IMAGE" readonly="1"/>
    </section>)"}),
                   false);
  TPropertyGrid* grid = dlg.vgSetting();
  for (const char* shown : {"H0", "HFalse"}) EXPECT_TRUE(grid->RowByName(QString::fromLatin1(shown))) << shown;
  // A hidden setting gets no row at all, so looking it up finds nothing; it is not a row made
  // invisible.
  for (const char* hidden : {"HEmpty", "H1", "HTrue"})
    EXPECT_FALSE(grid->RowByName(QString::fromLatin1(hidden))) << hidden;
  EXPECT_FALSE(grid->RowByName(QStringLiteral("RFalse"))->ReadOnly());
  EXPECT_TRUE(grid->RowByName(QStringLiteral("RYes"))->ReadOnly());
  EXPECT_FALSE(grid->RowByName(QStringLiteral("RNone"))->ReadOnly());
  EXPECT_TRUE(grid->RowByName(QStringLiteral("RImage"))->ReadOnly());
}

TEST_F(SettingsDialog, SectionsCategoriesAndDuplicates) {
  TfrmSetting dlg;
  // A single section gives no category row, so its settings stand at the top level.
  dlg.LoadFromFile(SettingText({R"(<section name="Only"><setting name="A" id="A"/><setting name="A2" id="A"/></section>)"}),
                   false);
  TPropertyGrid* grid = dlg.vgSetting();
  ASSERT_EQ(grid->RowCount(), 1);  // no category row, the repeated id left out, designed rows gone
  EXPECT_FALSE(grid->TopRows()[0]->IsCategory());
  EXPECT_EQ(grid->TopRows()[0]->Caption(), QStringLiteral("A"));

  // Loading again replaces the earlier rows. A category's row name is its caption without spaces
  // and hyphens, so "Main - Page" becomes MainPage and shares one set of names with the settings'
  // ids.
  dlg.LoadFromFile(SettingText({R"(<section name="Main - Page"><setting name="A" id="A"/><setting name="Dup" id="MainPage"/></section>)",
                                R"(<section name="Second"><setting name="B" id="B"/></section>)",
                                R"(<section name="Second"><setting name="C" id="C"/></section>)",
                                R"(<section name="A"><setting name="D" id="D"/></section>)"}),
                   false);
  const QList<TPropertyRow*> top = grid->TopRows();
  // Four sections leave two categories: the second "Second" repeats a category, and section "A"
  // repeats the id of a row loaded before it.
  ASSERT_EQ(top.size(), 2);
  EXPECT_EQ(top[0]->Name(), QStringLiteral("MainPage"));
  EXPECT_EQ(top[0]->Caption(), QStringLiteral("Main - Page"));
  EXPECT_EQ(top[0]->Children().size(), 1);  // "Dup" repeats the category's name
  EXPECT_EQ(top[1]->Children().size(), 1);
  // When a section is left out for its name, its settings go with it, although C and D are not
  // used elsewhere.
  EXPECT_FALSE(grid->RowByName(QStringLiteral("C")));
  EXPECT_FALSE(grid->RowByName(QStringLiteral("D")));

  // Errors in a document leave LoadFromFile as exceptions whose type tells the cause: an id
  // starting with a digit, a limit that is no number, and then two fixture files that fail in
  // different ways.
  EXPECT_THROW(dlg.LoadFromFile(SettingText({R"(<section name="S"><setting name="x" id="1bad"/></section>)"}), false),
               EPropertyGridError);
  EXPECT_THROW(dlg.LoadFromFile(SettingText({R"(<section name="S"><setting name="x" id="N" type="INTEGER" min="low"/></section>)"}), false),
               EVariantTypeCastError);
  EXPECT_THROW(dlg.LoadFromFile(testsupport::Fixture(QStringLiteral("descriptors/wrongroot.xml")), false),
               EIntfCastError);
  EXPECT_THROW(dlg.LoadFromFile(testsupport::Fixture(QStringLiteral("descriptors/dtd.xml")), false),
               EDOMParseError);
}

TEST_F(SettingsDialog, CheckSelectionMode) {
  // The service is not passed to the dialog: while it exists it receives the messages, so it has
  // to be created before anything can report one.
  TScriptedDialogService service;
  TfrmSetting dlg;
  dlg.setWindowTitle(QStringLiteral("Set Field Properties for Selected Fields"));
  dlg.LoadFromFile(BaseFolder() + QStringLiteral("src/field.xml"), true);
  // The grid's tag is 1 after loading with true, in which each row's picture tells whether its
  // property is chosen.
  EXPECT_EQ(dlg.GridTag(), 1);
  TPropertyGrid* grid = dlg.vgSetting();
  TPropertyRow* caption = grid->RowByName(QStringLiteral("FldCaption"));
  TPropertyRow* required = grid->RowByName(QStringLiteral("ValidateRequired"));
  ASSERT_TRUE(caption && required);
  EXPECT_EQ(required->Kind(), ekList);
  EXPECT_EQ(required->Items(), (QStringList{"True", "False"}));
  EXPECT_EQ(caption->ImageIndex(), TfrmSetting::imgUnchecked);

  // Nothing checked: OK is refused.
  EXPECT_FALSE(dlg.CheckInput());
  EXPECT_EQ(service.MessageTexts(), QStringList{"No field properties are selected."});

  dlg.show();
  // The grid's editor belongs to the focused row, so the row has to be focused before its line
  // edit can be fetched and typed into.
  ASSERT_TRUE(grid->SetFocusedRow(caption));
  auto* edit = qobject_cast<QLineEdit*>(grid->Editor()->Input());
  ASSERT_TRUE(edit);
  QTest::keyClicks(edit, QStringLiteral("Name"));
  // Typing a value checks the row by itself, and emptying the editor unchecks it again, so the
  // picture follows the text without a click.
  EXPECT_EQ(caption->ImageIndex(), TfrmSetting::imgChecked);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(caption->ImageIndex(), TfrmSetting::imgUnchecked);

  // A click on the picture of a row under a category toggles it.
  QTreeWidget* tree = grid->Tree();
  // Child 1 of the first category has to be ValidateRequired, so a new order in field.xml makes
  // the click hit another row. The rectangle is in viewport coordinates, which is why the click
  // goes to the viewport; 8 pixels from the left lies on the picture.
  const QRect rect = tree->visualItemRect(tree->topLevelItem(0)->child(1));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
  EXPECT_EQ(required->ImageIndex(), TfrmSetting::imgChecked);
  // One checked row is enough for OK, even though no value was entered in it.
  EXPECT_TRUE(dlg.CheckInput());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
  EXPECT_EQ(required->ImageIndex(), TfrmSetting::imgUnchecked);

  // With one section the rows stand at the top level and do not toggle.
  dlg.LoadFromFile(BaseFolder() + QStringLiteral("src/convert.xml"), true);
  TPropertyRow* top = grid->TopRows().at(0);
  const QRect topRect = tree->visualItemRect(tree->topLevelItem(0));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(topRect.left() + 8, topRect.center().y()));
  EXPECT_EQ(top->ImageIndex(), TfrmSetting::imgUnchecked);
}

TEST_F(SettingsDialog, CaptionFilter) {
  // The search pane appears only for a dialog that has an owner; the ownerless dialog at the end
  // shows the other case.
  QWidget owner;
  TfrmSetting dlg(&owner);
  EXPECT_TRUE(dlg.SearchPaneShown());
  dlg.LoadFromFile(BaseFolder() + QStringLiteral("src/settings.xml"), false);
  dlg.show();
  QTest::keyClicks(dlg.edSearch()->lineEdit(), QStringLiteral("NODE"));
  EXPECT_TRUE(dlg.Timer1()->isActive());  // each key release restarts the delay
  // The filter runs once the delay has passed; a busy machine may take longer than 200 ms.
  QElapsedTimer waited;
  waited.start();
  while (dlg.Timer1()->isActive() && waited.elapsed() < 10000) QTest::qWait(20);
  // The loop also ends after ten seconds, so this tells a finished delay from a timer that never
  // stopped.
  ASSERT_FALSE(dlg.Timer1()->isActive());
  EXPECT_TRUE(dlg.Button()->isEnabled());
  int shown = 0;
  for (TPropertyRow* row : dlg.vgSetting()->Rows()) {
    if (row->IsCategory()) {
      EXPECT_TRUE(row->Visible()) << row->Caption().toStdString();  // even when empty
      continue;
    }
    EXPECT_EQ(row->Visible(), row->Caption().contains(QStringLiteral("node"), Qt::CaseInsensitive))
        << row->Caption().toStdString();
    if (row->Visible()) ++shown;
  }
  // Exactly one setting in settings.xml has "node" in its caption. Adding another there changes
  // this number; categories are not counted.
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(dlg.edSearch()->count(), 0);  // the filter fills no list

  dlg.ButtonClick();  // Clear
  EXPECT_EQ(dlg.edSearch()->currentText(), QString());
  // Runs the filter at once instead of waiting for the delay again. With the text empty, every row
  // must come back.
  dlg.Timer1Timer();
  for (TPropertyRow* row : dlg.vgSetting()->Rows()) EXPECT_TRUE(row->Visible());

  TfrmSetting ownerless;
  EXPECT_FALSE(ownerless.SearchPaneShown());
}

TEST_F(SettingsDialog, AdvancedSettingsFileOpensAndRunsModally) {
  AppSettings().WriteString(QStringLiteral("Settings\\General"), QStringLiteral("ScrollbarMode"), QStringLiteral("Touch"));
  Demo().SetSetting(QStringLiteral("ProjName"), QStringLiteral("Demo"));
  QWidget owner;
  TfrmSetting dlg(&owner);
  dlg.setWindowTitle(QStringLiteral("Advanced Settings"));
  dlg.SetModel(&Model());
  dlg.LoadFromFile(BaseFolder() + QStringLiteral("src/settings.xml"), false);
  EXPECT_EQ(ValueOf(dlg, "ScrollbarMode").toString(), QStringLiteral("Touch"));
  EXPECT_EQ(ValueOf(dlg, "ProjName").toString(), QStringLiteral("Demo"));
  EXPECT_EQ(ValueOf(dlg, "CheckInternetConnection").toString(), QStringLiteral("False"));
  EXPECT_TRUE(dlg.vgSetting()->RowByName(QStringLiteral("ProjectId"))->ReadOnly());
  // The file has two sections, so each gets a category row at the top.
  EXPECT_EQ(dlg.vgSetting()->TopRows().size(), 2);

  TScriptedDialogService service;
  QString shownCaption;
  // The handler stands in for the user: Execute passes it the dialog and takes its return value as
  // the outcome, so nobody has to click. The int cast gives the lambda its return type.
  service.AnswerDialog([&](QDialog& shown) {
    shownCaption = shown.windowTitle();
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(shownCaption, QStringLiteral("Advanced Settings"));
  service.AnswerDialog([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(dlg.Execute());
}

// Three runs make the same edits and differ only in the button and in SetApplyOnOK, so any
// difference in what is stored comes from those two.
TEST_F(SettingsDialog, BoundRowsWriteWhereTheyCameFromOnlyWhenApplied) {
  const QString general = QStringLiteral("Settings\\General");
  TSettingsStore& store = AppSettings();
  store.WriteString(general, QStringLiteral("ScrollbarMode"), QStringLiteral("Touch"));
  TZK& project = Demo();
  project.SetSetting(QStringLiteral("ProjName"), QStringLiteral("Demo"));
  TScriptedDialogService service;

  // Loads Advanced Settings, edits a row of each source and closes with the button.
  const auto run = [&](bool applyOnOK, QDialogButtonBox::StandardButton button) {
    // The project holds {1} while the dialog loads and {2} when it closes. If OK wrote the
    // read-only row back, the setting would return to {1}.
    project.SetSetting(QStringLiteral("ProjectId"), QStringLiteral("{1}"));
    TfrmSetting dlg;
    dlg.SetModel(&Model());
    dlg.SetApplyOnOK(applyOnOK);
    dlg.LoadFromFile(BaseFolder() + QStringLiteral("src/settings.xml"), false);
    TPropertyGrid* grid = dlg.vgSetting();
    dlg.show();
    EXPECT_TRUE(grid->SetFocusedRow(grid->RowByName(QStringLiteral("ProjName"))));
    // This value is typed into the open editor and not posted by the test, so OK also has to bring
    // along an edit still in progress. The null check replaces an ASSERT, which a lambda returning
    // a value cannot use.
    auto* name = grid->Editor() ? qobject_cast<QLineEdit*>(grid->Editor()->Input()) : nullptr;
    EXPECT_TRUE(name);
    if (name) {
      name->selectAll();
      QTest::keyClicks(name, QStringLiteral("Shop"));
    }
    // Posting sets a row's value without opening its editor. The four rows cover text and a number
    // from the store, and a number and a check box from the project.
    grid->PostValue(grid->RowByName(QStringLiteral("ScrollbarMode")), QStringLiteral("Hybrid"));
    grid->PostValue(grid->RowByName(QStringLiteral("DefaultUserIDAllow")), 5);
    grid->PostValue(grid->RowByName(QStringLiteral("ConnectionTimeout")), 45);
    grid->PostValue(grid->RowByName(QStringLiteral("CheckInternetConnection")), QStringLiteral("True"));
    project.SetSetting(QStringLiteral("ProjectId"), QStringLiteral("{2}"));  // the read-only row still shows {1}
    Press(dlg, button);
    return dlg.result();
  };
  const auto unchanged = [&] {
    EXPECT_EQ(store.ReadString(general, QStringLiteral("ScrollbarMode")), QStringLiteral("Touch"));
    EXPECT_FALSE(store.ValueExists(general, QStringLiteral("DefaultUserIDAllow")));
    EXPECT_EQ(project.GetSetting(QStringLiteral("ProjName")).toString(), QStringLiteral("Demo"));
    const QVariant timeout = project.GetSetting(QStringLiteral("ConnectionTimeout"));
    // A setting that was never written may come back as invalid or as null, and both count as
    // unset.
    EXPECT_TRUE(!timeout.isValid() || timeout.isNull());
  };

  // The two runs that must write nothing come first. The last one changes the store and the
  // project, after which unchanged() would fail.
  EXPECT_EQ(run(true, QDialogButtonBox::Cancel), QDialog::Rejected);
  unchanged();
  EXPECT_EQ(run(false, QDialogButtonBox::Ok), QDialog::Accepted);  // a caller that writes elsewhere
  unchanged();
  EXPECT_EQ(run(true, QDialogButtonBox::Ok), QDialog::Accepted);
  EXPECT_EQ(store.ReadString(general, QStringLiteral("ScrollbarMode")), QStringLiteral("Hybrid"));
  EXPECT_EQ(store.ReadInteger(general, QStringLiteral("DefaultUserIDAllow"), 0), 5);
  EXPECT_EQ(project.GetSetting(QStringLiteral("ProjName")).toString(), QStringLiteral("Shop"));
  EXPECT_EQ(project.GetSetting(QStringLiteral("ConnectionTimeout")).toInt(), 45);
  EXPECT_EQ(project.GetSetting(QStringLiteral("CheckInternetConnection")).toString(), QStringLiteral("True"));
  // Every row goes back, also one the user left at its default; a read-only row does not.
  EXPECT_EQ(project.GetSetting(QStringLiteral("TargetFramework")).toString(), QStringLiteral("net8.0"));
  EXPECT_EQ(project.GetSetting(QStringLiteral("ProjectId")).toString(), QStringLiteral("{2}"));
  // A General row the user never set stays unset rather than becoming an empty value.
  EXPECT_FALSE(store.ValueExists(general, QStringLiteral("NodePath")));
  EXPECT_TRUE(service.MessageTexts().isEmpty()) << service.MessageTexts().join('|').toStdString();
}

// Rows accept any posted text; it is turned into a number only when OK is pressed, and a failure
// there must stop the dialog from closing.
TEST_F(SettingsDialog, ARefusedValueKeepsTheDialogOpen) {
  const QString general = QStringLiteral("Settings\\General");
  TSettingsStore& store = AppSettings();
  TScriptedDialogService service;
  TfrmSetting dlg;
  dlg.SetApplyOnOK(true);
  dlg.LoadFromFile(SettingText({R"(<section name="General">
      <setting name="Ratio" id="GRatio" type="DOUBLE"/>
      <setting name="Zoom" id="GZoom" type="FLOAT"/>
    </section>)"}),
                   false);
  TPropertyGrid* grid = dlg.vgSetting();
  TPropertyRow* ratio = grid->RowByName(QStringLiteral("GRatio"));
  TPropertyRow* zoom = grid->RowByName(QStringLiteral("GZoom"));
  dlg.show();
  // The valid row stands before the bad one, so the check has to go on past it to reach "big".
  grid->PostValue(ratio, QStringLiteral("1.25"));
  grid->PostValue(zoom, QStringLiteral("big"));
  Press(dlg, QDialogButtonBox::Ok);
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(service.MessageTexts(), QStringList{"'big' is not a valid floating point value"});
  // The focus goes to the refused row, so the user lands where the input has to be corrected.
  EXPECT_EQ(grid->FocusedRow(), zoom);
  // The refused text is dropped and the row shows what is stored, which is nothing here, so it
  // ends null.
  EXPECT_TRUE(zoom->IsNull());  // the stored value: none
  EXPECT_FALSE(store.ValueExists(general, QStringLiteral("GZoom")));

  // Only the refused row is entered again. The 1.25 from the first attempt is still in its row and
  // is written by the second OK, with both texts stored as numbers.
  grid->PostValue(zoom, QStringLiteral("2"));
  Press(dlg, QDialogButtonBox::Ok);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_DOUBLE_EQ(store.ReadFloat(general, QStringLiteral("GRatio"), 0), 1.25);
  EXPECT_DOUBLE_EQ(store.ReadFloat(general, QStringLiteral("GZoom"), 0), 2.0);
}
