// The Code tab on the real component: the tree from the base folder, what a missing code base
// leaves, the code of a leaf with its default, the store of an edit under the table it was
// typed for, and the bold leaves.
#include <QAction>
#include <QDir>
#include <QToolButton>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>

#include "libs/ui/tcodeeditor.h"
#include "libs/ui/ticontable.h"
#include "program/core/tcodestore.h"
#include "program/panels/code/tcodetab.h"
#include "program/panels/code/tfrmcoderepository.h"
#include "support/appfixture.h"
#include "support/testsupport.h"

namespace {

// Checks that the Code tab keeps three things in step: the leaf selected in the tree, the text in
// the editor and the custom scripts stored in the project. Most tests call OpenShop for a project
// with a loaded code base, select a leaf by its captions, type, and then look up the stored script
// by its key. Typed text is stored after a short delay; FlushCode, a change of leaf or table, or
// the focus leaving the editor stores it at once. Messages must be answered before the call that
// raises them. The derived repository fixture swaps in a base folder with its own snippets.
class CodeTabTest : public TAppFixture {
 protected:
  void SetUp() override {
    TAppFixture::SetUp();
    Tab = std::make_unique<TCodeTab>(*State);
    Tree = Tab->findChild<QTreeWidget*>("tvEvents");
    // Editor() makes the editor if it does not exist yet, so in this fixture it is there from the
    // start. A test of the late creation has to build another tab.
    Editor = Tab->Editor();
    ASSERT_TRUE(Tree && Editor);
  }
  // The project and the base folder are in place before LoadCodeBase reads them, and the current
  // table is set last, when there is a tree that can follow it.
  void OpenShop() {
    OpenInComponent(ShopProject());
    State->BaseFolder = testsupport::SourceDir() + "/basefolder/";
    Tab->LoadCodeBase();
    SetCurrent("orders");
  }
  // Two steps: the component is given its new current table, then State is told that the object
  // has moved. A test that calls SetCurrent on the tables alone changes the component without that
  // notice.
  void SetCurrent(const QString& table) {
    State->Project.Database().Tables().SetCurrent(table);
    State->CurrentObjectMoved();
  }
  // The leaf under family / group / set / name.
  QTreeWidgetItem* Leaf(const QStringList& path) {
    // Goes down one level per caption, taking the first child whose text matches exactly. A
    // caption that is not found ends the walk with null, which tests also use to prove that a node
    // is absent; a short path returns a group.
    QTreeWidgetItem* item = nullptr;
    for (const QString& caption : path) {
      QTreeWidgetItem* parent = item ? item : Tree->invisibleRootItem();
      item = nullptr;
      for (int i = 0; i < parent->childCount() && !item; ++i)
        if (parent->child(i)->text(0) == caption) item = parent->child(i);
      if (!item) return nullptr;
    }
    return item;
  }
  void Type(const QString& text) {
    // The editor has the focus while its text is replaced, as it would when a user types. Nothing
    // is flushed here, so the text may still be waiting for the delay when this returns.
    Editor->setFocus();
    Editor->ReplaceText(text);
  }
  QString Stored(const TZKScriptKey& key) {
    return State->Project.HasCustomScript(key) ? State->Project.CustomScriptItem(key).Code() : "<none>";
  }
  // Names the same script as kRowUpdating, varying only the table, so tests can tell whether an
  // edit went to orders or to customers.
  static TZKScriptKey Key(const char* table) {
    return {"Server", "Table", "Row_Updating", "C#", "table", table, ""};
  }
  const QStringList kRowUpdating{"Server Events", "Table-Specific", "Table", "Row_Updating"};
  std::unique_ptr<TCodeTab> Tab;
  // Both pointers are borrowed: the widgets belong to Tab and are valid only as long as it lives.
  QTreeWidget* Tree = nullptr;
  TCodeEditor* Editor = nullptr;
};

TEST_F(CodeTabTest, TheTreeComesFromTheBaseFolderAndAMissingCodeBaseLeavesAnEmptyReadOnlyTab) {
  QDir().mkpath(Home() + "/base/src");
  QFile f(Home() + "/base/src/aspnetcodebase.xml");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The smallest code base that gives a node: one script family without groups, whose description
  // becomes the caption in the tree.
  f.write("<corvane.codebase><customscripts type=\"Client\" desc=\"Client Scripts\"/></corvane.codebase>");
  f.close();
  State->BaseFolder = Home() + "/base/";
  Tab->LoadCodeBase();
  ASSERT_EQ(Tree->topLevelItemCount(), 1);
  EXPECT_EQ(Tree->topLevelItem(0)->text(0), "Client Scripts");
  EXPECT_NE(State->CodeBase, nullptr);
  // Two ways to fail, a folder that does not exist and a file that is not well-formed XML. The
  // loop starts with a loaded tree, so the first round also shows that a failed load removes the
  // old one.
  for (const char* folder : {"/nowhere/", "/broken/"}) {
    SCOPED_TRACE(folder);
    if (QString(folder) == "/broken/") {
      QDir().mkpath(Home() + "/broken/src");
      // The text stops in the middle of a tag, so the file can be opened but not parsed.
      testsupport::WriteAll(Home() + "/broken/src/aspnetcodebase.xml", "<corvane.codebase><customscripts");
    }
    State->BaseFolder = Home() + folder;
    Dialogs->Clear();
    // Queued before the load, since the message comes up while LoadCodeBase is still running.
    Dialogs->AnswerMessage(1);
    Tab->LoadCodeBase();
    EXPECT_EQ(Tree->topLevelItemCount(), 0);
    EXPECT_EQ(State->CodeBase, nullptr);
    EXPECT_TRUE(Editor->isReadOnly());
    ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
    // Only the part up to the colon is compared; the reason after it may differ between a missing
    // file and a malformed one.
    EXPECT_TRUE(Dialogs->MessageTexts()[0].startsWith("The code base " + Home() + folder + "src/aspnetcodebase.xml cannot be read:"))
        << Dialogs->MessageTexts()[0].toStdString();
  }
}

TEST_F(CodeTabTest, TheEditorIsMadeWhenReachedWithTheWrapAndSizeGivenBefore) {
  // A tab of its own, because SetUp has already reached the editor of the fixture's tab.
  TCodeTab tab(*State);
  tab.SetWordWrap(true);
  tab.SetEditorPixelSize(17);
  OpenInComponent(ShopProject());
  State->BaseFolder = testsupport::SourceDir() + "/basefolder/";
  tab.LoadCodeBase();  // its first family, a node without code, is current
  EXPECT_FALSE(tab.IsMade());
  // Loading a code base fills the tree but does not make the editor, as long as the current node
  // has no code to show.
  EXPECT_EQ(tab.findChild<TCodeEditor*>("smEvent"), nullptr);
  TCodeEditor* editor = tab.Editor();
  ASSERT_TRUE(tab.IsMade());
  // Both settings were given while there was no editor; the tab held on to them and applied them
  // when it made one.
  EXPECT_EQ(editor->EditorFont().pixelSize(), 17);
  EXPECT_EQ(editor->findChild<QsciScintilla*>()->wrapMode(), QsciScintilla::WrapWord);
  EXPECT_TRUE(editor->isReadOnly());
  EXPECT_EQ(editor->toPlainText(), "");
  // Reached again: the same editor, which takes later settings at once.
  tab.SetEditorPixelSize(15);
  EXPECT_EQ(tab.Editor(), editor);
  EXPECT_EQ(editor->EditorFont().pixelSize(), 15);
}

TEST_F(CodeTabTest, ALeafShowsItsStoredCodeElseItsDefaultAndGroupsAreReadOnly) {
  OpenShop();
  Tree->setCurrentItem(Leaf({"Server Events", "Table-Specific"}));
  EXPECT_TRUE(Editor->isReadOnly());
  EXPECT_EQ(Editor->toPlainText(), "");
  EXPECT_EQ(Tab->GetEventType(), "");
  EXPECT_EQ(Tab->GetEventLang(), "C#") << "without a leaf: the server language";
  Tree->setCurrentItem(Leaf(kRowUpdating));
  EXPECT_EQ(Tab->GetEventType(), "Table");
  EXPECT_FALSE(Editor->isReadOnly());
  EXPECT_TRUE(Editor->toPlainText().startsWith("// Row Updating event")) << Editor->toPlainText().toStdString();
  EXPECT_EQ(Editor->Language(), clCSharp);
  // Puts code into the project without going through the tab, which does not show it until the
  // leaf is loaded again.
  State->Project.AddCustomScript(Key("orders"));
  State->Project.CustomScriptItem(Key("orders")).SetCode("stored for orders");
  // Leaving the leaf and coming back forces that load; selecting the current leaf again would
  // change nothing.
  Tree->setCurrentItem(Leaf({"Server Events", "Table-Specific", "Table", "Row_Inserting"}));
  Tree->setCurrentItem(Leaf(kRowUpdating));
  EXPECT_EQ(Editor->toPlainText(), "stored for orders");
  Tree->setCurrentItem(Leaf({"Client Scripts", "Global", "Pages with header/footer", "Global Code"}));
  EXPECT_EQ(Editor->Language(), clJavaScript);
  EXPECT_EQ(Tab->GetEventLang(), "JavaScript");
  EXPECT_EQ(Tab->GetEventType(), "Global");
}

// Every server event opens with its method and a comment, the cursor at the start of its body,
// so that a server snippet added there compiles; Global Code and custom templates have none.
TEST_F(CodeTabTest, ServerEventsOpenWithTheirMethodAndASnippetGoesIntoItsBody) {
  OpenShop();
  int events = 0;
  // Walks the four levels of family, group, set and leaf on the code base itself, so each script
  // is covered without being selected in the tab.
  for (const TCodeTreeNode& family : BuildCodeBaseTree(State->CodeBase))
    for (const TCodeTreeNode& group : family.Children)
      for (const TCodeTreeNode& set : group.Children)
        for (const TCodeTreeNode& leaf : set.Children) {
          TCustomScript script = *leaf.Script;
          // Asks for the default directly, in the language that belongs to the family when C# is
          // the server language.
          const QString code = DefaultScriptCode(State->CodeBase, script.ScriptType, script.ScriptCodeType, script.ScriptName,
                                                 ScriptFamilyLanguage(script.ScriptType, "C#"));
          SCOPED_TRACE((script.ScriptType + "/" + script.ScriptID + "/" + script.ScriptName).toStdString());
          // Client scripts, templates and Global Code are expected to have no default, with
          // Form_CustomValidate as the one name allowed to have some. They are skipped before the
          // count.
          if (script.ScriptType != "Server" || script.ScriptName == "Global Code") {
            EXPECT_TRUE(code.isEmpty() || script.ScriptName == "Form_CustomValidate") << code.toStdString();
            continue;
          }
          ++events;
          EXPECT_TRUE(code.startsWith("// ")) << code.toStdString();
          // After the opening comment a line must begin with "public", return void or bool, carry
          // the name of the script and end with the opening brace.
          EXPECT_TRUE(code.contains(QRegularExpression("\\npublic (void|bool) " + script.ScriptName + "\\(.*\\) \\{\\n"))) << code.toStdString();
        }
  // A fixed count keeps the loop from passing without having checked anything, for instance if the
  // tree came out empty.
  EXPECT_EQ(events, 16);
  const QStringList pageLoad{"Server Events", "Table-Specific", "Common", "Page_Load"};
  Tree->setCurrentItem(Leaf({"Server Events", "Table-Specific", "Table", "Row_Rendering"}));
  EXPECT_TRUE(Editor->toPlainText().contains("public void Row_Rendering(Record row) {")) << Editor->toPlainText().toStdString();
  Tree->setCurrentItem(Leaf(pageLoad));
  EXPECT_TRUE(Editor->toPlainText().startsWith("// Page Load event")) << Editor->toPlainText().toStdString();
  TCodeSnippet log;
  // Kind 0 lists the server snippets. The check after the loop stops the test if the base folder
  // has none of this name.
  for (const TCodeSnippet& s : ListCodeSnippets(State->BaseFolder, 0))
    if (s.Name == "Log request") log = s;
  ASSERT_FALSE(log.Code.isEmpty());
  // The snippet goes in at the cursor, which a freshly opened default has at the start of the
  // method body. FlushCode then stores the result without waiting for the delay.
  Tab->InsertSnippet(log);
  Tab->FlushCode();
  // The snippet lands after the tab of the first body line and before the placeholder comment, so
  // the method around it stays whole.
  EXPECT_EQ(Stored({"Server", "Table", "Page_Load", "C#", "common", "orders", ""}),
            "// Page Load event: before the handler of the page runs\npublic void Page_Load() {\n"
            "\tLogRequest(CurrentPage);// Enter your code here\n}");
  // The snippet's other part, the helper it calls, goes into the project-wide Global Code script,
  // whose key has no table.
  EXPECT_TRUE(Stored({"Server", "Global", "Global Code", "C#", "global", "", ""}).contains("public static void LogRequest(string page)"));
  // Stored code opens as it was, the cursor at its start.
  Tree->setCurrentItem(Leaf(kRowUpdating));
  // Coming back loads the stored text and not the default, so the cursor stands at position 0 and
  // the second insertion comes before the opening comment.
  Tree->setCurrentItem(Leaf(pageLoad));
  Tab->InsertSnippet(log);
  Tab->FlushCode();
  EXPECT_TRUE(Stored({"Server", "Table", "Page_Load", "C#", "common", "orders", ""}).startsWith("LogRequest(CurrentPage);// Page Load"));
}

TEST_F(CodeTabTest, AnEditIsStoredUnderTheTableItWasTypedForWhenTheTableChangesWithinTheDelay) {
  OpenShop();
  Tree->setCurrentItem(Leaf(kRowUpdating));
  // Left unflushed on purpose: the text is still waiting when the table changes on the next step.
  Type("typed for orders");
  // Another object becomes current before the delay has run out; the editor keeps the focus.
  SetCurrent("customers");
  // The pending text has to be stored before the new table takes over, because the key is made
  // from the table. Stored later, it would land under customers.
  EXPECT_EQ(Stored(Key("orders")), "typed for orders");
  EXPECT_EQ(Stored(Key("customers")), "<none>");
  EXPECT_TRUE(Editor->toPlainText().startsWith("// Row Updating event")) << "the customers' code shows";
  // Gives a store that is still pending the time to run, so one going to the wrong table would
  // show up in the next check.
  QTest::qWait(400);
  EXPECT_EQ(Stored(Key("customers")), "<none>") << "nothing stored afterwards under the new table";
  // Changing the leaf stores as well.
  Type("typed for customers");
  Tree->setCurrentItem(Leaf({"Server Events", "Table-Specific", "Table", "Row_Inserting"}));
  EXPECT_EQ(Stored(Key("customers")), "typed for customers");
  // Typing the default back, in other lines, deletes the entry.
  Tree->setCurrentItem(Leaf(kRowUpdating));
  const QString dflt = DefaultScriptCode(State->CodeBase, "Server", "Table", "Row_Updating", "C#");
  ASSERT_FALSE(dflt.isEmpty());
  // Each line break becomes two breaks and two spaces. The text still counts as the default, so
  // the comparison does not depend on line layout, and the stored entry is removed instead of
  // being replaced by a copy of the default.
  Type(QString(dflt).replace("\n", "\n\n  "));
  Tab->FlushCode();
  EXPECT_EQ(Stored(Key("customers")), "<none>");
}

TEST_F(CodeTabTest, LeavesWithStoredCodeAreBoldEachByItsOwnLanguage) {
  OpenShop();
  Tree->setCurrentItem(Leaf(kRowUpdating));
  Type("changed");
  Tab->FlushCode();
  // A client leaf selected: the server leaf stays bold.
  Tree->setCurrentItem(Leaf({"Client Scripts", "Global", "Pages with header/footer", "Startup Script"}));
  // The key of a script contains its language. The server leaf must be looked up with C# even
  // though the selected leaf is JavaScript, or its stored code would not be found.
  EXPECT_TRUE(Leaf(kRowUpdating)->font(0).bold());
  EXPECT_FALSE(Leaf({"Server Events", "Table-Specific", "Table", "Row_Inserting"})->font(0).bold());
  Tree->setCurrentItem(Leaf(kRowUpdating));
  // Puts the default back without asking, unlike dxBarBtnClearClick, and removes the stored entry,
  // which takes the bold away.
  Tab->ClearToDefault();
  EXPECT_FALSE(Leaf(kRowUpdating)->font(0).bold());
  EXPECT_EQ(Stored(Key("orders")), "<none>");
}

// Another object made current: the tree opens down from the selected node while a node has a
// single child; a node that does not move shows its code for the new object.
TEST_F(CodeTabTest, AnotherObjectOpensTheTreeDownWhileANodeHasOneChild) {
  OpenShop();
  Tree->setCurrentItem(Leaf({"Custom Templates"}));  // one section of one set of two scripts
  SetCurrent("customers");
  // Custom Templates has one child, Table-Specific, and that has one child, List Page. List Page
  // holds two scripts, so the descent stops there, on a group that cannot be edited.
  EXPECT_EQ(Tree->currentItem(), Leaf({"Custom Templates", "Table-Specific", "List Page"}));
  EXPECT_TRUE(Editor->isReadOnly());
  Tree->setCurrentItem(Leaf({"Server Events"}));  // two sections: it stays
  SetCurrent("orders");
  EXPECT_EQ(Tree->currentItem(), Leaf({"Server Events"}));
  // Stored while orders is current, so the text can reach the editor only through the change of
  // table below.
  State->Project.AddCustomScript(Key("customers"));
  State->Project.CustomScriptItem(Key("customers")).SetCode("stored for customers");
  Tree->setCurrentItem(Leaf(kRowUpdating));
  SetCurrent("customers");
  EXPECT_EQ(Tree->currentItem(), Leaf(kRowUpdating));
  EXPECT_EQ(Editor->toPlainText(), "stored for customers");
}

// A custom file is offered its content, the custom template "Content", and its code is stored
// under the file; a table is offered no such point.
TEST_F(CodeTabTest, ACustomFileIsOfferedItsContent) {
  OpenShop();
  EXPECT_EQ(Leaf({"Custom Templates", "Table-Specific", "Custom File"}), nullptr);
  ASSERT_TRUE(State->ProjectModel.AddReport("about", "")) << State->ProjectModel.LastError().toStdString();
  // The type is set before the report becomes current, since the tree is fitted to the object at
  // that moment.
  State->Project.Database().Tables().Item("about").SetReportType("custom");
  SetCurrent("about");
  QTreeWidgetItem* content = Leaf({"Custom Templates", "Table-Specific", "Custom File", "Content"});
  ASSERT_TRUE(content);
  // The exchange works both ways: the custom file gains its Content leaf and loses the List Page
  // templates that a table has.
  EXPECT_EQ(Leaf({"Custom Templates", "Table-Specific", "List Page"}), nullptr);
  Tree->setCurrentItem(content);
  EXPECT_EQ(Editor->toPlainText(), "") << "custom templates have no default";
  Type("<p>About us</p>");
  Tab->FlushCode();
  // A template has "Template" in the place of the language too, and the name of the custom file
  // stands where a table's name would.
  EXPECT_EQ(Stored({"Template", "Table", "Content", "Template", "custom", "about", ""}), "<p>About us</p>");
  SetCurrent("orders");
  EXPECT_EQ(Leaf({"Custom Templates", "Table-Specific", "Custom File"}), nullptr);
}

// Without a database no leaf is drawn bold, stored code or not.
TEST_F(CodeTabTest, NoLeafIsBoldWhileTheProjectHasNoDatabase) {
  CreateComponent();
  ASSERT_TRUE(State->Model().NewProject("Empty"));
  // Lets State take up the project that was just made through the model, before the tab works on
  // it.
  State->FetchProject();
  State->BaseFolder = testsupport::SourceDir() + "/basefolder/";
  Tab->LoadCodeBase();
  ASSERT_EQ(State->ProjectModel.DatabaseCount(), 0);
  // Global Code belongs to no table, so it can be edited and stored in a project that has neither
  // database nor tables.
  const QStringList global{"Server Events", "Global", "All Pages", "Global Code"};
  Tree->setCurrentItem(Leaf(global));
  Type("public static class Mine {}");
  Tab->FlushCode();
  EXPECT_EQ(Stored({"Server", "Global", "Global Code", "C#", "global", "", ""}), "public static class Mine {}");
  // The code is stored, as the line above proves, so the plain font comes from the missing
  // database and not from a missing script.
  EXPECT_FALSE(Leaf(global)->font(0).bold());
}

TEST_F(CodeTabTest, GlobalCodeFromTheRepositoryShowsInTheFamilysGlobalCodeLeaf) {
  OpenShop();
  // The selected leaf decides the family: a client leaf is current, so the added code goes to the
  // client Global Code and not to the server's.
  Tree->setCurrentItem(Leaf({"Client Scripts", "Table-Specific", "List Page", "Startup Script"}));
  Tab->AddGlobalCode("function helper() {}");
  // The same code a second time is not appended again, so the leaf shows it once.
  Tab->AddGlobalCode("function helper() {}");
  Tree->setCurrentItem(Leaf({"Client Scripts", "Global", "Pages with header/footer", "Global Code"}));
  EXPECT_EQ(Editor->toPlainText(), "function helper() {}");
  EXPECT_TRUE(Leaf({"Client Scripts", "Global", "Pages with header/footer", "Global Code"})->font(0).bold());
}

TEST_F(CodeTabTest, ClearAsksAndOnlyYesPutsTheDefaultBack) {
  OpenShop();
  Tree->setCurrentItem(Leaf(kRowUpdating));
  Type("mine");
  Tab->FlushCode();
  for (int answer : {int(mrNo), int(mrCancel)}) {  // Escape answers Cancel
    // Each round begins with no messages and no answers left over from the one before.
    Dialogs->Clear();
    Dialogs->AnswerMessage(answer);
    Tab->dxBarBtnClearClick();
    EXPECT_EQ(Stored(Key("orders")), "mine") << answer;
    EXPECT_EQ(Editor->toPlainText(), "mine");
  }
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrYes);
  Tab->dxBarBtnClearClick();
  EXPECT_EQ(Dialogs->MessageTexts(), QStringList{"Are you sure you want to clear? This action cannot be undone."});
  EXPECT_EQ(Stored(Key("orders")), "<none>");
  EXPECT_TRUE(Editor->toPlainText().startsWith("// Row Updating event"));
  // Putting the default back changes the editor's text. The wait shows that this change does not
  // come back later as a delayed store.
  QTest::qWait(300);
  EXPECT_EQ(Stored(Key("orders")), "<none>") << "the default put back is no edit to store";
}

