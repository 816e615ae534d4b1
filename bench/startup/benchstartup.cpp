// Start-up time: from process start to the main window shown with the demo project open,
// beside an empty QMainWindow shown by the same kind of process (this executable, linked
// the same way), in the same run. Prints both medians and their ratio.
//   bench_startup [demo.vnx] [runs]
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>

#include "bench/benchmedian.h"
#include "program/shell/mainform.h"
#include "libs/platform/com/comapi.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/ui/tscripteddialogservice.h"

namespace {

// The child: shows its window, says "shown" once it is on screen, and ends.
int RunChild(int argc, char** argv, bool AApp, const QString& AProject) {
  QApplication app(argc, argv);
  if (AApp) CoInitialize(nullptr);
  // A prompt at start-up must not hold the run; it is answered and counted.
  TScriptedDialogService dialogs;
  TAppState state;
  std::unique_ptr<QMainWindow> window;
  if (AApp) {
    SetApplicationTitle("Corvane 2020");
    window = std::make_unique<TMainForm>(state, QStringList{AProject});
  } else {
    window = std::make_unique<QMainWindow>();
    window->resize(1100, 750);
  }
  window->show();
  // Shown means exposed: mapped by the display and ready to be painted.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWindow* handle = window->windowHandle();
    if (!handle || !handle->isExposed()) return;
    bool open = !AApp || state.HasProject();
    std::printf("shown %s prompts=%d\n", open ? "open" : "not-open", int(dialogs.Prompts().size()));
    std::fflush(stdout);
    // What follows (closing, freeing) is not part of the start.
    std::_Exit(0);
  });
  poll.start(1);
  return app.exec();
}

struct TRun {
  double Ms = -1;
  QString Line;
};

TRun Spawn(const QString& AExe, const QStringList& AArgs, const QProcessEnvironment& AEnv) {
  QProcess p;
  p.setProcessEnvironment(AEnv);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer t;
  t.start();
  p.start(AExe, AArgs);
  TRun run;
  while (p.waitForReadyRead(30000)) {
    run.Line += QString::fromUtf8(p.readAll());
    if (run.Line.contains('\n')) {
      run.Ms = t.nsecsElapsed() / 1e6;
      break;
    }
  }
  p.waitForFinished(10000);
  run.Line = run.Line.trimmed();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && QByteArray(argv[1]) == "--child")
    return RunChild(argc, argv, QByteArray(argv[2]) == "app", argc >= 4 ? QString::fromLocal8Bit(argv[3]) : QString());

  QCoreApplication core(argc, argv);
  QString project = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(CORVANE_DEMO_PROJECT);
  int runs = argc >= 3 ? std::max(1, atoi(argv[2])) : 7;
  QTemporaryDir registry;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("CORVANE_REGISTRY_DIR", registry.path());
  // The children's template update check asks no server: a start measured here sends nothing
  // off the machine.
  qputenv("CORVANE_REGISTRY_DIR", registry.path().toUtf8());
  AppSettings().WriteString("Settings\\General", "UpdateServiceUrl", QString());
  if (!env.contains("DISPLAY") && !env.contains("WAYLAND_DISPLAY") && !env.contains("QT_QPA_PLATFORM"))
    env.insert("QT_QPA_PLATFORM", "offscreen");
  const QString self = QCoreApplication::applicationFilePath();
  // The children create the component through its class registration, in their own registry.
  {
    QProcess reg;
    reg.setProcessEnvironment(env);
    reg.start(QStringLiteral(CORV_REGSVR), {QStringLiteral(CORVN17_LIBRARY)});
    if (!reg.waitForFinished(60000) || reg.exitCode() != 0) {
      std::fprintf(stderr, "bench_startup: cannot register the project-model component\n");
      return 1;
    }
  }

  // One warm-up of each, so both find the libraries in the page cache.
  Spawn(self, {"--child", "empty"}, env);
  Spawn(self, {"--child", "app", project}, env);
  QList<double> empty, app;
  QString appLine;
  int retries = 0;
  // A child that could not reach the display is run again (and counted).
  auto spawn = [&](const QStringList& args) {
    TRun run = Spawn(self, args, env);
    for (int again = 0; run.Ms < 0 && again < 2; ++again, ++retries) run = Spawn(self, args, env);
    return run;
  };
  for (int i = 0; i < runs; ++i) {
    TRun e = spawn({"--child", "empty"});
    TRun a = spawn({"--child", "app", project});
    if (e.Ms < 0 || a.Ms < 0) {
      std::fprintf(stderr, "bench_startup: a child did not report (%s / %s)\n", qPrintable(e.Line),
                   qPrintable(a.Line));
      return 1;
    }
    empty << e.Ms;
    app << a.Ms;
    appLine = a.Line;
  }
  double me = Median(empty), ma = Median(app);
  std::printf("platform: %s, runs: %d, project: %s, retried: %d\n",
              qPrintable(env.value("QT_QPA_PLATFORM", "default")), runs, qPrintable(project), retries);
  std::printf("empty QMainWindow shown:           %8.1f ms (median)\n", me);
  std::printf("main window shown, project open:   %8.1f ms (median)  [%s]\n", ma, qPrintable(appLine));
  std::printf("ratio:                             %8.2f x\n", me > 0 ? ma / me : 0.0);
  return appLine.contains("shown open") ? 0 : 1;
}
