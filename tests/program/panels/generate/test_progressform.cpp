// The console's handling of lines: percentages, colour codes, error and warning patterns,
// line messages, Cancel.
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "program/panels/generate/tprogressform.h"
#include "support/appfixture.h"

namespace {

const QColor kRed(0xFF, 0, 0), kGreen(0, 0x80, 0), kBlack(0, 0, 0), kOlive(0x80, 0x80, 0);
const QString E = QStringLiteral("\x1b");

using ProgressFormTest = TAppFixture;

}  // namespace

TEST(ConsoleLine, PercentagesColourCodesAndKinds) {
  struct TCase {
    QString In;
    TFontType Type;
    QString Text;
    TFontType Kind;
    int Percent;
  };
  const QList<TCase> cases = {
      {E + "[32m45%" + E + "[0m Generating", ftNormal, " Generating", ftNormal, 45},
      {E + "[32m45%" + E + "[0m", ftNormal, "", ftNormal, 45},
      {E + "[33m" + E + "[0m", ftNormal, "", ftNormal, -1},
      {E + "[32m250%" + E + "[0m over", ftNormal, " over", ftNormal, 250},
      // Only the first percentage sets the bar; a later different one loses its colour only.
      {E + "[32m10%" + E + "[0m then " + E + "[32m20%" + E + "[0m", ftNormal, " then 20%", ftNormal, 10},
      {E + "[32M7%" + E + "[0M x", ftNormal, " x", ftNormal, 7},
      {"keep " + E + "[1;31mred" + E + "[0m", ftNormal, "keep " + E + "[1;31mred", ftNormal, -1},
      {"  indented \t ", ftNormal, "  indented", ftNormal, -1},
      {"Warning: disk", ftNormal, "Warning: disk", ftWarning, -1},
      {"WARNING: disk", ftNormal, "WARNING: disk", ftWarning, -1},
      {"Warning:disk", ftNormal, "Warning:disk", ftNormal, -1},
      {"TypeError: x is undefined", ftNormal, "TypeError: x is undefined", ftError, -1},
      {"[SyntaxError] bad", ftNormal, "[SyntaxError] bad", ftError, -1},
      {"    at run (/g/bar.js:10:5)", ftNormal, "    at run (/g/bar.js:10:5)", ftError, -1},
      {"    at new Promise (<anonymous>)", ftNormal, "    at new Promise (<anonymous>)", ftError, -1},
      {"Pages/Index.cshtml(3,1): error CS1002: ; expected", ftNormal, "Pages/Index.cshtml(3,1): error CS1002: ; expected",
       ftError, -1},
      {"MSBUILD : error MSB1003: Specify a project", ftNormal, "MSBUILD : error MSB1003: Specify a project", ftError, -1},
      {"MSBUILD : error", ftNormal, "MSBUILD : error", ftError, -1},
      {"rror", ftNormal, "rror", ftNormal, -1},
      {"Error: no template", ftNormal, "Error: no template", ftError, -1},
      {"error: lower case", ftNormal, "error: lower case", ftNormal, -1},
      {"typeerror: lower", ftNormal, "typeerror: lower", ftNormal, -1},
      {"x", ftError, "Error: x", ftError, -1},
      {"done", ftSuccess, "done", ftSuccess, -1},
      {"TypeError: as success", ftSuccess, "TypeError: as success", ftSuccess, -1},
      {"plain", ftWarning, "plain", ftWarning, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.In.toStdString());
    const TConsoleLine line = ParseConsoleLine(c.In, c.Type);
    EXPECT_EQ(line.Text, c.Text);
    EXPECT_EQ(line.Percent, c.Percent);
    if (!c.Text.isEmpty()) {
      EXPECT_EQ(line.Kind, c.Kind);
      EXPECT_EQ(line.IsError, c.Kind == ftError);
    }
  }
}

