// The Extensions dialog on the real component, with descriptors written for each case and
// scripted answers: the list, enabling (project and registry), the attribute grids and what
// they write, the two apply-to-all commands, the custom-tag settings and broken descriptors.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "program/shell/mainform.h"
#include "libs/ui/tcodeeditor.h"
#include "program/editors/tfrmextension.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "support/appfixture.h"
#include "support/testsupport.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/ttreegrid.h"

namespace {

// A descriptor: the root's attributes, its main file and scripts, and what stands under
// "Project".
QByteArray Descriptor(const QString& AId, const QString& AName, const QString& AType, const QString& AFile,
                      const QString& AProject = {}, const QString& AScript = {}, const QString& AStylesheet = {}) {
  // The arguments are filled in by a single call, so a "%1" inside one of them would not be
  // replaced again. Nothing is escaped: AProject can therefore bring in elements, and other texts
  // have to be valid XML already. AProject comes before the scripts as a parameter but fills the
  // last place, %7.
  return QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<qz-extension id="%1" name="%2" version="1.0" type="%3" author="Tester">
  <description>About %2.</description>
  <file>%4</file>
  <script>%5</script>
  <stylesheet>%6</stylesheet>
  <Code></Code>
  <Project>%7</Project>
</qz-extension>
)")
      .arg(AId, AName, AType, AFile, AScript, AStylesheet, AProject)
      .toUtf8();
}

// Project, table and field attributes of every kind the grids edit.
const QString kAttributes = R"(
    <Attribute name="flag" type="BOOLEAN" default="true"/>
    <Attribute name="step" type="INTEGER" min="1" max="10" default="3"/>
    <Attribute name="color" type="COLOR"/>
    <Attribute name="theme" option="light,dark" default="light"/>
    <Database><Table>
      <Attribute name="inline" desc="Inline" type="BOOLEAN" default="false"/>
      <Attribute name="label" desc="Label" category="Display"/>
      <Field>
        <Attribute name="format" desc="Format"/>
        <Attribute name="size" desc="Size" type="INTEGER" min="1" max="30" default="5"/>
        <Attribute name="tint" desc="Tint" type="COLOR"/>
      </Field>
    </Table></Database>)";

// Each test writes its descriptors to a base folder of its own, opens a project if it needs one,
// makes the dialog and acts on it inside Run. The dialog reads the descriptors from disk, so they
// must be written before it runs. What it stored is checked after Run, once closing has written
// the grids back.
class ExtensionsTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    // The closing slash is needed because folder and file names are simply appended to this text.
    State->BaseFolder = Home() + "/base/";
    QDir().mkpath(State->BaseFolder + "extensions");
    CreateComponent();
  }
  void TearDown() override {
    // The dialog was built on *State, which the base fixture provides, so it has to go before the
    // base tears down.
    Dialog.reset();
    TAppFixture::TearDown();
  }
  void Write(const QString& AName, const QByteArray& AContent, const QString& AFolder = "extensions") {
    QDir().mkpath(State->BaseFolder + AFolder);
    QFile f(State->BaseFolder + AFolder + "/" + AName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AContent);
  }
  // A descriptor with its main file.
  void Extension(const QString& AXml, const QString& AId, const QString& AName, const QString& AType,
                 const QString& AProject = {}, const QString& AScript = {}, const QString& AStylesheet = {},
                 const QString& AFolder = "extensions") {
    // The main file is named after the id. An empty id gives the file ".js", which the descriptor
    // then names too, so such an extension still finds its main file.
    Write(AId + ".js", "// main file\n", AFolder);
    Write(AXml, Descriptor(AId, AName, AType, AId + ".js", AProject, AScript, AStylesheet), AFolder);
  }
  TfrmExtension& Make(const QString& ACaption = {}) {
    // Making a dialog destroys the one before, so a reference from an earlier Make must not be
    // used any more.
    Dialog = std::make_unique<TfrmExtension>(*State);
    if (!ACaption.isEmpty()) Dialog->SetCaption(ACaption);
    return *Dialog;
  }
  // Runs the dialog; AInside acts while it is shown, then it closes with OK.
  bool Run(TfrmExtension& ADialog, const std::function<void(TfrmExtension&)>& AInside) {
    // Capturing by reference is fine here since the script runs inside Execute, before Run
    // returns.
    Dialogs->AnswerDialog([&](QDialog&) {
      AInside(ADialog);
      return int(QDialog::Accepted);
    });
    const bool ok = ADialog.Execute();
    // An answer left over would mean that the dialog did not open and that AInside, with all its
    // checks, did not run.
    EXPECT_EQ(Dialogs->Pending(), 0);
    return ok;
  }
  // The extension's row focused, enabled and its Advanced page entered.
  static void EnterAdvanced(TfrmExtension& D, const QString& AName, bool AEnable = true) {
    TTreeGridNode* node = D.EntryNode(AName);
    ASSERT_TRUE(node);
    // The focused row decides which extension the Advanced page shows, so it is focused before the
    // page changes. Enabling comes in between because it adds an extension the project does not
    // know yet. The page change can be refused, so callers check the current index where it
    // matters.
    D.tvExt->FocusNode(node);
    if (AEnable) D.SetRowEnabled(node, true);
    D.pcMain->setCurrentIndex(1);
  }
  static int ColumnOf(TTreeGrid* AGrid, const QString& AName) {
    for (int i = 0; i < AGrid->GridModel()->ColumnCount(); ++i)
      if (AGrid->GridModel()->Column(i).Name == AName) return i;
    // The failure is recorded and -1 returned, so the caller's expression can still be evaluated;
    // an ASSERT is not possible in a function that returns a value.
    ADD_FAILURE() << AName.toStdString();
    return -1;
  }
  // The data rows of a grid in grid order: their first cells (table) or "table.field".
  static QStringList RowNames(const QList<TfrmExtension::TAttributeRow>& ARows) {
    QStringList names;
    // Rows of the table grid have an empty FldName, which is how one helper serves both grids.
    for (const auto& row : ARows) names << (row.FldName.isEmpty() ? row.TblName : row.TblName + "." + row.FldName);
    return names;
  }
  static void Edit(TTreeGrid* AGrid, TTreeGridNode* ANode, const QString& AColumn, const QString& AText) {
    TTreeGridModel* model = AGrid->GridModel();
    // The text goes in through the model's edit role, the way a cell editor hands it over, so
    // limits and refusals apply. The result is not looked at; tests read the cell afterwards.
    model->setData(model->IndexOf(ANode, ColumnOf(AGrid, AColumn)), AText, Qt::EditRole);
  }
  const TZK& Model() const { return State->ProjectModel; }
  QString Registry(const QString& AType, const QString& AName) const {
    return AppSettings().ReadString("Extensions\\" + AType, AName);
  }

  std::unique_ptr<TfrmExtension> Dialog;
};

