// The Tools menu: each item enabled by its rule over the project's states, and the
// program-level commands on the real component (copying settings, NuGet packages, the
// report-project import).
#include <QAction>
#include <QMenu>
#include <QTreeWidget>

#include "program/panels/grids/tgridpage.h"
#include "program/core/ttablegridrows.h"
#include "program/dialogs/tfrmsetting.h"
#include "apptest.h"
#include "program/panels/database/tobjecttreedock.h"
#include "libs/ui/ttreegridmodel.h"
#include "libs/platform/shell/shellroutines.h"
#include "libs/platform/text/textroutines.h"
#include "support/testsupport.h"
#include "libs/ui/tpropertygrid.h"

namespace {

// Exercises the main form's Tools menu: which items are enabled in which project state, and what
// the table and field copy, NuGet and report import commands do to the project. A test registers
// its answers on Dialogs before it triggers an action, because the dialog opens inside that call.
// The answering lambda inspects the dialog while it is alive and keeps what it saw in the test's
// local variables. The results are then read from the project model, the grids and the object
// tree.
class ToolsMenuTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Form = &Create();
  }
  // The enabled items after the menu's popup handler ran, in menu order.
  QStringList Enabled() {
    QMenu* menu = Find<QMenu>("ToolsMenu");
    // Emitting the signal by hand runs the handler without putting the menu on screen. Without it
    // the loop would read whatever states the actions had before.
    emit menu->aboutToShow();
    QStringList items;
    for (QAction* action : menu->actions())
      if (!action->isSeparator() && action->isVisible() && action->isEnabled()) items << action->objectName();
    return items;
  }
  // Answers the next settings dialog with AEdit and OK.
  void AnswerSettings(const std::function<void(TfrmSetting&)>& AEdit) {
    // AEdit is copied into the lambda, because the dialog opens only after this function has
    // returned.
    Dialogs->AnswerDialog([AEdit](QDialog& ADialog) {
      auto* dlg = qobject_cast<TfrmSetting*>(&ADialog);
      // ASSERT_TRUE cannot be used in a lambda that returns int, so the failed cast is reported
      // here and then ends the dialog as rejected.
      EXPECT_TRUE(dlg);
      if (!dlg) return int(QDialog::Rejected);
      AEdit(*dlg);
      return int(QDialog::Accepted);
    });
  }
  TMainForm* Form = nullptr;
};

}  // namespace