// The focus leaving the editor stores what was typed at once, before the delay runs out; only
// leaving the editor does, moving inside it does not.
TEST_F(CodeTabTest, LeavingTheEditorStoresWhatWasTypedAtOnce) {
  OpenShop();
  // Focus changes reach the widgets only in a shown and active window, so the test waits for
  // activation before it relies on them.
  Tab->show();
  Tab->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Tab.get()));
  Tree->setCurrentItem(Leaf(kRowUpdating));
  Type("typed, then left");
  ASSERT_TRUE(Editor->IsModified());
  // The widget inside the editor that really takes the keys. Moving the focus to it stays within
  // the editor, so nothing is stored yet.
  QWidget* inside = Editor->findChild<QsciScintilla*>();
  ASSERT_TRUE(inside);
  inside->setFocus();
  EXPECT_EQ(Stored(Key("orders")), "<none>") << "the focus stayed in the editor: the delay still runs";
  Tree->setFocus();
  ASSERT_TRUE(Tree->hasFocus());
  EXPECT_EQ(Stored(Key("orders")), "typed, then left");
  EXPECT_TRUE(Leaf(kRowUpdating)->font(0).bold());
  EXPECT_FALSE(Editor->IsModified()) << "a store on leaving marks the editor unmodified";
  // Left with nothing typed since: nothing is stored again (a change made meanwhile stays).
  State->Project.CustomScriptItem(Key("orders")).SetCode("changed elsewhere");
  Editor->setFocus();
  Tree->setFocus();
  EXPECT_EQ(Stored(Key("orders")), "changed elsewhere");
}

