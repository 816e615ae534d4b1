// Connects a project to a PostgreSQL database of 1,000 tables (or the count given) x 20 columns through the
// Database tab of the real window (the component reading every table), then synchronises it
// from the tab after 50 changes, beside a bare schema read of the same database (the schema
// engine reading every table's fields) in the same run; prints the times and the ratios (the
// goal is <= 1.5). Meanwhile a timer ticks every 10 ms and posts a key press to the window:
// the ticks, the longest gap between two and the key presses the window took in show that it
// answers while the database is read. Needs the test server facts (CORVANE_TEST_PG_*).
// With CORVANE_BENCH_KEEP naming a folder, the project after the connect and after the sync
// is saved there (connect.vnx, sync.vnx), untimed, to compare the model between two builds.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>

#include "bench/benchscale.h"
#include "program/shell/mainform.h"
#include "program/core/tbackgroundread.h"
#include "program/panels/database/tdatabasetab.h"
#include "libs/datamodule/tdmunidac.h"
#include "libs/schemaengine/tschemaengine.h"
#include "support/appfixture.h"
#include "libs/ui/tscripteddialogservice.h"

namespace {

int kTables = 1000;  // the first argument or CORVANE_BENCH_TABLES
constexpr int kColumns = 20;
constexpr int kChanges = 50;

QString Env(const char* AWhat) { return qEnvironmentVariable((QByteArray("CORVANE_TEST_PG_") + AWhat).constData()); }

bool Run(const QString& ADb, const QStringList& AStatements, bool ATransaction = true) {
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "bench_connect");
    db.setHostName(Env("HOST"));
    db.setPort(Env("PORT").toInt());
    db.setUserName(Env("USER"));
    db.setPassword(Env("PASSWORD"));
    db.setDatabaseName(ADb);
    ok = db.open();
    if (!ok) std::printf("  cannot connect: %s\n", qPrintable(db.lastError().text()));
    if (ok && ATransaction) db.transaction();
    for (const QString& s : AStatements) {
      QSqlQuery q(db);
      if (ok && !q.exec(s)) {
        std::printf("  failed: %s in %s\n", qPrintable(q.lastError().text()), qPrintable(s));
        ok = false;
      }
    }
    if (ok && ATransaction) db.commit();
  }
  QSqlDatabase::removeDatabase("bench_connect");
  return ok;
}

QStringList Schema() {
  static const char* const types[] = {"varchar(60) DEFAULT 'x'", "numeric(10,2) DEFAULT 0", "integer NOT NULL DEFAULT 0",
                                      "text", "timestamp DEFAULT now()", "boolean DEFAULT false"};
  QStringList r;
  for (int t = 0; t < kTables; ++t) {
    QString sql = QStringLiteral("CREATE TABLE t%1 (id integer PRIMARY KEY").arg(t);
    for (int c = 1; c < kColumns; ++c) sql += QStringLiteral(", c%1 %2").arg(c).arg(types[c % 6]);
    r << sql + ")";
  }
  return r;
}

// Ticks of the window's event loop while a command runs, each with a key press handed to the
// window as the window system hands it one; the ones the window took in while reading.
class TAnswering {
 public:
  explicit TAnswering(QWidget* AWindow) {
    FHeld = InputHeldAside();
    FClock.start();
    FTimer.setInterval(10);
    QObject::connect(&FTimer, &QTimer::timeout, [this, AWindow] {
      const qint64 now = FClock.elapsed();
      FLongest = std::max(FLongest, now - FLast);
      FLast = now;
      ++FTicks;
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
      QCoreApplication::sendEvent(AWindow, &key);
      ++FPosted;
    });
    FTimer.start();
  }
  QString Stop() {
    FTimer.stop();
    FLongest = std::max(FLongest, FClock.elapsed() - FLast);
    return QStringLiteral("%1 ticks, longest gap %2 ms, %3 of %4 key presses taken in while reading")
        .arg(FTicks)
        .arg(FLongest)
        .arg(InputHeldAside() - FHeld)
        .arg(FPosted);
  }

 private:
  QTimer FTimer;
  QElapsedTimer FClock;
  qint64 FLast = 0, FLongest = 0;
  int FTicks = 0, FPosted = 0, FHeld = 0;
};