TEST_F(ProgressFormTest, LinesAreColouredCountedAndTheBarFollows) {
  CreateComponent();
  TProgressForm form(State->ProjectModel);
  form.AddMessageToConsole("Starting", ftNormal);
  form.AddChildLines({E + "[32m30%" + E + "[0m", "Warning: slow", "", "TypeError: boom"});
  EXPECT_EQ(form.ProgressBar()->value(), 30);
  form.AddMessageToConsole(E + "[32m140%" + E + "[0m", ftNormal);
  EXPECT_EQ(form.ProgressBar()->value(), 100);
  form.AddMessageToConsole("ok", ftSuccess);
  form.ConsoleMessage = "handed over";
  form.AddMessageToConsole();
  EXPECT_TRUE(form.ConsoleMessage.isEmpty());
  const QList<QPair<QString, QColor>> expected = {
      {"Starting", kBlack}, {"Warning: slow", kOlive}, {"TypeError: boom", kRed}, {"ok", kGreen}, {"handed over", kBlack}};
  EXPECT_EQ(form.Lines(), expected);
  EXPECT_EQ(form.LineCount(), 5);
  EXPECT_TRUE(form.HasError);
  EXPECT_EQ(form.Console()->toPlainText(), "Starting\nWarning: slow\nTypeError: boom\nok\nhanded over");
  EXPECT_EQ(form.Console()->font().family(), "MS Shell Dlg 2");
  EXPECT_EQ(form.Console()->font().pointSize(), 8);
}

// A batch goes in by runs of one colour; the console must be what the lines added one by one
// make, also for a line the document splits (a carriage return) and lines around it.
TEST_F(ProgressFormTest, ABatchShowsWhatItsLinesAddedOneByOneShow) {
  CreateComponent();
  const QStringList lines = {"first", "second", "Warning: w1", "Warning: w2", "TypeError: e", "a\rb", "", "third",
                             E + "[32m40%" + E + "[0m", "c\r", "fourth", E + "[32m100%" + E + "[0m", "fifth"};
  TProgressForm batch(State->ProjectModel), single(State->ProjectModel);
  int reset = 0;
  batch.OnNoProgress = [&] { ++reset; };
  batch.AddMessageToConsole("Starting", ftNormal);
  batch.AddChildLines(lines);
  single.AddMessageToConsole("Starting", ftNormal);
  for (const QString& line : lines) single.AddMessageToConsole(line, ftNormal);
  EXPECT_EQ(batch.Lines(), single.Lines());
  EXPECT_EQ(batch.Console()->toPlainText(), single.Console()->toPlainText());
  EXPECT_EQ(batch.Console()->document()->blockCount(), single.Console()->document()->blockCount());
  EXPECT_EQ(batch.LineCount(), single.LineCount());
  // Both hold the blocks, and the formats of the text and of each break, that a cursor appending
  // the shown lines one by one makes.
  QTextDocument plain;
  QTextCursor cursor(&plain);
  for (const auto& [text, colour] : single.Lines()) {
    QTextCharFormat format;
    format.setForeground(colour);
    if (!plain.isEmpty()) cursor.insertBlock();
    cursor.insertText(text, format);
  }
  const auto formats = [](const QTextDocument* ADocument) {
    QList<QPair<QColor, QList<QPair<int, QColor>>>> list;
    for (QTextBlock block = ADocument->begin(); block.isValid(); block = block.next()) {
      QList<QPair<int, QColor>> ranges;
      for (const QTextLayout::FormatRange& range : block.textFormats())
        ranges.append({range.length, range.format.foreground().color()});
      list.append({block.charFormat().foreground().color(), ranges});
    }
    return list;
  };
  EXPECT_EQ(formats(batch.Console()->document()), formats(&plain));
  EXPECT_EQ(formats(single.Console()->document()), formats(&plain));
  EXPECT_TRUE(batch.HasError);
  EXPECT_EQ(batch.ProgressBar()->value(), 100);
  EXPECT_EQ(reset, 1);
  batch.AddChildLines({E + "[32m20%" + E + "[0m", "more", E + "[32m60%" + E + "[0m"});
  EXPECT_EQ(batch.ProgressBar()->value(), 60);
  EXPECT_EQ(reset, 1);
}

