// The field dock panels: the validation choices of the Edit Tag panel, and the names the
// stored dock layout finds the panels by; the Edit Tag panel's toolbar, pages and write-back
// on the real component.
#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

#include "libs/ui/tpropertygrid.h"
#include "libs/ui/tpropgrideditor.h"

#include "libs/platform/registry/tsettingsstore.h"
#include "program/panels/tags/ttagcode.h"
#include "program/panels/tags/ttagdocks.h"
#include "projectmodel/api/tzkscriptkey.h"
#include "libs/ui/tqzmessageboxdlg.h"
#include "support/appfixture.h"
#include "support/shownmessages.h"

namespace {
using TagDocksTest = TAppFixture;
}  // namespace

TEST_F(TagDocksTest, ValidationChoicesAreTheNamedOnesThenTheCustomFunctions) {
  TEditTagDock dock(*State, nullptr);
  dock.LoadValidationFormats();
  QStringList validation = dock.ValidationFormats();
  ASSERT_EQ(validation.size(), 13);
  EXPECT_EQ(validation.first(), "(None)");
  EXPECT_EQ(validation.at(4), "Date");
  EXPECT_EQ(validation.at(5), "Time");  // the two empty names are left out
  AppSettings().WriteString("Settings\\General", "CustomValidationFunctions", "IsVat,IsIban");
  dock.LoadValidationFormats();
  validation = dock.ValidationFormats();
  ASSERT_EQ(validation.size(), 15);
  EXPECT_EQ(validation.mid(12), (QStringList{"Regular Expression", "IsVat", "IsIban"}));
}

TEST_F(TagDocksTest, TheViewTagGridIsMadeWhenThePanelComesToTheFront) {
  QMainWindow window;
  auto* view = new TViewTagDock(*State, &window);
  auto* edit = new TEditTagDock(*State, &window);
  window.addDockWidget(Qt::RightDockWidgetArea, view);
  window.addDockWidget(Qt::RightDockWidgetArea, edit);
  window.tabifyDockWidget(view, edit);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_FALSE(view->IsMade());  // behind Edit Tag's tab
  view->raise();
  QCoreApplication::processEvents();
  ASSERT_TRUE(view->IsMade());
  auto* grid = view->findChild<TPropertyGrid*>("vgViewTag");
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->isVisible());
  EXPECT_GT(grid->height(), 0);
}

// The Edit Tag grid, hidden until a field with a kind is shown, is not made with the panel
// shown: it is made when reached, hidden between the toolbar and the label.
TEST_F(TagDocksTest, TheEditTagGridIsMadeWhenReached) {
  QMainWindow window;
  auto* edit = new TEditTagDock(*State, &window);
  window.addDockWidget(Qt::RightDockWidgetArea, edit);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_FALSE(edit->IsMade());
  EXPECT_EQ(edit->findChild<TPropertyGrid*>("vgEditTag"), nullptr);
  EXPECT_TRUE(edit->NotApplicableLabel()->isVisible());
  TPropertyGrid* grid = edit->Grid();
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(edit->IsMade());
  EXPECT_EQ(edit->findChild<TPropertyGrid*>("vgEditTag"), grid);
  EXPECT_TRUE(grid->isHidden());
  auto* layout = qobject_cast<QBoxLayout*>(edit->widget()->layout());
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->indexOf(edit->Toolbar()), 0);
  EXPECT_EQ(layout->indexOf(grid), 1);
  EXPECT_EQ(layout->stretch(1), 1);
  EXPECT_EQ(layout->indexOf(edit->NotApplicableLabel()), 2);
  ASSERT_NE(grid->RowByName("vgrEditTemplate"), nullptr);
  EXPECT_EQ(grid->RowByName("vgrEditTemplate")->ButtonCount(), 2);
  EXPECT_EQ(grid->RowByName("vgrSelectSize")->Hint(), "Number of visible rows");
}

TEST_F(TagDocksTest, ThePanelsKeepTheNamesTheStoredLayoutUses) {
  QMainWindow window;
  QList<TPanelDock*> docks = {new TViewTagDock(*State, &window), new TEditTagDock(*State, &window),
                              new TUserValuesDock(*State, &window), new TLookupTableDock(*State, &window)};
  for (TPanelDock* dock : docks) window.addDockWidget(Qt::RightDockWidgetArea, dock);
  const QByteArray layout = window.saveState();
  QStringList names, captions;
  for (TPanelDock* dock : docks) {
    names << dock->objectName();
    captions << dock->windowTitle();
  }
  EXPECT_EQ(names, (QStringList{"dpViewTag", "dpEditTag", "dpUserValues", "dpLookupTable"}));
  EXPECT_EQ(captions, (QStringList{"View Tag", "Edit Tag", "User Values", "Lookup Table"}));
  // A layout stored by an earlier run puts the panels back by those names.
  window.removeDockWidget(docks.at(1));
  EXPECT_TRUE(window.restoreState(layout));
  EXPECT_EQ(window.dockWidgetArea(docks.at(1)), Qt::RightDockWidgetArea);
}