// ---------------------------------------------------------------------------------------

TEST_F(ExtensionsTest, ListGroupsByTypeAndSkipsWhatCannotLoad) {
  Extension("a.xml", "alpha", "Alpha", "Picker");
  Extension("b.xml", "", "Bravo", "Picker");  // no id: its place in the folder listing
  Extension("c.xml", "charlie", "Charlie", "Chart");
  // The first of these has a different root element and the second is not well-formed: both are
  // passed over silently. The third is a proper descriptor whose main file is missing, and that
  // brings a message.
  Write("d.xml", "<qz-code name=\"not an extension\"/>");
  Write("e.xml", "<qz-extension broken");
  Write("f.xml", Descriptor("foxtrot", "Foxtrot", "Chart", "missing.js"));
  OpenInComponent(ShopProject());
  // The project notes b.js here while the descriptor's main file is ".js", so the tick expected
  // below does not depend on the main file.
  ASSERT_TRUE(Model().AddExtension("Bravo", "b.js", "b.xml"));
  State->Project.Extensions().Item("Bravo").SetEnabled(true);

  TfrmExtension& D = Make();
  Run(D, [&](TfrmExtension&) {
    TTreeGridNode* root = D.tvExt->GridModel()->Root();
    ASSERT_EQ(root->ChildCount(), 2);
    QStringList groups;
    for (int i = 0; i < root->ChildCount(); ++i) {
      QStringList names;
      for (int j = 0; j < root->Child(i)->ChildCount(); ++j)
        names << root->Child(i)->Child(j)->Text(0) + "=" + root->Child(i)->Child(j)->Text(2);
      groups << root->Child(i)->Text(0) + ":" + names.join(",");
    }
    // The groups stand in the order in which their types first turn up, not by name: Picker comes
    // from a.xml, Chart from c.xml.
    EXPECT_EQ(groups, QStringList({"Picker:Alpha=False,Bravo=True", "Chart:Charlie=False"}));
    ASSERT_EQ(D.Entries().size(), 3);
    // Positions count from 0, so b.xml, second in the folder after a.xml, gets "1" as its id.
    EXPECT_EQ(D.Entries()[1].Id, "1");
    EXPECT_EQ(D.windowTitle(), "Extensions - Alpha");
  });
  EXPECT_EQ(Dialogs->MessageTexts(),
            QStringList({"The file \"missing.js\" cannot be found in the extensions folder. "
                         "The extension \"Foxtrot\" is not loaded."}));
  EXPECT_EQ(Dialogs->Prompts()[0].Type, mtWarning);  // asked while the list was read, before the dialog
}

// The Code, Scripts and Stylesheets pages show only for an extension that has such a text.
TEST_F(ExtensionsTest, TheInformationPagesShowOnlyTheTextsTheFocusedExtensionHas) {
  Extension("a.xml", "alpha", "Alpha", "Picker", {}, "alpha.min.js");
  Extension("b.xml", "bravo", "Bravo", "Chart", {}, {}, "bravo.css");
  Write("charlie.js", "// main file\n");
  // Descriptor leaves the Code element empty, so it is replaced in the finished text. The markup
  // is escaped because it is text inside XML; read back it is plain HTML again.
  Write("c.xml", QString(Descriptor("charlie", "Charlie", "Editor", "charlie.js"))
                     .replace("<Code></Code>", "<Code>&lt;b&gt;{{{value}}}&lt;/b&gt;</Code>")
                     .toUtf8());
  OpenInComponent(ShopProject());
  TfrmExtension& D = Make();
  Run(D, [&](TfrmExtension&) {
    const auto shown = [&](QWidget* APage) { return D.pcInfo->isTabVisible(D.pcInfo->indexOf(APage)); };
    const struct {
      const char* Name;
      bool Code, Scripts, Stylesheets;
    } cases[] = {{"Alpha", false, true, false}, {"Bravo", false, false, true}, {"Charlie", true, false, false}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Name);
      TTreeGridNode* node = D.EntryNode(c.Name);
      ASSERT_TRUE(node);
      D.tvExt->FocusNode(node);
      EXPECT_EQ(shown(D.memCode), c.Code);
      EXPECT_EQ(shown(D.memScripts), c.Scripts);
      EXPECT_EQ(shown(D.memStylesheets), c.Stylesheets);
      EXPECT_TRUE(shown(D.memNotes));
    }
    // Charlie was the last case and still has the focus, so these checks look at its code.
    EXPECT_EQ(D.memCode->toPlainText(), "<b>{{{value}}}</b>");
    EXPECT_TRUE(D.memCode->isReadOnly());
    EXPECT_EQ(D.memCode->Language(), clHTML);
    // Position 1 lies in the opening tag and position 5 in the braces before "value".
    EXPECT_NE(D.memCode->StyleAt(1), D.memCode->StyleAt(5)) << "the tag is highlighted apart from the text";
  });
}

