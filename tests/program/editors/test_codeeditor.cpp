// The code editor dialog on the real component: language and caption, editing a file or a
// text (Cancel discards, OK saves only a change), the Scripts & Stylesheets command of the
// Tools menu with its line commands, and the HTML tab's stylesheet file edited in CSS.
#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "program/shell/apptest.h"
#include "program/panels/html/thtmltab.h"
#include "program/editors/tfrmcodeeditor.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "support/testsupport.h"
#include "libs/ui/tcodeeditor.h"

namespace {

// Answer queues a script for the dialog, then the test makes the call that opens it. That call
// returns after the dialog has closed, so a script queued later would come too late. Shown tells a
// test afterwards that its script really met a TfrmCodeEditor.
class CodeEditorTest : public AppTest {
 protected:
  // Answers the next code editor dialog: AEdit sees it and answers its result.
  void Answer(std::function<int(TfrmCodeEditor&)> AEdit) {
    // AEdit is copied into the queued script because that runs after Answer has returned. The
    // tests' own lambdas capture their locals by reference, so those locals must live until the
    // dialog has closed.
    Dialogs->AnswerDialog([this, AEdit](QDialog& ADialog) {
      auto* dialog = qobject_cast<TfrmCodeEditor*>(&ADialog);
      // An ASSERT cannot stand in a lambda that returns a value, hence the expectation followed by
      // a plain return.
      EXPECT_NE(dialog, nullptr);
      if (!dialog) return int(QDialog::Rejected);
      ++Shown;
      return AEdit(*dialog);
    });
  }
  // The keys go to the focus proxy, the widget that takes the input. They land at the cursor,
  // which stands at the start of a freshly loaded text, so the tests expect what was typed in
  // front of the old content.
  static void Type(TCodeEditor* AEditor, const QString& AText) { QTest::keyClicks(AEditor->focusProxy(), AText); }
  static bool PageShown(TfrmCodeEditor& ADialog, QWidget* APage) {
    return ADialog.pcEditor->isTabVisible(ADialog.pcEditor->indexOf(APage));
  }
  // The name is fixed, so a second call in the same test overwrites the file and sets its time
  // stamp back.
  QString CssFile(const QByteArray& AContent) {
    const QString file = Home() + "/site.css";
    testsupport::WriteAll(file, AContent);
    // An old time stamp, so that a rewrite would show even within the same second.
    QFile handle(file);
    // ReadWrite keeps the bytes just written, where WriteOnly would truncate the file. The time
    // can be set only while the file is open.
    EXPECT_TRUE(handle.open(QIODevice::ReadWrite));
    EXPECT_TRUE(handle.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)), QFileDevice::FileModificationTime));
    return file;
  }
  // A new QFileInfo is made for each call because an existing one may answer from its cache.
  static QDateTime MTime(const QString& AFile) { return QFileInfo(AFile).lastModified(); }
  int Shown = 0;
};

}  // namespace

TEST_F(CodeEditorTest, LanguageSetsCaptionAndScheme) {
  TfrmCodeEditor dialog(*State);
  EXPECT_EQ(dialog.windowTitle(), "Code Editor");
  EXPECT_EQ(dialog.minimumSize(), QSize(750, 500));
  EXPECT_TRUE(PageShown(dialog, dialog.tsCode));
  EXPECT_FALSE(PageShown(dialog, dialog.tsScript));
  EXPECT_FALSE(PageShown(dialog, dialog.tsStylesheet));
  const struct {
    TpsLanguage Language;
    const char* Caption;
    TCodeLanguage Scheme;
  } cases[] = {{psCSS, "CSS", clCSS},
               {psJavaScript, "Client-side Events (JavaScript)", clJavaScript},
               {psVBScript, "HTML", clHTML},
               {psPHP, "HTML", clHTML},
               {psHTML, "HTML", clHTML}};
  // One dialog goes through all the cases, so each SetLanguage has to replace the caption and
  // scheme the previous one left.
  for (const auto& c : cases) {
    dialog.SetLanguage(c.Language);
    EXPECT_EQ(dialog.windowTitle(), c.Caption);
    EXPECT_EQ(dialog.smEditor->Language(), c.Scheme) << c.Caption;
  }
  // The Code page edits with line numbers and real tabs; the list pages without either.
  EXPECT_TRUE(dialog.smEditor->GutterVisible());
  EXPECT_FALSE(dialog.smEditor->TabLeavesEditor());
  for (TCodeEditor* list : {dialog.smScript, dialog.smStylesheet}) {
    EXPECT_FALSE(list->GutterVisible());
    EXPECT_TRUE(list->TabLeavesEditor());
  }
}