double BareRead(const QString& ADb, int* AFields) {
  QElapsedTimer timer;
  timer.start();
  TSchemaEngine e;
  e.SetServerType("PostgreSQL");
  e.Schema = "public";
  e.LoadDb(Env("HOST"), ADb, Env("USER"), Env("PASSWORD"), Env("PORT").toInt());
  const auto tables = e.GetTable();
  const double s = timer.nsecsElapsed() / 1e9;
  *AFields = 0;
  for (const auto& t : tables) *AFields += int(t.Fields.size());
  if (!e.Error().isEmpty()) std::printf("  engine error: %s\n", qPrintable(e.Error()));
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  kTables = BenchTables(argc, argv, kTables);
  QTemporaryDir store;
  qputenv("CORVANE_SECRET_STORE", "file");
  qputenv("CORVANE_REGISTRY_DIR", store.path().toUtf8());
  qputenv("XDG_CONFIG_HOME", store.path().toUtf8());
  qputenv("HOME", store.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (Env("HOST").isEmpty()) {
    std::printf("PostgreSQL: skipped (CORVANE_TEST_PG_* not set; source the test server env)\n");
    return 0;
  }
  QString why;
  if (!testsupport::RegisterProjectModel(&why)) {
    std::printf("cannot register the component: %s\n", qPrintable(why));
    return 1;
  }
  const QString name = QStringLiteral("corv_bench_connect_%1").arg(QCoreApplication::applicationPid());
  if (!Run(Env("DATABASE"), {"CREATE DATABASE " + name}, false)) return 1;
  if (Run(name, Schema())) {
    std::printf("Connecting %d tables x %d columns from the Database tab\n", kTables, kColumns);
    // The first read of a database just made pays the server's cold caches: one bare read
    // first, so that the reads compared all find them warm.
    int warmFields = 0;
    std::printf("first bare read (warming the server): %.3f s\n", BareRead(name, &warmFields));
    TScriptedDialogService dialogs;
    TAppState state;
    state.dmUniDac = std::make_unique<TdmUniDac>();
    {
      TMainForm form(state);
      form.show();
      auto* tab = form.findChild<TDatabaseTab*>("tabDatabase");
      tab->cbDbType->setCurrentText("PostgreSQL");
      tab->cbDbServer->setEditText(Env("HOST"));
      tab->edDbPort->setText(Env("PORT"));
      tab->edUID->setText(Env("USER"));
      tab->edPWD->setText(Env("PASSWORD"));
      tab->cbDbName->setEditText(name);
      tab->cbSchema->setEditText("public");
      QElapsedTimer timer;
      std::optional<TAnswering> answering(std::in_place, &form);
      timer.start();
      form.BtnConnectClick();
      const double connect = timer.nsecsElapsed() / 1e9;
      const QString connectAnswers = answering->Stop();
      // The part of the connect that is the window's own: the tree built again.
      timer.restart();
      form.BrowseData();
      const double tree = timer.nsecsElapsed() / 1e9;
      const int objects = state.ProjectModel.DatabaseCount() > 0 ? state.Project.Database().Tables().Count() : 0;
      const QString keep = qEnvironmentVariable("CORVANE_BENCH_KEEP");
      const auto Keep = [&](const char* AName) {
        if (!keep.isEmpty() && !state.Model().Save(keep + "/" + AName))
          std::printf("  cannot save %s: %s\n", AName, qPrintable(state.Model().LastError()));
      };
      Keep("connect.vnx");
      if (!dialogs.MessageTexts().isEmpty()) std::printf("  said: %s\n", qPrintable(dialogs.MessageTexts().join(" | ")));

      QStringList changes;
      for (int i = 0; i < kChanges; ++i)
        changes << (i % 2 ? QStringLiteral("ALTER TABLE t%1 DROP COLUMN c3").arg(i * (kTables / kChanges))
                          : QStringLiteral("ALTER TABLE t%1 ADD COLUMN extra text").arg(i * (kTables / kChanges)));
      Run(name, changes);
      dialogs.Clear();
      dialogs.AnswerMessage(mrYes);  // merge
      dialogs.AnswerMessage(mrNo);   // no report
      answering.emplace(&form);
      timer.restart();
      form.dxBarBtnSyncClick();
      const double sync = timer.nsecsElapsed() / 1e9;
      const QString syncAnswers = answering->Stop();
      Keep("sync.vnx");
      int fields = 0;
      const double read = BareRead(name, &fields);
      std::printf("tab connect: %.3f s (%d objects)   tab sync: %.3f s   bare read: %.3f s (%d fields)\n", connect,
                  objects, sync, read, fields);
      std::printf("ratio connect/read: %.2f   sync/read: %.2f   (goal <= 1.5)\n", read > 0 ? connect / read : 0.0,
                  read > 0 ? sync / read : 0.0);
      std::printf("of the tab connect, the tree: %.3f s\n", tree);
      std::printf("window during the connect: %s\n", qPrintable(connectAnswers));
      std::printf("window during the sync: %s\n", qPrintable(syncAnswers));
    }
  }
  Run(Env("DATABASE"), {"DROP DATABASE " + name + " WITH (FORCE)"}, false);
  return 0;
}