TEST_F(ExtensionsTest, EnablingKeepsOneOfATypeAndRoundTripsThroughTheFile) {
  Extension("a.xml", "alpha", "Alpha", "Picker", {}, "a.js|b.js", "a.css");
  Extension("b.xml", "bravo", "Bravo", "Picker", {}, "B.js", "b.css");
  Extension("c.xml", "charlie", "Charlie", "Chart");
  const QString file = ShopProject();
  OpenInComponent(file);
  // The project's own list is unsorted and shares a.js with Alpha, so the merge has to sort it and
  // keep a.js just once.
  State->Project.SetCustomScript("c.js|a.js");
  TfrmExtension& D = Make();
  Run(D, [&](TfrmExtension&) {
    // Unknown to the project: added, then enabled; the global lists merged and sorted.
    D.SetRowEnabled(D.EntryNode("Alpha"), true);
    ASSERT_TRUE(State->Project.Extensions().Exists("Alpha"));
    EXPECT_TRUE(State->Project.Extensions().Item("Alpha").Enabled());
    EXPECT_EQ(State->Project.CustomScript(), "a.js|b.js|c.js");
    EXPECT_EQ(State->Project.CustomStylesheet(), "a.css");
    // The second of the type unticks the first, in the list and in the project, and the
    // first one's entries leave the lists.
    D.SetRowEnabled(D.EntryNode("Bravo"), true);
    EXPECT_EQ(D.EntryNode("Alpha")->Text(2), "False");
    EXPECT_FALSE(State->Project.Extensions().Item("Alpha").Enabled());
    EXPECT_TRUE(State->Project.Extensions().Item("Bravo").Enabled());
    // Alpha's a.js and b.js leave first, which leaves c.js, and then B.js is merged in. The order
    // matters because the lists ignore case: merged first, B.js would count as the b.js already
    // there and go with Alpha's entries.
    EXPECT_EQ(State->Project.CustomScript(), "B.js|c.js");
    EXPECT_EQ(State->Project.CustomStylesheet(), "b.css");
    // Another type is left alone.
    D.SetRowEnabled(D.EntryNode("Charlie"), true);
    EXPECT_TRUE(State->Project.Extensions().Item("Bravo").Enabled());
    D.SetRowEnabled(D.EntryNode("Charlie"), false);
    EXPECT_FALSE(State->Project.Extensions().Item("Charlie").Enabled());
  });
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
  EXPECT_TRUE(AppSettings().ReadString("Extensions\\Picker", "Name").isEmpty());  // the project's, not the default

  ASSERT_TRUE(Model().Save(file)) << Model().LastError().toStdString();
  // The project is cleared before it is opened again, so that what is checked next comes from the
  // saved file and not from memory.
  Model().ClearProject();
  OpenInComponent(file);
  TZKExtensions extensions = State->Project.Extensions();
  ASSERT_TRUE(extensions.Exists("Bravo"));
  EXPECT_TRUE(extensions.Item("Bravo").Enabled());
  EXPECT_FALSE(extensions.Item("Alpha").Enabled());
  EXPECT_FALSE(extensions.Item("Charlie").Enabled());
  EXPECT_EQ(State->Project.CustomScript(), "B.js|c.js");
  // A new run lists what the file holds.
  TfrmExtension& again = Make();
  Run(again, [&](TfrmExtension&) {
    EXPECT_EQ(again.EntryNode("Bravo")->Text(2), "True");
    EXPECT_EQ(again.EntryNode("Alpha")->Text(2), "False");
  });
}

// Entries are compared without regard to case, and the spelling already in the list wins: "C.js"
// stays when "c.JS" is merged. A result is sorted and loses its empty entries, except that an
// empty second list returns the first one untouched, as "b|a" shows.
TEST(ExtensionsLists, MergeAndRemove) {
  struct TCase {
    QString A, B, Merged, Removed;
  } cases[] = {
      {"c.js|a.js", "a.js|b.js", "a.js|b.js|c.js", "c.js"},
      {"C.js|a.js", "c.JS", "a.js|C.js", "a.js"},
      {"b|a", "", "b|a", "b|a"},  // nothing to merge or remove: as it was
      {"", "x||y", "x|y", ""},
      {"||z|", "z", "z", ""},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TfrmExtension::MergeListText(c.A, c.B), c.Merged) << c.A.toStdString() << " + " << c.B.toStdString();
    EXPECT_EQ(TfrmExtension::RemoveListText(c.A, c.B), c.Removed) << c.A.toStdString() << " - " << c.B.toStdString();
  }
  // The names must match in case: "table" gives 0 like an empty text. No name here leads to 5, and
  // the caption for 5 is "(All)".
  const QList<QPair<QString, int>> kinds{{"TABLE", 1}, {"VIEW", 2}, {"CUSTOMVIEW", 3}, {"REPORT", 4},
                                         {"LINKTABLE", 6}, {"table", 0}, {"", 0}};
  for (const auto& kind : kinds) EXPECT_EQ(TfrmExtension::StrToObjectType(kind.first), kind.second) << kind.first.toStdString();
  EXPECT_EQ(TfrmExtension::ObjectTypeCaption(3), "Custom Views");
  EXPECT_EQ(TfrmExtension::ObjectTypeCaption(6), "Linked Tables");
  EXPECT_EQ(TfrmExtension::ObjectTypeCaption(5), "(All)");
}