TEST(ViewTagDock, CustomViewSettingsRenameOnlyTheirOwnLocationKeys) {
  struct Case {
    const char* stored;
    const char* dialog;
  } cases[] = {
      {R"({"id":"map","location":"Oslo","location_field":"city"})", R"({"address":"Oslo","address_field":"city","id":"map"})"},
      // A nested key and a value holding the old name are data, left as they are.
      {R"({"id":"map","options":{"location":1},"title":"\"location\":"})",
       R"({"id":"map","options":{"location":1},"title":"\"location\":"})"},
      {"", ""},
      {"not json \"location\":", "not json \"location\":"},
  };
  for (const Case& c : cases) EXPECT_EQ(TViewTagDock::DialogSettings(c.stored), c.dialog) << c.stored;
}

namespace {

// A project of one table with a field of each kind of type, the table current.
class EditTagDockTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    CreateComponent();
    OpenInComponent(ProjectsFile("Tags.vnx", testsupport::ProjectXml("Tags", {"items:TABLE=id:3:0:4:pk,name:200:50:4,"
                                                                             "photo:205:0:4,owner:3:0:4,maker:3:0:4,total:3:0:0",
                                                                             "makers:TABLE=id:3:0:4:pk", "bare:TABLE="})));
    for (const char* Name : {"items", "makers", "bare"}) State->ObjectNames.Add(Name, 1);
    Dock = std::make_unique<TEditTagDock>(*State, nullptr);
    Table = State->Project.Database().Table("items");
  }
  // Makes the field current.
  TZKField Focus(const QString& AName) {
    State->Project.Database().Table("items").Fields().SetCurrent(AName);
    return Table.Fields().Item(AName);
  }
  QStringList Enabled() const {
    QStringList R;
    for (QAction* A : Dock->Toolbar()->actions())
      if (A->isEnabled()) R << A->text();
    return R;
  }
  QStringList Shown() const {
    QStringList R;
    for (TPropertyRow* Row : Dock->Grid()->Rows())
      if (Row->Visible()) R << Row->Name();
    return R;
  }
  TPropertyRow* Row(const char* AName) const { return Dock->Grid()->RowByName(AName); }
  // Types into a row as the user does: its editor open, the value posted, editing ended.
  void Type(const char* ARow, const QVariant& AValue) {
    ASSERT_TRUE(Dock->Grid()->SetFocusedRow(Row(ARow)));
    ASSERT_NE(Dock->Grid()->Editor(), nullptr);
    if (auto* Edit = qobject_cast<QLineEdit*>(Dock->Grid()->Editor()->Input())) {
      Edit->setText(AValue.toString());
      emit Edit->textEdited(Edit->text());
    } else
      Dock->Grid()->Editor()->Post(AValue, false);
    Dock->Grid()->CloseEditor();
  }
  void Choose(const QString& AKind) {
    Dock->Button(AKind)->setChecked(true);
    Dock->EditTagBtnChange(AKind);
  }
  std::unique_ptr<TEditTagDock> Dock;
  TZKTable Table;
};

TEST_F(EditTagDockTest, TheToolbarFollowsTheDataTypeAndTheKind) {
  const QStringList All = {"Text", "Password", "Radio", "Checkbox", "Select", "TextArea", "File", "Hidden"};
  struct Case {
    const char* type;
    QStringList enabled;
  } cases[] = {
      {"VARBINARY(MAX)", {"File"}},
      {"VARCHAR(50)", All},
      {"INT", QStringList(All).filter(QRegularExpression("^(?!File$)"))},
  };
  for (const Case& c : cases) {
    Dock->UpdateTagToolbar("Text", c.type, "Y");
    EXPECT_EQ(Enabled(), c.enabled) << c.type;
    EXPECT_EQ(Dock->GetTagToolbarKind(), "Text") << c.type;
  }
  // "NO" shows as an empty cell: no button down, and the page gives way to the label.
  Dock->UpdateTagToolbar("", "INT", "");
  EXPECT_EQ(Dock->GetTagToolbarKind(), "");
  Dock->ReShowTab();
  EXPECT_TRUE(Dock->Grid()->isHidden());
  EXPECT_FALSE(Dock->NotApplicableLabel()->isHidden());
  EXPECT_EQ(Dock->NotApplicableLabel()->text(), "The field is not updatable.");
  EXPECT_EQ(TEditTagDock::EditTagKind("textarea"), 1);
  EXPECT_EQ(TEditTagDock::EditTagKind("Formatted Text"), 0);
  EXPECT_EQ(TEditTagDock::EditTagKind("NO"), 2);
}

TEST_F(EditTagDockTest, AKindIsWrittenOnlyWhereTheTypeTakesItAndNeverWithoutAField) {
  // A text field takes "File" and holds the file name itself.
  TZKField Name = Focus("name");
  Choose("File");
  EXPECT_EQ(Name.EditTag(), "FILE");
  EXPECT_EQ(Name.FileNameFld(), "name");
  EXPECT_TRUE(Shown().contains("vgrFileUploadMultiple"));
  // An integer field does not; a binary one takes nothing but "File".
  TZKField Total = Focus("total");
  Choose("File");
  EXPECT_EQ(Total.EditTag(), "TEXT");
  TZKField Photo = Focus("photo");
  Photo.SetEditTag("HIDDEN");
  Choose("Text");
  EXPECT_EQ(Photo.EditTag(), "HIDDEN");
  Choose("File");
  EXPECT_EQ(Photo.EditTag(), "FILE");
  EXPECT_FALSE(Shown().contains("vgrFileUploadMultiple")) << "several files only in a text field";
  // A table without a current field: the click writes nothing and leaves no button down.
  State->Project.Database().Table("bare");
  ASSERT_FALSE(State->Current.GetCurrentField());
  Choose("Password");
  EXPECT_EQ(Dock->GetTagToolbarKind(), "");
}

