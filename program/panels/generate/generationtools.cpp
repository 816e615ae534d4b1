/*
 * Finds a usable node, builds the generator's command line and the .NET build script, and deletes
 * what earlier generations left in a project folder. The functions share no variables: what lasts
 * between calls is the node folder in the settings and the list of generated files in the project
 * folder's log. Finding node runs in three steps, where the candidates are gathered, then tested,
 * and the choice is stored last. Paths that could lead elsewhere through a link pass
 * IsInsideFolder before they are deleted, and a deletion that fails raises ECorvaneError.
 */
#include "program/panels/generate/generationtools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUrl>

#include "program/core/approutines.h"
#include "program/core/tappstate.h"
#include "libs/platform/files/tatomicfile.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/shell/shellroutines.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/platform/text/textroutines.h"
#include "libs/platform/text/versionroutines.h"

namespace {

// The size test keeps the root folder: "//" is cut to "/" and not to an empty text.
QString WithoutTrailingSlash(QString AFolder) {
  while (AFolder.size() > 1 && AFolder.endsWith('/')) AFolder.chop(1);
  return AFolder;
}

QString WithSlash(const QString& AFolder) { return AFolder.endsWith('/') ? AFolder : AFolder + '/'; }

bool SettingIsTrue(const QVariant& AValue) { return AValue.isValid() && !AValue.isNull() && TextToBool(AValue.toString()); }

// When the move to the trash fails the file is removed for good, so AMoveToTrash does not promise
// a copy to restore. An error is raised only when that removal fails too.
void DeleteFile(const QString& APath, bool AMoveToTrash) {
  if (AMoveToTrash && MoveToTrash(APath)) return;
  if (!QFile::remove(APath)) throw ECorvaneError(QStringLiteral("Failed to delete ") + APath + '.');
}

}  // namespace

// --- node ---------------------------------------------------------------------------------

bool IsUsableNodeFolder(const QString& AFolder) {
  if (AFolder.trimmed().isEmpty()) return false;
  const QString node = QDir(AFolder).filePath(QStringLiteral("node"));
  if (!QFileInfo(node).isFile()) return false;
  int major = 0, minor = 0, release = 0, build = 0;
  if (!GetFileVersion(node, major, minor, release, build)) return false;
  // The parts are compared as one packed number in which the major part outweighs the minor: 9.11
  // and 10.9 fail, 10.12.0 passes.
  return PackVersion(major, minor, release, build) >= PackVersion(10, 12, 0, 0);
}

QStringList NodeFolderCandidates() {
  // An empty setting stays in the list as an empty candidate, which IsUsableNodeFolder turns down.
  QStringList folders{WithoutTrailingSlash(ReadMachineString(QStringLiteral("SOFTWARE\\Node.js"), QStringLiteral("InstallPath")))};
  const QString onPath = QStandardPaths::findExecutable(QStringLiteral("node"));
  if (!onPath.isEmpty()) folders << QFileInfo(onPath).absolutePath();
  return folders;
}

QString FirstUsableNodeFolder(const QStringList& ACandidates) {
  for (const QString& folder : ACandidates)
    if (IsUsableNodeFolder(folder)) return folder;
  return QString();
}

QString TakeNodeFolder(const TAppState& AState, const QString& AUsable) {
  // The fallback is not written, so "NodePath" changes only when AUsable names a folder.
  // BaseFolder is joined as it is and has to end with "/".
  if (AUsable.isEmpty()) return AState.BaseFolder + QStringLiteral("node");
  AppSettings().WriteString(QStringLiteral("Settings\\General"), QStringLiteral("NodePath"), AUsable);
  return AUsable;
}

QString FindNodeFolder(const TAppState& AState) {
  return TakeNodeFolder(AState, FirstUsableNodeFolder(NodeFolderCandidates()));
}

QString TChildCommand::Text() const {
  QStringList parts{ShellQuote(Program)};
  for (const QString& argument : Arguments) parts << ShellQuote(argument);
  return parts.join(' ');
}