TEST_F(ToolsMenuTest, EveryItemIsEnabledByItsRule) {
  QMenu* menu = Find<QMenu>("ToolsMenu");
  QStringList order;
  // Hidden actions are listed too, so this is the complete layout. The list is used again below to
  // put the expected names in menu order.
  for (QAction* action : menu->actions()) order << (action->isSeparator() ? "-" : action->objectName());
  EXPECT_EQ(order, (QStringList{"dxBarBtnGenAll", "dxBarBtnGenLast", "-", "dxBarBtnSync", "dxBarBtnAutoSync", "-",
                                "dxBarBtnLang", "dxBarBtnMultiLang", "-", "dxBarBtnExt", "dxBarBtnCustomSettings",
                                "dxBarBtnLocale", "dxBarBtnCopyTableSettings", "dxBarBtnCopyFieldSettings",
                                "dxBarBtnSortTables", "-", "dxBarBtnDeleteTemplateCache", "dxBarBtnUpdateTemplate",
                                "-", "dxBarBtnMenuEditor", "-", "dxBarBtnScripts", "-",
                                "dxBarBtnAddPackage"}));
  // The layout check above does not look at visibility, so the hidden item needs a check of its
  // own.
  EXPECT_FALSE(Form->Action(actComposer)->isVisible());

  const QStringList always{"dxBarBtnExt", "dxBarBtnCustomSettings", "dxBarBtnLocale"};
  // What any open project enables, including the three items of the list above; the cases add to
  // it through withTail.
  const QStringList open{"dxBarBtnGenAll", "dxBarBtnGenLast", "dxBarBtnSync",   "dxBarBtnAutoSync",
                         "dxBarBtnLang",   "dxBarBtnMultiLang", "dxBarBtnExt", "dxBarBtnCustomSettings",
                         "dxBarBtnLocale"};
  const QString templateFile = Home() + "/templates/aspnet20200.zip";
  // The cache folder carries the zip's name without its extension: aspnet20200.zip belongs to
  // aspnet20200.
  const QString cache = AppDataFolder() + "/aspnet20200";
  struct TCase {
    const char* Name;
    std::function<void()> Prepare;
    QStringList Expected;
  };
  // AItems is taken by value, so the shared list stays as it is for the next case.
  const auto withTail = [](QStringList AItems, const QStringList& AMore) {
    AItems += AMore;
    return AItems;
  };
  // The cases run in this order on one form, and each starts from what the one before left behind.
  // The last one needs a project still open to show that closing it turns the items off again.
  const QList<TCase> cases = {
      {"no project", [] {}, always},
      {"a project without a database", [&] { ASSERT_TRUE(State->Model().NewProject("Empty")); State->FetchProject(); },
       withTail(open, {"dxBarBtnMenuEditor", "dxBarBtnScripts", "dxBarBtnAddPackage"})},
      {"one table",
       [&] { OpenInComponent(ProjectsFile("One.vnx", testsupport::ProjectXml("One", {"only:TABLE=id:3"}))); },
       withTail(open, {"dxBarBtnSortTables", "dxBarBtnMenuEditor", "dxBarBtnScripts", "dxBarBtnAddPackage"})},
      {"a table and a report",
       [&] { OpenInComponent(ProjectsFile("Two.vnx", testsupport::ProjectXml("Two", {"only:TABLE=id:3", "r:REPORT="}))); },
       withTail(open, {"dxBarBtnCopyTableSettings", "dxBarBtnCopyFieldSettings", "dxBarBtnSortTables",
                       "dxBarBtnMenuEditor", "dxBarBtnScripts", "dxBarBtnAddPackage"})},
      {"a template file that is missing",
       [&] { OpenInComponent(ShopProject()); State->Project.SetTemplateFile(templateFile); QDir().mkpath(cache); },
       withTail(open, {"dxBarBtnCopyTableSettings", "dxBarBtnCopyFieldSettings", "dxBarBtnSortTables",
                       "dxBarBtnDeleteTemplateCache", "dxBarBtnMenuEditor", "dxBarBtnScripts", "dxBarBtnAddPackage"})},
      {"the template file there, its cache gone",
       [&] {
         OpenInComponent(ShopProject());
         State->Project.SetTemplateFile(templateFile);
         QDir().mkpath(Home() + "/templates");
         // Two bytes are no complete zip archive, yet dxBarBtnUpdateTemplate is expected: the file
         // only has to exist.
         testsupport::WriteAll(templateFile, "PK");
         // The case before created this folder. Left in place, it would keep
         // dxBarBtnDeleteTemplateCache enabled.
         QDir(cache).removeRecursively();
       },
       withTail(open, {"dxBarBtnCopyTableSettings", "dxBarBtnCopyFieldSettings", "dxBarBtnSortTables",
                       "dxBarBtnUpdateTemplate", "dxBarBtnMenuEditor", "dxBarBtnScripts", "dxBarBtnAddPackage"})},
      {"closed again", [&] { State->Model().ClearProject(); State->FetchProject(); }, always},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Prepare();
    QStringList expected;
    // Walking the menu's order makes the order of names within a case irrelevant. Separators drop
    // out, since no case lists "-".
    for (const QString& name : order)  // in menu order
      if (c.Expected.contains(name)) expected << name;
    EXPECT_EQ(Enabled(), expected);
  }
}