TEST_F(EditTagDockTest, EachPageShowsItsRowsReadFromTheFieldAndWritesThemBack) {
  EXPECT_FALSE(Dock->IsMade());
  TZKField Name = Focus("name");
  Name.SetProperty("InputTagSize", 12);
  Name.SetValidate("RANGE");
  Name.SetProperty("Min", "1");
  Dock->LoadValidationFormats();
  Choose("Text");
  EXPECT_EQ(Shown(), (QStringList{"vgrInputAttributes", "vgrInputTagSize", "vgrInputTagMaxLen", "vgrEditCustomAttributes",
                                  "vgrEvents", "vgrLinkTable", "vgrModalLookup", "vgrModalLookupPageSize", "vgrForceSelection",
                                  "vgrDropdownWidth", "vgrDropdownHeight", "vgrOptionTemplate", "vgrCheckDuplicate", "vgrValidation",
                                  "vgrValidate", "vgrValidateRequired", "vgrErrorMsg", "vgrMin", "vgrMax", "vgrEditTemplate"}));
  EXPECT_EQ(Row("vgrInputTagSize")->Value().toInt(), 12);
  EXPECT_EQ(Row("vgrValidate")->Text(), "Range");
  EXPECT_EQ(Row("vgrMin")->Text(), "1");
  // A custom function shows the argument rows; "(None)" stores no code and hides them.
  AppSettings().WriteString("Settings\\General", "CustomValidationFunctions", "checkVat");
  Dock->LoadValidationFormats();
  Type("vgrValidate", "checkVat");
  EXPECT_EQ(Name.Validate(), "checkVat");
  EXPECT_TRUE(Row("vgrServerValidateArgs")->Visible());
  EXPECT_FALSE(Row("vgrMin")->Visible());
  Type("vgrValidate", "(None)");
  EXPECT_EQ(Name.Validate(), "");
  EXPECT_FALSE(Row("vgrServerValidateArgs")->Visible());
  // A number row refuses text that is no integer, with the conversion message.
  Type("vgrInputTagMaxLen", "40");
  EXPECT_EQ(Name.GetProperty("InputTagMaxLen").toInt(), 40);
  Dialogs->AnswerMessage(mrOK);
  Type("vgrInputTagMaxLen", "4x");
  EXPECT_EQ(Name.GetProperty("InputTagMaxLen").toInt(), 40);
  EXPECT_EQ(Dialogs->MessageTexts().value(0), "'4x' is not a valid integer value");
  // The other pages: no Validate row on a radio list, no validation at all on a hidden field.
  Choose("Radio");
  EXPECT_FALSE(Shown().contains("vgrValidate"));
  EXPECT_TRUE(Shown().contains("vgrValidateRequired"));
  Choose("Hidden");
  EXPECT_EQ(Shown(), (QStringList{"vgrInputAttributes", "vgrEditCustomAttributes", "vgrHiddenValue", "vgrEvents", "vgrLinkTable",
                                  "vgrModalLookup", "vgrModalLookupPageSize"}));
}

// Following the focus from field to field of one kind keeps the page's rows: each shows the
// field focused now (the rows read through the field's own members, by name and from the
// project's code alike), there and back.
TEST_F(EditTagDockTest, APageKeptForTheNextFieldOfItsKindShowsThatFieldsValues) {
  Dock->LoadValidationFormats();
  TZKField Name = Focus("name");
  Name.SetEditTag("TEXT");
  Name.SetProperty("InputTagSize", 30);
  Name.SetLookupSource("Table");
  Name.SetForceSelection(true);
  Name.SetOptionTemplate("<b>{{name}}</b>");
  Name.SetEditTemplate(R"({"id":"own"})");
  Name.SetValidateRequired(true);
  Name.SetValidate("RANGE");
  const QString Code = "{ \"change\": function(e) { check(); } }";
  ASSERT_EQ(StoreClientEvents(*State, Code), Code);
  TZKField Owner = Focus("owner");
  Owner.SetEditTag("TEXT");
  Owner.SetProperty("InputTagSize", 8);
  struct Shown {
    const char* field;
    qlonglong size;
    bool table, force, required, range;
    QString options, custom, events;
  } cases[] = {
      {"name", 30, true, true, true, true, "<b>{{name}}</b>", R"({"id":"own"})", Code},
      {"owner", 8, false, false, false, false, "", "", ""},
      {"name", 30, true, true, true, true, "<b>{{name}}</b>", R"({"id":"own"})", Code},
  };
  for (const Shown& c : cases) {
    Focus(c.field);
    Dock->UpdateTagToolbar("TEXT", "VARCHAR(50)", "Y");
    Dock->ReShowTab();
    EXPECT_EQ(Row("vgrInputTagSize")->Value().toLongLong(), c.size) << c.field;
    EXPECT_EQ(Row("vgrLinkTable")->Value().toBool(), c.table) << c.field;
    EXPECT_EQ(Row("vgrForceSelection")->Value().toBool(), c.force) << c.field;
    EXPECT_EQ(Row("vgrValidateRequired")->Value().toBool(), c.required) << c.field;
    EXPECT_EQ(Row("vgrOptionTemplate")->Text(), c.options) << c.field;
    EXPECT_EQ(Row("vgrEditTemplate")->Text(), c.custom) << c.field;
    EXPECT_EQ(Row("vgrEvents")->Text(), c.events) << c.field;
    EXPECT_EQ(Row("vgrValidate")->Text() == "Range", c.range) << c.field;
    EXPECT_EQ(Row("vgrMin")->Visible(), c.range) << c.field;
  }
}

