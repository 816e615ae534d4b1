// Lines of a child through the generation console, beside the same child writing the same
// lines to a file, in one run: both times and their ratio, the longest time the window's event
// loop was kept from answering meanwhile, and a check that every line arrived in order with
// its colour and that the error count is right.
//   bench_console [--lines N]     (runs on any Qt platform; offscreen works)
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <cstdio>

#include "program/panels/generate/texecuteworker.h"
#include "program/panels/generate/tprogressform.h"
#include "libs/platform/process/processroutines.h"
#include "projectmodel/api/tzk.h"

namespace {

// Every 100th line carries a green percentage, every 1000th is an error line of node.
const char* kChild = R"(
const fs = require('fs');
const [mode, count, file] = [process.argv[2], Number(process.argv[3]), process.argv[4]];
const lines = [];
for (let i = 0; i < count; i++) {
  if (i % 1000 === 999) lines.push(`TypeError: line ${i} failed`);
  else if (i % 100 === 0) lines.push(`\x1b[32m${Math.floor((i * 100) / count)}%\x1b[0m line ${i} of the generated site`);
  else lines.push(`line ${i} of the generated site, Pages/Table${i % 50}/Index.cshtml`);
}
const text = lines.join('\n') + '\n';
if (mode === 'file') fs.writeFileSync(file, text);
else process.stdout.write(text);
)";

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int count = 100000;
  for (int i = 1; i + 1 < argc; ++i)
    if (QByteArray(argv[i]) == "--lines") count = QByteArray(argv[i + 1]).toInt();
  const QString node = QStandardPaths::findExecutable("node");
  if (node.isEmpty()) {
    std::fprintf(stderr, "node is not on PATH\n");
    return 1;
  }
  QTemporaryDir dir;
  const QString script = dir.filePath("child.js");
  QFile f(script);
  if (!f.open(QIODevice::WriteOnly)) return 1;
  f.write(kChild);
  f.close();

  // The child writing its lines to a file.
  QElapsedTimer clock;
  clock.start();
  const TProcessResult toFile =
      RunAndCapture(node, {script, "file", QString::number(count), dir.filePath("lines.txt")}, dir.path());
  const double fileMs = double(clock.nsecsElapsed()) / 1e6;
  if (toFile.ExitCode != 0) {
    std::fprintf(stderr, "the child failed: %s\n", qPrintable(toFile.Output));
    return 1;
  }

  // The same child with its lines in the console, the window shown.
  TProgressForm form{TZK()};
  form.show();
  TExecuteWorker worker;
  // The window thread's share of the run: the time in the console's batches.
  qint64 batchNs = 0;
  int batches = 0;
  worker.OnLines = [&](const QStringList& ALines) {
    QElapsedTimer spent;
    spent.start();
    form.AddChildLines(ALines);
    batchNs += spent.nsecsElapsed();
    ++batches;
  };
  QElapsedTimer tick;
  qint64 longestGap = 0;
  QTimer answer;
  answer.setInterval(5);
  QObject::connect(&answer, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, tick.restart());
  });
  clock.restart();
  tick.start();
  answer.start();
  const TProcessResult shown = worker.Execute(node, {script, "console", QString::number(count)}, dir.path());
  QCoreApplication::processEvents();
  const double consoleMs = double(clock.nsecsElapsed()) / 1e6;
  answer.stop();

  // Every line, in order, with its colour.
  int wrong = 0;
  int index = 0;
  const QColor red = ConsoleColor(ftError), black = ConsoleColor(ftNormal);
  for (QTextBlock block = form.Console()->document()->begin(); block.isValid(); block = block.next(), ++index) {
    const bool error = index % 1000 == 999;
    const QString expected = error ? QString("TypeError: line %1 failed").arg(index)
                             : index % 100 == 0 ? QString(" line %1 of the generated site").arg(index)
                                                : QString("line %1 of the generated site, Pages/Table%2/Index.cshtml")
                                                      .arg(index)
                                                      .arg(index % 50);
    const auto formats = block.textFormats();
    const QColor colour = formats.isEmpty() ? black : formats.first().format.foreground().color();
    if (block.text() != expected || colour != (error ? red : black)) ++wrong;
  }
  std::printf("lines                      %d\n", count);
  std::printf("child writing a file       %9.1f ms\n", fileMs);
  std::printf("child through the console  %9.1f ms\n", consoleMs);
  std::printf("ratio                      %9.2f (goal: at most 3)\n", consoleMs / fileMs);
  std::printf("  of it in the batches      %9.1f ms (%d batches)\n", double(batchNs) / 1e6, batches);
  std::printf("longest event-loop stall   %9lld ms\n", static_cast<long long>(longestGap));
  std::printf("lines shown                %d, wrong %d, errors counted %s, bar %d%%\n", form.LineCount(), wrong,
              form.HasError ? "yes" : "no", form.ProgressBar()->value());
  return shown.ExitCode == 0 && wrong == 0 && form.LineCount() == count ? 0 : 2;
}