// Runs three rounds on the shop project: a table copy, an OK with nothing chosen, and a field
// copy. The source table gets values that the target lacks, so that a copy can be told from no
// copy.
TEST_F(ToolsMenuTest, CopyTableAndFieldSettingsCopyOntoTheChosenTarget) {
  OpenInComponent(ShopProject());
  Form->BrowseData();
  const TZKDatabase db = State->LoadedDatabase();
  db.Table("orders").SetRecPerPage(75);
  db.Table("orders").SetInlineAdd(true);
  db.Table("orders").Fields().Item("id").SetCaption("Order number");
  TTreeGridModel* grid = Form->findChild<TGridPage*>()->TableGridModel();
  const auto rowOf = [&](const QString& AName) {
    // Only rows below the top level are compared, so a top-level row with the same text is not
    // taken for the table.
    return grid->FindRow([&](const TTreeGridNode* ARow) { return ARow->Level() > 0 && ARow->Text(colTableName) == AName; });
  };
  // The row is looked up on each call; a kept pointer could dangle if the copy rebuilds the grid's
  // rows.
  const auto inlineAdd = [&] { return rowOf("customers")->Text(colInlineAdd); };
  ASSERT_NE(rowOf("customers"), nullptr);
  const QString before = inlineAdd();

  QStringList offered;
  AnswerSettings([&](TfrmSetting& ADialog) {
    // Read inside the handler, while the dialog and its rows still exist.
    offered = ADialog.rSourceTable()->Items();
    EXPECT_EQ(ADialog.windowTitle() + "|" + ADialog.Help, "Copy Table Settings|tools.htm#copyt");
    ADialog.vgSetting()->PostValue(ADialog.rSourceTable(), "orders");
    ADialog.vgSetting()->PostValue(ADialog.rTargetTable(), "customers");
  });
  Form->Action(actCopyTableSettings)->trigger();
  // The blank first entry lets the choice stay empty, which the second round relies on.
  EXPECT_EQ(offered, (QStringList{"", "orders", "customers", "empty"}));
  // Must be read before the calls below, because Table(name) itself makes the named table current.
  EXPECT_EQ(db.Tables().CurrentTableName(), "customers");
  EXPECT_EQ(db.Table("customers").RecPerPage(), 75);
  // A table that was not chosen keeps its 20, so the copy wrote to the target alone.
  EXPECT_EQ(db.Table("empty").RecPerPage(), 20);
  // The target's grid row and its tree node show what it holds now.
  EXPECT_NE(inlineAdd(), before);
  EXPECT_EQ(inlineAdd(), "True");
  ASSERT_NE(Form->ObjectTree().SelectedNode(), nullptr);
  EXPECT_EQ(Form->ObjectTree().SelectedNode()->Text(0), "customers");

  // Left empty: nothing copied, nothing fails.
  AnswerSettings([](TfrmSetting&) {});
  Form->Action(actCopyTableSettings)->trigger();
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join('|').toStdString();

  // Fields: a target field takes the source field of its name, one left without a source is
  // not copied onto.
  db.Table("customers").Fields().Item("name").SetCaption("Kept");
  QStringList targets;
  AnswerSettings([&](TfrmSetting& ADialog) {
    TPropertyGrid* grid = ADialog.vgSetting();
    grid->PostValue(ADialog.rSourceTable(), "orders");
    grid->PostValue(ADialog.rTargetTable(), "customers");
    // The child rows pair target fields with source fields, so they are read after both tables are
    // set. The orders table has an id but no name or notes, which gives "id=id", "name=" and
    // "notes=".
    for (TPropertyRow* row : ADialog.rTargetTable()->Children()) targets << row->Caption() + "=" + row->Text();
  });
  Form->Action(actCopyFieldSettings)->trigger();
  EXPECT_EQ(targets, (QStringList{"id=id", "name=", "notes="}));
  EXPECT_EQ(db.Table("customers").Fields().Item("id").Caption(), "Order number");
  // "name=" had no source, so the caption set before the copy survives.
  EXPECT_EQ(db.Table("customers").Fields().Item("name").Caption(), "Kept");
  // The field grid shows the target's fields as they are now.
  TTreeGridNode* idRow = Form->findChild<TGridPage*>()->FieldModel().FindRow(
      [](const TTreeGridNode* ARow) { return ARow->Text(colFieldName) == "id"; });
  ASSERT_NE(idRow, nullptr);
  EXPECT_EQ(idRow->Text(colCaption), "Order number");
  // No answer is left over, so the three triggers did open their dialogs.
  EXPECT_EQ(Dialogs->Pending(), 0);
}

