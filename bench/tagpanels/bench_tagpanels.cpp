// The tag panels of a 500-field table (or as many fields as asked): each field focused in turn, as the field grid does it
// (both kind toolbars set from its row, then both panels' pages rebuilt from the field),
// beside reading every property those pages show straight from the same fields, in the same
// run. Prints both medians and the ratio (the goal: at most 3), and what the event loop's turn
// after the last field costs (the focus of the panels' first rows, their layout and paint).
// Times are the thread's own processor time, so that other work on a loaded machine does not
// fall into one side's measure and not the other's.
//   bench_tagpanels [runs] [fields]
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "bench/benchmedian.h"
#include "libs/platform/com/comapi.h"
#include "libs/ui/tscripteddialogservice.h"
#include "program/core/tappstate.h"
#include "program/panels/tags/tedittagdock.h"
#include "program/panels/tags/tviewtagdock.h"
#include "projectmodel/api/cotzk.h"

namespace {

int kFields = 500;  // the table's fields; the second argument sets it
const char* const kKinds[] = {"TEXT", "PASSWORD", "RADIO", "CHECKBOX", "SELECT", "TEXTAREA", "FILE", "HIDDEN"};

QByteArray ProjectXml() {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<corvane-project format=\"1\" ProjectName=\"Tags\">\n"
                   " <database Name=\"tags\" DbType=\"SQLITE\" ServerType=\"SQLite\" DbName=\"tags.db\">\n"
                   "  <table TableName=\"wide\" TableType=\"TABLE\" DisplayOrder=\"1\">\n";
  for (int f = 1; f <= kFields; ++f)
    xml += QString("   <field FieldName=\"f%1\" FieldType=\"202\" Size=\"50\" Flags=\"4\" DisplayOrder=\"%1\" EditTag=\"%2\" "
                   "ViewTag=\"%3\"%4/>\n")
               .arg(f)
               .arg(kKinds[f % 8])
               .arg(f % 2 ? "FORMATTED TEXT" : "IMAGE")
               .arg(f == 1 ? " PrimaryKey=\"True\"" : "")
               .toUtf8();
  xml += "  </table>\n </database>\n</corvane-project>\n";
  return xml;
}

// The calling thread's processor time, in ms.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// What the pages read of a field, read directly.
const char* const kProperties[] = {"EditTag", "ViewTag", "FieldType", "InputTagSize", "InputTagMaxLen", "EditCustomAttributes",
                                   "LookupSource", "EditTemplate", "Validate", "ValidateRequired", "ErrorMsg", "CheckDuplicate",
                                   "Format", "Bold", "Italic", "Align", "ViewCustomAttributes", "HrefFld", "TooltipFld",
                                   "ViewTemplateEdit", "Width", "Height", "Alt"};

double Focused(TAppState& AState, TEditTagDock& AEdit, TViewTagDock& AView) {
  const double start = ThreadMs();
  TZKFields fields = AState.Project.Database().Table("wide").Fields();
  for (int f = 1; f <= kFields; ++f) {
    const QString name = QString("f%1").arg(f);
    fields.SetCurrent(name);
    const TZKField field = fields.Item(name);
    AEdit.UpdateTagToolbar(field.EditTag(), "NVARCHAR(50)", "Y");
    AView.SetTagToolbarState(field.ViewTag());
    AEdit.ReShowTab();
    AView.ReShowTab();
  }
  return ThreadMs() - start;
}

// The event loop's turn after the last field: the panels focus their first row there, as the
// grids lay out and paint; once, however many fields went by.
double Settled() {
  const double start = ThreadMs();
  QCoreApplication::processEvents();
  return ThreadMs() - start;
}

double Direct(TAppState& AState) {
  const double start = ThreadMs();
  TZKFields fields = AState.Project.Database().Table("wide").Fields();
  qsizetype total = 0;
  for (int f = 1; f <= kFields; ++f) {
    const TZKField field = fields.Item(QString("f%1").arg(f));
    for (const char* p : kProperties) total += field.GetProperty(p).toString().size();
  }
  if (total < 0) std::printf("?");
  return ThreadMs() - start;
}

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir dir;
  qputenv("CORVANE_SECRET_STORE", "file");
  qputenv("CORVANE_REGISTRY_DIR", dir.path().toUtf8());
  QApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  if (argc > 2) kFields = std::max(1, atoi(argv[2]));
  QProcess reg;
  reg.start(QStringLiteral(CORV_REGSVR), {QStringLiteral(CORVN17_LIBRARY)});
  if (!reg.waitForFinished(30000) || reg.exitCode() != 0) {
    std::printf("registering the component failed\n");
    return 1;
  }
  CoInitialize(nullptr);
  const QString file = dir.path() + "/Tags.vnx";
  QFile out(file);
  out.open(QIODevice::WriteOnly);
  out.write(ProjectXml());
  out.close();
  TScriptedDialogService dialogs;
  TAppState state;
  state.ProjectModel = CoTZK::Create();
  state.ProjectModel.SetSetting("CheckInternetConnection", "False");
  if (!state.ProjectModel.Open(file, false)) {
    std::printf("open failed: %s\n", qPrintable(state.ProjectModel.LastError()));
    return 1;
  }
  state.FetchProject();
  state.SetProjectName("Tags");
  TEditTagDock edit(state, nullptr);
  TViewTagDock view(state, nullptr);
  edit.show();
  view.show();
  QList<double> ours, settled, direct;
  for (int i = 0; i < runs; ++i) {
    ours << Focused(state, edit, view);
    settled << Settled();
    direct << Direct(state);
  }
  const double a = Median(ours), b = Median(direct);
  std::printf("%d fields focused in turn (both toolbars and pages); %d runs\n", kFields, runs);
  std::printf("tag panels following the focus: %.1f ms\n", a);
  std::printf("reading the pages' properties:  %.1f ms\n", b);
  std::printf("then one turn of the event loop (focus, layout, paint): %.1f ms\n", Median(settled));
  std::printf("ratio: %.2f (goal: at most 3)\n", b > 0 ? a / b : 0.0);
  return 0;
}