TEST_F(CodeEditorTest, EditFileRefusesBlankAndMissingNames) {
  TfrmCodeEditor dialog(*State);
  // A name of blanks answers false without a message, while a missing file below answers false
  // with one.
  EXPECT_FALSE(dialog.EditFile("   "));
  EXPECT_TRUE(Dialogs->Prompts().isEmpty());

  EXPECT_FALSE(dialog.EditFile(Home() + "/missing.css"));
  ASSERT_EQ(Dialogs->Prompts().size(), 1);
  EXPECT_EQ(Dialogs->Prompts()[0].Kind, TScriptedDialogService::dkMessage);
  EXPECT_EQ(Dialogs->Prompts()[0].Text, "File does not exist.");
  EXPECT_EQ(Dialogs->Prompts()[0].Type, mtError);
  EXPECT_EQ(Shown, 0);

  // Something that is there but cannot be read as a file raises to the caller.
  EXPECT_THROW(dialog.EditFile(Home()), ECorvaneError);
}

// The result of EditFile says whether the dialog closed with OK, not whether the file was written:
// the second case types nothing, answers true and leaves the file alone.
TEST_F(CodeEditorTest, EditFileSavesOnlyAChangeClosedWithOK) {
  // The CR LF line ends, the tab and the two-byte characters must all come back unchanged when the
  // text is saved.
  const QByteArray content = "body {\r\n\tcolor: red; /* größe */\r\n}\r\n";
  const struct {
    const char* Typed;
    int Result;
    bool Answer;
    bool Saved;
  } cases[] = {{"p{}", QDialog::Rejected, false, false},
               {"", QDialog::Accepted, true, false},
               {"p{}", QDialog::Accepted, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Typed << " " << c.Result);
    // The file is written anew for each case and takes its 2020 time stamp again, so no case sees
    // what another one saved.
    const QString file = CssFile(content);
    const QDateTime before = MTime(file);
    TfrmCodeEditor dialog(*State);
    dialog.SetLanguage(psCSS);
    Answer([&](TfrmCodeEditor& ADialog) {
      EXPECT_EQ(ADialog.windowTitle(), "CSS");
      EXPECT_EQ(ADialog.smEditor->toPlainText(), QString::fromUtf8(content));
      EXPECT_FALSE(ADialog.Modified());
      EXPECT_TRUE(ADialog.smScript->toPlainText().isEmpty());  // the list pages stay unloaded
      Type(ADialog.smEditor, c.Typed);
      // The first character of an empty string is its terminating zero, so the case that types
      // nothing expects an unmodified text.
      EXPECT_EQ(ADialog.Modified(), *c.Typed != 0);
      return c.Result;
    });
    EXPECT_EQ(dialog.EditFile(file), c.Answer);
    EXPECT_EQ(Shown, 1);
    // The counter belongs to the fixture and would run on, while each round expects exactly one
    // dialog.
    Shown = 0;
    EXPECT_EQ(testsupport::ReadAll(file), c.Saved ? QByteArray(c.Typed) + content : content);
    if (!c.Saved) {
      // Saving an unchanged text would give the same bytes, so the content alone could not show
      // it; the old time stamp does.
      EXPECT_EQ(MTime(file), before);
    }
  }
}