TEST_F(ExtensionsTest, GridsReadAndWriteThroughTheComponent) {
  Extension("p.xml", "picker", "Picker", "Widget", kAttributes);
  OpenInComponent(ShopProject());
  // The stored values have to be in the project before the Advanced page is entered, since that is
  // when the grids take them up.
  ASSERT_TRUE(Model().AddExtension("Picker", "picker.js", "p.xml"));
  ASSERT_TRUE(Model().SetExtensionProperty("Picker", "color", "#ff0000"));
  ASSERT_TRUE(Model().SetExtensionProperty("Picker", "step", 8));
  ASSERT_TRUE(Model().SetExtensionTableProperty("Picker", "customers", "label", "People"));
  ASSERT_TRUE(Model().SetExtensionFieldProperty("Picker", "orders", "customer", "size", 12));
  ASSERT_TRUE(Model().SetExtensionFieldProperty("Picker", "orders", "id", "tint", "#ff0000"));

  TfrmExtension& D = Make();
  Run(D, [&](TfrmExtension&) {
    EnterAdvanced(D, "Picker");
    ASSERT_EQ(D.pcMain->currentIndex(), 1);
    // All three pages show because the descriptor declares attributes for the project, for tables
    // and for fields.
    for (int page : {0, 1, 2}) EXPECT_TRUE(D.pcExt->isTabVisible(page)) << page;
    // Project rows: stored values, else the defaults.
    EXPECT_EQ(D.ProjectRow("flag")->Value(), QVariant(true));
    EXPECT_EQ(D.ProjectRow("step")->Value().toInt(), 8);
    // The colour was stored in small letters and is shown in capitals.
    EXPECT_EQ(D.ProjectRow("color")->Value(), QVariant("#FF0000"));
    EXPECT_EQ(D.ProjectRow("theme")->Value(), QVariant("light"));
    EXPECT_FALSE(D.ProjectRow("step")->ReadOnly());
    // A row per table (the report too) and per field, grouped by kind.
    EXPECT_EQ(RowNames(D.TableRows()), QStringList({"orders", "customers", "empty"}));
    EXPECT_EQ(RowNames(D.FieldRows()),
              QStringList({"orders.id", "orders.customer", "customers.id", "customers.name", "customers.notes"}));
    TTreeGridNode* root = D.tvTables->GridModel()->Root();
    ASSERT_EQ(root->ChildCount(), 3);
    EXPECT_EQ(root->Child(0)->Text(0) + "|" + root->Child(1)->Text(0) + "|" + root->Child(2)->Text(0), "Tables|Views|Reports");
    EXPECT_EQ(D.tvFields->GridModel()->Root()->Child(0)->Child(0)->Text(0), "orders");  // kind, then table
    const auto& customers = D.TableRows()[1];
    EXPECT_EQ(customers.Node->Text(ColumnOf(D.tvTables, "label")), "People");
    EXPECT_EQ(customers.Node->Text(ColumnOf(D.tvTables, "inline")), "False");
    // Row 1 is orders.customer with its stored 12; row 0 is orders.id, for which no size was
    // stored, so the default 5 shows.
    EXPECT_EQ(D.FieldRows()[1].Node->Text(ColumnOf(D.tvFields, "size")), "12");
    EXPECT_EQ(D.FieldRows()[0].Node->Text(ColumnOf(D.tvFields, "size")), "5");
    // Bands after the categories, in order of first use.
    EXPECT_EQ(D.tvTables->GridModel()->BandCount(), 2);
    EXPECT_EQ(D.tvFields->GridModel()->BandCount(), 0);

    // Edits: a project row, table cells, field cells (a number beyond max is held to it).
    D.vgProject->PostValue(D.ProjectRow("step"), 4);
    D.vgProject->PostValue(D.ProjectRow("color"), "#00ff00");
    Edit(D.tvTables, D.TableRows()[0].Node, "label", "Orders here");
    // A click on a BOOLEAN cell turns it over: False becomes True for the report, as checked after
    // closing.
    D.tvTables->CellClicked(D.TableRows()[2].Node, ColumnOf(D.tvTables, "inline"));
    // The largest size allowed is 30, so 99 is stored as 30.
    Edit(D.tvFields, D.FieldRows()[2].Node, "size", "99");
    Edit(D.tvFields, D.FieldRows()[3].Node, "format", "yyyy");
    Edit(D.tvFields, D.FieldRows()[4].Node, "size", "many");  // not a number: unchanged
    EXPECT_EQ(D.FieldRows()[4].Node->Text(ColumnOf(D.tvFields, "size")), "5");
    EXPECT_EQ(D.FieldRows()[0].Node->Text(ColumnOf(D.tvFields, "tint")), "#FF0000");
    Edit(D.tvFields, D.FieldRows()[1].Node, "tint", "red");  // not a colour text: unchanged
    EXPECT_EQ(D.FieldRows()[1].Node->Text(ColumnOf(D.tvFields, "tint")), "");
    // Del empties the focused cell.
    D.pcExt->setCurrentIndex(1);
    // Del works on the focused cell, so the "People" cell gets the focus first. The key is sent
    // straight to the grid and does not depend on which window is active.
    D.tvTables->FocusNode(D.TableRows()[1].Node, ColumnOf(D.tvTables, "label"));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(D.tvTables, &del);
    EXPECT_EQ(D.TableRows()[1].Node->Text(ColumnOf(D.tvTables, "label")), "");
  });
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join("\n").toStdString();
  // Written when the dialog closed.
  EXPECT_EQ(Model().GetExtensionProperty("Picker", "step").toInt(), 4);
  EXPECT_EQ(Model().GetExtensionProperty("Picker", "color").toString(), "#00FF00");
  // The flag was neither stored before nor edited; reading it gives the default the grid showed.
  EXPECT_EQ(Model().GetExtensionProperty("Picker", "flag").toBool(), true);
  EXPECT_EQ(Model().GetExtensionTableProperty("Picker", "orders", "label").toString(), "Orders here");
  // The label stored as "People" was emptied with Del, and the empty value replaced it.
  EXPECT_TRUE(Model().GetExtensionTableProperty("Picker", "customers", "label").toString().isEmpty());
  EXPECT_EQ(Model().GetExtensionFieldProperty("Picker", "orders", "id", "tint").toString(), "#FF0000");
  EXPECT_EQ(Model().GetExtensionTableProperty("Picker", "empty", "inline").toBool(), true);
  EXPECT_EQ(Model().GetExtensionTableProperty("Picker", "orders", "inline").toBool(), false);
  EXPECT_EQ(Model().GetExtensionFieldProperty("Picker", "customers", "id", "size").toInt(), 30);
  EXPECT_EQ(Model().GetExtensionFieldProperty("Picker", "customers", "name", "format").toString(), "yyyy");
  EXPECT_EQ(Model().GetExtensionFieldProperty("Picker", "orders", "customer", "size").toInt(), 12);
}

