/*
 * Asks a service whether a newer template exists, downloads its archive, and installs the template
 * and the generator script from it once their signatures check out. Start queues
 * BuildUpdateRequest; the reply goes to HttpGrabber3DoneStream, which may call StartDownload, and
 * a finished download ends in HttpGrabberDoneFile or HttpGrabberError. FTag, given to Start, is
 * shared by all these steps and decides how ShowUpdateTemplateStatus reports, so it is set to 0
 * only after a step's last message. Done follows the check if no download is under way, otherwise
 * the download.
 */
#include "program/panels/generate/tupdatecheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>
#include <openssl/evp.h>

#include "program/core/tappstate.h"
#include "libs/platform/files/tzipreader.h"
#include "libs/platform/registry/tregistry.h"
#include "libs/platform/registry/tsettingsstore.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/platform/text/textroutines.h"
#include "libs/platform/text/versionroutines.h"
#include "libs/ui/thandlerguard.h"
#include "projectmodel/api/templatecachefolder.h"

namespace {

const QString kGeneral = QStringLiteral("Settings\\General");
// Besides being sent to the service, this name determines the script looked for in the update and
// the module folder it is installed to, so changing it changes those paths too.
const QString kProduct = QStringLiteral("Corvane");
// The generator's main script: the product's name without dots and blanks, in lower case.
QString ScriptName() { return QString(kProduct).remove('.').remove(' ').toLower() + ".js"; }

class EUpdateError : public ECorvaneError {
 public:
  using ECorvaneError::ECorvaneError;
};

// Copies the file over the target through a temporary file beside it and a rename, so the
// target is either the old file or the whole new one.
void ReplaceFile(const QString& ASource, const QString& ATarget) {
  QFile source(ASource);
  if (!source.open(QIODevice::ReadOnly)) throw EUpdateError("Cannot read " + ASource);
  // A QSaveFile destroyed without a successful commit() discards what was written, so the throw
  // below leaves the target untouched.
  QSaveFile target(ATarget);
  if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0 || !target.commit())
    throw EUpdateError("Cannot write " + ATarget);
}

// The text as a JSON string literal, quoted and escaped. QJsonDocument takes only an array or
// object at the top, so the text is wrapped in an array and the brackets are cut off: ["Corvane"]
// has 11 bytes, and mid(1, 9) leaves "Corvane" with its quotes.
QByteArray JsonString(const QString& AText) {
  const QByteArray array = QJsonDocument(QJsonArray{AText}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);
}

}  // namespace

// The signing key is looked up once, here; CheckSigned uses the stored copy, so a registry change
// does not by itself reach an object that already exists.
TUpdateCheck::TUpdateCheck(TAppState& AState, QObject* AParent)
    : QObject(AParent), FState(AState), FManager(new QNetworkAccessManager(this)), FPublicKey(MakerPublicKey()) {}

TUpdateCheck::~TUpdateCheck() = default;

