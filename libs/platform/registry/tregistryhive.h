#pragma once
// One hive file of the registry store and its in-memory copy, shared by every TRegistry of the
// process. Internal to the registry library.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <sys/types.h>

#include "libs/platform/files/tprivatefile.h"
#include "libs/platform/registry/tregistry.h"

// Value kinds by their Windows numbers, which the hive file keeps (hex(N):).
enum TRegValueKind : quint32 {
  rkNone = 0,
  rkString = 1,
  rkExpandString = 2,
  rkBinary = 3,
  rkDword = 4,
  rkMultiString = 7,
  rkQword = 11
};

// Value data as Windows keeps it: UTF-16LE text with its terminator, and back (the text ends at
// the first NUL).
QByteArray RegSzData(const QString& text);
QString RegSzText(const QByteArray& data);
// All UTF-16 units of the data, NULs included (a multi-string's items).
QString RegUtf16Text(const QByteArray& data);
// Text the hive file can hold on one line between quotes: no control characters, nothing
// UTF-8 cannot carry.
bool RegFitsLine(const QString& text);

// A key path may be at most this deep (as on Windows), a hive file at most this large: what a
// settings file needs, far from what exhausts memory or the stack.
constexpr int kRegMaxKeyDepth = 512;
constexpr qint64 kRegMaxHiveBytes = qint64(32) << 20;

struct TRegValue {
  QString Name;
  quint32 Kind = rkNone;
  QByteArray Data;  // as Windows holds it: strings in UTF-16LE with their terminators
};

struct TRegKey {
  QString Name;
  QList<TRegValue> Values;                             // in the order they were added
  std::map<QString, std::unique_ptr<TRegKey>> Keys;  // by case-folded name

  TRegKey() = default;
  TRegKey(const TRegKey&) = delete;
  TRegKey& operator=(const TRegKey&) = delete;
  // Takes the sub-keys apart one by one: destroying them recursively would let the depth of a
  // hive decide how deep the stack goes.
  ~TRegKey();

  static QString Fold(const QString& name) { return name.toCaseFolded(); }
  const TRegKey* Child(const QString& name) const;
  const TRegKey* Find(const QStringList& path) const;
  TRegKey* Find(const QStringList& path);
  TRegKey* Ensure(const QStringList& path);
  const TRegValue* Value(const QString& name) const;
  void SetValue(const QString& name, quint32 kind, const QByteArray& data);
  bool RemoveValue(const QString& name);
  bool RemoveKey(const QStringList& path);
};

class TRegistryHive {
 public:
  // The hive of HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE at its current file location (which
  // CORVANE_REGISTRY_DIR may move at any time); nullptr for another root.
  static TRegistryHive* ForRoot(HKEY root);
  static QString UserFileName();
  static QString MachineFileName();

  QString FileName() const { return FFileName; }

  // Runs f on the content, re-read first when the file changed on disk.
  void Read(const std::function<void(const TRegKey&)>& f);
  // Runs f on the freshest content under the file lock; stores the hive when f answers true.
  void Write(const std::function<bool(TRegKey&)>& f);

 private:
  struct TStamp {
    bool Exists = false;
    dev_t Dev = 0;
    ino_t Ino = 0;
    off_t Size = 0;
    qint64 MTime = 0;
    qint64 CTime = 0;
    bool operator==(const TStamp&) const = default;
  };

  TRegistryHive(const QString& fileName, const QString& rootName, TPrivateFile::TOwner owner);
  int FolderMode() const;
  static QByteArray Format(const TRegKey& root, const QString& rootName);
  static TStamp Stat(const QString& fileName);
  void Refresh(bool locked);
  QString SetAside(const TStamp& stamp);
  [[noreturn]] void WriteFailed(const QString& reason);

  QString FFileName;
  QString FRootName;
  TPrivateFile::TOwner FOwner;
  std::unique_ptr<TRegKey> FRoot;
  TStamp FStamp;
  bool FLoaded = false;
  bool FCorruptKept = false;  // a corrupt file that could not be moved aside is still in place
};
