// The generation run end to end on the real component, with a small real node generator of
// the tests' own in a base folder of the test, real node and the real dotnet command line.
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTimer>
#include <QtTest/QTest>
#include <csignal>

#include "program/panels/generate/tgeneratetab.h"
#include "generationfixture.h"
#include "libs/platform/process/processroutines.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/tqzmessageboxdlg.h"

using GenerationRunTest = TGenerationFixture;

namespace {

// The major version of the installed SDK, the target framework of a project it builds.
QString DotNetMajor() {
  const QString version = DotNetSdkVersion(RunConsoleCommand("dotnet", {"--info"}, QDir::rootPath(), 120000));
  // The part before the first dot, so "8.0.101" gives "8"; the project texts below put it between
  // "net" and ".0" to get "net8.0".
  return version.section('.', 0, 0);
}

// A port nobody listens on now.
int FreePort() {
  // No port is given to listen(), so the system picks one. The probe closes when the function
  // returns, which frees the number again without reserving it; the caller gets a number that was
  // free a moment ago.
  QTcpServer probe;
  // EXPECT and not ASSERT, since ASSERT returns without a value and this function must return an
  // int.
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
  return probe.serverPort();
}

// The body of a GET ("" when it failed).
QString HttpGet(const QString& AUrl) {
  QNetworkAccessManager net;
  QNetworkReply* reply = net.get(QNetworkRequest(QUrl(AUrl)));
  // The request is asynchronous, so a local event loop waits for it. finished also comes after an
  // error, so a refused connection ends the wait at once and gives "".
  QEventLoop wait;
  QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
  // Ends the wait after 30 seconds, so that a site which accepts the connection but does not
  // answer cannot hang the test.
  QTimer::singleShot(30000, &wait, &QEventLoop::quit);
  wait.exec();
  const QString body = reply->error() == QNetworkReply::NoError ? QString::fromUtf8(reply->readAll()) : QString();
  reply->deleteLater();
  return body;
}

// Runs statements on the PostgreSQL test database; the first error, or "".
QString RunPg(const testsupport::ServerFacts& AFacts, const QStringList& AStatements) {
  return testsupport::RunStatements(AFacts, "QPSQL", AFacts.database, AStatements);
}

}  // namespace

TEST_F(GenerationRunTest, GeneratesWithTheGeneratorAndClosesTheConsoleWithoutErrors) {
  Job = QJsonObject{{"files", QJsonArray{"Pages/Index.cshtml", "wwwroot/css/site.css", "Shop.csproj"}}};
  auto run = MakeRun();
  Run(*run);

  EXPECT_EQ(Dialogs->Prompts().size(), 0) << Dialogs->MessageTexts().join("|").toStdString();
  for (const char* name : {"Pages/Index.cshtml", "wwwroot/css/site.css", "Shop.csproj"})
    EXPECT_EQ(ReadText(Site + name), QString("generated ") + name + "\n");
  // The log holds the full path of each generated file, one to a line, in the order of the job.
  EXPECT_EQ(ReadText(Site + "Corvane.log"),
            Site + "Pages/Index.cshtml\n" + Site + "wwwroot/css/site.css\n" + Site + "Shop.csproj\n");
  // The whole console is compared, so a line added, dropped or moved anywhere in a successful run
  // breaks this test. A generated file is listed with a leading space.
  const QStringList expected{"Starting generation...", "Generating Shop with 1 argument(s)", " Pages/Index.cshtml",
                             " wwwroot/css/site.css", " Shop.csproj", "done", "Generation completed successfully."};
  EXPECT_EQ(ShownTexts(), expected);
  EXPECT_EQ(ColourOf("Generation completed successfully."), kGreen);
  EXPECT_EQ(ColourOf(" Pages/Index.cshtml"), kBlack);
  EXPECT_EQ(Percent, 100);
  EXPECT_EQ(run->ProgressForm(), nullptr) << "a run without errors closes its console";
  // The run takes the folder and the template from the inputs over into the project.
  EXPECT_EQ(State->Project.ProjectFolder(), Site);
  EXPECT_EQ(State->Project.TemplateFile(), Template);
  EXPECT_EQ(State->ProjectModel.GetSetting("UseCsProj").toString().toLower(), "true");
  EXPECT_FALSE(State->ProjectModel.GetSetting("DotNetCliVersion").toString().isEmpty());
  // The tidy step kept the project file, since the project names none to keep: no csproj goes.
  EXPECT_TRUE(QFile::exists(Site + "Shop.csproj"));
  // With no node options set, the generator's own script is the first argument and the generation
  // script the second.
  EXPECT_EQ(run->ExecuteCommand.Arguments,
            QStringList({Base + "node/node_modules/corvane/corvane.js", Home() + "/script.json"}));
}