QByteArray TUpdateCheck::MakerPublicKey() {
  // Another maker's key (Base64 of the 32 bytes) is set for the whole machine by its
  // administrator, never by a user: a user who could name the key could have anything installed.
  TRegistry machine(HKEY_LOCAL_MACHINE);
  if (machine.OpenKeyReadOnly(AppSettings().RootPath() + kGeneral) && machine.ValueExists("UpdateSigningKey")) {
    // With AbortOnBase64DecodingErrors a malformed value decodes to an empty array, which fails
    // the length test below; the built-in key is then used, as it is when no value is set.
    const QByteArray key = QByteArray::fromBase64(machine.ReadString("UpdateSigningKey").trimmed().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (key.size() == 32) return key;
  }
  static const unsigned char key[] = {0x6a, 0x7a, 0x5e, 0x5e, 0xee, 0x20, 0x2e, 0x8c, 0xb7, 0xfa, 0x49,
                                      0xb8, 0x1f, 0xf8, 0x2f, 0x4f, 0xec, 0x01, 0xb6, 0x16, 0xd9, 0x8c,
                                      0x64, 0x4b, 0xe2, 0x0c, 0xad, 0x65, 0x0b, 0x9b, 0xd4, 0xed};
  return QByteArray(reinterpret_cast<const char*>(key), sizeof key);
}

// A value of blanks only is trimmed to nothing, which BuildUpdateRequest takes as "not
// configured".
QString TUpdateCheck::ServiceAddress() const {
  return AppSettings().ReadString(kGeneral, "UpdateServiceUrl", FState.UpdateServiceUrl).trimmed();
}

QString TUpdateCheck::TemplateBaseUrl() const {
  return AppSettings().ReadString(kGeneral, "TemplateBaseUrl", FState.TemplateBaseUrl).trimmed();
}

// FRunning covers the time until the queued build has returned; a call within that span is dropped
// together with its tag.
void TUpdateCheck::Start(int ATag) {
  if (FRunning) return;
  FTag = ATag;
  FStarted = true;
  FRunning = true;
  // The request is built on the main thread, as soon as the loop runs again.
  QMetaObject::invokeMethod(this, [this] {
    RunSilently("BuildUpdateRequest", [this] { BuildUpdateRequest(); });
    FRunning = false;
  }, Qt::QueuedConnection);
}

// Puts "update" before the last suffix only: "web.app.zip" gives "web.appupdate.zip", and a name
// without a suffix, "web", gives "webupdate".
QString TUpdateCheck::UpdateArchiveName(const QString& ATemplateZipName) {
  const QFileInfo info(ATemplateZipName);
  return info.completeBaseName() + "update" + (info.suffix().isEmpty() ? QString() : "." + info.suffix());
}

QByteArray TUpdateCheck::RequestJson() const {
  // Written by hand: the members keep their fixed order.
  QByteArray json = "{\"app\":" + JsonString(kProduct) + ",\"ver\":" + JsonString(FState.VersionText);
  const QString file = FState.Project ? FState.Project.TemplateFile() : QString();
  // The template is named only when there is a tag, the file exists and its archive comment, which
  // holds its version, is not empty. Otherwise the request carries just the product and its
  // version.
  if (FTag != 0 && !file.isEmpty() && QFileInfo(file).isFile() && !ArchiveComment(file).isEmpty())
    json += ",\"template\":" + JsonString(UpdateArchiveName(QFileInfo(file).fileName()));
  return json + "}";
}

QString TUpdateCheck::RequestUrl() const {
  // Base64 in lines of 76 characters, each but the last ended by CR LF.
  const QByteArray base64 = RequestJson().toBase64();
  QByteArray lines;
  // The break goes before each line but the first, so none trails at the end: 100 bytes of JSON
  // make 136 characters, sent as lines of 76 and 60 with one CR LF between them.
  for (qsizetype i = 0; i < base64.size(); i += 76) {
    if (i > 0) lines += "\r\n";
    lines += base64.mid(i, 76);
  }
  // The query is added with its own "?", so the configured address must not already contain one.
  return ServiceAddress() + "?q=" + UrlEncode(QString::fromLatin1(lines));
}

void TUpdateCheck::BuildUpdateRequest() {
  const QString service = ServiceAddress();
  if (service.isEmpty()) {
    // Nothing is asked; the command says why, the check at start says nothing.
    ShowUpdateTemplateStatus(QStringLiteral("The template update service is not configured: set \"Update service address\" "
                                            "in Tools > Advanced Settings."),
                             mtInformation);
    // No request was sent, so no Done follows this return.
    return;
  }
  QNetworkRequest request{QUrl(RequestUrl())};
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("JEDI-VCL"));
  // Redirects are followed, except from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = FManager->get(request);
  FCheck = reply;
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    // A failed check is not reported.
    if (reply->error() == QNetworkReply::NoError) {
      const QByteArray body = reply->readAll();
      RunHandler([&] { HttpGrabber3DoneStream(body); });
    }
    // StartDownload sets FDownload before the handler above returns, so a check that led to a
    // download leaves Done to the download's own handler.
    if (!FDownload) emit Done();
  });
}