TEST_F(EditTagDockTest, ACustomValueIsRefusedForReadOnlyUserIdAndDetailFields) {
  Table.SetUserIDField("owner");
  TZKRelationship Link = State->Project.AddRelationship("makers", "items");
  Link.AddFieldPair("id", "maker");
  const QString Refusal = "Note that HIDDEN Edit Tag (<INPUT type=hidden>) is only used in edit pages";
  for (const char* Name : {"owner", "maker"}) {
    TZKField F = Focus(Name);
    Choose("Hidden");
    Dialogs->AnswerMessage(mrOK);
    Type("vgrHiddenValue", "42");
    EXPECT_EQ(F.GetProperty("HiddenValue").toString(), "") << Name;
    EXPECT_EQ(Row("vgrHiddenValue")->Text(), "") << Name;
    EXPECT_TRUE(Dialogs->MessageTexts().last().startsWith(Refusal)) << Name;
  }
  TZKField Id = Focus("name");
  Choose("Hidden");
  Type("vgrHiddenValue", "fixed");
  EXPECT_EQ(Id.GetProperty("HiddenValue").toString(), "fixed");
}

// The View Tag panel on the same project.
class ViewTagDockTest : public EditTagDockTest {
 protected:
  void SetUp() override {
    EditTagDockTest::SetUp();
    View = std::make_unique<TViewTagDock>(*State, nullptr);
  }
  TPropertyRow* ViewRow(const char* AName) const { return View->Grid()->RowByName(AName); }
  void Set(const char* ARow, const QVariant& AValue) {
    ASSERT_TRUE(View->Grid()->SetFocusedRow(ViewRow(ARow)));
    if (auto* Edit = qobject_cast<QLineEdit*>(View->Grid()->Editor()->Input())) {
      Edit->setText(AValue.toString());
      emit Edit->textEdited(Edit->text());
    } else {
      View->Grid()->Editor()->Post(AValue, false);
    }
    View->Grid()->CloseEditor();
  }
  void Show(const QString& AKind) {
    View->Toolbar()->actions().value(AKind == "Image")->setChecked(true);
    View->EditTagBtnChange(AKind);
  }
  std::unique_ptr<TViewTagDock> View;
};

// The grid is made when reached, on the page of the kind that is down for the current field.
TEST_F(ViewTagDockTest, TheGridIsMadeWhenReachedOnThePageOfTheKindThatIsDown) {
  Focus("name");
  View->SetTagToolbarState("Image");
  View->ReShowTab();
  EXPECT_FALSE(View->IsMade());
  EXPECT_EQ(View->findChild<TPropertyGrid*>("vgViewTag"), nullptr);
  EXPECT_TRUE(ViewRow("vgrImage")->Visible());
  EXPECT_FALSE(ViewRow("vgrFormat")->Visible());
  View->SetTagToolbarState("Formatted Text");
  View->ReShowTab();
  EXPECT_TRUE(ViewRow("vgrFormat")->Visible());
  EXPECT_FALSE(ViewRow("vgrImage")->Visible());
}

// The rows of a format are read as they show: for the field focused, and when the format
// changes.
TEST_F(ViewTagDockTest, AFormatsRowsShowTheFocusedFieldsValues) {
  TZKField Id = Focus("id");
  Id.SetProperty("Format", "Number");
  Id.SetProperty("DigitNo", 4);
  TZKField Name = Focus("name");
  Name.SetProperty("Format", "");
  Name.SetProperty("DigitNo", 3);
  Show("Formatted Text");
  EXPECT_FALSE(ViewRow("vgrDigitNo")->Visible());
  Set("vgrFormat", "Currency");
  ASSERT_TRUE(ViewRow("vgrDigitNo")->Visible());
  EXPECT_EQ(ViewRow("vgrDigitNo")->Value().toLongLong(), 3);
  Focus("id");
  View->ReShowTab();
  EXPECT_EQ(ViewRow("vgrFormat")->Text(), "Number");
  EXPECT_EQ(ViewRow("vgrDigitNo")->Value().toLongLong(), 4);
  Focus("name");
  Name.SetProperty("Format", "");
  View->ReShowTab();
  EXPECT_FALSE(ViewRow("vgrDigitNo")->Visible());
}