// With project versioning on, the run saves the project file first, without "GenAll", and
// puts "GenAll" back; a save that fails is an error line and also puts it back. Off, nothing
// is saved.
TEST_F(GenerationRunTest, ProjectVersioningSavesTheProjectFirstAndKeepsGenAll) {
  Job = QJsonObject{{"files", QJsonArray{"Pages/Index.cshtml"}}};
  QDir().mkpath(Home() + "/p");
  // A plain file stands where the third case needs a folder, so nothing can be created below it.
  // This fails for every user, also for one whom access rights would not stop.
  WriteText(Home() + "/blocked", "a file where the project's folder would be");
  struct TCase {
    const char* Name;
    bool Versioning;
    QString File;
    bool Saved;
    QString Error;  // the console's first error line ("" for none)
  };
  const TCase cases[] = {
      {"off", false, Home() + "/p/off.vnx", false, ""},
      {"on", true, Home() + "/p/on.vnx", true, ""},
      {"on, the save fails", true, Home() + "/blocked/shop.vnx", false, "Error: Cannot save " + Home() + "/blocked/shop.vnx: "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one State, so each sets the file name and both settings itself and takes
    // nothing over from the case before.
    State->SetProjectFileName(c.File);
    State->ProjectModel.SetSetting("UseProjectVersioning", c.Versioning);
    // On before each run, so that both its absence from the saved file and its return afterwards
    // can be seen.
    State->ProjectModel.SetSetting("GenAll", true);
    Dialogs->Clear();
    auto run = MakeRun();
    Run(*run);
    EXPECT_EQ(QFileInfo::exists(c.File), c.Saved);
    if (c.Saved) {
      const QString saved = ReadText(c.File);
      // Shows that the settings did reach the file; without this, an empty file would pass the
      // next check too.
      EXPECT_TRUE(saved.contains("UseProjectVersioning")) << saved.left(400).toStdString();
      // Looks for a true value after the name on the same line and before the next tag:
      // "GenAll>True" matches, while the True of a following element does not, because the pattern
      // stops at "<".
      EXPECT_FALSE(saved.contains(QRegularExpression("GenAll[^<\n]*(True|true|1)"))) << "saved without GenAll";
    }
    // Checked in each case, so the failed save has to put the setting back as well.
    EXPECT_EQ(State->ProjectModel.GetSetting("GenAll").toString().toLower(), "true");
    QString error;
    // Keeps just the first red line; later ones are often only consequences of it.
    for (const auto& line : Shown)
      if (line.second == kRed && error.isEmpty()) error = line.first;
    // Only the start is compared, because the system's reason follows the colon and its wording
    // can differ.
    EXPECT_TRUE(c.Error.isEmpty() ? error.isEmpty() : error.startsWith(c.Error)) << error.toStdString();
    EXPECT_EQ(ShownTexts().contains("Generation completed successfully."), c.Error.isEmpty());
  }
}

// With automatic synchronisation the run first reads the statement of each view it generates
// that has none; a view that cannot be read is left as it is and the run goes on.
TEST_F(GenerationRunTest, AutoSyncReadsTheStatementsOfTheGeneratedViewsThatHaveNone) {
  Job = QJsonObject{{"files", QJsonArray{"Pages/Index.cshtml"}}};
  // Asked says whether the run should request the statement, After what the view holds when the
  // run is over. Fails makes the reader throw.
  struct TCase {
    const char* Name;
    bool AutoSync, Generate;
    QString Before;
    bool Fails;
    bool Asked;
    QString After;
  };
  // The second row has all three conditions for a read: synchronisation on, the view generated, no
  // statement yet. The first, third and fourth rows each break exactly one of them, and the last
  // keeps them but lets the read fail.
  const TCase cases[] = {
      {"off", false, true, "", false, false, ""},
      {"on", true, true, "", false, true, "SELECT id, name, notes FROM people"},
      {"on, the view has a statement", true, true, "SELECT 1", false, false, "SELECT 1"},
      {"on, the view is not generated", true, false, "", false, false, ""},
      {"on, the view cannot be read", true, true, "", true, true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    State->Project.SetAutoSync(c.AutoSync);
    TZKTable view = State->Project.Database().Tables().Item("customers");
    view.SetGenerate(c.Generate);
    view.SetViewStatement(c.Before);
    // Another table is made current, so that a run which selects "customers" for its work and does
    // not go back is caught by the check of the current table below.
    State->Project.Database().Tables().SetCurrent("orders");
    QStringList asked;
    auto run = MakeRun();
    // Takes the place of the database read: it notes the name asked for, then either throws or
    // answers with a fixed statement.
    run->ReadViewStatement = [&](const QString& AName) -> QString {
      asked << AName;
      if (c.Fails) throw ECorvaneError("the connection failed");
      return "SELECT id, name, notes FROM people";
    };
    Run(*run);
    // The list also shows that the view is asked for once, and that no other table is asked for.
    EXPECT_EQ(asked, c.Asked ? QStringList{"customers"} : QStringList());
    EXPECT_EQ(State->Project.Database().Tables().Item("customers").ViewStatement(), c.After);
    EXPECT_EQ(State->Project.Database().Tables().CurrentTableName(), "orders");
    // Expected in the throwing case too: one unreadable view does not make the run a failure.
    EXPECT_TRUE(ShownTexts().contains("Generation completed successfully."));
  }
}

TEST_F(GenerationRunTest, AFailingGeneratorLeavesTheConsoleOpenWithItsErrors) {
  Job = QJsonObject{{"files", QJsonArray{"a.txt"}}, {"fail", "the template has no Pages folder"}};
  // With a project name set, the tidy step has a file to keep and may remove other csproj files.
  // In the first test no name was set, and there none was removed.
  State->Project.SetCsprojName("Shop");
  WriteText(Site + "Old.csproj", "x");
  auto run = MakeRun();
  Run(*run);

  // ASSERT, because the form is used through its pointer from here on.
  ASSERT_NE(run->ProgressForm(), nullptr);
  TProgressForm* form = run->ProgressForm();
  EXPECT_EQ(form->windowTitle(), "Generating Scripts...");
  EXPECT_TRUE(form->HasError);
  EXPECT_EQ(ColourOf("Error: the template has no Pages folder"), kRed);
  // A failing generator gives two red lines: its own message, and the exit code with which node
  // ended.
  EXPECT_EQ(ColourOf("Error: node ended with exit code 3."), kRed);
  const QString warning = "Generation completed, please scroll up (if necessary) to check error(s) highlighted in red.";
  EXPECT_EQ(ColourOf(warning), kOlive);
  EXPECT_FALSE(ShownTexts().contains("Generation completed successfully."));
  // The same button serves as Cancel during the run and as Close once the run is over.
  EXPECT_EQ(form->CancelButton()->text(), "Close");
  EXPECT_TRUE(form->CancelButton()->isEnabled());
  // The tidy step ran: another project's csproj is gone.
  EXPECT_FALSE(QFile::exists(Site + "Old.csproj"));
  // Close closes it and sets the component's abort flag.
  form->btnCancelClick();
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(State->ProjectModel.Aborted());
}

TEST_F(GenerationRunTest, CancelEndsAHungGeneratorAndTheRunEndsSilently) {
  // The generator would wait 60 seconds; the limit of 15 seconds below can be kept only if Cancel
  // really ends it.
  Job = QJsonObject{{"files", QJsonArray{"a.txt"}}, {"delayMs", 60000}};
  auto run = MakeRun();
  // Run() comes back only when the run is over, so the click has to come from a timer that fires
  // while the run is waiting.
  QTimer click;
  click.setInterval(50);
  QObject::connect(&click, &QTimer::timeout, [&] {
    TProgressForm* form = run->ProgressForm();
    // A run opens with two lines of its own before the generator's first output, as the first test
    // shows. Waiting for three lines makes the click hit a generator that is already working.
    if (form && form->Lines().size() >= 3 && form->CancelButton()->isEnabled()) {
      // Stopped before the click, so that the timer does not press the button a second time when
      // it has become Close.
      click.stop();
      form->CancelButton()->click();
    }
  });
  click.start();
  QElapsedTimer clock;
  clock.start();
  Run(*run);
  EXPECT_LT(clock.elapsed(), 15000);
  ASSERT_NE(run->ProgressForm(), nullptr);
  EXPECT_EQ(ColourOf("Error: Generation aborted by user."), kRed);
  // "done" closes the generator's output in a successful run; its absence shows that the generator
  // was cut off.
  EXPECT_FALSE(ShownTexts().contains("done"));
  EXPECT_FALSE(ShownTexts().contains("Generation completed successfully."));
  EXPECT_TRUE(State->ProjectModel.Aborted());
  EXPECT_EQ(Dialogs->Prompts().size(), 0);
  EXPECT_EQ(run->ProgressForm()->CancelButton()->text(), "Close");
}

TEST_F(GenerationRunTest, ASecondRunClearsOnlyWhatTheFirstWrote) {
  Job = QJsonObject{{"files", QJsonArray{"a.txt", "b/c.txt"}}};
  auto run = MakeRun();
  Run(*run);
  ASSERT_TRUE(QFile::exists(Site + "b/c.txt"));
  // None of these three files comes from the generator. The user's own file must stay, but the
  // ckeditor folder and the assets file are cleared although the first run did not write them.
  WriteText(Site + "mine.txt", "the user's");
  WriteText(Site + "wwwroot/ckeditor/config.js", "x");
  WriteText(Site + "obj/project.assets.json", "{}");

  // "b/c.txt" is left out of the second job, so if it is still there afterwards it was not
  // cleared. "a.txt" is in both jobs and is simply written again.
  Job = QJsonObject{{"files", QJsonArray{"a.txt"}}};
  Inputs.ClearFolder = true;
  Run(*run);
  EXPECT_TRUE(QFile::exists(Site + "a.txt"));
  EXPECT_FALSE(QFile::exists(Site + "b/c.txt"));
  EXPECT_EQ(ReadText(Site + "mine.txt"), "the user's");
  EXPECT_FALSE(QDir(Site + "wwwroot/ckeditor").exists());
  EXPECT_FALSE(QFile::exists(Site + "obj/project.assets.json"));

  // With the box hidden nothing is cleared.
  WriteText(Site + "b/c.txt", "again");
  // This run puts "b/c.txt" into the log again, which makes it a file that the next run would
  // clear if the box were visible.
  Job = QJsonObject{{"files", QJsonArray{"b/c.txt"}}};
  Run(*run);
  // ClearFolder itself stays true; the hidden box alone has to prevent the clearing.
  Inputs.ClearFolderVisible = false;
  // The empty job writes nothing, so the file found at the end is the one from the run before.
  Job = QJsonObject{{"files", QJsonArray{}}};
  Run(*run);
  EXPECT_TRUE(QFile::exists(Site + "b/c.txt"));
}

TEST_F(GenerationRunTest, NodeOptionsAndSplitOutputReachTheConsole) {
  // Both settings should reach node as options of its own; the job's "argv" entry makes the
  // generator print them so that they can be checked in the console.
  State->ProjectModel.SetSetting("NodeMaxOldSpaceSize", "4096");
  State->ProjectModel.SetSetting("NodeGarbageCollection", "True");
  // A progress line overwritten with CR, a character split between two writes, CR LF ends
  // and a last line without a break.
  const QByteArray first = "\x1b[32m10%\x1b[0m\r\x1b[32m55%\x1b[0m\r caf\xc3";
  // Begins with A9, the missing half of "é". Decoding each part by itself would spoil the
  // character, so the reader has to carry the open byte over to the next part.
  const QByteArray second = "\xa9 \x1b[1;31mok\r\nWARNING: low disk\r\ntail";
  // The parts go as base64, because a JSON string cannot hold half of a UTF-8 character.
  Job = QJsonObject{{"argv", true},
                    {"rawParts", QJsonArray{QString::fromLatin1(first.toBase64()), QString::fromLatin1(second.toBase64())}}};
  auto run = MakeRun();
  Run(*run);
  const QStringList texts = ShownTexts();
  EXPECT_TRUE(texts.contains(R"(argv: ["--max_old_space_size=4096","--expose-gc"])")) << texts.join('|').toStdString();
  // The character is whole again and the CR before the LF is gone. The colour sequence inside this
  // line stays in its text.
  EXPECT_TRUE(texts.contains(QString::fromUtf8(" caf\xc3\xa9 \x1b[1;31mok"))) << texts.join('|').toStdString();
  EXPECT_EQ(ColourOf("WARNING: low disk"), kOlive);
  // "tail" has no line break, so the "done" that follows may join it or arrive as a line of its
  // own, depending on how the output is cut; both are right.
  EXPECT_TRUE(texts.contains("taildone") || texts.contains("tail")) << texts.join('|').toStdString();
  EXPECT_FALSE(texts.join('\n').contains('\r'));
  // The later of the two values, 10 and then 55, is the one that counts.
  EXPECT_EQ(Percent, 55);
}

TEST_F(GenerationRunTest, ChecksEndTheRunWithTheirMessage) {
  struct TCase {
    const char* Name;
    std::function<void()> Arrange;
    QString Message;
    // True for the checks that run before the project folder is made; such a row also requires
    // that the folder does not exist afterwards.
    bool BeforeFolder = true;
  };
  // The two .NET rows have to stay last. Their checks come after the folder's, and a folder they
  // leave behind would break the "creates none" check of any row after them.
  const QList<TCase> cases = {
      {"template empty", [&] { Inputs.TemplateText.clear(); }, "Please specify template file."},
      {"template missing", [&] { Inputs.TemplateText = Home() + "/none.zip"; }, Home() + "/none.zip does not exist."},
      {"folder blank", [&] { Inputs.FolderText = "   "; }, "Please specify project folder."},
      {"hard-coded admin", [&] { State->Project.SetSecurityType("Hard Code"); },
       "Administrator login name and password cannot be blank."},
      {"user table",
       [&] {
         // A table alone is not enough: no login name field and no password field are set here, so
         // the message about all three appears.
         State->Project.SetSecurityType("Use Table");
         State->Project.SetSecurityTable("orders");
       },
       "To enable security, all of the following properties must be provided:\r\nUser Table, Login Name Field and "
       "Password Field."},
      {"user levels not defined",
       [&] {
         State->Project.Database().SetUserLevelField("name");
         State->Project.Database().SetDefaultUserLevels("");
       },
       "You have selected an User Level Field but no user levels have been defined."},
      {"database file gone", [&] { State->Project.Database().SetDbPhyPath(Home() + "/gone/shop.db"); },
       "The database file " + Home() + "/gone/shop.db does not exist."},
      {"database file gone beside the project",
       [&] {
         // A relative database path is resolved from the folder of the project file:
         // "data/shop.db" beside "p/shop.vnx" becomes "p/data/shop.db".
         State->SetProjectFileName(Home() + "/p/shop.vnx");
         State->Project.Database().SetDbPhyPath("data/shop.db");
       },
       "The database file " + Home() + "/p/data/shop.db does not exist."},
      {"old .NET", [&] {}, ".NET Command Line Tools (2.1.0) is not supported. Please install v2.1.1 or newer.", false},
      {"runtime only", [&] {}, ".NET Command Line Tools not found. Please install first.\r\nHost:\n  Version: 8.0.1\n",
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Back to valid inputs and neutral project values, so that Arrange breaks one thing and the
    // message can only come from that. A new row that changes another value must have it reset
    // here too.
    Inputs = TGenerateInputs{};
    Inputs.TemplateText = Template;
    Inputs.FolderText = Site;
    State->Project.SetSecurityType("");
    State->Project.Database().SetDbPhyPath("");
    State->Project.Database().SetUserLevelField("");
    c.Arrange();
    auto run = MakeRun();
    bool scriptAsked = false;
    // The script is wanted only after the checks have passed; if it is not asked for, the run
    // ended at the check.
    run->GenerationScript = [&](const TAppState&) {
      scriptAsked = true;
      return QString();
    };
    // The .NET rows are arranged here and not in Arrange, because the run object does not exist
    // yet when Arrange is called. Version 2.1.0 is just below the 2.1.1 that is required.
    if (QString(c.Name) == "old .NET") run->DotNetInfo = [] { return QString(".NET SDK:\n Version:   2.1.0\n"); };
    // This output has a version, but under "Host:" and not under an SDK heading. It must not be
    // taken for the SDK's version, and the message repeats the whole output.
    if (QString(c.Name) == "runtime only") run->DotNetInfo = [] { return QString("Host:\n  Version: 8.0.1\n"); };
    Dialogs->Clear();
    Dialogs->AnswerMessage(mrOK);
    run->Execute(Inputs);
    // Compares the complete list, so a second message from a later check would fail the test as
    // well.
    EXPECT_EQ(Dialogs->MessageTexts(), QStringList{c.Message});
    EXPECT_EQ(run->ProgressForm(), nullptr);
    EXPECT_FALSE(scriptAsked);
    if (c.BeforeFolder) {
      EXPECT_FALSE(QDir(Site).exists()) << "a check before the folder's creates none";
    }
  }
  // The last row ended at the .NET check, so the setting is off here, whereas a successful run
  // turns it on.
  EXPECT_EQ(State->ProjectModel.GetSetting("UseCsProj").toString().toLower(), "false");
}

TEST_F(GenerationRunTest, TheGenerateDialogComesOnlyFromTheButtonAndCanStopTheRun) {
  Job = QJsonObject{{"files", QJsonArray{"a.txt"}}};
  auto run = MakeRun();
  int shown = 0;
  // Captured by reference, so changing it below changes what the same handler answers in the next
  // run.
  bool answer = false;
  run->ShowGenerateDialog = [&] {
    ++shown;
    return answer;
  };
  Inputs.FromButton = true;
  Run(*run);
  EXPECT_EQ(shown, 1);
  // A refused dialog ends the run before the generator starts and before a console is opened.
  EXPECT_FALSE(QFile::exists(Site + "a.txt"));
  EXPECT_EQ(run->ProgressForm(), nullptr);

  answer = true;
  Run(*run);
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(QFile::exists(Site + "a.txt"));

  Inputs.FromButton = false;
  // Removed so that the file found afterwards must come from the third run, the one without a
  // dialog.
  QFile::remove(Site + "a.txt");
  Run(*run);
  // Still 2: a run that does not come from the button generates without asking.
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(QFile::exists(Site + "a.txt"));
}

TEST_F(GenerationRunTest, TheStyleBuildRunsAfterTheGeneratorAndItsAbortEndsTheRun) {
  Job = QJsonObject{{"files", QJsonArray{"a.txt"}}};
  auto run = MakeRun();
  bool generated = false;
  run->StyleBuild = [&](TGenerationRun& ARun) {
    // Noted inside the step, while it runs; a check after the run would not show which of the two
    // came first.
    generated = QFile::exists(Site + "a.txt");
    ARun.AddLine("styles built", ftNormal);
    // The user cancels between the style steps.
    ARun.ProgressForm()->btnCancelClick();
  };
  Run(*run);
  EXPECT_TRUE(generated);
  // The step itself returns normally after the cancel. The run notices the abort afterwards, and
  // the line about it directly follows the step's last one.
  EXPECT_EQ(ShownTexts().mid(ShownTexts().size() - 2), QStringList({"styles built", "Error: Generation aborted by user."}));
  EXPECT_EQ(Dialogs->Prompts().size(), 0) << "an abort is silent";
}

TEST_F(GenerationRunTest, AMissingScriptIsAnErrorLine) {
  auto run = MakeRun();
  // An empty path means that no script was made. Below, a path is given but its file does not
  // exist, which has a message of its own.
  run->GenerationScript = [](const TAppState&) { return QString(); };
  Run(*run);
  EXPECT_EQ(ColourOf("Error: Failed to create generation script."), kRed);
  run->GenerationScript = [this](const TAppState&) { return Home() + "/gone.json"; };
  // The same run object is used again, so a run that ended with an error must not stop the next
  // one from starting.
  Run(*run);
  EXPECT_EQ(ColourOf("Error: " + Home() + "/gone.json not found."), kRed);
  EXPECT_EQ(Dialogs->Prompts().size(), 0);
}

TEST_F(GenerationRunTest, PublishRunsTheBuildScriptWithTheRealDotnet) {
  // The stand-in writes no project, so the real build fails: its error is red, the publish
  // reports its failure, and the values of the publish line stand quoted in the script.
  Job = QJsonObject{{"files", QJsonArray{"a.txt"}}};
  // A space, a quote, a dollar sign and a closing slash in one value: each would change the
  // command if it stood in the script unquoted or untrimmed.
  State->ProjectModel.SetSetting("PublishOutput", "out dir/it's $HOME/");
  State->ProjectModel.SetSetting("PublishConfiguration", "Release");
  Inputs.Publish = true;
  auto run = MakeRun();
  Run(*run);
  // The closing slash is dropped. The quote in "it's" is written by ending the quoted text, adding
  // an escaped quote and opening it again; $HOME stays plain text, because the shell expands
  // nothing between single quotes.
  EXPECT_EQ(ReadText(Site + "build.sh"),
            "set -e\ndotnet --info\ndotnet build\ndotnet publish -o 'out dir/it'\\''s $HOME' -c Release\n");
  EXPECT_EQ(run->ExecuteCommand.Program, "/bin/sh");
  EXPECT_EQ(ColourOf("The project will now be built and published."), kBlack);
  bool buildError = false;
  for (const auto& line : Shown) buildError |= line.first.contains("MSBUILD : error") && line.second == kRed;
  EXPECT_TRUE(buildError) << ShownTexts().join('|').toStdString();
  EXPECT_EQ(ColourOf("Error: Failed to publish project."), kRed);
  // "set -e" ends the script at the failed build, so the publish command is not reached and makes
  // no folder.
  EXPECT_FALSE(QDir(Site + "out dir").exists());

  // A value with a line break is refused before anything runs. (The certificate question
  // comes first, and No keeps the user's certificate store as it is.)
  State->ProjectModel.SetSetting("PublishRuntime", "linux-x64\nrm -rf ~");
  State->ProjectModel.SetSetting("UseHttpsRedirection", "True");
  // The script of the first publish is removed, so the check below shows that the refused run
  // wrote none.
  QFile::remove(Site + "build.sh");
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrNo);
  // This error leaves Execute as an exception instead of becoming a console line, so the test
  // calls Execute directly.
  EXPECT_THROW(run->Execute(Inputs), ECorvaneError);
  EXPECT_FALSE(QFile::exists(Site + "build.sh"));
  ASSERT_EQ(Dialogs->Prompts().size(), 1);
  EXPECT_EQ(Dialogs->Prompts().first().Text,
            "The project redirects to HTTPS. Trust the .NET development certificate now?\r\nThis adds it to your "
            "certificate store.");
  EXPECT_EQ(Dialogs->Prompts().first().Type, mtConfirmation);
  ASSERT_NE(run->ProgressForm(), nullptr);
  EXPECT_EQ(run->ProgressForm()->CancelButton()->text(), "Close") << "the end step ran before the error left";
}

TEST_F(GenerationRunTest, ThePublishFolderIsClearedAfterTheUserSaysOk) {
  Job = QJsonObject{{"files", QJsonArray{"a.txt"}}};
  Inputs.Publish = true;
  // No publish folder is set, so the project's own "bin" is used, and this file makes it not
  // empty.
  WriteText(Site + "bin/output/old.dll", "x");
  auto run = MakeRun();
  Dialogs->AnswerMessage(mrCancel);
  Run(*run);
  ASSERT_EQ(Dialogs->MessageTexts().size(), 1);
  EXPECT_EQ(Dialogs->MessageTexts().first(), "Output folder " + Site + "bin is not empty, it will be cleared first. " +
                                                 "If the web application is running, stop it first and then click OK "
                                                 "to continue.");
  EXPECT_TRUE(QFile::exists(Site + "bin/output/old.dll"));
  EXPECT_FALSE(QFile::exists(Site + "build.sh")) << "Cancel ends the run before the build";

  // OK: the old output goes, then the build runs.
  Dialogs->Clear();
  Dialogs->AnswerMessage(mrOK);
  Run(*run);
  EXPECT_EQ(Dialogs->MessageTexts().size(), 1);
  // The folder stays away, because the job writes no project and the build therefore has nothing
  // to put there.
  EXPECT_FALSE(QDir(Site + "bin/output").exists());
  EXPECT_TRUE(QFile::exists(Site + "build.sh"));

  // A publish folder outside the project folder is never deleted.
  const QString outside = Home() + "/elsewhere";
  WriteText(outside + "/approot/keep.txt", "x");
  State->ProjectModel.SetSetting("PublishOutputFolder", outside);
  Dialogs->Clear();
  // No answer is prepared, since no question may come: for a folder outside the project the run
  // neither asks nor clears.
  Run(*run);
  EXPECT_TRUE(Dialogs->MessageTexts().isEmpty());
  EXPECT_TRUE(QFile::exists(outside + "/approot/keep.txt"));
}


TEST_F(GenerationRunTest, TheGenerateButtonRunsTheDialogAndTheGeneratorFromTheTab) {
  TGenerateTab tab(*State, nullptr);
  Prepare(tab.Run());
  State->SetProjectName("Shop");
  tab.TabGenerateShow();
  tab.TemplateFileOpenEdit->setText(Template);
  tab.BrowEditDestFolder->setText(Site);
  Job = QJsonObject{{"files", QJsonArray{"Index.cshtml"}}};
  QString dialogClass;
  // The handler runs while the dialog would be open, the only time at which the disabled button
  // can be seen. Accepted lets the run go on to the generator.
  Dialogs->AnswerDialog([&](QDialog& ADlg) {
    dialogClass = ADlg.metaObject()->className();
    EXPECT_FALSE(tab.BtnGenerate->isEnabled()) << "the button is off while the dialog is open";
    return int(QDialog::Accepted);
  });
  // The click returns only after the dialog and the whole run, so the results can be checked right
  // below.
  Watch(tab.Run(), [&] { tab.BtnGenerate->click(); });
  EXPECT_EQ(dialogClass, "TfrmGenerate");
  EXPECT_TRUE(QFile::exists(Site + "Index.cshtml"));
  EXPECT_EQ(ColourOf("Generation completed successfully."), kGreen);
  EXPECT_TRUE(tab.BtnGenerate->isEnabled());
  EXPECT_EQ(Dialogs->Unanswered(), 0);
}

TEST_F(GenerationRunTest, TheShortcutsShowWhyTheFolderCouldNotBeCleared) {
  // A log the run cannot read: the folder is not cleared and the run does not start.
  TGenerateTab tab(*State, nullptr);
  Prepare(tab.Run());
  State->SetProjectName("Shop");
  tab.TabGenerateShow();
  tab.TemplateFileOpenEdit->setText(Template);
  tab.BrowEditDestFolder->setText(Site);
  // click() and not setChecked(), because only click() also emits clicked, as a user's click does.
  if (!tab.chkClearFolder->isChecked()) tab.chkClearFolder->click();
  // A folder with the log's name: it exists but cannot be read as a file.
  ASSERT_TRUE(QDir().mkpath(Site + "Corvane.log"));
  // Both shortcuts must behave alike, so the same checks run for each through a pointer to the
  // method.
  for (auto generate : {&TGenerateTab::GenerateAll, &TGenerateTab::GenerateLast}) {
    // The messages add up over the loop; the count taken before the call separates the ones this
    // shortcut caused.
    const qsizetype before = Dialogs->MessageTexts().size();
    (tab.*generate)();
    const QStringList shown = Dialogs->MessageTexts().mid(before);
    ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_EQ(shown.first(), "Cannot read " + Site + "Corvane.log.");
  }
}

TEST_F(GenerationRunTest, TheSiteGetsThePasswordIsReplacedByTheNextRunAndAPortInUseIsReported) {
  // The generator writes a small ASP.NET Core site reading a PostgreSQL table of the test
  // server; the run builds it with the real dotnet, starts it and hands its address over.
  const auto facts = testsupport::PostgreSQL();
  REQUIRE_SERVER(facts, "PostgreSQL");
  // The process id in the name keeps test programs that run at the same time on one server out of
  // each other's table.
  const QString table = QString("siterun_%1").arg(QCoreApplication::applicationPid());
  ASSERT_EQ(RunPg(facts, {"DROP TABLE IF EXISTS " + table, "CREATE TABLE " + table + " (name text)",
                          "INSERT INTO " + table + " VALUES ('Spanner')"}),
            "");
  // Drops the table also when an ASSERT further down leaves the test early.
  const auto drop = qScopeGuard([&] { RunPg(facts, {"DROP TABLE IF EXISTS " + table}); });
  const int port = FreePort();
  const QString url = QString("http://127.0.0.1:%1").arg(port);
  // The password only in the environment variable the script names, never in the site's files.
  State->Project.Database().SetDbPWD(facts.password);
  Database = QJsonObject{{"PasswordVariable", "SHOP_DB_PASSWORD"}};
  // Builds the job for a whole web project. "/" answers with AHome, which tells later which build
  // is serving, and "/data" reads the table with the password from the environment.
  const auto site = [&](const QString& AHome) {
    return QJsonObject{
        {"contents",
         QJsonObject{
             {"Shop.csproj", "<Project Sdk=\"Microsoft.NET.Sdk.Web\"><PropertyGroup><TargetFramework>net" + DotNetMajor() +
                                 ".0</TargetFramework><ImplicitUsings>enable</ImplicitUsings></PropertyGroup><ItemGroup>"
                                 "<PackageReference Include=\"Npgsql\" Version=\"10.0.3\" /></ItemGroup></Project>\n"},
             {"Program.cs",
              QString("var app = WebApplication.CreateBuilder(args).Build();\n"
                      "app.MapGet(\"/\", () => \"%1\");\n"
                      "app.MapGet(\"/data\", async () => {\n"
                      "  var b = new Npgsql.NpgsqlConnectionStringBuilder(\"Host=%2;Port=%3;Database=%4;Username=%5\");\n"
                      "  b.Password = Environment.GetEnvironmentVariable(\"SHOP_DB_PASSWORD\");\n"
                      "  await using var c = new Npgsql.NpgsqlConnection(b.ConnectionString);\n"
                      "  await c.OpenAsync();\n"
                      "  await using var q = new Npgsql.NpgsqlCommand(\"SELECT name FROM %6\", c);\n"
                      "  return (string?)await q.ExecuteScalarAsync();\n"
                      "});\napp.Run();\n")
                  .arg(AHome, facts.host, QString::number(facts.port), facts.database, facts.user, table)},
             {"Properties/launchSettings.json",
              "{\"profiles\":{\"Shop\":{\"commandName\":\"Project\",\"applicationUrl\":\"" + url + "\"}}}\n"}}}};
  };
  State->Project.SetCsprojName("Shop");
  // The same port as in the launch settings: the run uses this setting for the address it reports.
  State->ProjectModel.SetSetting("HttpSysPort", QString::number(port));
  Inputs.Browse = true;
  auto run = MakeRun();
  // 400 polls at 300 ms give the site about 120 seconds to start.
  run->SiteStartPollMs = 300;
  run->SiteStartPolls = 400;
  QStringList opened;
  // Notes the address instead of opening a browser.
  run->OpenAddress = [&](const QString& AAddress) {
    opened << AAddress;
    return true;
  };
  const QString address = QString("http://localhost:%1").arg(port);

  Job = site("Shop home 1");
  Run(*run);
  ASSERT_EQ(run->ProgressForm(), nullptr) << ShownTexts().join('\n').toStdString();
  EXPECT_EQ(ShownTexts().mid(ShownTexts().size() - 2), QStringList({"Starting the site...", "The site runs at " + address + "."}));
  EXPECT_EQ(Percent, 100);
  EXPECT_EQ(opened, QStringList{address});
  const qint64 first = run->SitePid();
  ASSERT_GT(first, 0);
  // "Spanner" can be read only if the started site got the password through its environment, since
  // none of its files contains it.
  EXPECT_EQ(HttpGet(url + "/data"), "Spanner");
  EXPECT_EQ(HttpGet(url + "/"), "Shop home 1");

  QStringList started, stopped;
  QObject::connect(run.get(), &TGenerationRun::SiteStarted, [&](const QString& A) { started << A; });
  // Notes the address at the moment of the signal. It is expected to be empty below, so the run
  // must clear it before it emits SiteStopped. Both signals are connected after the first start,
  // which is therefore not counted.
  QObject::connect(run.get(), &TGenerationRun::SiteStopped, [&] { stopped << run->SiteAddress(); });
  EXPECT_EQ(run->SiteAddress(), address);
  const QString firstOutput = run->SiteOutput();
  // Two output folders take turns, so a new build does not overwrite the files of the site that is
  // running; which one comes first does not matter.
  EXPECT_TRUE(firstOutput == "bin/site1" || firstOutput == "bin/site2") << firstOutput.toStdString();
  EXPECT_TRUE(QFile::exists(Site + firstOutput + "/Shop.dll"));

  // A build that fails leaves the first site serving its pages, and the console says so.
  {
    QJsonObject broken = site("Shop home broken");
    // toObject() gives a copy, so the changed contents have to be put back into the job.
    QJsonObject contents = broken["contents"].toObject();
    contents["Program.cs"] = "var app = WebApplication.CreateBuilder(args).Build(;\n";
    broken["contents"] = contents;
    Job = broken;
  }
  Run(*run);
  ASSERT_NE(run->ProgressForm(), nullptr);
  EXPECT_EQ(ShownTexts().last(), "The previous build still serves at " + address + ".");
  // The same process as before: the old site was not stopped and started again, it simply went on.
  EXPECT_EQ(run->SitePid(), first);
  EXPECT_EQ(HttpGet(url + "/"), "Shop home 1");
  EXPECT_TRUE(stopped.isEmpty());
  EXPECT_EQ(opened, QStringList{address});

  // The next run builds into the other folder while the first site serves, ends that site
  // once the build succeeded and starts the new one. A browser that cannot start is reported
  // with the reason, and the console stays.
  Job = site("Shop home 2");
  run->OpenAddress = [](const QString&) { return false; };
  Run(*run);
  ASSERT_NE(run->ProgressForm(), nullptr);
  // The run words the reason by whether xdg-open is installed, so the expected text is worked out
  // from the machine the test runs on.
  const QString reason = QStandardPaths::findExecutable("xdg-open").isEmpty()
                             ? "xdg-open is not installed (package xdg-utils)"
                             : "the desktop has no browser set up for web addresses";
  EXPECT_EQ(ShownTexts().last(), "Error: The browser could not be started: " + reason + ". Open " + address + " yourself.");
  // Signal 0 sends nothing and only asks whether the process exists; a result other than 0 means
  // that it is gone.
  EXPECT_NE(::kill(pid_t(first), 0), 0) << "the first site still runs";
  ASSERT_GT(run->SitePid(), 0);
  EXPECT_NE(run->SitePid(), first);
  EXPECT_EQ(HttpGet(url + "/"), "Shop home 2");
  EXPECT_EQ(stopped, QStringList{QString()});
  EXPECT_EQ(started, QStringList{address});
  // The new site must run from the other of the two folders, while the first one was still in use
  // during the build.
  EXPECT_NE(run->SiteOutput(), firstOutput);
  EXPECT_FALSE(run->SiteOutput().isEmpty());

  // Another program holds the port: the run says so, the console stays, nothing serves
  // old pages.
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::LocalHost));
  // Only the setting moves to the taken port. The second site still serves on the old one until
  // this run ends it.
  State->ProjectModel.SetSetting("HttpSysPort", QString::number(other.serverPort()));
  Run(*run);
  ASSERT_NE(run->ProgressForm(), nullptr);
  EXPECT_EQ(ShownTexts().last(), QString("Error: Port %1 is already in use by another program; the site was not started. "
                                         "Stop that program or choose another port (\"HttpSysPort\").")
                                     .arg(other.serverPort()));
  // 0 stands for no running site: the second one was ended and no new one took its place.
  EXPECT_EQ(run->SitePid(), 0);
  EXPECT_EQ(HttpGet(url + "/"), "");
  EXPECT_LT(Percent, 100);
  EXPECT_EQ(opened, QStringList{address}) << "the taken port opened an address";
}