TEST_F(ExtensionsTest, LeavingAGridWritesItBack) {
  Extension("p.xml", "picker", "Picker", "Widget", kAttributes);
  OpenInComponent(ShopProject());
  TfrmExtension& D = Make();
  Run(D, [&](TfrmExtension&) {
    D.show();
    // Widgets gain and lose the focus only in an active window, and losing the focus is what this
    // test is about.
    QApplication::setActiveWindow(&D);
    EnterAdvanced(D, "Picker");
    D.vgProject->Tree()->setFocus();
    D.vgProject->PostValue(D.ProjectRow("step"), 9);
    // The button just takes the focus and is not pressed. Leaving the grid must be enough to bring
    // the 9 into the project while the dialog is still open.
    D.btnOK->setFocus();
    EXPECT_EQ(Model().GetExtensionProperty("Picker", "step").toInt(), 9);
    D.pcExt->setCurrentIndex(1);
    D.tvTables->setFocus();
    Edit(D.tvTables, D.TableRows()[0].Node, "label", "left");
    // Until the focus leaves, the edit lives in the grid alone, so the project has no label yet.
    EXPECT_TRUE(Model().GetExtensionTableProperty("Picker", "orders", "label").toString().isEmpty());
    D.btnOK->setFocus();
    EXPECT_EQ(Model().GetExtensionTableProperty("Picker", "orders", "label").toString(), "left");
  });
}

TEST_F(ExtensionsTest, PickerTypesListOnlyTheFieldsTheyServe) {
  // With a declaration for fields alone, the Project and Tables pages have nothing to show and
  // stay hidden.
  const QString fields = R"(<Database><Table><Field><Attribute name="x"/></Field></Table></Database>)";
  Extension("t.xml", "time", "TimeOnly", "Time Picker", fields);
  // The type is written in small letters here, and the choice of fields must still apply.
  Extension("u.xml", "datetime", "Both", "date/time picker", fields);
  OpenInComponent(ProjectsFile("Dates.vnx", testsupport::ProjectXml("Dates", {"t:TABLE=a:202:20,b:202:20,c:202:20,d:202:20,e:202:20,f:202:20"})));
  TZKFields list = State->LoadedDatabase().Table("t").Fields();
  // name: edit tag, popup calendar, validation, named format
  struct TField {
    const char* Name;
    const char* Tag;
    bool Popup;
    const char* Validate;
    int Format;
  } facts[] = {{"a", "TEXT", true, "TIME", 0}, {"b", "HIDDEN", true, "", 4}, {"c", "TEXT", false, "TIME", 3},
               {"d", "SELECT", true, "DATE", 0}, {"e", "TEXT", true, "", 8}, {"f", "TEXT", true, "", 9}};
  // The facts are set before the dialog opens, because the rows are chosen from them when the
  // Advanced page is entered.
  for (const TField& f : facts) {
    TZKField field = list.Item(f.Name);
    field.SetEditTag(f.Tag);
    field.SetPopupCalendar(f.Popup);
    field.SetValidate(f.Validate);
    field.SetDTNamedFormat(f.Format);
  }
  TfrmExtension& D = Make();
  Run(D, [&](TfrmExtension&) {
    EnterAdvanced(D, "TimeOnly");
    EXPECT_EQ(RowNames(D.FieldRows()), QStringList({"t.a", "t.b"}));
    EXPECT_FALSE(D.pcExt->isTabVisible(0));  // only field-level declarations: only Fields
    EXPECT_FALSE(D.pcExt->isTabVisible(1));
    EXPECT_EQ(D.pcExt->currentIndex(), 2);
    // Going back to the first page makes the next change to page 1 a real one; a tab widget that
    // already shows the page emits no signal.
    D.pcMain->setCurrentIndex(0);
    EnterAdvanced(D, "Both");
    EXPECT_EQ(RowNames(D.FieldRows()), QStringList({"t.a", "t.f"}));
  });
}