// The reply is Base64 of a JSON object. A body that is not JSON, an empty one included, is ignored
// without a message, and so is an object whose "template" is not a string; JSON of another shape,
// such as an array, throws.
void TUpdateCheck::HttpGrabber3DoneStream(const QByteArray& AReply) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromBase64(AReply), &error);
  if (error.error != QJsonParseError::NoError || document.isNull()) return;
  if (!document.isObject()) throw EUpdateError(QStringLiteral("Invalid class typecast"));
  const QJsonObject reply = document.object();
  if (!reply.value("template").isString()) return;
  const QString version = reply.value("template").toString();
  static const QRegularExpression fourNumbers(QStringLiteral(R"(^\d+\.\d+\.\d+\.\d+$)"));
  if (fourNumbers.match(version).hasMatch()) {
    const QString file = FState.Project ? FState.Project.TemplateFile() : QString();
    if (!file.isEmpty() && QFileInfo::exists(file)) {
      // The installed template's version is read from its zip comment; an equal version counts as
      // up to date.
      if (VersionToNumber(ArchiveComment(file)) >= VersionToNumber(version)) {
        ShowUpdateTemplateStatus(QStringLiteral("Existing template is up-to-date."), mtInformation);
      } else if (TemplateBaseUrl().startsWith("http://", Qt::CaseInsensitive)) {
        // The base address and the name are joined as they are, so the address must end with its
        // own slash. The call returns before the download has finished, and the release notice
        // below may come first.
        StartDownload(TemplateBaseUrl() + UpdateArchiveName(FState.TemplateZipName));
      }
    } else {
      ShowUpdateTemplateStatus(file + " does not exist.", mtError);
    }
  } else if (!version.isEmpty()) {
    ShowUpdateTemplateStatus(version, mtError);
  } else {
    ShowUpdateTemplateStatus(QStringLiteral("Failed to get version number from server."), mtError);
  }
  const QJsonValue release = reply.value("version");
  // The release notice does not go through ShowUpdateTemplateStatus, so it appears whatever FTag
  // is. It needs "old" to be true and a non-empty "version".
  if (reply.value("old").isBool() && reply.value("old").toBool() && release.isString() && !release.toString().isEmpty())
    InformationBox("Corvane v" + release.toString() + " is released, please visit " + kProduct + " website to update.");
}

void TUpdateCheck::StartDownload(const QString& AUrl) {
  QString target;
  {
    const QString folder = DownloadFolder.isEmpty() ? QDir::tempPath() : DownloadFolder;
    // Opening the temporary file only reserves a unique name: the object closes at the end of this
    // block, and without auto-removal the file stays for the finished handler to reopen by name.
    QTemporaryFile temp(folder + '/' + (FState.ProjectName().isEmpty() ? "corvane" : FState.ProjectName()) + "XXXXXX.tmp");
    temp.setAutoRemove(false);
    if (!temp.open()) throw EUpdateError("Cannot create a file in " + folder);
    target = temp.fileName();
  }
  Panel(QStringLiteral("Downloading template..."));
  QNetworkRequest request{QUrl(AUrl)};
  request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("JEDI-VCL"));
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = FManager->get(request);
  FDownload = reply;
  // target is captured by value because the handler runs after this method has returned.
  connect(reply, &QNetworkReply::finished, this, [this, reply, target] {
    reply->deleteLater();
    FDownload = nullptr;
    RunHandler([&] {
      if (reply->error() != QNetworkReply::NoError) {
        // The empty file that reserved the name is not left behind when the download fails.
        QFile::remove(target);
        HttpGrabberError(reply->errorString());
        return;
      }
      QFile file(target);
      if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(reply->readAll()) < 0)
        throw EUpdateError("Cannot write " + target);
      // Closing writes out what is still buffered, so the archive is complete on disk before it is
      // opened for unpacking.
      file.close();
      HttpGrabberDoneFile(target);
    });
    emit Done();
  });
}

void TUpdateCheck::HttpGrabberError(const QString& AErrorMsg) {
  // The message must come before the reset: with FTag at 0 it would not be shown.
  ShowUpdateTemplateStatus("Failed to download template: " + AErrorMsg, mtError);
  FTag = 0;
}

QString TUpdateCheck::ArchiveComment(const QString& AZipFile) { return TZipReader::CommentOf(AZipFile); }