TEST_F(GenerationRunTest, AnUploadFieldNeedsAnUploadFolderUntilItsMessageIsSwitchedOff) {
  Job = QJsonObject{{"files", QJsonArray{"a.txt"}}};
  // A field edited as a file is what makes an upload folder necessary.
  State->Project.Database().Table("orders").Fields().Item("customer").SetEditTag("FILE");
  TqzMessageBoxDlg box;
  box.ShowAgainBox = true;
  // State keeps a plain pointer to this local box, so it has to be set back to nullptr before the
  // test returns.
  State->MessageBoxDlg = &box;
  // True means that this message may still be shown; false, further down, is the state after the
  // user has ticked it away.
  State->ShowAgainFlags[48] = true;
  auto run = MakeRun();
  QList<TFocusTarget> focused;
  run->FocusControl = [&](TFocusTarget ATarget) { focused << ATarget; };
  QString shownText;
  Dialogs->AnswerDialog([&](QDialog& ADlg) {
    // The texts of all labels are joined, so the check does not depend on which label carries the
    // message.
    for (QLabel* label : ADlg.findChildren<QLabel*>()) shownText += label->text();
    return int(QDialog::Accepted);
  });
  Run(*run);
  // The user is led to the field to fill in, and the run ends there without generating.
  EXPECT_EQ(focused, QList<TFocusTarget>{TFocusTarget::UploadFolder});
  EXPECT_TRUE(shownText.contains("Upload folder is unspecified. If you use file upload, please specify an upload folder "
                                 "and setup write permission."))
      << shownText.toStdString();
  EXPECT_FALSE(QFile::exists(Site + "a.txt"));

  // "Don't show again" ticked: the run goes on; so it does with an upload folder.
  State->ShowAgainFlags[48] = false;
  Run(*run);
  EXPECT_TRUE(QFile::exists(Site + "a.txt"));
  // The message is allowed again, so this time only the upload path can be the reason that the run
  // goes on.
  State->ShowAgainFlags[48] = true;
  State->Project.SetUploadPath("uploads/");
  QFile::remove(Site + "a.txt");
  Run(*run);
  EXPECT_TRUE(QFile::exists(Site + "a.txt"));
  // Still the one entry of the first run: neither of the two later runs sent the user to the
  // field.
  EXPECT_EQ(focused.size(), 1);
  State->MessageBoxDlg = nullptr;
}