// While a Clear runs (the same flag guards a store) the tree keeps its selection and a second
// Clear does nothing; afterwards the tree moves again.
TEST_F(CodeTabTest, WhileAClearRunsTheTreeKeepsItsSelectionAndClearIsNotRunAgain) {
  OpenShop();
  Tree->setCurrentItem(Leaf(kRowUpdating));
  Type("mine");
  Tab->FlushCode();
  QTreeWidgetItem* other = Leaf({"Server Events", "Table-Specific", "Table", "Row_Inserting"});
  ASSERT_TRUE(other);
  int attempts = 0;
  // Putting the default back changes the text while the Clear is still running, so this handler
  // gets to act in the middle of it.
  const QMetaObject::Connection during = QObject::connect(Editor, &TCodeEditor::textChanged, [&] {
    // Acts on the first change only; later changes just raise the count.
    if (attempts++) return;
    // Tries each way to interfere: asking whether the selection may change, setting it from code,
    // clicking the other leaf, and starting a second Clear.
    EXPECT_FALSE(Tab->tvEventsChanging(other));
    Tree->setCurrentItem(other);
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(other).center());
    Tab->dxBarBtnClearClick();
  });
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrYes);
  Tab->dxBarBtnClearClick();
  // The handler refers to locals of this test, so it is disconnected before they go out of scope.
  QObject::disconnect(during);
  // Without this the test could pass even if the handler had not run and nothing had been tried.
  EXPECT_GE(attempts, 1);
  EXPECT_EQ(Dialogs->MessageTexts().size(), 1) << "the Clear asked for while one ran asked nothing";
  EXPECT_EQ(Tree->currentItem(), Leaf(kRowUpdating));
  EXPECT_TRUE(Editor->toPlainText().startsWith("// Row Updating event")) << Editor->toPlainText().toStdString();
  EXPECT_EQ(Stored(Key("orders")), "<none>");
  // The guard is released once the Clear has ended, so the same question now gets the opposite
  // answer.
  EXPECT_TRUE(Tab->tvEventsChanging(other));
  Tree->setCurrentItem(other);
  EXPECT_EQ(Tree->currentItem(), other);
}

