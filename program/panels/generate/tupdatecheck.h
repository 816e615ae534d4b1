#pragma once
// The check for a newer template (and program release) with the maker's update service, the
// download and replacement of the template and of the generator's main script, and the
// template cache. The service's address is a setting without a default; nothing is asked
// without it. A downloaded update is installed only when each file it installs carries a
// valid signature of the maker's key.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "libs/ui/tdialogservice.h"

class QNetworkAccessManager;
class QNetworkReply;
class TAppState;

class TUpdateCheck : public QObject {
  Q_OBJECT
 public:
  explicit TUpdateCheck(TAppState& AState, QObject* AParent = nullptr);
  ~TUpdateCheck() override;

  // The mode of the current check: 1 started from the menu (message boxes), -1 at start-up
  // with template update on (the status bar), 0 at start-up without it, or idle (not shown).
  int Tag() const { return FTag; }
  void SetTag(int ATag) { FTag = ATag; }
  // Starts a check with that mode, unless one is running.
  void Start(int ATag);
  bool Started() const { return FStarted; }
  bool Running() const { return FRunning; }

  // The service's address ("Settings\General" "UpdateService"), and the template download
  // base ("TemplateBaseUrl", default the program's own).
  QString ServiceAddress() const;
  QString TemplateBaseUrl() const;

  // The request: the service address + "?q=" + the encoded Base64 of the JSON object.
  QByteArray RequestJson() const;
  QString RequestUrl() const;
  void BuildUpdateRequest();
  // The service's reply (raw bytes as received).
  void HttpGrabber3DoneStream(const QByteArray& AReply);
  // The download ended: written into that file, or failed with that message.
  void HttpGrabberDoneFile(const QString& AFileName);
  void HttpGrabberError(const QString& AErrorMsg);
  void ShowUpdateTemplateStatus(const QString& AMsg, TMsgDlgType AMsgType);

  // The name of the update archive for a template file name ("x.zip" -> "xupdate.zip").
  static QString UpdateArchiveName(const QString& ATemplateZipName);
  // The archive comment of a zip file; empty when it has none or cannot be read.
  static QString ArchiveComment(const QString& AZipFile);
  // Extracts the whole archive into the folder with the zip reader; raises when its rule
  // refuses an entry (outside the folder, a link, a name given twice, too large) or the
  // archive cannot be read, and then writes nothing.
  static void ExtractArchive(const QString& AZipFile, const QString& AFolder);
  // Whether the signature (Base64, Ed25519) of the data was made with the key (32 bytes).
  static bool VerifySignature(const QByteArray& AData, const QByteArray& ASignatureBase64,
                              const QByteArray& APublicKey);
  // The maker's public key, which every installed update file must be signed with.
  static QByteArray MakerPublicKey();
  void SetPublicKey(const QByteArray& AKey) { FPublicKey = AKey; }

  // The folder the component unpacks the project's template into (TemplateCacheFolderOf).
  static QString TemplateCacheFolder(const QString& ATemplateFile);
  // Asks, deletes the cache folder and says how it went.
  void DeleteTemplateCache();

  // Status-bar panel 3 of the main window; set by the window.
  std::function<void(const QString&)> OnStatusPanel;
  // The download's target folder (default the temporary folder).
  QString DownloadFolder;

 signals:
  // A check, download or update has ended (for whoever waits on it).
  void Done();

 private:
  void StartDownload(const QString& AUrl);
  void Panel(const QString& AText);
  // The update's files: each needs its signature beside it in the archive (name + ".sig").
  void CheckSigned(const QString& AFolder, const QString& AFile) const;

  TAppState& FState;
  QNetworkAccessManager* FManager;
  QPointer<QNetworkReply> FCheck, FDownload;
  QByteArray FPublicKey;
  int FTag = 0;
  bool FStarted = false;
  bool FRunning = false;
};
