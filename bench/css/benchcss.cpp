// The CSS build of the default theme: CompileScss with minifying and the right-to-left copy
// off, beside a bare sassc of the same filled file in the same run; then the full build
// (minified and mirrored) as a second figure. Prints the medians and the first ratio.
//   bench_css [runs]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench/benchmedian.h"
#include "libs/descriptors/qztheme.h"
#include "program/core/tcssbuild.h"
#include "libs/platform/com/comapi.h"
#include "libs/platform/process/processroutines.h"
#include "libs/platform/text/fileroutines.h"
#include "projectmodel/api/cotzk.h"

namespace {

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 9;
  QTemporaryDir registry, temp;
  qputenv("CORVANE_REGISTRY_DIR", registry.path().toUtf8());
  qputenv("TMPDIR", temp.path().toUtf8());
  if (RunAndCapture(CORV_REGSVR, {CORVN17_LIBRARY}, temp.path(), 60000).ExitCode != 0) {
    std::fprintf(stderr, "bench_css: cannot register the project-model component\n");
    return 1;
  }
  CoInitialize(nullptr);
  int result = 0;
  {
    const QString base = QStringLiteral(CORVANE_BASE_FOLDER);
    TZK model = CoTZK::Create();
    model.NewProject("bench");
    // The default theme, then the base colours, as choosing it in the editor does.
    for (const char* file : {"themes/silver.xml", "themes/bootstrap.xml", "themes/adminlte.xml"}) {
      const IXMLThemeType theme = LoadTheme(base + file);
      for (int i = 0; i < theme->Count(); ++i) model.SetSetting(theme->Style(i)->Id(), theme->Style(i)->Value());
    }
    const QList<TThemeStyleDef> defs = LoadThemeStyleDefs(base + "themes/theme.xml");
    TCssBuild build;
    build.Model = model;
    build.BaseFolder = base;
    build.FilePrefix = "bench";
    WriteThemeVariables(build, defs);
    const QStringList scss = ApplyThemeVariables(ReadUtf8File(base + "themes/qz.scss"), model, defs).split("\r\n");
    const QString filled = temp.path() + "/filled.scss";
    {
      QFile f(filled);
      f.open(QIODevice::WriteOnly);
      f.write(scss.join("\r\n").toUtf8());
    }
    const QString out = temp.path() + "/qz.css";
    QList<double> bare, plain, full;
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
      clock.start();
      RunAndCapture("sassc", {"-I", base + "themes", filled, temp.path() + "/bare.css"}, base);
      bare << clock.nsecsElapsed() / 1e6;
      model.SetSetting("UseCssFlip", 0);
      clock.start();
      if (!CompileScss(build, scss, false, {base + "themes"}, out)) result = 1;
      plain << clock.nsecsElapsed() / 1e6;
      model.SetSetting("UseCssFlip", 1);
      clock.start();
      if (!CompileScss(build, scss, true, {base + "themes"}, out)) result = 1;
      full << clock.nsecsElapsed() / 1e6;
    }
    const double b = Median(bare), p = Median(plain), f = Median(full);
    std::printf("bare sassc:                       %8.1f ms\n", b);
    std::printf("CompileScss (no minify, no rtl):  %8.1f ms\n", p);
    std::printf("CompileScss (minified, mirrored): %8.1f ms\n", f);
    std::printf("ratio plain / bare sassc:         %8.2f (goal <= 1.5)\n", p / b);
  }
  CoUninitialize();
  return result;
}
