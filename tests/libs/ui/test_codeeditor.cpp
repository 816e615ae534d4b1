// The code-editor adapter on the real QScintilla view: each language's scheme colours a
// keyword otherwise than a name, the text and modified flag, read-only, the gutter, the Tab
// rule, the line commands and the search (find, replace, find next and their dialogs).
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>
#include <Qsci/qsciscintillabase.h>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "libs/ui/tcodeeditor.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/tscripteddialogservice.h"

namespace {

QsciScintilla* View(TCodeEditor& AEditor) { return AEditor.findChild<QsciScintilla*>(); }

// The style of the first character of the first occurrence of AWord (from AFrom on).
int StyleOf(TCodeEditor& AEditor, const QString& AWord, int AFrom = 0) {
  const int at = AEditor.toPlainText().indexOf(AWord, AFrom);
  EXPECT_GE(at, 0) << AWord.toStdString();
  return AEditor.StyleAt(at);
}

struct TColourCase {
  TCodeLanguage Language;
  const char* Text;
  const char* Keyword;
  const char* Name;
};

}  // namespace

TEST(CodeEditorAdapter, EachSchemeColoursKeywordsOtherwiseThanNames) {
  const TColourCase cases[] = {
      {clSQL, "SELECT o.id, c.name FROM orders o INNER JOIN customers c ON c.id = o.customer", "JOIN", "customers"},
      {clSQL, "select total from invoices where total > 10", "where", "invoices"},
      {clMySQL, "SELECT `id` FROM `orders` WHERE id = 1", "WHERE", "`orders`"},
      {clHTML, "<div class=\"box\">Hello there</div>", "div", "Hello"},
      {clCSS, "body { color: red; }", "color", "body"},
      {clJavaScript, "function total(a) { return a + 1; }", "return", "total"},
      {clCSharp, "public class OrderPage { private int count; }", "class", "OrderPage"},
  };
  for (const TColourCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TCodeEditor editor;
    editor.SetLanguage(c.Language);
    EXPECT_EQ(editor.Language(), c.Language);
    editor.setPlainText(QString::fromUtf8(c.Text));
    const int keyword = StyleOf(editor, c.Keyword);
    const int name = StyleOf(editor, c.Name);
    EXPECT_NE(keyword, name);
    EXPECT_NE(keyword, 0);
    // The same text without a scheme is one default style.
    editor.SetLanguage(clPlain);
    EXPECT_EQ(StyleOf(editor, c.Keyword), 0);
    EXPECT_EQ(StyleOf(editor, c.Name), 0);
  }
}

TEST(CodeEditorAdapter, MySqlSchemeKnowsBackQuotesAndHashComments) {
  TCodeEditor sql, mysql;
  sql.SetLanguage(clSQL);
  mysql.SetLanguage(clMySQL);
  const QString text = "SELECT `select` FROM t # where\nWHERE 1";
  sql.setPlainText(text);
  mysql.setPlainText(text);
  // A back-quoted keyword is a name in MySQL's syntax.
  EXPECT_NE(StyleOf(mysql, "select"), StyleOf(mysql, "SELECT"));
  // "#" starts a comment only in MySQL's syntax: the word after it is no keyword there.
  EXPECT_EQ(StyleOf(sql, "where"), StyleOf(sql, "WHERE"));
  EXPECT_NE(StyleOf(mysql, "where"), StyleOf(mysql, "WHERE"));
}

TEST(CodeEditorAdapter, TextAndModifiedFlag) {
  TCodeEditor editor;
  editor.SetLanguage(clCSS);
  // Line ends and characters beyond ASCII come back as they went in.
  const QString text = QString::fromUtf8("p { content: \"größe €\"; }\r\n\r\nb {}\n");
  editor.setPlainText(text);
  EXPECT_EQ(editor.toPlainText(), text);
  EXPECT_FALSE(editor.IsModified());
  EXPECT_EQ(StyleOf(editor, "b {"), StyleOf(editor, "p {"));  // positions count characters, not bytes

  editor.SetCursorPosition(0, 0);
  QTest::keyClicks(View(editor), "x");
  EXPECT_TRUE(editor.IsModified());
  EXPECT_EQ(editor.toPlainText(), "x" + text);
  editor.SetModified(false);
  EXPECT_FALSE(editor.IsModified());

  editor.ReplaceText("a {}");
  EXPECT_EQ(editor.toPlainText(), "a {}");
  EXPECT_TRUE(editor.IsModified());
  // A load forgets the edits: there is nothing to undo into.
  editor.setPlainText("q {}");
  View(editor)->undo();
  EXPECT_EQ(editor.toPlainText(), "q {}");
  EXPECT_FALSE(editor.IsModified());
}

TEST(CodeEditorAdapter, ReadOnlyRefusesTyping) {
  TCodeEditor editor;
  editor.setPlainText("SELECT 1");
  editor.setReadOnly(true);
  EXPECT_TRUE(editor.isReadOnly());
  editor.SetCursorPosition(0, 0);
  QTest::keyClicks(View(editor), "zz");
  EXPECT_EQ(editor.toPlainText(), "SELECT 1");
  EXPECT_FALSE(editor.IsModified());
  editor.setReadOnly(false);
  QTest::keyClicks(View(editor), "zz");
  EXPECT_EQ(editor.toPlainText(), "zzSELECT 1");
}