TEST_F(CodeTabTest, CompletionOffersTheCurrentTablesFieldIdentifiersBetweenTripleBraces) {
  OpenShop();
  QStringList list;
  // Sets the table in the component only, without telling State, so the completion has to take its
  // fields from the component's current table.
  State->Project.Database().Tables().SetCurrent("customers");
  const TZKFields fields = State->Project.Database().Tables().Item("customers").Fields();
  fields.Item("id").SetFieldVar("Name");
  fields.Item("name").SetFieldVar("zName");
  fields.Item("notes").SetFieldVar("Notes");
  // The typed text may stand anywhere in the identifier and in any letter case: "na" is found in
  // Name and in zName, but not in Notes.
  EXPECT_TRUE(Tab->FillCompletionList("na", list));
  EXPECT_EQ(list, (QStringList{"{{{Name}}}", "{{{zName}}}"}));
  list.clear();
  EXPECT_TRUE(Tab->FillCompletionList("qq", list)) << "handled with an empty list";
  EXPECT_TRUE(list.isEmpty());
  // Collecting the fields leaves the current table of the component as it was.
  EXPECT_EQ(State->Project.Database().Tables().CurrentTableName(), "customers");
}

TEST_F(CodeTabTest, RepeatForAllFieldsRepeatsTheSelectionForEachFieldOfTheLeafsPage) {
  TActionRows rows(Tab.get());
  rows.Add(Tab->ActionRows());
  // The tab receives the finished set of actions, so the test and the tab work with the same ones
  // and rows.Action shows the state the tab gives them.
  Tab->SetActions(rows);
  OpenShop();
  SetCurrent("customers");
  const TZKFields fields = State->Project.Database().Tables().Item("customers").Fields();
  // Each page lacks a different field: Add/Copy is left with id and notes, List with id and name.
  // A mix-up of the two pages would show.
  fields.Item("name").SetAdd(false);
  fields.Item("notes").SetList(false);
  // Only {{{field}}} and {{{Caption field}}} are placeholders to fill in. The capitalised
  // {{{Field}}} and the one with two words before "field" must come through unchanged.
  const QString code = "x({{{field}}}, {{{Caption field}}}, {{{Field}}}, {{{two words field}}});";
  struct Case {
    QStringList leaf;
    QStringList fields;  // the fields the page shows, in field order
  } cases[] = {
      {{"Client Scripts", "Table-Specific", "Add/Copy Page", "Startup Script"}, {"id", "notes"}},
      {{"Client Scripts", "Table-Specific", "List Page", "Startup Script"}, {"id", "name"}},
      {{"Client Scripts", "Table-Specific", "Delete Page", "Startup Script"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaf.join('/').toStdString());
    Tree->setCurrentItem(Leaf(c.leaf));
    Type("before\n" + code);
    // The enabled state of an action is worked out here, so it has to be called after each change
    // to the selection.
    rows.UpdateStates();
    EXPECT_FALSE(rows.Action(actRepeatForAllFields)->isEnabled()) << "nothing selected";
    Editor->SelectAll();
    rows.UpdateStates();
    ASSERT_TRUE(rows.Action(actRepeatForAllFields)->isEnabled());
    rows.Trigger(actRepeatForAllFields);
    QString expected;
    // One full copy of the selection per field, joined with nothing between them: for id the copy
    // reads "before", a new line, then x({{{id}}}, {{{Caption id}}}, and the rest as typed.
    for (const QString& f : c.fields)
      expected += "before\nx({{{" + f + "}}}, {{{Caption " + f + "}}}, {{{Field}}}, {{{two words field}}});";
    // A page that shows no field leaves the text as it was.
    EXPECT_EQ(Editor->toPlainText(), c.fields.isEmpty() ? "before\n" + code : expected);
  }
  EXPECT_EQ(State->Project.Database().Tables().CurrentTableName(), "customers");
}

TEST_F(CodeTabTest, TheEditorsCommandsStandInItsToolbarAndRunOnlyWhileALeafIsShown) {
  TActionRows rows(Tab.get());
  rows.Add(Tab->ActionRows());
  // Word Wrap is not among the tab's own rows, so the test supplies it with an empty handler; the
  // tab still gives it a place in its toolbar.
  rows.Add({{actWordWrap, "dxBarBtnWordWrap", "Word Wrap", "", {}, picNone, true, [] {}}});
  Tab->SetActions(rows);
  QStringList shown;
  // Read from the buttons' default actions, so the comparison covers both which commands the
  // toolbar has and their order.
  for (QToolButton* b : Tab->findChild<QWidget*>("tbEvent")->findChildren<QToolButton*>()) shown << b->defaultAction()->text();
  EXPECT_EQ(shown, (QStringList{"Undo", "Redo", "Find", "Replace", "Find next", "Word Wrap", "&Clear", "Code &Repository..."}));
  OpenShop();
  Tree->setCurrentItem(Leaf({"Server Events", "Table-Specific"}));
  EXPECT_FALSE(rows.Action(actEventClear)->isEnabled());
  EXPECT_FALSE(rows.Action(actEventPaste)->isEnabled());
  Tree->setCurrentItem(Leaf(kRowUpdating));
  EXPECT_TRUE(rows.Action(actEventClear)->isEnabled());
  EXPECT_FALSE(rows.Action(actEventUndo)->isEnabled()) << "a loaded leaf has nothing to undo";
  Type("x");
  rows.UpdateStates();
  ASSERT_TRUE(rows.Action(actEventUndo)->isEnabled());
  // Undo goes back to the text that was loaded with the leaf and not to an empty editor, since
  // loading leaves no step to undo.
  rows.Trigger(actEventUndo);
  EXPECT_TRUE(Editor->toPlainText().startsWith("// Row Updating event"));
}

// A base folder with the real code base and two client snippets, one without global code.
class CodeRepositoryTest : public CodeTabTest {
 protected:
  // The base class has built the tab without loading a code base, so the folder can be filled
  // first and loaded once at the end.
  void SetUp() override {
    CodeTabTest::SetUp();
    QDir().mkpath(Home() + "/base/src");
    QDir().mkpath(Home() + "/base/code");
    QFile::copy(testsupport::SourceDir() + "/basefolder/src/aspnetcodebase.xml", Home() + "/base/src/aspnetcodebase.xml");
    // The target is written "client" here and "Client" in the next file; both snippets are
    // expected in the client list, so letter case does not matter. This one also has spaces around
    // its description, which the window trims.
    testsupport::WriteAll(Home() + "/base/code/a.xml",
                          R"(<qz-code name="Alert" version="1" type="Messages" for="client" author="us">)"
                          "<description> Says hi. </description><code>alert(1);</code><globalcode>function g() {}</globalcode></qz-code>");
    testsupport::WriteAll(Home() + "/base/code/b.xml",
                          R"(<qz-code name="Plain" version="1" type="Messages" for="Client" author="us">)"
                          "<description>x</description><code>plain();</code></qz-code>");
    // A file with another root element, which must not turn up as a snippet.
    testsupport::WriteAll(Home() + "/base/code/c.xml", R"(<other for="Client"/>)");
    OpenInComponent(ShopProject());
    State->BaseFolder = Home() + "/base/";
    Tab->LoadCodeBase();
    SetCurrent("orders");
  }
  // Gives each snippet as type and name, such as "Messages/Alert", in the order of the grid.
  QStringList Listed() {
    QStringList names;
    QTreeWidget* grid = Tab->CodeRepository()->grdExt;
    for (int g = 0; g < grid->topLevelItemCount(); ++g)
      for (int i = 0; i < grid->topLevelItem(g)->childCount(); ++i)
        names << grid->topLevelItem(g)->text(0) + "/" + grid->topLevelItem(g)->child(i)->text(0);
    return names;
  }
  void Focus(const QString& name) {
    QTreeWidget* grid = Tab->CodeRepository()->grdExt;
    // Searches below the type nodes as well. A name that is not in the list leaves the current
    // item as it is.
    for (QTreeWidgetItem* item : grid->findItems(name, Qt::MatchExactly | Qt::MatchRecursive)) grid->setCurrentItem(item);
  }
  const QStringList kListStartup{"Client Scripts", "Table-Specific", "List Page", "Startup Script"};
  const QStringList kClientGlobal{"Client Scripts", "Global", "Pages with header/footer", "Global Code"};
};

TEST_F(CodeRepositoryTest, ListsTheSnippetsOfTheSelectedLeafsKindAndFollowsTheTree) {
  Tree->setCurrentItem(Leaf(kListStartup));
  Tab->ShowCodeRepository();
  TfrmCodeRepository* repository = Tab->CodeRepository();
  ASSERT_TRUE(repository);
  EXPECT_EQ(repository->CodeType(), 1);
  EXPECT_EQ(Listed(), (QStringList{"Messages/Alert", "Messages/Plain"}));
  // The window is open and follows the tree: a server leaf switches it to kind 0, for which this
  // base folder has no snippets.
  Tree->setCurrentItem(Leaf(kRowUpdating));
  EXPECT_EQ(repository->CodeType(), 0);
  EXPECT_TRUE(Listed().isEmpty());
  Tree->setCurrentItem(Leaf(kListStartup));
  Tab->ShowCodeRepository();
  EXPECT_EQ(Tab->CodeRepository(), repository) << "one window";
  // The Global Code page only for a snippet with global code.
  Focus("Alert");
  EXPECT_TRUE(repository->pcCode->isTabVisible(2));
  EXPECT_EQ(repository->memDescription->toPlainText(), "Says hi.");
  // Opens the Global Code page first, so that the next snippet hides the very page being shown and
  // the window has to fall back to the code page.
  repository->pcCode->setCurrentIndex(2);
  Focus("Plain");
  EXPECT_FALSE(repository->pcCode->isTabVisible(2));
  EXPECT_EQ(repository->pcCode->currentWidget(), repository->memCode);
}

TEST_F(CodeRepositoryTest, TheWindowOpensAgainAtTheSizeItWasClosedWith) {
  Tab->ShowCodeRepository();
  TfrmCodeRepository* repository = Tab->CodeRepository();
  ASSERT_TRUE(repository);
  repository->resize(610, 430);
  // Closing with the button is what keeps the size; the second window, a separate object, can know
  // it only from what was saved.
  QTest::mouseClick(repository->btnClose, Qt::LeftButton);
  EXPECT_FALSE(repository->isVisible());
  TfrmCodeRepository again(Home() + "/base/");
  EXPECT_EQ(again.size(), QSize(610, 430));
}

TEST_F(CodeRepositoryTest, AddingPastesTheCodeEachTimeAndTheGlobalCodeOnce) {
  Tree->setCurrentItem(Leaf(kListStartup));
  Tab->ShowCodeRepository();
  Focus("Alert");
  Tab->CodeRepository()->AddToEditorClick();
  Tab->CodeRepository()->AddToEditorClick();
  Tab->FlushCode();
  const TZKScriptKey leaf{"Client", "Table", "Startup Script", "JavaScript", "list", "orders", ""};
  const TZKScriptKey global{"Client", "Global", "Global Code", "JavaScript", "global", "", ""};
  // The code was inserted twice, the second time behind the first, while the global code below was
  // added once.
  EXPECT_EQ(Stored(leaf), "alert(1);alert(1);");
  EXPECT_EQ(Stored(global), "function g() {}");
  // Added to the Global Code leaf itself: what is pasted stays beside what is appended.
  Tree->setCurrentItem(Leaf(kClientGlobal));
  // Puts the cursor in front of the existing text, so that the pasted code and the global code can
  // be told apart by their position.
  Editor->SetCursorPosition(0, 0);
  Tab->CodeRepository()->AddToEditorClick();
  Tab->FlushCode();
  // The editor and the project are both checked, because here one script is changed in two ways:
  // by the paste into the editor and by the global code meant for the same leaf. Neither may
  // overwrite the other.
  EXPECT_EQ(Stored(global), "alert(1);function g() {}");
  EXPECT_EQ(Editor->toPlainText(), "alert(1);function g() {}");
}

TEST_F(CodeRepositoryTest, WithoutALeafNothingIsAdded) {
  Tree->setCurrentItem(Leaf(kListStartup));
  Tab->ShowCodeRepository();
  // A group is selected while the window stays open, so there is no script that could receive the
  // code. Neither the snippet nor its global code is added.
  Tree->setCurrentItem(Leaf({"Client Scripts", "Global"}));
  Focus("Alert");
  Tab->CodeRepository()->AddToEditorClick();
  EXPECT_EQ(Stored({"Client", "Global", "Global Code", "JavaScript", "global", "", ""}), "<none>");
  EXPECT_EQ(Editor->toPlainText(), "");
}

}  // namespace