void TUpdateCheck::ExtractArchive(const QString& AZipFile, const QString& AFolder) {
  TZipReader zip;
  // A failed Open skips Extract, and a negative result from Extract means failure; in both cases
  // the reader's Problem() supplies the reason for the exception.
  if (zip.Open(AZipFile) && zip.Extract(AFolder) >= 0) return;
  const TZipProblem& problem = zip.Problem();
  switch (problem.Kind) {
    case TZipProblem::Missing: throw EUpdateError("Cannot read " + AZipFile);
    case TZipProblem::Unreadable: throw EUpdateError(AZipFile + " is not a zip archive");
    case TZipProblem::AbsolutePath:
    case TZipProblem::LeavesFolder: throw EUpdateError("The archive entry " + problem.Entry + " lies outside its folder");
    case TZipProblem::Link: throw EUpdateError("The archive entry " + problem.Entry + " is a link");
    default: throw EUpdateError("Cannot extract " + AZipFile + ": " + problem.Text());
  }
}

// Checks a detached Ed25519 signature over the whole data. Signature and key must have their exact
// raw sizes, 64 and 32 bytes; any other length is false before OpenSSL is called.
bool TUpdateCheck::VerifySignature(const QByteArray& AData, const QByteArray& ASignatureBase64,
                                   const QByteArray& APublicKey) {
  const QByteArray signature = QByteArray::fromBase64(ASignatureBase64.trimmed());
  if (signature.size() != 64 || APublicKey.size() != 32) return false;
  EVP_PKEY* key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                              reinterpret_cast<const unsigned char*>(APublicKey.constData()), 32);
  if (!key) return false;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  // Ed25519 takes no separate digest, hence the null arguments, and is verified in one call over
  // all the data. OpenSSL reports failure as 0 or a negative number, so only a result of exactly 1
  // may count as valid.
  bool ok = context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1 &&
            EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.constData()), 64,
                             reinterpret_cast<const unsigned char*>(AData.constData()), size_t(AData.size())) == 1;
  EVP_MD_CTX_free(context);
  EVP_PKEY_free(key);
  return ok;
}

// Returns normally only if the signature beside the file, its name plus ".sig", verifies; every
// other outcome throws. Callers must therefore run it before they install the file.
void TUpdateCheck::CheckSigned(const QString& AFolder, const QString& AFile) const {
  QFile data(AFolder + '/' + AFile), signature(AFolder + '/' + AFile + ".sig");
  if (!data.open(QIODevice::ReadOnly)) throw EUpdateError("Cannot read " + AFile);
  if (!signature.open(QIODevice::ReadOnly)) throw EUpdateError(AFile + " of the update is not signed");
  if (!VerifySignature(data.readAll(), signature.readAll(), FPublicKey))
    throw EUpdateError(AFile + " of the update is not signed with the maker's key");
}