TEST(CodeEditorAdapter, GutterAndFont) {
  TCodeEditor editor;
  editor.SetLanguage(clSQL);
  EXPECT_TRUE(editor.GutterVisible());
  EXPECT_GT(View(editor)->marginWidth(0), 0);
  EXPECT_TRUE(View(editor)->marginLineNumbers(0));
  editor.SetGutterVisible(false);
  EXPECT_EQ(View(editor)->marginWidth(0), 0);
  editor.SetGutterVisible(true);
  EXPECT_GT(View(editor)->marginWidth(0), 0);

  // Every style of the scheme draws in the editor's font, also after a change of language,
  // and a font given in pixels draws lines of about that height.
  EXPECT_EQ(editor.EditorFont().pixelSize(), 13);
  const auto lineHeight = [&] { return int(View(editor)->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL)); };
  EXPECT_GE(lineHeight(), 13);
  EXPECT_LE(lineHeight(), 20);
  QFont font = editor.EditorFont();
  font.setPixelSize(26);
  editor.SetEditorFont(font);
  editor.SetLanguage(clHTML);
  EXPECT_GE(lineHeight(), 26);
  EXPECT_LE(lineHeight(), 36);
  QsciLexer* lexer = View(editor)->lexer();
  ASSERT_NE(lexer, nullptr);
  for (int style : {0, 1, 3, 4})
    EXPECT_NEAR(lexer->font(style).pointSizeF(), 26 * 72.0 / editor.logicalDpiY(), 0.01) << style;
  EXPECT_EQ(lexer->font(1).family(), font.family());
  editor.SetLanguage(clPlain);
  EXPECT_GE(lineHeight(), 26);
}

TEST(CodeEditorAdapter, TabInsertsATabOrLeavesTheEditor) {
  for (const bool leaves : {false, true}) {
    SCOPED_TRACE(leaves);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* editor = new TCodeEditor(&window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(editor);
    layout->addWidget(next);
    editor->SetTabLeavesEditor(leaves);
    EXPECT_EQ(editor->TabLeavesEditor(), leaves);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->setFocus();
    editor->setPlainText("ab");
    editor->SetCursorPosition(0, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(editor->toPlainText(), leaves ? "ab" : "a\tb");
    EXPECT_EQ(QApplication::focusWidget() == next, leaves);
  }
}

TEST(CodeEditorAdapter, CompletionIsForcedByCtrlSpaceAndThePickedEntryReplacesTheWordAndItsBraces) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* editor = new TCodeEditor(&window);
  layout->addWidget(editor);
  QString asked;
  bool handled = true;
  editor->SetCompletionSource([&](const QString& ALeftPart, QStringList& AList) {
    asked = ALeftPart;
    AList << "{{{zName}}}" << "{{{Name}}}";
    return handled;
  });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  editor->setFocus();
  editor->setPlainText("x = {{{na y");
  editor->SetCursorPosition(0, 9);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(asked, "na");
  ASSERT_TRUE(View(*editor)->isListActive());
  // The list keeps the source's order: the second entry is the one below the first.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(editor->toPlainText(), "x = {{{Name}}} y");
  // Unhandled, or on a read-only text, nothing is offered.
  handled = false;
  EXPECT_TRUE(editor->RequestCompletion().isEmpty());
  handled = true;
  editor->setReadOnly(true);
  EXPECT_TRUE(editor->RequestCompletion().isEmpty());
  EXPECT_FALSE(View(*editor)->isListActive());
}

TEST(CodeEditorAdapter, LineCommandsMoveAndDeleteTheCursorLine) {
  enum TCommand { Up, Down, Delete };
  struct TLineCase {
    int Line;
    TCommand Command;
    const char* Result;
    int CursorLine;
  } cases[] = {
      {1, Up, "b\na\nc", 0},   {0, Up, "a\nb\nc", 0},     {2, Up, "a\nc\nb", 1},     {0, Down, "b\na\nc", 1},
      {1, Down, "a\nc\nb", 2}, {2, Down, "a\nb\nc", 2},   {1, Delete, "a\nc", 1},    {0, Delete, "b\nc", 0},
  };
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.Line << " command " << c.Command);
    TCodeEditor editor;
    editor.SetGutterVisible(false);
    editor.setPlainText("a\nb\nc");
    editor.SetCursorPosition(c.Line, 0);
    if (c.Command == Up) editor.MoveLineUp();
    if (c.Command == Down) editor.MoveLineDown();
    if (c.Command == Delete) editor.DeleteLine();
    EXPECT_EQ(editor.toPlainText(), c.Result);
    EXPECT_EQ(editor.CursorLine(), c.CursorLine);
    EXPECT_EQ(editor.IsModified(), QString(c.Result) != "a\nb\nc");
  }
}