// The format page kept from field to field shows each field's format with its own rows and
// values, there and back.
TEST_F(ViewTagDockTest, TheFormatPageKeptForTheNextFieldShowsThatFieldsFormatAndValues) {
  TZKField Name = Focus("name");
  Name.SetProperty("Format", "date/time");
  Name.SetDTNamedFormat(111);
  Name.SetProperty("Bold", true);
  Name.SetViewTemplateEdit(R"({"id":"own"})");
  TZKField Owner = Focus("owner");
  Owner.SetProperty("Format", "Number");
  Owner.SetProperty("DigitNo", 2);
  struct Shown {
    const char* field;
    QString format;
    bool bold;
    QString custom;
  } cases[] = {{"name", "Date/Time", true, R"({"id":"own"})"}, {"owner", "Number", false, ""}, {"name", "Date/Time", true, R"({"id":"own"})"}};
  for (const Shown& c : cases) {
    Focus(c.field);
    View->SetTagToolbarState("Formatted Text");
    View->ReShowTab();
    EXPECT_EQ(ViewRow("vgrFormat")->Text(), c.format) << c.field;
    EXPECT_EQ(ViewRow("vgrBold")->Value().toBool(), c.bold) << c.field;
    EXPECT_EQ(ViewRow("vgrViewTemplate")->Text(), c.custom) << c.field;
    const bool Date = c.format == "Date/Time";
    EXPECT_EQ(ViewRow("vgrDTNamedFormat")->Visible(), Date) << c.field;
    EXPECT_EQ(ViewRow("vgrDigitNo")->Visible(), !Date) << c.field;
    if (Date) EXPECT_EQ(ViewRow("vgrDTNamedFormat")->Text(), "dmYHi") << c.field;
    else EXPECT_EQ(ViewRow("vgrDigitNo")->Value().toLongLong(), 2) << c.field;
  }
}

TEST_F(ViewTagDockTest, TheFormatPageShowsTheRowsOfItsFormatAndStoresEachRow) {
  TZKField Name = Focus("name");
  Name.SetEditTag("TEXTAREA");
  Name.SetProperty("LeadDigit", 5);
  Show("Formatted Text");
  EXPECT_EQ(Name.ViewTag(), "FORMATTED TEXT");
  EXPECT_EQ(ViewRow("vgrFormat")->Text(), "None");
  // A text area of a short text type breaks lines, but has no list length.
  EXPECT_TRUE(ViewRow("vgrMemoReplaceCrLf")->Visible());
  EXPECT_FALSE(ViewRow("vgrMemoMaxLength")->Visible());
  Set("vgrFormat", "Date/Time");
  EXPECT_EQ(Name.GetProperty("Format").toString(), "Date/Time");
  EXPECT_TRUE(ViewRow("vgrDTNamedFormat")->Visible());
  EXPECT_FALSE(ViewRow("vgrDigitNo")->Visible());
  // The named formats: 23 names, none empty, 109 after 17; the key of the chosen one is stored.
  ASSERT_TRUE(View->Grid()->SetFocusedRow(ViewRow("vgrDTNamedFormat")));
  const QStringList Names = ViewRow("vgrDTNamedFormat")->Items();
  EXPECT_EQ(Names.size(), 23);
  EXPECT_FALSE(Names.contains(""));
  EXPECT_EQ(Names.indexOf("YmdHi"), Names.indexOf("dmyHis") + 1);
  View->Grid()->CloseEditor();
  Set("vgrDTNamedFormat", "dmYHi");
  EXPECT_EQ(Name.GetProperty("DTNamedFormat").toInt(), 111);
  Set("vgrFormat", "Number");
  EXPECT_TRUE(ViewRow("vgrDigitNo")->Visible());
  EXPECT_FALSE(ViewRow("vgrDTNamedFormat")->Visible());
  // A three-state row: a stored value it does not know leaves it as it was; greyed stores -2.
  EXPECT_TRUE(ViewRow("vgrLeadDigit")->IsNull());
  Set("vgrUseParen", true);
  EXPECT_EQ(Name.GetProperty("UseParen").toInt(), -1);
  Set("vgrUseParen", QVariant());
  EXPECT_EQ(Name.GetProperty("UseParen").toInt(), -2);
  // The image page: letters in a number row store 0.
  Show("Image");
  EXPECT_EQ(Name.ViewTag(), "IMAGE");
  Set("vgrWidth", "120");
  EXPECT_EQ(Name.GetProperty("Width").toInt(), 120);
  Set("vgrWidth", "wide");
  EXPECT_EQ(Name.GetProperty("Width").toInt(), 0);
}

