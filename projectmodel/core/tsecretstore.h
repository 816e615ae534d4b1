#pragma once
// Where the project's passwords live instead of the project file: the user's keyring through
// QtKeychain when one runs, else a 0600 per-user secrets file outside the project, both keyed
// by the project's ProjectId.
#include <QString>

class TSecretStore {
 public:
  // An empty value removes the entry. False with AError when neither store can take it.
  static bool Write(const QString& AProjectId, const QString& AKey, const QString& AValue, QString& AError);
  static QString Read(const QString& AProjectId, const QString& AKey);
  // The per-user secrets file (also when the keyring is used: entries written before a
  // keyring ran are found there).
  static QString FilePath();
  // True when the keyring is tried at all: a session bus exists and CORVANE_SECRET_STORE is
  // not "file".
  static bool KeyringWanted();
};
