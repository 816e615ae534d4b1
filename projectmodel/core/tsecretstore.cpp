#include "projectmodel/core/tsecretstore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <qt6keychain/keychain.h>
#include <atomic>
#include <unistd.h>

#include "libs/platform/files/tprivatefile.h"

namespace {

const QString KeyringService = QStringLiteral("Corvane project");

QString KeyringKey(const QString& AProjectId, const QString& AKey) { return AProjectId + QLatin1Char('/') + AKey; }

// Runs one keychain job to its end; false when no keyring answered.
bool RunJob(QKeychain::Job& AJob) {
  if (!QCoreApplication::instance()) return false;
  AJob.setAutoDelete(false);
  AJob.setInsecureFallback(false);
  QEventLoop Loop;
  QObject::connect(&AJob, &QKeychain::Job::finished, &Loop, &QEventLoop::quit);
  AJob.start();
  Loop.exec(QEventLoop::ExcludeUserInputEvents);
  return true;
}

bool KeyringUsable(QKeychain::Error AError) {
  return AError == QKeychain::NoError || AError == QKeychain::EntryNotFound;
}

// Once the keyring has failed to answer, the process stops asking it: a session bus without a
// keyring service can take long to say so, on every call.
std::atomic<bool>& KeyringFailed() {
  static std::atomic<bool> Failed{false};
  return Failed;
}

void Note(QKeychain::Error AError) {
  if (!KeyringUsable(AError)) KeyringFailed() = true;
}

// The secrets file as it stands; false with AError when it may not be read (a link, a file of
// another user, a folder others may write: what stands there is not the user's to trust).
bool ReadFile(QJsonObject& AAll, QString& AError) {
  const QString Path = TSecretStore::FilePath();
  QByteArray Data;
  bool Exists = false;
  QString Error;
  if (!TPrivateFile::Read(Path, TPrivateFile::OwnerUser, Data, Exists, Error)) {
    AError = QStringLiteral("Cannot read %1: %2").arg(Path, Error);
    return false;
  }
  AAll = QJsonDocument::fromJson(Data).object();
  return true;
}

bool WriteFile(const QJsonObject& AAll, QString& AError) {
  const QString Path = TSecretStore::FilePath();
  // Owner-only from its first byte on, in a folder of the owner's alone.
  QString Error;
  if (!TPrivateFile::Write(Path, TPrivateFile::OwnerUser, QJsonDocument(AAll).toJson(QJsonDocument::Indented), 0600, 0700,
                           Error)) {
    AError = QStringLiteral("Cannot write %1: %2").arg(Path, Error);
    return false;
  }
  return true;
}

bool WriteToFile(const QString& AProjectId, const QString& AKey, const QString& AValue, QString& AError) {
  QJsonObject All;
  if (!ReadFile(All, AError)) return false;
  QJsonObject Project = All.value(AProjectId).toObject();
  if (AValue.isEmpty()) {
    if (!Project.contains(AKey)) return true;
    Project.remove(AKey);
  } else {
    if (Project.value(AKey).toString() == AValue) return true;
    Project.insert(AKey, AValue);
  }
  if (Project.isEmpty()) All.remove(AProjectId);
  else All.insert(AProjectId, Project);
  return WriteFile(All, AError);
}

}  // namespace

QString TSecretStore::FilePath() {
  // Tests move every per-user store into their own folder.
  const QString Dir = qEnvironmentVariable("CORVANE_REGISTRY_DIR");
  const QString Base = !Dir.isEmpty() ? Dir
                                      : QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                            QStringLiteral("/corvane");
  return Base + QStringLiteral("/project-secrets.json");
}

bool TSecretStore::KeyringWanted() {
  if (qEnvironmentVariable("CORVANE_SECRET_STORE") == QLatin1String("file") || KeyringFailed()) return false;
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  return QFileInfo::exists(QStringLiteral("/run/user/%1/bus").arg(getuid()));
}

namespace {

bool WriteEntry(const QString& AProjectId, const QString& AKey, const QString& AValue, QString& AError) {
  if (TSecretStore::KeyringWanted()) {
    bool Done = false;
    if (AValue.isEmpty()) {
      QKeychain::DeletePasswordJob Job(KeyringService);
      Job.setKey(KeyringKey(AProjectId, AKey));
      Done = RunJob(Job) && KeyringUsable(Job.error());
      Note(Job.error());
    } else {
      QKeychain::WritePasswordJob Job(KeyringService);
      Job.setKey(KeyringKey(AProjectId, AKey));
      Job.setTextData(AValue);
      Done = RunJob(Job) && Job.error() == QKeychain::NoError;
      Note(Job.error());
    }
    // The keyring holds it now; an older copy in the file must not outlive it.
    if (Done) return WriteToFile(AProjectId, AKey, QString(), AError);
  }
  return WriteToFile(AProjectId, AKey, AValue, AError);
}

QString ReadEntry(const QString& AProjectId, const QString& AKey, QString* AError) {
  if (TSecretStore::KeyringWanted()) {
    QKeychain::ReadPasswordJob Job(KeyringService);
    Job.setKey(KeyringKey(AProjectId, AKey));
    if (RunJob(Job) && Job.error() == QKeychain::NoError) return Job.textData();
    Note(Job.error());
  }
  QJsonObject All;
  QString Error;
  if (!ReadFile(All, Error) && AError) *AError = Error;
  return All.value(AProjectId).toObject().value(AKey).toString();
}

}  // namespace

QString TSecretBinding::Key() const {
  // A digest keeps the key short and the values of the target unambiguous; the old keys
  // (the slot alone) never end in one.
  const QByteArray Values = QJsonDocument(QJsonArray::fromStringList(Target)).toJson(QJsonDocument::Compact);
  return Slot + QLatin1Char('@') + QString::fromLatin1(QCryptographicHash::hash(Values, QCryptographicHash::Sha256).toHex());
}

bool TSecretStore::Write(const TSecretBinding& ABinding, const QString& AValue, QString& AError) {
  return WriteEntry(ABinding.ProjectId, ABinding.Key(), AValue, AError);
}

QString TSecretStore::Read(const TSecretBinding& ABinding, QString* AError) {
  return ReadEntry(ABinding.ProjectId, ABinding.Key(), AError);
}

QString TSecretStore::ReadUnbound(const TSecretBinding& ABinding, QString* AError) {
  return ReadEntry(ABinding.ProjectId, ABinding.Slot, AError);
}

bool TSecretStore::RemoveUnbound(const TSecretBinding& ABinding, QString& AError) {
  return WriteEntry(ABinding.ProjectId, ABinding.Slot, QString(), AError);
}
