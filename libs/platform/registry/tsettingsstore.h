#pragma once
// The program's settings in the registry: sections are sub-keys of one root path, and every
// read falls back to a default, so a missing or unreadable value never stops the program.
#include <QString>
#include <QStringList>

#include "libs/platform/registry/tregistry.h"

class TSettingsStore {
 public:
  TSettingsStore(HKEY root = HKEY_CURRENT_USER, const QString& rootPath = QStringLiteral("\\Software\\Corvane\\17.0\\"));

  QString RootPath() const;

  // Section "" is the root itself; sections nest with "\" ("Settings\General").
  // A DWORD reads as its decimal text.
  QString ReadString(const QString& section, const QString& name, const QString& def = {}) const;
  void WriteString(const QString& section, const QString& name, const QString& value);
  // A DWORD, or one of the texts "True", "False" (any case), "1", "0".
  bool ReadBool(const QString& section, const QString& name, bool def) const;
  void WriteBool(const QString& section, const QString& name, bool value);
  // A DWORD, or a text holding a whole number.
  int ReadInteger(const QString& section, const QString& name, int def) const;
  void WriteInteger(const QString& section, const QString& name, int value);
  // The 8-byte binary form, or a text holding a number with a "." decimal point.
  double ReadFloat(const QString& section, const QString& name, double def) const;
  void WriteFloat(const QString& section, const QString& name, double value);

  bool ValueExists(const QString& section, const QString& name) const;
  bool SectionExists(const QString& section) const;
  void DeleteValue(const QString& section, const QString& name);
  // Deletes the section with its sub-sections.
  void DeleteKey(const QString& section);
  QStringList ReadValueNames(const QString& section) const;

 private:
  QString KeyPath(const QString& section) const;
  void OpenForWrite(TRegistry& reg, const QString& section);

  HKEY FRoot;
  QString FRootPath;
};

// The program-wide store: HKEY_CURRENT_USER, "\Software\Corvane\17.0\".
TSettingsStore& AppSettings();

#include "libs/platform/registry/tmrulist.h"