TChildCommand GeneratorCommand(const QString& ANodeFolder, const QString& ABaseFolder, const QString& AGitPath,
                               const QVariant& AMaxOldSpaceSize, const QVariant& AGarbageCollection,
                               const QString& AScriptPath) {
  TChildCommand command;
  command.Program = WithSlash(ANodeFolder) + QStringLiteral("node");
  // Options for node itself must come before the script, because node passes whatever follows the
  // script on to the script.
  if (AMaxOldSpaceSize.isValid() && !AMaxOldSpaceSize.isNull()) {
    // A setting of "4096 MB" gives "--max_old_space_size=4096"; a number of 0 or less adds no
    // option, which leaves node its own limit.
    const qint32 size = LeadingInteger(AMaxOldSpaceSize.toString().trimmed());
    if (size > 0) command.Arguments << QStringLiteral("--max_old_space_size=") + QString::number(size);
  }
  if (SettingIsTrue(AGarbageCollection)) command.Arguments << QStringLiteral("--expose-gc");
  // AGitPath gets its "/" when it lacks one, but ABaseFolder is joined directly and must already
  // end with it.
  if (!AGitPath.isEmpty()) {
    command.Arguments << WithSlash(AGitPath) + QStringLiteral("syscode/functions.js");
    command.Directory = ABaseFolder + QStringLiteral("node");
  } else {
    command.Arguments << ABaseFolder + QStringLiteral("node/node_modules/corvane/corvane.js");
    command.Directory = ANodeFolder;
  }
  command.Arguments << AScriptPath;
  return command;
}

// --- .NET -----------------------------------------------------------------------------------

QString DotNetSdkVersion(const QString& AInfo) {
  // "dotnet --info" lists the SDK first (".NET SDK:", earlier ".NET Core SDK (reflecting any
  // global.json):"), then the host and the runtimes, whose "Version:" lines are no SDK.
  static const QRegularExpression sdk(QStringLiteral("^\\.NET (Core )?SDK\\b[^\\n]*\\n"),
                                      QRegularExpression::MultilineOption);
  // Group 1 takes the three numbers and drops a suffix: "9.0.100-rc.1" reads as 9.0.100.
  static const QRegularExpression version(QStringLiteral("Version:\\s*((\\d+\\.\\d+)\\.\\d+)"));
  // A heading starts at the margin and ends with a colon, as "Host:" does; the indented lines
  // within a section cannot match.
  static const QRegularExpression nextSection(QStringLiteral("^\\S[^\\n]*:\\s*$"), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch head = sdk.match(AInfo);
  if (!head.hasMatch()) {
    // Without its own section (dotnet leaves it out when it finds no home folder) the list of
    // installed SDKs still names them: the newest counts.
    static const QRegularExpression list(QStringLiteral("^\\.NET (Core )?SDKs installed:[^\\n]*\\n((?:[ \\t]+[^\\n]*\\n?)*)"),
                                         QRegularExpression::MultilineOption);
    static const QRegularExpression entry(QStringLiteral("^\\s+((\\d+\\.\\d+)\\.\\d+)\\s+\\["),
                                          QRegularExpression::MultilineOption);
    QString newest;
    const QRegularExpressionMatch installed = list.match(AInfo);
    for (auto it = entry.globalMatch(installed.captured(2)); installed.hasMatch() && it.hasNext();) {
      // The versions are compared as numbers because as text "9.0.100" would rank above
      // "10.0.100". Equal versions keep the first one found.
      const QString version = it.next().captured(1);
      if (newest.isEmpty() || VersionToNumber(version) > VersionToNumber(newest)) newest = version;
    }
    return newest;
  }
  const qsizetype start = head.capturedEnd();
  const QRegularExpressionMatch next = nextSection.match(AInfo, start);
  // The section ends at the next heading, or at the end of the text (length -1) when none follows.
  // Without this cut, an SDK section lacking a version would yield the host's.
  const QString section = AInfo.mid(start, next.hasMatch() ? next.capturedStart() - start : -1);
  const QRegularExpressionMatch found = version.match(section);
  return found.hasMatch() ? found.captured(1) : QString();
}

QString ShellQuote(const QString& AValue) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
  // An empty value does not match, since the pattern wants at least one character; it becomes ''
  // and so remains a word of its own on the command line.
  if (plain.match(AValue).hasMatch()) return AValue;
  QString quoted = AValue;
  // Nothing can be escaped inside single quotes, so each quote closes the word, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  quoted.replace('\'', QStringLiteral("'\\''"));
  return '\'' + quoted + '\'';
}

QString PublishOutputFolder(const QString& AValue) {
  QString folder = AValue.trimmed();
  while (folder.size() > 1 && (folder.endsWith('/') || folder.endsWith('\\'))) folder.chop(1);
  return folder;
}