TEST_F(EditTagDockTest, ClientEventsAndCustomTagsAreKeptAsTheProjectsCode) {
  TZKField Colour = Focus("name");
  Colour.SetEditTag("RADIO");
  const TZKScriptKey Events{"Client", "Field", "Events", "JavaScript", "", "items", "name"};
  // The untouched default, even re-indented, is no code.
  const QString Default = ClientEventsDefault("RADIO");
  EXPECT_TRUE(Default.contains("\"click\": function(e)"));
  EXPECT_EQ(StoreClientEvents(*State, QString(Default).replace("\t", "    ")), "");
  EXPECT_FALSE(State->Project.HasCustomScript(Events));
  const QString Code = "{ \"click\": function(e) { alert(1); } }";
  EXPECT_EQ(StoreClientEvents(*State, "  " + Code + "\n"), Code);
  EXPECT_EQ(GetFieldClientEvents(*State), Code);
  Dock->Button("Radio")->setChecked(true);
  Dock->ReShowTab();
  EXPECT_EQ(Row("vgrEvents")->Text(), Code) << "the row shows the script";
  // Emptying it takes the script away.
  StoreClientEvents(*State, "");
  EXPECT_FALSE(State->Project.HasCustomScript(Events));
  // Hand-written HTML marks the tag custom and is its template; emptying it clears both.
  const TZKScriptKey EditTag{"Template", "Field", "EditTemplate", "C#", "", "items", "name"};
  EXPECT_EQ(StoreCustomTag(*State, "EditTemplate", "<b>own</b>"), R"({"id":"custom","name":"Custom"})");
  EXPECT_EQ(Colour.EditTemplate(), R"({"id":"custom","name":"Custom"})");
  EXPECT_EQ(State->ProjectModel.GetCodeTemplate(EditTag), "<b>own</b>");
  StoreCustomTag(*State, "ViewTemplate", "<i>seen</i>");
  EXPECT_EQ(Colour.ViewTemplateEdit(), R"({"id":"custom","name":"Custom"})");
  EXPECT_EQ(StoreCustomTag(*State, "EditTemplate", "  "), "");
  EXPECT_EQ(Colour.EditTemplate(), "");
  EXPECT_EQ(State->ProjectModel.GetCodeTemplate(EditTag), "");
}

TEST_F(EditTagDockTest, TheSelectPageOffersSeveralValuesOnlyToTextAndMultipleShowsTheDropdownRows) {
  TZKField Name = Focus("name");
  Choose("Select");
  EXPECT_TRUE(Shown().contains("vgrSelectMulti"));
  EXPECT_TRUE(Row("vgrDropdown")->Visible());
  Type("vgrSelectSize", 4);
  EXPECT_EQ(Name.GetProperty("SelectSize").toInt(), 4);
  Type("vgrSelectMulti", true);
  EXPECT_TRUE(Name.GetProperty("SelectMulti").toBool());
  Type("vgrSelectMulti", false);
  EXPECT_FALSE(Name.GetProperty("SelectMulti").toBool());
  for (const char* R : {"vgrDropdown", "vgrDropdownWidth", "vgrDropdownHeight"}) EXPECT_FALSE(Row(R)->Visible()) << R;
  Choose("Select");
  EXPECT_TRUE(Row("vgrDropdownHeight")->Visible()) << "the rebuilt page shows them again";
  // A number column holds one value: no Multiple row.
  Focus("total");
  Choose("Select");
  EXPECT_FALSE(Shown().contains("vgrSelectMulti"));
  // Repeat columns: text that is no number stores 5.
  TZKField Owner = Focus("owner");
  Choose("Radio");
  Type("vgrRepeatColumns", 3);
  EXPECT_EQ(Owner.GetProperty("RepeatColumns").toInt(), 3);
  ASSERT_TRUE(Dock->Grid()->SetFocusedRow(Row("vgrRepeatColumns")));
  Dock->Grid()->Editor()->Post(QString("three"), false);
  Dock->Grid()->CloseEditor();
  EXPECT_EQ(Owner.GetProperty("RepeatColumns").toInt(), 5);
}

TEST_F(EditTagDockTest, AFileFieldListsItsTableFieldsAndTakesOnlyItselfAsFileNameField) {
  TZKField Name = Focus("name");
  Choose("File");
  for (const char* R : {"vgrFileTypeFld", "vgrFileSizeFld", "vgrFileWidthFld", "vgrFileHeightFld"}) EXPECT_TRUE(Row(R)->Visible()) << R;
  ASSERT_TRUE(Dock->Grid()->SetFocusedRow(Row("vgrFileTypeFld")));
  EXPECT_TRUE(Row("vgrFileTypeFld")->Items().contains("name"));
  EXPECT_FALSE(Row("vgrFileTypeFld")->Items().contains("owner"));
  ASSERT_TRUE(Dock->Grid()->SetFocusedRow(Row("vgrFileSizeFld")));
  EXPECT_TRUE(Row("vgrFileSizeFld")->Items().contains("owner"));
  EXPECT_FALSE(Row("vgrFileSizeFld")->Items().contains("name"));
  Dock->Grid()->CloseEditor();
  Type("vgrFileSizeFld", "owner");
  EXPECT_EQ(Name.GetProperty("FileSizeFld").toString(), "owner");
  // A text field's uploads keep their name in the field itself: another field is refused.
  QSignalSpy Refused(Dock->Grid(), &TPropertyGrid::ValidationRefused);
  Type("vgrFileNameFld", "owner");
  EXPECT_EQ(Name.FileNameFld(), "name");
  ASSERT_FALSE(Refused.isEmpty());
  EXPECT_EQ(Refused.last().at(1).toString(), "File name field must be the file upload field itself. Press 'Esc' key to abandon change.");
  // A long binary field may name any.
  TZKField Photo = Focus("photo");
  Choose("File");
  Type("vgrFileNameFld", "name");
  EXPECT_EQ(Photo.FileNameFld(), "name");
}