TEST_F(CodeEditorTest, EditFileKeepsTheBytesOfAFileThatIsNoUtf8) {
  // The byte E9 followed by a blank is not valid UTF-8. The text is then shown as Latin-1, where
  // E9 is é, and must be saved the same way: as UTF-8 the one byte would become the two bytes C3
  // A9.
  const QByteArray content = "/* caf\xE9 */\np { }\n";
  const QString file = CssFile(content);
  TfrmCodeEditor dialog(*State);
  Answer([&](TfrmCodeEditor& ADialog) {
    EXPECT_EQ(ADialog.smEditor->toPlainText(), QString::fromLatin1(content));
    Type(ADialog.smEditor, "b{}");
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(dialog.EditFile(file));
  EXPECT_EQ(testsupport::ReadAll(file), "b{}" + content);
}

// EditString takes the text by reference and replaces it after OK. As with a file, OK without a
// change still answers true.
TEST_F(CodeEditorTest, EditStringTakesAChangeOnlyOnOK) {
  const struct {
    const char* Typed;
    int Result;
    bool Answer;
    const char* After;
  } cases[] = {{"x", QDialog::Rejected, false, "<b>{{value}}</b>"},
               {"", QDialog::Accepted, true, "<b>{{value}}</b>"},
               {"x", QDialog::Accepted, true, "x<b>{{value}}</b>"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Result);
    QString text = "<b>{{value}}</b>";
    TfrmCodeEditor dialog(*State);
    dialog.SetLanguage(psHTML);
    Answer([&](TfrmCodeEditor& ADialog) {
      EXPECT_EQ(ADialog.smEditor->toPlainText(), text);
      Type(ADialog.smEditor, c.Typed);
      return c.Result;
    });
    EXPECT_EQ(dialog.EditString(text), c.Answer);
    EXPECT_EQ(text, c.After);
  }
  // The dialog keeps its place under its own key, never smaller than its smallest size.
  EXPECT_GE(AppSettings().ReadInteger("frmCssEditor", "Width", 0), 750);
  EXPECT_GE(AppSettings().ReadInteger("frmCssEditor", "Height", 0), 500);
}

// Empty entries go in both directions. For joining, line ends and "|" both separate: the sample
// has an empty line, a line holding just a CR and two entries on one line, and gives three
// entries.
TEST(CodeEditorLists, SplitAndJoin) {
  EXPECT_EQ(SplitEntryList("a.js||b.js|"), (QStringList{"a.js", "b.js"}));
  EXPECT_TRUE(SplitEntryList("").isEmpty());
  EXPECT_EQ(JoinEntryLines("a.js\n\n\r\nb.js|c.js\n"), "a.js|b.js|c.js");
  EXPECT_EQ(JoinEntryLines("\n\n"), "");
}

// Adds an open project with known lists to the dialog scripts. The tests start from the main
// form's menu action, so the whole way from project to dialog and back is covered.
class CodeEditorScriptsTest : public CodeEditorTest {
 protected:
  void SetUp() override {
    CodeEditorTest::SetUp();
    Form = &Create();
    Form->OpenProjFile(ShopProject(), false);
    // A failed ASSERT in SetUp also keeps the test body from running without a project.
    ASSERT_TRUE(State->IsProjectOpen());
    // The doubled bar is deliberate: the editor shows three lines without a gap, while the stored
    // text keeps the bar until the list is changed and accepted.
    State->Project.SetCustomScript("js/a.js||js/b.js|js/c.js");
    State->Project.SetCustomStylesheet("css/x.css|css/y.css");
  }
  void Run() { Form->Action(actScriptsStylesheets)->trigger(); }
  // The command is looked up by its object name. A failed ASSERT leaves just this helper; the
  // calling script goes on.
  static void Command(TfrmCodeEditor& ADialog, const QString& AName) {
    QAction* action = ADialog.findChild<QAction*>(AName);
    ASSERT_NE(action, nullptr) << AName.toStdString();
    action->trigger();
  }
  TMainForm* Form = nullptr;
};

TEST_F(CodeEditorScriptsTest, EditsTheProjectListsLineByLine) {
  Answer([&](TfrmCodeEditor& ADialog) {
    EXPECT_EQ(ADialog.windowTitle(), "Scripts & Stylesheets");
    EXPECT_FALSE(PageShown(ADialog, ADialog.tsCode));
    EXPECT_TRUE(PageShown(ADialog, ADialog.tsScript));
    EXPECT_TRUE(PageShown(ADialog, ADialog.tsStylesheet));
    EXPECT_EQ(ADialog.pcEditor->currentWidget(), ADialog.tsScript);
    EXPECT_EQ(ADialog.smScript->toPlainText(), "js/a.js\njs/b.js\njs/c.js");
    EXPECT_EQ(ADialog.smStylesheet->toPlainText(), "css/x.css\ncss/y.css");
    EXPECT_FALSE(ADialog.smScript->IsModified());

    // Lines and columns count from 0, so this is js/c.js. The cursor goes with the moved line,
    // which lets the same command be repeated on it.
    ADialog.smScript->SetCursorPosition(2, 3);
    Command(ADialog, "ScriptMoveUp");  // a c b
    EXPECT_EQ(ADialog.smScript->CursorLine(), 1);
    ADialog.smScript->SetCursorPosition(0, 0);
    Command(ADialog, "ScriptMoveDown");  // c a b
    EXPECT_EQ(ADialog.smScript->CursorLine(), 1);
    Command(ADialog, "ScriptMoveDown");  // c b a
    Command(ADialog, "ScriptMoveDown");  // the last line stays
    EXPECT_EQ(ADialog.smScript->CursorLine(), 2);
    EXPECT_EQ(ADialog.smScript->toPlainText(), "js/c.js\njs/b.js\njs/a.js");

    ADialog.smStylesheet->SetCursorPosition(0, 0);
    Command(ADialog, "StylesheetDelete");  // the stylesheet page's own buttons
    EXPECT_EQ(ADialog.smScript->toPlainText(), "js/c.js\njs/b.js\njs/a.js");
    // After the delete css/y.css is the one line left, and column 9 is its end. The two Returns
    // leave a blank line before the typed entries.
    ADialog.smStylesheet->SetCursorPosition(0, 9);
    QTest::keyClick(ADialog.smStylesheet->focusProxy(), Qt::Key_Return);
    QTest::keyClick(ADialog.smStylesheet->focusProxy(), Qt::Key_Return);
    Type(ADialog.smStylesheet, "css/z.css|css/w.css");
    return int(QDialog::Accepted);
  });
  Run();
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(State->Project.CustomScript(), "js/c.js|js/b.js|js/a.js");
  // The blank line went; the entry typed with "|" became two.
  EXPECT_EQ(State->Project.CustomStylesheet(), "css/y.css|css/z.css|css/w.css");

  // The second run shows that the dialog loads what the first one stored, one entry to a line.
  Answer([&](TfrmCodeEditor& ADialog) {
    EXPECT_EQ(ADialog.smStylesheet->toPlainText(), "css/y.css\ncss/z.css\ncss/w.css");
    return int(QDialog::Rejected);
  });
  Run();
  EXPECT_EQ(Shown, 2);
}

TEST_F(CodeEditorScriptsTest, OnlyAChangedListIsStoredAndCancelStoresNothing) {
  // Writing this list back would tidy it to "css/x.css|css/y.css". The untouched bars therefore
  // prove that an unchanged list is not stored, even when the dialog closes with OK.
  State->Project.SetCustomStylesheet("css/x.css||css/y.css|");
  // Cancel has to come first: the round with OK empties the script list, and both rounds start
  // from its three entries.
  for (const int result : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
    SCOPED_TRACE(result);
    Answer([&](TfrmCodeEditor& ADialog) {
      ADialog.smScript->SetCursorPosition(0, 0);
      Command(ADialog, "ScriptDelete");
      Command(ADialog, "ScriptDelete");
      Command(ADialog, "ScriptDelete");
      EXPECT_TRUE(ADialog.smScript->toPlainText().trimmed().isEmpty());
      return result;
    });
    Run();
    EXPECT_EQ(State->Project.CustomScript(), result == QDialog::Accepted ? "" : "js/a.js||js/b.js|js/c.js");
    EXPECT_EQ(State->Project.CustomStylesheet(), "css/x.css||css/y.css|");
  }
  // An empty list shows an empty editor.
  Answer([&](TfrmCodeEditor& ADialog) {
    EXPECT_EQ(ADialog.smScript->toPlainText(), "");
    EXPECT_EQ(ADialog.smScript->LineCount(), 1);
    return int(QDialog::Rejected);
  });
  Run();
  // Two rounds of the loop and the last look at the empty list make three.
  EXPECT_EQ(Shown, 3);
}

TEST_F(CodeEditorScriptsTest, TheHtmlTabEditsItsStylesheetFileInCss) {
  const QByteArray content = "h1 { margin: 0; }\n";
  const QString file = CssFile(content);
  auto* tab = Find<THtmlTab>();
  ASSERT_NE(tab, nullptr);
  tab->ShowPage(THtmlTab::hpStyles);
  auto* box = tab->findChild<QLineEdit*>("edCSS");
  ASSERT_NE(box, nullptr);
  box->setText(file);
  Answer([&](TfrmCodeEditor& ADialog) {
    EXPECT_EQ(ADialog.windowTitle(), "CSS");
    EXPECT_EQ(ADialog.smEditor->Language(), clCSS);
    EXPECT_EQ(ADialog.smEditor->toPlainText(), QString::fromUtf8(content));
    Type(ADialog.smEditor, "p{}");
    return int(QDialog::Accepted);
  });
  auto* edit = tab->findChild<QToolButton*>("edCSSButton2");
  ASSERT_NE(edit, nullptr);
  // The click returns after the dialog has closed, so the saved file can be read at once.
  edit->click();
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(testsupport::ReadAll(file), "p{}" + content);
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}
