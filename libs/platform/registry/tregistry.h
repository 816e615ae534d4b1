#pragma once
// A registry in the Windows manner on top of our own hive files: HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE are one text file each, HKEY_CLASSES_ROOT is the merged view of their
// Software\Classes keys. The class follows Delphi's TRegistry: one open key at a time, paths
// with "\" (a leading "\" counts from the root), "" as the name of a key's default value.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include "libs/platform/text/ecorvaneerror.h"
#include <string>

typedef quint32 HKEY;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u, HKEY_CURRENT_USER = 0x80000001u,
               HKEY_LOCAL_MACHINE = 0x80000002u;

enum TRegDataType {
  rdUnknown,
  rdString,
  rdExpandString,
  rdMultiString,
  rdInteger,  // REG_DWORD
  rdInt64,    // REG_QWORD
  rdBinary
};

// Raised for a value of the wrong type, a hive that cannot be read (the message names the file
// and, for a corrupt one, the line) and a write that cannot be stored.
class ERegistryException : public ECorvaneError {
 public:
  explicit ERegistryException(const QString& message);
  QString Message() const;
};

class TRegistry {
 public:
  explicit TRegistry(HKEY root = HKEY_CURRENT_USER);

  HKEY RootKey() const;
  // Also closes the open key.
  void SetRootKey(HKEY root);

  bool OpenKey(const QString& key, bool canCreate);
  bool OpenKeyReadOnly(const QString& key);
  void CloseKey();
  // The open key's path from the root, without a leading "\"; empty at the root.
  QString CurrentPath() const;

  bool KeyExists(const QString& key) const;
  bool CreateKey(const QString& key);
  // Deletes the key with all its sub-keys; false when it does not exist.
  bool DeleteKey(const QString& key);
  bool ValueExists(const QString& name) const;
  bool DeleteValue(const QString& name);
  QStringList GetKeyNames() const;
  QStringList GetValueNames() const;
  // rdUnknown when the value does not exist.
  TRegDataType GetDataType(const QString& name) const;

  // "" when the value is missing; raises for a value that is not a string.
  QString ReadString(const QString& name) const;
  void WriteString(const QString& name, const QString& value);
  void WriteExpandString(const QString& name, const QString& value);
  QStringList ReadMultiString(const QString& name) const;
  void WriteMultiString(const QString& name, const QStringList& value);
  // Raise when the value is missing or of another type.
  int ReadInteger(const QString& name) const;
  void WriteInteger(const QString& name, int value);
  qint64 ReadInt64(const QString& name) const;
  void WriteInt64(const QString& name, qint64 value);
  bool ReadBool(const QString& name) const;
  void WriteBool(const QString& name, bool value);  // a DWORD 0 or 1
  double ReadFloat(const QString& name) const;
  void WriteFloat(const QString& name, double value);  // binary, the 8 bytes of the double
  // Empty when the value is missing.
  QByteArray ReadBinaryData(const QString& name) const;
  void WriteBinaryData(const QString& name, const QByteArray& value);

 private:
  QStringList Resolve(const QString& key, bool* ok) const;
  bool FindValue(const QString& name, quint32* kind, QByteArray* data) const;
  QByteArray ReadTyped(const QString& name, quint32 kind) const;
  // The value's data into out; raises when it is missing, of another kind or another size.
  void ReadFixed(const QString& name, quint32 kind, void* out, int size) const;
  void PutValue(const QString& name, quint32 kind, const QByteArray& data);

  HKEY FRootKey;
  QStringList FCurrentPath;
  bool FReadOnly = false;
};