TEST_F(ExtensionsTest, ApplyToAllAsksAndNoLeavesTheRows) {
  Extension("p.xml", "picker", "Picker", "Widget", kAttributes);
  TMainForm window(*State);
  // Set again after the main form has been built, so that the list is read from the folder p.xml
  // was written to.
  State->BaseFolder = Home() + "/base/";
  OpenInComponent(ShopProject());
  // Run is not used because the menu action makes its own dialog here. The cast is to a reference,
  // so a dialog of another type would throw instead of being used wrongly.
  Dialogs->AnswerDialog([&](QDialog& ADialog) {
    auto& D = dynamic_cast<TfrmExtension&>(ADialog);
    // The global pointer leads the main form's menu items to the open dialog; it is null again
    // after closing, as checked below.
    EXPECT_EQ(frmExtension, &D);
    EXPECT_TRUE(D.btnCancel->isHidden());
    EnterAdvanced(D, "Picker");
    D.pcExt->setCurrentIndex(1);  // Tables
    TTreeGrid* grid = D.tvTables;
    const int label = ColumnOf(grid, "label");
    // The quotes are there for the question, which must double them: label="say ""hi""".
    Edit(grid, D.TableRows()[1].Node, "label", "say \"hi\"");
    Edit(grid, D.TableRows()[0].Node, "label", "first");
    // The "Table" column takes no value.
    grid->FocusNode(D.TableRows()[1].Node, 0);
    // Moving the focus is followed by this call so that the menu items are enabled or disabled for
    // the newly focused cell before they are checked.
    D.UpdatePopupItems();
    EXPECT_FALSE(window.miApplyColToAll()->isEnabled());
    EXPECT_TRUE(window.miApplyRowToAll()->isEnabled());
    grid->FocusNode(D.TableRows()[1].Node, label);
    D.UpdatePopupItems();
    EXPECT_TRUE(window.miApplyColToAll()->isEnabled());

    // The answer is queued before the command is triggered, because the question comes up and is
    // answered within trigger().
    Dialogs->AnswerMessage(mrNo);
    window.miApplyColToAll()->trigger();
    EXPECT_EQ(D.TableRows()[0].Node->Text(label), "first");
    Dialogs->AnswerMessage(mrYes);
    window.miApplyColToAll()->trigger();
    for (const auto& row : D.TableRows()) EXPECT_EQ(row.Node->Text(label), "say \"hi\"") << row.TblName.toStdString();
    // The source row must still have the focus after its value has been copied to the others.
    EXPECT_EQ(grid->FocusedNode(), D.TableRows()[1].Node);

    // The whole row, on the Fields page.
    D.pcExt->setCurrentIndex(2);
    Edit(D.tvFields, D.FieldRows()[0].Node, "size", "7");
    Edit(D.tvFields, D.FieldRows()[0].Node, "format", "HH:mm");
    // The focused row is the source of the copy, so row 0, which was just edited, gets the focus.
    D.tvFields->FocusNode(D.FieldRows()[0].Node, ColumnOf(D.tvFields, "size"));
    Dialogs->AnswerMessage(mrNo);
    window.miApplyRowToAll()->trigger();
    EXPECT_EQ(D.FieldRows()[3].Node->Text(ColumnOf(D.tvFields, "size")), "5");
    Dialogs->AnswerMessage(mrYes);
    window.miApplyRowToAll()->trigger();
    for (const auto& row : D.FieldRows()) {
      EXPECT_EQ(row.Node->Text(ColumnOf(D.tvFields, "size")), "7");
      EXPECT_EQ(row.Node->Text(ColumnOf(D.tvFields, "format")), "HH:mm");
      // Column 2 of the field grid holds the field's name. Copying a row may change the attribute
      // columns but not the ones that say which object the row belongs to.
      EXPECT_EQ(row.Node->Text(2), row.FldName);  // the row's own object stays
    }
    // On the Project page neither asks.
    D.pcExt->setCurrentIndex(0);
    // No answer is queued for this one, and the list of messages below has no fifth entry.
    window.miApplyRowToAll()->trigger();
    // Without Cancel, Escape closes as OK does.
    D.reject();
    return D.result();
  });
  window.Action(actExtensions)->trigger();
  EXPECT_EQ(frmExtension, nullptr);
  EXPECT_EQ(Dialogs->Pending(), 0);
  // Each command was tried twice, once with No and once with Yes, so both questions appear two
  // times.
  EXPECT_EQ(Dialogs->MessageTexts(),
            QStringList({"Are you sure you want to apply label=\"say \"\"hi\"\"\" to all rows? This action cannot be undone.",
                         "Are you sure you want to apply label=\"say \"\"hi\"\"\" to all rows? This action cannot be undone.",
                         "Are you sure you want to apply properties of current row to all rows? This action cannot be undone.",
                         "Are you sure you want to apply properties of current row to all rows? This action cannot be undone."}));
  // Entry 0 is the dialog itself, so entry 2 is the second question about the label.
  EXPECT_EQ(Dialogs->Prompts()[2].Type, mtConfirmation);
  // This report was changed by the command alone, so its label shows that copied values are
  // written to the project like typed ones.
  EXPECT_EQ(Model().GetExtensionTableProperty("Picker", "empty", "label").toString(), "say \"hi\"");
  EXPECT_EQ(Model().GetExtensionFieldProperty("Picker", "customers", "notes", "format").toString(), "HH:mm");
  // Without a dialog the items do nothing.
  window.miApplyColToAll()->trigger();
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}