TEST_F(EditTagDockTest, TheOptionTemplateAndTheOptionPanelsFollowTheField) {
  TZKField Name = Focus("name");
  Name.SetProperty("LookupSource", "Values");
  Choose("Radio");
  EXPECT_TRUE(Dock->OptionPanels().UserValues);
  EXPECT_FALSE(Dock->OptionPanels().LookupTable);
  QSignalSpy Panels(Dock.get(), &TEditTagDock::OptionPanelsChanged);
  Type("vgrLinkTable", true);
  EXPECT_EQ(Name.GetProperty("LookupSource").toString(), "Table");
  EXPECT_EQ(Panels.count(), 1);
  EXPECT_FALSE(Dock->OptionPanels().UserValues);
  EXPECT_TRUE(Dock->OptionPanels().LookupTable);
  Choose("Text");
  EXPECT_TRUE(Dock->OptionPanels().LookupTable);
  Name.SetProperty("LookupSource", "Values");
  EXPECT_FALSE(Dock->OptionPanels().UserValues) << "a text field takes no user values";
  Choose("Password");
  EXPECT_FALSE(Dock->OptionPanels().LookupTable);
  // The option template's button hands its text to the editor; what comes back is stored trimmed.
  Choose("Radio");
  QSignalSpy Asked(Dock.get(), &TEditTagDock::OptionTemplateRequested);
  Dock->StoreOptionTemplate("  <b>{text}</b>\n");
  EXPECT_EQ(Name.GetProperty("OptionTemplate").toString(), "<b>{text}</b>");
  emit Dock->Grid()->ButtonClicked(Row("vgrOptionTemplate"), 0);
  ASSERT_EQ(Asked.count(), 1);
  EXPECT_EQ(Asked.at(0).at(0).toString(), "<b>{text}</b>");
  // Without a current field the buttons do nothing.
  State->Project.Database().Table("bare");
  emit Dock->Grid()->ButtonClicked(Row("vgrOptionTemplate"), 0);
  EXPECT_EQ(Asked.count(), 1);
}

// The report settings rows at the end of the Edit Tag page, on a summary and a crosstab report.
class ReportFieldRowsTest : public EditTagDockTest {
 protected:
  void SetUp() override {
    EditTagDockTest::SetUp();
    QByteArray Xml = testsupport::ProjectXml("Reports", {"sales:REPORT=region:202:50:4,amount:3:0:4,day:135:0:4,code:200:10:4",
                                                         "matrix:REPORT=region:202:50:4,day:135:0:4,other:135:0:4",
                                                         "plain:TABLE=day:135:0:4"});
    Xml.replace(R"(TableName="sales" TableType="REPORT")", R"(TableName="sales" TableType="REPORT" ReportType="summary")");
    Xml.replace(R"(TableName="matrix" TableType="REPORT")", R"(TableName="matrix" TableType="REPORT" ReportType="crosstab")");
    OpenInComponent(ProjectsFile("Reports.vnx", Xml));
    Dock = std::make_unique<TEditTagDock>(*State, nullptr);
    Box = std::make_unique<TqzMessageBoxDlg>();
    State->MessageBoxDlg = Box.get();
    Messages = std::make_unique<TShownMessages>(*Dialogs);
  }
  void TearDown() override {
    State->MessageBoxDlg = nullptr;
    EditTagDockTest::TearDown();
  }
  // Makes the report's field current and shows its page of AKind.
  TZKField Show(const QString& ATable, const QString& AField, const char* AKind = "Text") {
    const TZKTables Tables = State->Project.Database().Tables();
    Tables.SetCurrent(ATable);
    Tables.Item(ATable).Fields().SetCurrent(AField);
    Choose(AKind);
    return State->Current.GetCurrentField();
  }
  QStringList ReportRows() const {
    QStringList R;
    bool In = false;
    for (TPropertyRow* Row : Dock->Grid()->Rows()) {
      In = In || Row->Name() == QLatin1String("vgrFldReportSettings");
      if (In && Row->Visible()) R << Row->Name();
    }
    return R;
  }
  std::unique_ptr<TqzMessageBoxDlg> Box;
  std::unique_ptr<TShownMessages> Messages;
};

