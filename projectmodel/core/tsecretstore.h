#pragma once
// Where the project's passwords live instead of the project file: the user's keyring through
// QtKeychain when one runs, else a 0600 per-user secrets file outside the project (read and
// written only as a regular file of the user's own, in a folder no one else may write). A secret
// is bound to what it opens: the project's id, its place in the project and the values that
// name its target, so a project that points elsewhere finds none.
#include <QString>
#include <QStringList>

// What a secret is for.
struct TSecretBinding {
  QString ProjectId;
  // Its place in the project: "database/DbPWD", "linkdatabase/<Id>/DbConnStr", ...
  QString Slot;
  // The values naming where it is sent (host, port, user, ...), in a fixed order per slot.
  QStringList Target;
  // The entry's name under the project: the slot and a digest of the target.
  QString Key() const;
};

class TSecretStore {
 public:
  // An empty value removes the entry. False with AError when neither store can take it.
  static bool Write(const TSecretBinding& ABinding, const QString& AValue, QString& AError);
  // Empty when there is none; AError (when given) is set when the secrets file may not be read.
  static QString Read(const TSecretBinding& ABinding, QString* AError = nullptr);
  // Entries written before secrets were bound: under the project id and the slot alone.
  static QString ReadUnbound(const TSecretBinding& ABinding, QString* AError = nullptr);
  static bool RemoveUnbound(const TSecretBinding& ABinding, QString& AError);
  // The per-user secrets file (also when the keyring is used: entries written before a
  // keyring ran are found there).
  static QString FilePath();
  // True when the keyring is tried at all: a session bus exists and CORVANE_SECRET_STORE is
  // not "file".
  static bool KeyringWanted();
};