// No project is opened in this test. Ticking a row then stores the extension in the registry as
// the default for its type, in three values, and leaves the project model closed.
TEST_F(ExtensionsTest, WithoutAProjectTheRegistryHoldsTheDefault) {
  Extension("a.xml", "alpha", "Alpha", "Picker", kAttributes);
  Extension("b.xml", "bravo", "Bravo", "Picker");
  TfrmExtension& D = Make();
  Run(D, [&](TfrmExtension&) {
    EXPECT_EQ(D.windowTitle(), "Extensions [Default] - Alpha");
    D.SetRowEnabled(D.EntryNode("Alpha"), true);
    EXPECT_EQ(Registry("Picker", "Name") + "|" + Registry("Picker", "Template") + "|" + Registry("Picker", "XmlFile"),
              "Alpha|alpha.js|a.xml");
    // Unticking another row leaves the default.
    D.SetRowEnabled(D.EntryNode("Bravo"), false);
    EXPECT_EQ(Registry("Picker", "Name"), "Alpha");
    // The grids show the defaults on one "(All)" row and take nothing.
    D.tvExt->FocusNode(D.EntryNode("Alpha"));
    D.pcMain->setCurrentIndex(1);
    ASSERT_EQ(D.pcMain->currentIndex(), 1);
    EXPECT_TRUE(D.ProjectRow("step")->ReadOnly());
    EXPECT_EQ(D.ProjectRow("step")->Value().toInt(), 3);
    ASSERT_EQ(D.TableRows().size(), 1);
    EXPECT_EQ(D.TableRows()[0].TblName, "(All)");
    EXPECT_EQ(RowNames(D.FieldRows()), QStringList({"(All).(All)"}));
    // Column 3 is the first attribute column after the ones that name the object. It is not
    // editable because without a project there is nowhere to store a value.
    EXPECT_FALSE(D.tvFields->GridModel()->flags(D.tvFields->GridModel()->IndexOf(D.FieldRows()[0].Node, 3)) &
                 Qt::ItemIsEditable);
    D.tvTables->CellClicked(D.TableRows()[0].Node, ColumnOf(D.tvTables, "inline"));
    EXPECT_EQ(D.TableRows()[0].Node->Text(ColumnOf(D.tvTables, "inline")), "False");
  });
  // A new run ticks the registry's default.
  TfrmExtension& again = Make();
  Run(again, [&](TfrmExtension&) {
    EXPECT_EQ(again.EntryNode("Alpha")->Text(2), "True");
    EXPECT_EQ(again.EntryNode("Bravo")->Text(2), "False");
    // Ticking Bravo replaces Alpha in the registry as well as in the list, since a type has one
    // default.
    again.SetRowEnabled(again.EntryNode("Bravo"), true);
    EXPECT_EQ(again.EntryNode("Alpha")->Text(2), "False");
    EXPECT_EQ(Registry("Picker", "Name") + "|" + Registry("Picker", "XmlFile"), "Bravo|b.xml");
    again.SetRowEnabled(again.EntryNode("Bravo"), false);
  });
  // The three values are joined, so the empty result means that unticking the default cleared all
  // of them.
  EXPECT_EQ(Registry("Picker", "Name") + Registry("Picker", "Template") + Registry("Picker", "XmlFile"), "");
  EXPECT_FALSE(Model().IsProjectOpen());
}

TEST_F(ExtensionsTest, ABrokenDescriptorSaysSoAndLosesNothing) {
  // The text "one" cannot be converted to an INTEGER limit, so reading the attributes fails
  // although the file is well-formed XML and the extension is listed.
  Extension("a.xml", "alpha", "Alpha", "Picker",
            R"(<Attribute name="step" type="INTEGER" min="one"/><Database><Table><Attribute name="t"/></Table></Database>)");
  Extension("b.xml", "bravo", "Bravo", "Chart", kAttributes);
  OpenInComponent(ShopProject());
  ASSERT_TRUE(Model().AddExtension("Alpha", "alpha.js", "a.xml"));
  // Stored beforehand to show that a refused Advanced page writes nothing back over the project's
  // values.
  ASSERT_TRUE(Model().SetExtensionTableProperty("Alpha", "orders", "t", "kept"));
  TfrmExtension& D = Make();
  Run(D, [&](TfrmExtension&) {
    EnterAdvanced(D, "Alpha");
    EXPECT_EQ(D.pcMain->currentIndex(), 0);  // refused
    ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
    // Prompts holds the dialog as entry 0, while MessageTexts holds messages alone. That is why
    // the same message has index 1 here and 0 below.
    EXPECT_EQ(Dialogs->Prompts()[1].Type, mtError);  // after the dialog itself
    EXPECT_EQ(Dialogs->MessageTexts()[0], "The extension descriptor " + State->BaseFolder +
                                              "extensions/a.xml cannot be read: Could not convert variant of type "
                                              "(String) into type (Integer): 'one'");
    // The other extension still opens, and a descriptor gone since the list was read is named.
    D.pcMain->setCurrentIndex(0);
    EnterAdvanced(D, "Bravo");
    EXPECT_EQ(D.pcMain->currentIndex(), 1);
    D.pcMain->setCurrentIndex(0);
    // The list was read when the dialog opened, so Bravo is still in it. Entering the Advanced
    // page reads the descriptor file again and finds it gone.
    QFile::remove(State->BaseFolder + "extensions/b.xml");
    D.pcMain->setCurrentIndex(1);
    EXPECT_EQ(D.pcMain->currentIndex(), 0);
    // value(1) gives an empty text if there is no second message, so the check fails instead of
    // reading past the end of the list.
    EXPECT_EQ(Dialogs->MessageTexts().value(1), State->BaseFolder + "extensions/b.xml does not exists.");
  });
  EXPECT_EQ(Model().GetExtensionTableProperty("Alpha", "orders", "t").toString(), "kept");
  EXPECT_TRUE(State->Project.Extensions().Item("Alpha").Enabled());
  EXPECT_EQ(Dialogs->MessageTexts().size(), 2);
}