// The dialog shows one row per package, with the name as caption and the version as value; OK
// writes the rows back to the project as JSON. The first round starts without packages, the second
// with two.
TEST_F(ToolsMenuTest, NuGetPackagesAreKeptAsACompactJsonObject) {
  OpenInComponent(ShopProject());
  QStringList shown;
  AnswerSettings([&](TfrmSetting& ADialog) {
    shown << ADialog.windowTitle() + "|" + ADialog.Help + QString("|add=%1").arg(ADialog.AllowAdd());
    for (TPropertyRow* row : ADialog.vgSetting()->Rows()) shown << row->Caption() + "=" + row->Text();
  });
  Form->Action(actNuGetPackages)->trigger();
  // The only entry is the title line, so the grid had no rows.
  EXPECT_EQ(shown, QStringList{"NuGet Packages|tools.htm#package|add=1"});
  // OK on an empty grid stores an empty object, not an empty text.
  EXPECT_EQ(State->Project.NuGetPackages(), "{}");

  // The spaces in this text are deliberate: they must be gone from what OK stores.
  State->Project.SetNuGetPackages(R"({ "Dapper": "2.1.35", "Humanizer": "2.14.1" })");
  shown.clear();
  AnswerSettings([&](TfrmSetting& ADialog) {
    for (TPropertyRow* row : ADialog.vgSetting()->Rows()) shown << row->Caption() + "=" + row->Text();
    ADialog.vgSetting()->PostValue(ADialog.vgSetting()->Rows().first(), "2.1.66");
    // The grid's row menu (delete row) opens on the context-menu request.
    ADialog.vgSetting()->SetFocusedRow(ADialog.vgSetting()->Rows().first());
    emit ADialog.vgSetting()->Tree()->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(ADialog.SettingsPopupMenu()->isVisible());
    EXPECT_TRUE(ADialog.DeleteAction()->isEnabled());
    // The delete action is only looked at, never triggered, so both packages are still there when
    // the dialog closes.
    ADialog.SettingsPopupMenu()->hide();
  });
  Form->Action(actNuGetPackages)->trigger();
  EXPECT_EQ(shown, (QStringList{"Dapper=2.1.35", "Humanizer=2.14.1"}));
  EXPECT_EQ(State->Project.NuGetPackages(), R"({"Dapper":"2.1.66","Humanizer":"2.14.1"})");
}

// Calls the import directly, first without convert.xml and then with three project versions, and
// ends with a cancelled dialog.
TEST_F(ToolsMenuTest, TheReportProjectImportOffersTheUpdateSettingsOnlyToVersion12) {
  OpenInComponent(ShopProject());
  // The trailing slash matters: "src/convert.xml" is appended directly, as the expected message
  // shows.
  State->BaseFolder = Home() + "/base/";
  const QString report = Home() + "/report.sbr";
  // No dialog answer is registered, since the call gives up before it asks for settings. The
  // report file has not been written yet either, but the message is about convert.xml.
  EXPECT_FALSE(Form->ImportReportProject("Import", report));
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"File " + Home() + "/base/src/convert.xml not found."});
  QDir().mkpath(Home() + "/base/src");
  testsupport::WriteAll(Home() + "/base/src/convert.xml",
                        testsupport::ReadAll(testsupport::SourceDir() + "/basefolder/src/convert.xml"));

  struct TCase {
    const char* Verb;
    const char* Version;
    bool Offered;
  };
  // "1.2" guards the version test: with the dot ignored it would read as 12, but its major version
  // is 1.
  for (const TCase& c : {TCase{"Import", "12.0.3", true}, TCase{"Open", "11.0.1", false}, TCase{"Import", "1.2", false}}) {
    SCOPED_TRACE(c.Version);
    testsupport::WriteAll(report, QByteArray("<Project Version=\"") + c.Version + "\"/>");
    // A value from earlier, to prove that the import overwrites it: it must be empty afterwards,
    // whether or not its row was offered.
    State->Model().SetSetting("ReportProjectFolder", "before");
    QStringList rows;
    QString title;
    Dialogs->Clear();
    AnswerSettings([&](TfrmSetting& ADialog) {
      title = ADialog.windowTitle() + "|" + ADialog.Help;
      for (TPropertyRow* row : ADialog.vgSetting()->Rows())
        if (!row->IsCategory()) rows << row->Name();
      ADialog.vgSetting()->PostValue(ADialog.vgSetting()->RowByName("ConvertReports"), "False");
    });
    EXPECT_TRUE(Form->ImportReportProject(c.Verb, report));
    EXPECT_EQ(title, QString(c.Verb) + " Sorbel Project|integrate.htm");
    EXPECT_EQ(rows.contains("UpdateReportProject"), c.Offered);
    EXPECT_EQ(rows.contains("ReportProjectFolder"), c.Offered);
    EXPECT_TRUE(rows.contains("ConvertTableSettings"));
    EXPECT_EQ(State->Model().GetSetting("ConvertReports").toString(), "False");
    EXPECT_EQ(State->Model().GetSetting("ReportProjectFolder").toString(), QString());
    if (!c.Offered) {
      // The 12.0.3 run did offer this setting, so whatever it stored must not count for the older
      // versions.
      EXPECT_FALSE(TextToBool(State->Model().GetSetting("UpdateReportProject").toString()));
    }
  }
  // Cancel stores nothing and answers false.
  State->Model().SetSetting("ConvertReports", "True");
  Dialogs->AnswerDialog([](QDialog&) { return int(QDialog::Rejected); });
  EXPECT_FALSE(Form->ImportReportProject("Import", report));
  EXPECT_EQ(State->Model().GetSetting("ConvertReports").toString(), "True");
}