QString BuildScriptText(const TBuildScriptValues& AValues) {
  // Quoting alone would carry a line break into the value, so control characters, tabs included,
  // are refused first. The setting's name is passed along only for the message.
  const auto Checked = [](const QString& AName, const QString& AValue) {
    for (const QChar c : AValue)
      if (c.category() == QChar::Other_Control)
        throw ECorvaneError(QStringLiteral("The project setting \"%1\" holds a line break or another control "
                                           "character; it cannot be passed to dotnet.")
                                .arg(AName));
    return ShellQuote(AValue);
  };
  QStringList lines;
  // A failing step ends the script with its exit code, so the run sees the failure.
  lines << QStringLiteral("set -e") << QStringLiteral("dotnet --info")
        << QStringLiteral("dotnet build") +
               (AValues.BuildOutput.isEmpty()
                    ? QString()
                    : QStringLiteral(" -o ") + Checked(QStringLiteral("BuildOutput"), AValues.BuildOutput));
  if (AValues.TrustDevCertificate) lines << QStringLiteral("dotnet dev-certs https --trust");
  if (AValues.Publish) {
    QString line = QStringLiteral("dotnet publish");
    const QString output = PublishOutputFolder(AValues.PublishOutput);
    if (!output.isEmpty()) line += QStringLiteral(" -o ") + Checked(QStringLiteral("PublishOutput"), output);
    // The options and flags are paired by index, so an addition needs the same place in both
    // arrays and a higher loop bound. A blank value leaves its flag out: with only "Release" as
    // configuration the line gets " -c Release" and nothing more.
    const std::pair<const char*, QString> options[] = {{"PublishConfiguration", AValues.PublishConfiguration},
                                                       {"PublishFramework", AValues.PublishFramework},
                                                       {"PublishRuntime", AValues.PublishRuntime}};
    const char* flags[] = {" -c ", " -f ", " -r "};
    for (int i = 0; i < 3; ++i) {
      const QString value = options[i].second.trimmed();
      if (!value.isEmpty()) line += QLatin1String(flags[i]) + Checked(QLatin1String(options[i].first), value);
    }
    lines << line;
  }
  return lines.join('\n') + '\n';
}

QString LocalSiteAddress(const QString& APort, const QString& AAreaName) {
  QString port = APort.trimmed();
  if (!IsIntegerText(port) || port.toLongLong() < 1) port = QStringLiteral("5000");
  QString address = QStringLiteral("http://localhost:") + port;
  if (!AAreaName.trimmed().isEmpty()) address += '/' + AAreaName.trimmed();
  return address;
}