void TUpdateCheck::HttpGrabberDoneFile(const QString& AFileName) {
  Panel(QStringLiteral("Updating template..."));
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const QFileInfo download(AFileName);
  QString name = download.fileName();
  // The archive is unpacked beside itself in a folder named without the suffix:
  // "corvaneAbC123.tmp" goes to "corvaneAbC123".
  if (!download.suffix().isEmpty()) name.remove("." + download.suffix());
  const QString folder = download.path() + '/' + name;
  try {
    ExtractArchive(AFileName, folder);
  } catch (const std::exception& e) {
    // The mode and the folder stay as they are.
    ShowUpdateTemplateStatus("Failed to update template: " + ExceptionText(e), mtError);
    return;
  }
  try {
    const QString zip = folder + '/' + FState.TemplateZipName;
    const QString script = folder + '/' + ScriptName();
    const QString templateFile = FState.Project ? FState.Project.TemplateFile() : QString();
    // Nothing is installed unless every file that would be is the maker's.
    if (QFileInfo::exists(zip)) CheckSigned(folder, FState.TemplateZipName);
    if (QFileInfo::exists(script)) CheckSigned(folder, ScriptName());
    // Does nothing unless the update holds a script and one is already installed, so it replaces a
    // generator but never adds one. For "corvane.js" the target is
    // node/node_modules/corvane/corvane.js under the install folder.
    const auto replaceScript = [&] {
      // The generator the program runs: under "InstallPath", by default the folder that holds
      // node/node_modules.
      QString install = AppSettings().ReadString(kGeneral, "InstallPath", FState.BaseFolder).trimmed();
      if (install.isEmpty()) install = FState.BaseFolder;
      if (!install.endsWith('/')) install += '/';
      const QString installed = install + "node/node_modules/" + QFileInfo(ScriptName()).completeBaseName() + '/' + ScriptName();
      if (QFileInfo::exists(script) && QFileInfo::exists(installed)) ReplaceFile(script, installed);
    };
    // Versions are compared only when the update holds a template and the project's own file
    // exists; otherwise just the script is replaced.
    if (QFileInfo::exists(zip) && !templateFile.isEmpty() && QFileInfo::exists(templateFile)) {
      const qint32 newer = VersionToNumber(ArchiveComment(zip));
      const qint32 current = VersionToNumber(ArchiveComment(templateFile));
      if (current < newer) {
        // Cancel leaves the script alone as well as the template.
        if (MessageDlg("New template found. Replace " + templateFile + "?", mtConfirmation, mbOK | mbCancel) ==
            mrCancel) {
          Panel(QString());
        } else {
          const QFileInfo info(templateFile);
          // The old template is kept under its version number: "web.zip" at number 12 becomes
          // "web_12.zip". The copy is made first, so if it fails the exception skips the
          // replacement and the template stays.
          const QString copy = info.path() + '/' + info.completeBaseName() + '_' + QString::number(current) +
                               (info.suffix().isEmpty() ? QString() : "." + info.suffix());
          ReplaceFile(templateFile, copy);
          ReplaceFile(zip, templateFile);
          replaceScript();
          ShowUpdateTemplateStatus(QStringLiteral("Template updated."), mtInformation);
        }
      } else {
        ShowUpdateTemplateStatus(QStringLiteral("Existing template is up-to-date."), mtInformation);
      }
    } else {
      replaceScript();
      ShowUpdateTemplateStatus(QStringLiteral("Template updated."), mtInformation);
    }
  } catch (const std::exception& e) {
    ShowUpdateTemplateStatus("Failed to update template: " + ExceptionText(e), mtError);
  }
  FTag = 0;
  // The unpacked files go whether the update was installed, declined, not needed or failed in the
  // block above.
  QDir(folder).removeRecursively();
}

void TUpdateCheck::ShowUpdateTemplateStatus(const QString& AMsg, TMsgDlgType AMsgType) {
  // Tag 1 clears the panel and opens a dialog, and -1 shows a passing status; with any other tag,
  // including the 0 left after a download, the message is dropped.
  switch (FTag) {
    case 1:
      Panel(QString());
      MessageDlg(AMsg, AMsgType, mbOK);
      break;
    case -1:
      FState.ShowPassingStatus(AMsg, quintptr(this));
      break;
    default:
      break;
  }
}

void TUpdateCheck::Panel(const QString& AText) {
  if (OnStatusPanel) OnStatusPanel(AText);
}

QString TUpdateCheck::TemplateCacheFolder(const QString& ATemplateFile) { return TemplateCacheFolderOf(ATemplateFile); }

void TUpdateCheck::DeleteTemplateCache() {
  const QString templateFile = FState.Project ? FState.Project.TemplateFile() : QString();
  const QString folder = TemplateCacheFolder(templateFile);
  // Without a template name there is no cache folder (never the whole program data folder).
  if (folder.isEmpty()) throw EUpdateError("The project names no template file.");
  if (MessageDlg(QStringLiteral("Are you sure you want to delete %1?\r\n\r\nNote that all unzipped template files under "
                                "the folder, modified or unmodifed, will be deleted. This action cannot be undone.")
                     .arg(folder),
                 mtConfirmation, mbOK | mbCancel) == mrCancel)
    return;
  // Success is judged by whether the folder is gone a second later, not by this call's result, so
  // a folder that never existed also counts as deleted. The wait blocks the calling thread.
  QDir(folder).removeRecursively();
  QThread::msleep(1000);
  if (QFileInfo::exists(folder))
    ErrorBox("Failed to delete " + folder);
  else
    InformationBox(QStringLiteral("The template cache has been deleted successfully."));
}