TEST(CodeEditorAdapter, FindReplaceAndFindNextRepeatTheLastSearch) {
  TCodeEditor editor;
  editor.setPlainText("a.Red { color: red; }\nb { color: RED; }\n.redish {}");
  EXPECT_FALSE(editor.FindNext());  // nothing searched yet
  const struct {
    TCodeSearch Search;
    int Matches;
  } cases[] = {{{"red", "", false, false}, 4}, {{"red", "", true, false}, 2}, {{"red", "", false, true}, 3},
               {{"blue", "", false, false}, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Search.Text.toStdString() + (c.Search.MatchCase ? " case" : "") + (c.Search.WholeWord ? " word" : ""));
    editor.SetCursorPosition(0, 0);
    EXPECT_EQ(editor.Find(c.Search), c.Matches > 0);
    QStringList found;
    QsciScintilla* view = View(editor);
    if (c.Matches > 0) found << view->selectedText();
    int from = -1, to = -1, line = 0, index = 0;
    view->getSelection(&from, &index, &line, &to);
    const int first = from * 1000 + index;
    for (int i = 1; i < c.Matches; ++i) {
      ASSERT_TRUE(editor.FindNext());
      found << view->selectedText();
    }
    // Going round at the end: the first match again.
    if (c.Matches > 0) {
      ASSERT_TRUE(editor.FindNext());
      view->getSelection(&from, &index, &line, &to);
      EXPECT_EQ(from * 1000 + index, first);
    }
    for (const QString& f : found) EXPECT_EQ(f.compare("red", Qt::CaseInsensitive), 0);
  }
  // After a replace, find next replaces the next match; replace all takes every one once.
  editor.SetCursorPosition(0, 0);
  EXPECT_EQ(editor.Replace({"red", "blue", false, true}, false), 1);
  EXPECT_TRUE(editor.FindNext());
  EXPECT_EQ(editor.toPlainText(), "a.blue { color: blue; }\nb { color: RED; }\n.redish {}");
  EXPECT_EQ(editor.Replace({"e", "ee", false, false}, true), 4);
  EXPECT_EQ(editor.toPlainText(), "a.bluee { color: bluee; }\nb { color: ReeD; }\n.reedish {}");
  // A read-only view is searched but never changed.
  editor.setReadOnly(true);
  const QString before = editor.toPlainText();
  EXPECT_EQ(editor.Replace({"ee", "x", false, false}, true), 0);
  EXPECT_FALSE(editor.FindNext());
  EXPECT_EQ(editor.toPlainText(), before);
}

TEST(CodeEditorAdapter, TheSearchDialogsRunTheSearchAndStartFromTheLastOne) {
  TScriptedDialogService dialogs;
  TCodeEditor editor, other;
  editor.setPlainText("h1 { margin: 0 }\nh2 { margin: 1px }");
  other.setPlainText("p { Margin: 2px }");
  dialogs.AnswerDialog([](QDialog& ADialog) {
    EXPECT_EQ(ADialog.objectName(), "EditReplaceDialog");
    ADialog.findChild<QLineEdit*>("edFindText")->setText("margin");
    ADialog.findChild<QLineEdit*>("edReplaceText")->setText("padding");
    return int(mrAll);
  });
  editor.ReplaceDialog();
  EXPECT_EQ(editor.toPlainText(), "h1 { padding: 0 }\nh2 { padding: 1px }");
  // The other editor's find dialog starts from that search; Cancel searches nothing.
  QString shown;
  dialogs.AnswerDialog([&shown](QDialog& ADialog) {
    EXPECT_EQ(ADialog.objectName(), "EditFindDialog");
    shown = ADialog.findChild<QLineEdit*>("edFindText")->text();
    return int(mrCancel);
  });
  other.FindDialog();
  EXPECT_EQ(shown, "margin");
  EXPECT_FALSE(other.FindNext());
  dialogs.AnswerDialog([](QDialog& ADialog) {
    ADialog.findChild<QCheckBox*>("chkMatchCase")->setChecked(true);
    return int(mrOK);
  });
  other.FindDialog();
  EXPECT_TRUE(View(other)->selectedText().isEmpty());  // "margin" in that case is not there
  EXPECT_EQ(dialogs.Unanswered(), 0);
}

// A text set into the editor opens at its start, whatever the text before was scrolled to.
TEST(CodeEditorAdapter, ANewTextOpensAtItsStartNotScrolledSideways) {
  TCodeEditor editor;
  editor.resize(300, 200);
  editor.show();
  QsciScintilla* view = View(editor);
  const QString wide = QString("int x = 0; // ") + QString(400, 'w') + "\n";
  QString lines;
  for (int i = 0; i < 60; ++i) lines += wide;
  editor.setPlainText(lines);
  editor.SetCursorPosition(40, 300);  // far right, far down: the view follows the caret
  QApplication::processEvents();
  ASSERT_GT(view->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
  ASSERT_GT(view->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 0);
  editor.setPlainText("void Page_Load()\n{\n}\n" + lines);
  QApplication::processEvents();
  EXPECT_EQ(view->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET), 0);
  EXPECT_EQ(view->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE), 0);
  EXPECT_EQ(editor.CursorLine(), 0);
}