// The caption "custom view tag", in any case, makes the dialog list the descriptors of the
// customviewtags folder. The chosen template and its values then go in and out as JSON through
// SetSettings and Settings, not through the project's extensions.
TEST_F(ExtensionsTest, CustomTagModeKeepsSettingsAsJson) {
  const QString project = R"(<Attribute name="flag" type="BOOLEAN"/><Attribute name="size" type="INTEGER"/>
      <Attribute name="ratio" type="DOUBLE"/><Attribute name="tint" type="COLOR"/><Attribute name="note"/>
      <Attribute name="target" type="FIELD"/>)";
  Extension("t1.xml", "t1", "First", "Tag", project, {}, {}, "customviewtags");
  Extension("t2.xml", "t2", "Second", "Tag", project, {}, {}, "customviewtags");
  Extension("x.xml", "x", "Other", "Widget");  // of the extensions folder: not listed here
  OpenInComponent(ShopProject());
  State->ObjectNames.Add("orders", 1);  // as the object tree lists it
  // Called for its side effect: the FIELD attribute below offers the fields of the table fetched
  // here.
  State->LoadedDatabase().Table("orders");  // the current table
  TfrmExtension& D = Make("custom view tag");
  // The id "T2" differs in case from the descriptor's "t2" and must still find it. There is no
  // value for target, and note is null.
  D.SetSettings(R"({"id":"T2","name":"Second","flag":true,"size":5,"ratio":0.5,"tint":"#0000ff","note":null})");
  Run(D, [&](TfrmExtension&) {
    EXPECT_EQ(D.Entries().size(), 2);
    EXPECT_EQ(D.tvExt->GridModel()->Root()->Child(0)->Folder, false);  // not grouped
    EXPECT_EQ(D.EntryNode("Second")->Text(2), "True");
    EXPECT_EQ(D.pcMain->tabText(1), "Settings");
    // Untouched settings go back as they came.
    D.tvExt->FocusNode(D.EntryNode("Second"));
    // Read before the Settings page is entered, so the values cannot have come from the grid.
    EXPECT_EQ(QJsonDocument::fromJson(D.Settings().toUtf8()).object().value("size").toInt(), 5);
    D.pcMain->setCurrentIndex(1);
    ASSERT_EQ(D.pcMain->currentIndex(), 1);
    EXPECT_FALSE(D.pcExt->isTabVisible(1));
    EXPECT_EQ(D.ProjectRow("tint")->Value(), QVariant("#0000FF"));
    EXPECT_EQ(D.ProjectRow("target")->Kind(), ekList);
    // The first choice is empty, so that the attribute can be left without a field.
    EXPECT_EQ(D.ProjectRow("target")->Items(), QStringList({"", "id", "customer"}));
    D.vgProject->PostValue(D.ProjectRow("size"), 6);
    // The id takes the descriptor's spelling and the colour its capitals. Numbers and booleans
    // stay JSON values and are not turned into texts. The target, absent from the incoming
    // settings, is added as null, like any attribute without a value.
    EXPECT_EQ(D.Settings(),
              R"({"id":"t2","name":"Second","flag":true,"size":6,"ratio":0.5,"tint":"#0000FF","note":null,"target":null})");
    // A template that is not chosen has no settings.
    D.pcMain->setCurrentIndex(0);
    D.tvExt->FocusNode(D.EntryNode("First"));
    // Settings answers for the focused row, and First is not the ticked one.
    EXPECT_EQ(D.Settings(), "");
  });
}

TEST_F(ExtensionsTest, TheBaseFolderDescriptorsLoad) {
  // Points the dialog at the descriptors of the source tree in place of the test's own folder, so
  // a mistake in one of them shows up here as a message.
  State->BaseFolder = testsupport::SourceDir() + "/basefolder/";
  TfrmExtension& D = Make();
  Run(D, [&](TfrmExtension&) {
    QStringList names;
    for (const TExtensionEntry& e : D.Entries()) names << e.Name + ":" + e.Type;
    // Sorted so that the check does not depend on the order in which the list was read.
    names.sort();
    EXPECT_EQ(names, QStringList({"CAPTCHA:Captcha", "ChartJs:Chart", "DateTimePicker:Date/Time Picker", "PDF Export:Export"}));
    D.tvExt->FocusNode(D.EntryNode("DateTimePicker"));
    D.SetRowEnabled(D.EntryNode("DateTimePicker"), true);
    D.pcMain->setCurrentIndex(1);
    EXPECT_EQ(D.pcMain->currentIndex(), 1);
    EXPECT_TRUE(D.ProjectRow("buttonColor"));
    // Without a project the tick went into the registry as the default, and this takes it out
    // again.
    D.SetRowEnabled(D.EntryNode("DateTimePicker"), false);
  });
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join("\n").toStdString();
}

// The base folder's custom view tags: listed in that mode with the code the field takes over.
TEST_F(ExtensionsTest, TheBaseFolderShipsACustomViewTag) {
  State->BaseFolder = testsupport::SourceDir() + "/basefolder/";
  OpenInComponent(ShopProject());
  TfrmExtension& D = Make("Custom View Tag");
  D.SetSettings(R"({"id":"concealed","name":"Concealed"})");
  Run(D, [&](TfrmExtension&) {
    // An ASSERT, because first() below must not be called on an empty list.
    ASSERT_EQ(D.Entries().size(), 1);
    const TExtensionEntry& e = D.Entries().first();
    EXPECT_EQ(e.Name, "Concealed");
    // The six character references are still text at this point: the XML reader has undone one
    // level of escaping, and the browser resolves the rest.
    EXPECT_EQ(e.Code, R"(<span class="concealed" title="Not shown">&#8226;&#8226;&#8226;&#8226;&#8226;&#8226;</span>)");
    EXPECT_EQ(D.EntryNode("Concealed")->Text(2), "True");
    D.tvExt->FocusNode(D.EntryNode("Concealed"));
    EXPECT_EQ(QJsonDocument::fromJson(D.Settings().toUtf8()).object().value("id").toString(), "concealed");
  });
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join("\n").toStdString();
}

}  // namespace
