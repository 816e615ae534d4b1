/*
 * Checks that a project can be generated, plans its output files and writes the generation script.
 * PrepareGeneration and GenerationScript both run CheckGeneration to get the template and output
 * folders, then hand the project to fileplan::PlanAll. PrepareGeneration accepts missing paths and
 * reads absent fields; GenerationScript insists on both paths and reads no fields itself. They
 * share FAborted, which the first clears and the second polls as it reports progress.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>

#include "libs/platform/files/tatomicfile.h"
#include "libs/platform/text/textroutines.h"
#include "libs/platform/winmsg/winmsg.h"
#include "projectmodel/core/tfileplan.h"
#include "projectmodel/core/tgenerationscript.h"
#include "projectmodel/core/tmodel.h"
#include "projectmodel/core/ttemplatecache.h"

namespace {

bool ToGenerate(const TModelTable& ATable) { return ATable.Bool(TblP_Generate) && fileplan::HasPages(ATable); }

// The project folder as the generator gets it: absolute (a relative one from the project
// file's folder), "/" separated, no trailing "/".
QString OutputFolderOf(const QString& AFolder, const QString& AProjectFile) {
  QString F = AFolder.trimmed();
  // Done before the path tests, because outside Windows Qt takes a backslash for an ordinary
  // character of a name.
  F.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (F.isEmpty()) return F;
  // With a project file in /work/shop, the folder "out\web\" ends up as /work/shop/out/web.
  // Without a project file, a relative folder resolves against the current directory.
  if (QDir::isRelativePath(F) && !AProjectFile.isEmpty()) F = QFileInfo(AProjectFile).absoluteDir().absoluteFilePath(F);
  return QDir::cleanPath(QDir(F).absolutePath());
}

// Empty when files can be made in the folder, else why not.
QString FolderProblem(const QString& AFolder) {
  const QFileInfo Info(AFolder);
  if (!Info.exists()) return QStringLiteral("The project folder %1 does not exist.").arg(AFolder);
  if (!Info.isDir()) return QStringLiteral("The project folder %1 is not a folder.").arg(AFolder);
  // Creating a real file also catches a read-only mount, which permission bits alone may not show.
  // QTemporaryFile removes the probe when it goes out of scope.
  QTemporaryFile Probe(AFolder + QStringLiteral("/.corvane-XXXXXX"));
  if (!Probe.open()) return QStringLiteral("Cannot write into the project folder %1: %2").arg(AFolder, Probe.errorString());
  return QString();
}

}  // namespace

QString TModelProject::TemplateCacheFolder() const { return TTemplateCache::FolderOf(Text(PrjP_TemplateFile)); }

// ARequired decides only whether an empty path is an error; a path that is given gets checked
// either way. After a success without ARequired, either folder may therefore still be empty.
bool TModel::CheckGeneration(bool ARequired, QString& ATemplateFolder, QString& AOutputFolder) {
  if (!FOpen) return FState->Fail(QStringLiteral("No project is open to generate"));
  if (!FProject->Database()) return FState->Fail(QStringLiteral("Please select a database first."));
  const QString Template = FProject->Text(PrjP_TemplateFile);
  if (Template.isEmpty()) {
    if (ARequired) return FState->Fail(QStringLiteral("Please specify template file."));
  } else {
    bool Unpacked = false;
    QString Error;
    if (!TTemplateCache::Ensure(Template, ATemplateFolder, Unpacked, Error)) return FState->Fail(Error);
  }
  AOutputFolder = OutputFolderOf(FProject->Text(PrjP_ProjectFolder), FFileName);
  if (AOutputFolder.isEmpty()) {
    if (ARequired) return FState->Fail(QStringLiteral("Please specify project folder."));
  } else if (const QString Problem = FolderProblem(AOutputFolder); !Problem.isEmpty()) {
    return FState->Fail(Problem);
  }
  return true;
}

// A result of 0 means either a failure or that no object is marked for generation.
int TModel::PrepareGeneration() {
  Begin();
  FAborted = false;
  QString TemplateFolder, OutputFolder;
  if (!CheckGeneration(false, TemplateFolder, OutputFolder)) return 0;
  const auto D = FProject->Database();
  // Pages need the fields: objects that dynamic loading left without them are read now.
  for (const auto& T : D->Tables().Items())
    if (ToGenerate(*T) && !T->Bool(TblP_Loaded) && !ReadFields(*T)) return 0;
  // Planning follows the loop so that it sees the fields just read.
  fileplan::PlanAll(*FProject, OutputFolder);
  const auto& Tables = D->Tables().Items();
  // Counts objects by the Generate flag alone, so one without pages is included here, though
  // ToGenerate would leave it out.
  return int(std::count_if(Tables.begin(), Tables.end(), [](const auto& T) { return T->Bool(TblP_Generate); }));
}

QString TModel::GenerationScriptFile() const {
  QString Name = FProject->Text(PrjP_ProjectName);
  // A run of other characters becomes a single underscore: "My Shop (2)" gives "My_Shop_2_".
  Name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_"));
  // A leading dot would give a hidden file on Unix; ".net" becomes "project.net".
  if (Name.isEmpty() || Name.startsWith(QLatin1Char('.'))) Name.prepend(QStringLiteral("project"));
  // Two projects of one name, or one project unsaved and saved, do not share a script.
  const QByteArray Where = (FFileName.isEmpty() ? FProject->Text(PrjP_ProjectFolder) : FFileName).toUtf8();
  // The same location gives the same 12 hex digits, so a project that stays in place and keeps its
  // name reuses one script file.
  const QString Hash = QString::fromLatin1(QCryptographicHash::hash(Where, QCryptographicHash::Sha1).toHex().left(12));
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Corvane/generation/") +
         Name + QLatin1Char('-') + Hash + QStringLiteral(".json");
}

QString TModel::GenerationScript() {
  Begin();
  const auto Fail = [this](const QString& AError) {
    FState->Fail(AError);
    return QString();
  };
  QString TemplateFolder, OutputFolder;
  if (!CheckGeneration(true, TemplateFolder, OutputFolder)) return QString();
  fileplan::PlanAll(*FProject, OutputFolder);

  const bool GenAll = TextToBool(FProject->GetSetting(QStringLiteral("GenAll")).toString().trimmed());
  const auto& Tables = FProject->Database()->Tables().Items();
  const int Objects = int(std::count_if(Tables.begin(), Tables.end(), [](const auto& T) { return ToGenerate(*T); }));
  const auto Ticked = [GenAll](const TModelFileList& AList) {
    const auto& Files = AList.Items();
    // Bit 0 of the flags is what marks a file as selected here.
    return std::any_of(Files.begin(), Files.end(), [GenAll](const auto& F) { return fileplan::Flags(*F, GenAll) & 1; });
  };
  bool AnyFile = Ticked(FProject->FileList());
  for (const auto& T : Tables) {
    if (AnyFile) break;
    if (!ToGenerate(*T)) continue;
    AnyFile = Ticked(T->FileList());
    for (const auto& C : T->Charts().Items()) AnyFile = AnyFile || Ticked(C->FileList());
  }
  // One ticked project file is enough to go on, even when the object count is 0.
  if (!AnyFile) return Fail(QStringLiteral("Nothing to generate: no object and no file is selected."));

  const HWND Window = HWND(FProject->Int(PrjP_ProgressWindow));
  // A line to the console; false once the user has cancelled.
  const auto Line = [&](const QString& AText) {
    if (Window > 0) SendConsoleLine(Window, AText, false);
    // Returned with or without a window, so cancelling works without a console too.
    return !FAborted;
  };
  if (!Line(QStringLiteral("Writing generation script (%1 object(s))...").arg(Objects))) return QString();
  TGenerationScript::TPaths Paths;
  Paths.ProjectFile = FFileName.isEmpty() ? QString() : QFileInfo(FFileName).absoluteFilePath();
  Paths.OutputFolder = OutputFolder;
  Paths.TemplateFolder = TemplateFolder;
  Paths.BaseFolder = FBaseFolder;
  bool Stopped = false;
  const QByteArray Script = TGenerationScript::Build(*FProject, Paths, GenAll, Line, Stopped);
  // A cancelled run returns an empty string without recording a failure here, unlike the error
  // paths.
  if (Stopped) return QString();

  const QString File = GenerationScriptFile();
  const QString Folder = QFileInfo(File).absolutePath();
  // Error doubles as the failure flag, so a write that fails without a message gets a fallback
  // text; otherwise the test below would take it for a success. Mode 0600 asks for access by the
  // owner only.
  QString Error;
  if (!QDir().mkpath(Folder))
    Error = QStringLiteral("Cannot create the folder %1").arg(Folder);
  else if (!TAtomicFile::Write(File, Script, Error, 0600) && Error.isEmpty())
    Error = QStringLiteral("the file cannot be written");
  if (!Error.isEmpty()) return Fail(QStringLiteral("Failed to create generation script: %1").arg(Error));
  // The result is ignored on purpose of order: the script is already on disk, so a late cancel no
  // longer changes what is returned.
  Line(QStringLiteral("Generation script written to %1").arg(File));
  return File;
}