TEST_F(ReportFieldRowsTest, GroupingIntervalsListByTypeStoreTheirCodesAndLoadAgain) {
  struct Case {
    const char* field;
    QStringList items;
    const char* chosen;
    const char* code;
    qint64 size;
  } cases[] = {
      {"region", {"Normal", "1st Letter", "2 Initial Letters", "3 Initial Letters", "4 Initial Letters", "5 Initial Letters"},
       "3 Initial Letters", "f", 3},
      {"amount", {"Normal", "10s", "50s", "100s", "500s", "1000s", "5000s", "10000s"}, "500s", "i", 500},
      {"day", {"Normal", "Year", "Quarter", "Month", "Week", "Day", "Hour", "Minute"}, "Week", "w", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    State->Project.Database().Table("sales").Fields().Item(c.field).SetGroupSeq(1);
    TZKField F = Show("sales", c.field);
    EXPECT_EQ(ReportRows(), (QStringList{"vgrFldReportSettings", "vgrGroupingInterval"}));
    EXPECT_EQ(Row("vgrGroupingInterval")->Items(), c.items);
    EXPECT_EQ(Row("vgrGroupingInterval")->Text(), "Normal");
    Type("vgrGroupingInterval", c.chosen);
    EXPECT_EQ(F.GroupingInterval(), c.code);
    EXPECT_EQ(F.GroupingIntervalSize(), c.size);
    Show("sales", "code");
    Show("sales", c.field);
    EXPECT_EQ(Row("vgrGroupingInterval")->Text(), c.chosen) << "loaded again";
  }
  // "Normal" stores "n"; a text size the list lacks leaves the row as it was.
  TZKField Region = Show("sales", "region");
  Type("vgrGroupingInterval", "Normal");
  EXPECT_EQ(Region.GroupingInterval(), "n");
  Region.SetGroupingInterval("f");
  Region.SetGroupingIntervalSize(9);
  Show("sales", "region");
  EXPECT_EQ(Row("vgrGroupingInterval")->Text(), "Normal");
  // A field that does not group the report has no grouping row, and with nothing else no category.
  Show("sales", "code");
  EXPECT_EQ(ReportRows(), QStringList{});
  // Not on a password or file page, nor outside the reports.
  State->Project.Database().Table("sales").Fields().Item("day").SetSearch(true);
  Show("sales", "day", "Password");
  EXPECT_EQ(ReportRows(), QStringList{});
  State->Project.Database().Table("plain").Fields().Item("day").SetSearch(true);
  Show("plain", "day");
  EXPECT_EQ(ReportRows(), QStringList{});
}

TEST_F(ReportFieldRowsTest, ADateFieldsSearchAidsStoreTheirFiltersAndTheIntervalShowsItsDefaults) {
  State->Project.Database().Table("sales").Fields().Item("day").SetExtendedSearch(true);
  TZKField Day = Show("sales", "day");
  EXPECT_EQ(ReportRows(), (QStringList{"vgrFldReportSettings", "vgrDelimiterSeparatedValues", "vgrRelDays", "vgrRelDayPeriods",
                                       "vgrRelWeeks", "vgrRelMonths", "vgrRelYears", "vgrPastFuture", "vgrDateInterval"}));
  Type("vgrPastFuture", true);
  Type("vgrRelDays", true);
  EXPECT_EQ(Day.DateFilters(), R"("Past / Future","Relative Days")");
  Type("vgrPastFuture", false);
  EXPECT_EQ(Day.DateFilters(), R"("Relative Days")");
  Type("vgrDelimiterSeparatedValues", true);
  EXPECT_TRUE(Day.DelimiterSeparatedValues());
  struct Case {
    const char* interval;
    QStringList defaults;
  } cases[] = {{"Month", {"vgrDefaultYear", "vgrDefaultMonth"}},
               {"Day", {"vgrDefaultYear", "vgrDefaultMonth", "vgrDefaultDay"}},
               {"Quarter", {"vgrDefaultYear", "vgrDefaultQuarter"}},
               {"", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interval);
    Type("vgrDateInterval", c.interval);
    EXPECT_EQ(Day.DateInterval(), c.interval);
    EXPECT_EQ(ReportRows().mid(9), c.defaults);
  }
  // The defaults are C# expressions: each says so after editing, and loads again.
  Type("vgrDateInterval", "Day");
  Messages->Take();
  const std::pair<const char*, const char*> Defaults[] = {
      {"vgrDefaultYear", "Default year"}, {"vgrDefaultMonth", "Default month"}, {"vgrDefaultDay", "Default day"}};
  for (const auto& [Name, Caption] : Defaults) {
    Type(Name, "DateTime.Today.Year");
    EXPECT_EQ(Messages->Take(),
              QStringList{QString("Make sure that '%1' is a valid C# expression. If it is a string, it must be double-quoted.").arg(Caption)});
  }
  EXPECT_EQ(Day.DefaultMonth(), "DateTime.Today.Year");
  Show("sales", "code");
  Show("sales", "day");
  EXPECT_TRUE(Row("vgrRelDays")->Value().toBool());
  EXPECT_FALSE(Row("vgrPastFuture")->Value().toBool());
  EXPECT_EQ(Row("vgrDateInterval")->Text(), "Day");
  EXPECT_EQ(Row("vgrDefaultYear")->Text(), "DateTime.Today.Year");
  // On a crosstab only for a field the crosstab uses.
  State->Project.Database().Table("matrix").Fields().Item("other").SetSearch(true);
  Show("matrix", "other");
  EXPECT_EQ(ReportRows(), (QStringList{"vgrFldReportSettings", "vgrDelimiterSeparatedValues"}));
  State->Project.Database().Table("matrix").Fields().Item("other").SetCrosstabColumnId(1);
  Show("matrix", "other");
  EXPECT_TRUE(ReportRows().contains("vgrRelDays"));
}

}  // namespace