TEST_F(GenerationRunTest, CancelDuringTheBuildEndsTheWholeBuildAndThePublishFails) {
  // The generated project's build runs a long step of its own; Cancel ends the script with
  // everything it started.
  Job = QJsonObject{{"contents", QJsonObject{{"Shop.csproj", "<Project Sdk=\"Microsoft.NET.Sdk\"><PropertyGroup><TargetFramework>net" +
                                                                 DotNetMajor() +
                                                                 ".0</TargetFramework></PropertyGroup>"
                                                                 "<Target Name=\"Slow\" BeforeTargets=\"Build\">"
                                                                 "<Exec Command=\"sleep 90\" /></Target></Project>\n"}}}};
  Inputs.Publish = true;
  auto run = MakeRun();
  QTimer click;
  QObject::connect(&click, &QTimer::timeout, [&] {
    TProgressForm* form = run->ProgressForm();
    // Waits for the second stage: the program is node during the generation and /bin/sh once the
    // build script runs. A click before that would test the cancelling of the generator instead.
    if (!form || run->ExecuteCommand.Program != "/bin/sh" || !form->CancelButton()->isEnabled()) return;
    for (const auto& line : form->Lines())
      if (line.first.contains("Determining projects to restore")) {
        click.stop();
        // The pause after the first restore output gives the build time to start processes of its
        // own. With the button as context object, the click is dropped if the button is destroyed
        // before that.
        QTimer::singleShot(1500, form->CancelButton(), &QPushButton::click);
        return;
      }
  });
  click.start(50);
  QElapsedTimer clock;
  clock.start();
  Run(*run);
  // Less than the 90 seconds of the sleep, so a build that was left to finish its slow step cannot
  // pass.
  EXPECT_LT(clock.elapsed(), 60000) << "the build's own steps went on";
  ASSERT_NE(run->ProgressForm(), nullptr);
  const QStringList texts = ShownTexts();
  ASSERT_GE(texts.size(), 2);
  // A cancelled build gives both lines, the abort first and then the failed publish; a cancelled
  // generator ends without the second one.
  EXPECT_EQ(texts.mid(texts.size() - 2), QStringList({"Error: Generation aborted by user.", "Error: Failed to publish project."}));
  EXPECT_EQ(run->ProgressForm()->CancelButton()->text(), "Close");
}