// Batches do not move the view each: once the window has had its turn, the scroll bar takes in
// every line, stands at the end and the view shows the last line; a line message after the
// batches is followed at once.
TEST_F(ProgressFormTest, TheViewFollowsBatchesToTheirLastLine) {
  CreateComponent();
  TProgressForm form(State->ProjectModel);
  form.resize(600, 450);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QPlainTextEdit* console = form.Console();
  QScrollBar* bar = console->verticalScrollBar();
  const auto lastLineShown = [&] {
    const QTextBlock bottom = console->cursorForPosition(QPoint(4, console->viewport()->height() - 4)).block();
    return bar->maximum() > 0 && bar->value() == bar->maximum() && bottom == console->document()->lastBlock();
  };
  // (Lines of one width: no line the view lays out widens the console.)
  form.AddChildLines({"line"});
  QTest::qWait(100);
  for (int batch = 0; batch < 3; ++batch) form.AddChildLines(QStringList(300, "line"));
  form.AddChildLines({"end"});
  EXPECT_TRUE(QTest::qWaitFor(lastLineShown, 2000));
  EXPECT_EQ(console->document()->lastBlock().text(), "end");
  form.AddMessageToConsole("after", ftNormal);
  EXPECT_TRUE(lastLineShown());
  EXPECT_EQ(console->document()->lastBlock().text(), "after");
}

// The bar of a batch is drawn with the next scroll, also after a batch of percentages alone.
TEST_F(ProgressFormTest, TheBarOfABatchIsDrawnOnceTheWindowHasHadItsTurn) {
  CreateComponent();
  TProgressForm form(State->ProjectModel);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.AddChildLines({"line", E + "[32m40%" + E + "[0m"});
  QTest::qWait(100);
  form.AddChildLines({E + "[32m70%" + E + "[0m"});
  EXPECT_EQ(form.ProgressBar()->value(), 70);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.ProgressBar()->updatesEnabled(); }, 2000));
}

TEST_F(ProgressFormTest, LineMessagesAddErrorAndNormalLines) {
  CreateComponent();
  TProgressForm form(State->ProjectModel);
  ASSERT_NE(form.Handle(), 0);
  SendConsoleLine(form.Handle(), "x", true);
  SendConsoleLine(form.Handle(), "x", false);
  SendConsoleLine(form.Handle(), "Type mismatch", false);
  const QList<QPair<QString, QColor>> expected = {{"Error: x", kRed}, {"x", kBlack}, {"Type mismatch", kBlack}};
  EXPECT_EQ(form.Lines(), expected);
  EXPECT_TRUE(form.HasError);
}

TEST_F(ProgressFormTest, CancelWithoutAChildSetsTheAbortFlagAndHides) {
  CreateComponent();
  TProgressForm form(State->ProjectModel);
  form.show();
  form.btnCancelClick();
  EXPECT_TRUE(State->ProjectModel.Aborted());
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(form.HasError);

  // With a child running: it is ended, the line says so and the button becomes Close.
  TProgressForm running(State->ProjectModel);
  running.show();
  bool cancelled = false;
  running.IsWorkerRunning = [&] { return !cancelled; };
  running.CancelWorker = [&] { return cancelled = true; };
  running.btnCancelClick();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(running.Lines().last(), qMakePair(QString("Error: Generation aborted by user."), kRed));
  EXPECT_EQ(running.CancelButton()->text(), "Close");
  EXPECT_TRUE(running.Aborted);
  EXPECT_TRUE(running.isVisible());
  running.btnCancelClick();
  EXPECT_FALSE(running.isVisible());

  TProgressForm stuck(State->ProjectModel);
  stuck.IsWorkerRunning = [] { return true; };
  stuck.CancelWorker = [] { return false; };
  stuck.btnCancelClick();
  EXPECT_EQ(stuck.Lines().last().first, "Error: Failed to abort generation.");
}
