/*
 * Gives each test an app state with scripted dialogs in a temporary home, and builds the project
 * files it can open. SetUp registers the component, redirects the environment and clears the
 * settings key before it creates the state. CreateComponent and OpenInComponent then fill that
 * state through the factory SetUp installs. The registration flag is shared by the tests of the
 * process, while TearDown drops the state and dialogs.
 */
#include "support/appfixture.h"

#include <QFile>
#include <QProcess>

#include "libs/platform/registry/tregistry.h"
#include "libs/platform/registry/tsettingsstore.h"

namespace testsupport {

namespace {
// A tool that cannot start, runs past 60 seconds, crashes or exits nonzero counts as failed;
// AError gets only standard error, so it may be empty.
bool RunRegSvr(const QStringList& AArgs, QString* AError) {
  QProcess p;
  p.start(QStringLiteral(CORV_REGSVR), AArgs + QStringList{QStringLiteral(CORVN17_LIBRARY)});
  const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!ok && AError) *AError = QString::fromLocal8Bit(p.readAllStandardError());
  return ok;
}

bool Registered = false;
}  // namespace

// A failed attempt leaves the flag false, so the next call tries again; after a success AError is
// left untouched.
bool RegisterProjectModel(QString* AError) {
  if (!Registered) Registered = RunRegSvr({}, AError);
  return Registered;
}

void UnregisterProjectModel() {
  RunRegSvr({"/u"}, nullptr);
  Registered = false;
}

QByteArray ProjectXml(const QString& AName, const QStringList& ATables, const QString& AAttributes) {
  // AAttributes is markup already and goes in unescaped. One arg call fills both places, so a "%2"
  // inside AName stays as it is.
  QString xml = QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<corvane-project format=\"1\" ProjectName=\"%1\"%2>\n")
                    .arg(AName.toHtmlEscaped(), AAttributes.isEmpty() ? QString() : " " + AAttributes);
  if (!ATables.isEmpty()) {
    xml += " <database Name=\"shop\" DbType=\"SQLITE\" ServerType=\"SQLite\" DbName=\"shop.db\">\n";
    int order = 0;
    for (const QString& table : ATables) {
      // "orders:TABLE=id:3:0:4:pk" gives the head "orders:TABLE", split into name and type; what
      // follows the first '=' is the field list.
      const QString head = table.section('=', 0, 0);
      xml += QString("  <table TableName=\"%1\" TableType=\"%2\" DisplayOrder=\"%3\">\n")
                 .arg(head.section(':', 0, 0), head.section(':', 1, 1), QString::number(++order));
      int fieldOrder = 0;
      // "empty:REPORT=" leaves nothing after the '=', and skipping empty parts then yields a table
      // without fields.
      for (const QString& field : table.section('=', 1).split(',', Qt::SkipEmptyParts)) {
        // Missing parts get defaults: "customer:202:50" becomes type 202, size 50, Flags 4 and no
        // primary key.
        const QStringList f = field.split(':');
        // name:ADO type:size:flags:"pk" or "":the database's type name
        xml += QString("   <field FieldName=\"%1\" FieldType=\"%2\" Size=\"%3\" Flags=\"%4\" DisplayOrder=\"%5\"%6%7/>\n")
                   .arg(f.value(0), f.value(1), f.value(2, "0"), f.value(3, "4"), QString::number(++fieldOrder),
                        f.value(4) == "pk" ? QString(" PrimaryKey=\"True\"") : QString(),
                        f.value(5).isEmpty() ? QString() : " FieldTypeName=\"" + f.value(5) + "\"");
      }
      xml += "  </table>\n";
    }
    xml += " </database>\n";
  }
  xml += "</corvane-project>\n";
  return xml.toUtf8();
}

}  // namespace testsupport

void TAppFixture::SetUp() {
  // Passwords go to a file of the test's own, never to the user's keyring.
  qputenv("CORVANE_SECRET_STORE", "file");
  // Registered once; again after a test that took the registration away.
  QString error;
  // A failure here ends SetUp and GoogleTest skips the test body, but TearDown still runs, with
  // both pointers empty.
  ASSERT_TRUE(testsupport::RegisterProjectModel(&error)) << error.toStdString();
  ASSERT_TRUE(FHome.isValid());
  qputenv("HOME", FHome.path().toUtf8());
  qunsetenv("XDG_DOCUMENTS_DIR");
  qputenv("XDG_CONFIG_HOME", (FHome.path() + "/.config").toUtf8());
  qputenv("XDG_DATA_HOME", (FHome.path() + "/.local/share").toUtf8());
  // The registry outlives a single test, so settings left by an earlier one are removed here.
  TRegistry(HKEY_CURRENT_USER).DeleteKey("\\Software\\Corvane");
  Dialogs = std::make_unique<TScriptedDialogService>();
  State = std::make_unique<TAppState>();
  // Nor does the template update check leave the machine: no service address unless a test
  // names one.
  AppSettings().WriteString("Settings\\General", "UpdateServiceUrl", QString());
  // No network check in tests unless a test asks for one: the component starts with the
  // project setting that switches it off.
  State->CreateProjectModel = [] {
    TZK model = CoTZK::Create();
    model.SetSetting("CheckInternetConnection", "False");
    return model;
  };
}

void TAppFixture::TearDown() {
  // The state goes first, so the dialog service still exists while the state is destroyed.
  State.reset();
  Dialogs.reset();
}

void TAppFixture::CreateComponent() {
  State->ProjectModel = State->CreateProjectModel();
  State->FetchProject();
}

void TAppFixture::OpenInComponent(const QString& AFileName) {
  // A component already in the state is reused for the next file.
  if (!State->ProjectModel) CreateComponent();
  ASSERT_TRUE(State->ProjectModel.Open(AFileName, true)) << State->ProjectModel.LastError().toStdString();
  State->FetchProject();
}

QString TAppFixture::ProjectsFile(const QString& AName, const QByteArray& AContent) {
  const QString folder = FHome.path() + "/Documents/Corvane/Projects";
  QDir().mkpath(folder);
  const QString path = folder + "/" + AName;
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(AContent);
  return path;
}

QString TAppFixture::ShopProject() {
  return ProjectsFile("Shop.vnx", testsupport::ProjectXml("Shop", {"orders:TABLE=id:3:0:4:pk,customer:202:50",
                                                                   "customers:VIEW=id:3,name:202:50,notes:201:0",
                                                                   "empty:REPORT="}));
}