bool IsOpenableAddress(const QString& AAddress) {
  const QUrl url(AAddress.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  // The host test matters for texts such as "localhost:5000", where "localhost" is read as the
  // scheme and the address is refused.
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// --- the project folder -----------------------------------------------------------------------

bool IsInsideFolder(const QString& APath, const QString& AFolder) {
  // canonicalFilePath is empty for a path that does not exist, so a missing folder contains
  // nothing.
  const QString folder = QFileInfo(AFolder).canonicalFilePath();
  if (folder.isEmpty()) return false;
  // The entry itself may be a link (which is deleted, not followed): resolve its folder.
  const QFileInfo entry(APath);
  const QString parent = QFileInfo(entry.absolutePath()).canonicalFilePath();
  if (parent.isEmpty()) return false;
  // The added "/" keeps a sibling out: "/home/shop2" starts with "/home/shop" but not with
  // "/home/shop/".
  return parent == folder || parent.startsWith(WithSlash(folder));
}

void ClearProjectFolder(const QString& AFolder, bool AMoveToTrash) {
  if (!QFileInfo(AFolder).isDir()) return;
  const QString folder = WithSlash(AFolder.trimmed());
  const QString logName = folder + QStringLiteral("Corvane.log");
  QFile log(logName);
  // A log that is a link is not the generator's: it is neither read nor rewritten.
  if (!log.exists() || QFileInfo(logName).isSymLink()) return;
  if (!log.open(QIODevice::ReadOnly)) throw ECorvaneError(QStringLiteral("Cannot read ") + logName + '.');
  const QByteArray bytes = log.readAll();
  log.close();
  // A byte-order mark decides the encoding; without one the text is UTF-8.
  const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
  // Remembered so that the rewritten log starts with a mark only if the old one did.
  const bool hadBom = QStringConverter::encodingForData(bytes).has_value();
  QStringDecoder decode(encoding, QStringDecoder::Flag::Stateless);
  QStringList lines = QString(decode(bytes)).split('\n');
  for (QString& line : lines)
    if (line.endsWith('\r')) line.chop(1);
  // The line break that ends the log leaves one empty item after the split; it goes here because
  // writing adds that break again.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  // A mark left in the text would make the first path fail the comparison with the folder, and its
  // file would stay.
  if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF))) lines.first().remove(0, 1);

  // Walking backwards lets removeAt drop a line without shifting those still to be visited.
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    const QString path = lines[i].trimmed();
    if (path.isEmpty()) {
      lines.removeAt(i);
      continue;
    }
    // File names here are case-sensitive: another spelling is another file.
    if (!path.startsWith(folder)) continue;
    const QFileInfo entry(path);
    // exists() follows links and is false for one whose target is gone, so isSymLink keeps such a
    // link in the running for deletion.
    if (!entry.exists() && !entry.isSymLink()) {
      lines.removeAt(i);  // gone already
      continue;
    }
    // The path starts with the folder as text, yet a linked subfolder may lead outside it. Such
    // entries and plain directories are skipped and stay listed.
    if (!(entry.isFile() || entry.isSymLink()) || !IsInsideFolder(path, folder)) continue;
    // If this raises, the log has not been rewritten and still lists everything; the next run
    // drops the files already deleted as gone.
    DeleteFile(path, AMoveToTrash);
    lines.removeAt(i);
  }

  QStringEncoder encode(encoding, hadBom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
  const QByteArray out = encode(lines.isEmpty() ? QString() : lines.join('\n') + '\n');
  QString error;
  if (!TAtomicFile::Write(logName, out, error)) throw ECorvaneError(error);
}

void DeleteProjectSubfolder(const QString& AProjectFolder, const QString& ASubfolder, bool AMoveToTrash) {
  const QString path = WithSlash(AProjectFolder) + ASubfolder;
  const QFileInfo info(path);
  // A link standing in for the subfolder is left alone, as its contents belong to another place.
  if (!info.exists() || info.isSymLink() || !info.isDir()) return;
  if (!IsInsideFolder(path, AProjectFolder)) return;
  if (AMoveToTrash && MoveToTrash(path)) return;
  // removeRecursively removes links as entries and never descends through them.
  if (!QDir(path).removeRecursively()) throw ECorvaneError(QStringLiteral("Failed to delete ") + path + '.');
}

void TidyProjectFolder(const QString& AFolder, bool AClearFolder, const QString& ACsprojName) {
  const QString folder = WithSlash(AFolder.trimmed());
  const auto Plain = [](const QFileInfo& AInfo) {
    // Read-only by its mode bits (the super-user may write to anything).
    return AInfo.isFile() && !AInfo.isSymLink() && !AInfo.isHidden() && (AInfo.permissions() & QFileDevice::WriteOwner);
  };
  if (AClearFolder) {
    const QFileInfo assets(folder + QStringLiteral("obj/project.assets.json"));
    // "obj" may itself be a link, so the file's real folder is checked. Tidying bypasses the
    // trash.
    if (Plain(assets) && IsInsideFolder(assets.filePath(), folder)) DeleteFile(assets.filePath(), false);
  }
  const QString keep = ACsprojName.trimmed() + QStringLiteral(".csproj");
  const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  // The list was read in full before the loop, so deleting entries does not disturb it.
  for (const QFileInfo& entry : entries) {
    if (!Plain(entry)) continue;
    const QString name = entry.fileName();
    bool remove = name.endsWith(QLatin1String(".xproj"), Qt::CaseInsensitive) ||
                  name.compare(QLatin1String("project.json"), Qt::CaseInsensitive) == 0;
    // Without the test for an empty name, keep would be just ".csproj" and every project file
    // would go. With "Shop", "shop.CSPROJ" stays and "Old.csproj" is deleted.
    if (!ACsprojName.trimmed().isEmpty() && name.endsWith(QLatin1String(".csproj"), Qt::CaseInsensitive) &&
        name.compare(keep, Qt::CaseInsensitive) != 0)
      remove = true;
    if (remove) DeleteFile(entry.filePath(), false);
  }
}

QString GenerationScriptOf(const TAppState& AState) { return AState.Model().GenerationScript(); }