TEST_F(ToolsMenuTest, ImportAsksForAReportProjectAndLeavesTheTreeWhenTheComponentCannotImportIt) {
  Form->OpenProjFile(ShopProject(), false);
  ASSERT_EQ(State->ProjectName(), "Shop");
  TTreeGridModel* tree = Find<TObjectTreeDock>()->TreeModel();
  ASSERT_TRUE(tree);
  const QString folder = Home() + "/Documents/Sorbel/Projects";
  // Without this precondition the folder found after the cancelled import would prove nothing.
  ASSERT_FALSE(QFileInfo::exists(folder));

  // Cancelled: only the folder is made.
  Dialogs->AnswerFile(QString());
  Form->Action(actImport)->trigger();
  EXPECT_TRUE(QFileInfo(folder).isDir());
  // Fatal on a mismatch, because first() on an empty list is invalid.
  ASSERT_EQ(Dialogs->Prompts().size(), 1);
  EXPECT_EQ(Dialogs->Prompts().first().Options.InitialDir, folder);
  EXPECT_EQ(Dialogs->Prompts().first().Options.Filter,
            "ASP.NET Project Files (*.sbr)|*.SBR|PHP Project Files (*.dsr)|*.DSR|ASP Project Files (*.tsr)|*.TSR|"
            "All Project Files (*.dsr, *.sbr, *.tsr)|*.DSR;*.SBR;*.TSR");

  // Chosen and confirmed: the component refuses it, the tree stays, no message.
  const QString report = folder + "/shop.sbr";
  testsupport::WriteAll(report, "<Project Version=\"12.1\"/>");
  // A row the project knows nothing about. If the refused import cleared or refilled the tree,
  // this row would vanish and the count would change.
  tree->AddRow(nullptr, "marker");
  const int before = tree->rowCount();
  Dialogs->Clear();
  Dialogs->AnswerFile(report);
  // The trigger asks twice, for the file and then for the settings, so both answers are registered
  // beforehand.
  AnswerSettings([](TfrmSetting&) {});
  Form->Action(actImport)->trigger();
  EXPECT_TRUE(State->Project.LastError().contains("cannot be imported")) << State->Project.LastError().toStdString();
  EXPECT_EQ(tree->rowCount(), before);
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty()) << Dialogs->MessageTexts().join('|').toStdString();
  // The dialog's settings are stored even though the import itself is refused.
  EXPECT_EQ(State->Model().GetSetting("ConvertTableSettings").toString(), "True");
  EXPECT_EQ(Dialogs->Pending(), 0);
}
