/*
 * Puts a Windows-style registry interface on top of the hive trees. A path is resolved against the
 * open key and turned into layers, each a hive and a path in it; look-ups take the first layer
 * that answers, the name lists merge the layers, and changes touch the first one alone. The typed
 * reads and writes convert to and from raw bytes around FindValue() and PutValue(). An open key is
 * just a remembered path, looked up afresh at each access, so it may vanish while it is open.
 */
#include "libs/platform/registry/tregistry.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "libs/platform/registry/tregistryhive.h"

ERegistryException::ERegistryException(const QString& message) : ECorvaneError(message) {}

QString ERegistryException::Message() const { return QString::fromStdString(what()); }

namespace {

// Where a key of a root lives: HKEY_CLASSES_ROOT reads the user's classes before the
// machine's, and writes the user's.
struct TLayer {
  TRegistryHive* Hive;
  QStringList Path;
};

// The order counts: look-ups stop at the first hit, and changes go to first(). The path ".txt"
// under HKEY_CLASSES_ROOT becomes Software\Classes\.txt in both hives. An unknown root gives an
// empty list, which callers must rule out before they use first().
QList<TLayer> Layers(HKEY root, const QStringList& path) {
  if (root == HKEY_CLASSES_ROOT) {
    const QStringList classes = QStringList{QStringLiteral("Software"), QStringLiteral("Classes")} + path;
    return {{TRegistryHive::ForRoot(HKEY_CURRENT_USER), classes}, {TRegistryHive::ForRoot(HKEY_LOCAL_MACHINE), classes}};
  }
  if (TRegistryHive* hive = TRegistryHive::ForRoot(root)) return {{hive, path}};
  return {};
}

// Key names stand unescaped in a hive file, one key to a line, so a name that does not fit a line
// could not be read back.
bool ValidKeyPath(const QStringList& path) {
  for (const QString& s : path) {
    if (!RegFitsLine(s)) return false;
  }
  return true;
}

// A hive file can name a kind by any number; those without a type here become rdUnknown.
TRegDataType DataType(quint32 kind) {
  switch (kind) {
    case rkString: return rdString;
    case rkExpandString: return rdExpandString;
    case rkMultiString: return rdMultiString;
    case rkDword: return rdInteger;
    case rkQword: return rdInt64;
    case rkBinary: return rdBinary;
    default: return rdUnknown;
  }
}

[[noreturn]] void InvalidType(const QString& name) {
  throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

}  // namespace

TRegistry::TRegistry(HKEY root) : FRootKey(root) {}

HKEY TRegistry::RootKey() const { return FRootKey; }

void TRegistry::SetRootKey(HKEY root) {
  CloseKey();
  FRootKey = root;
}

// With A\B open, "C\D" gives A\B\C\D, "\C" gives C, and an empty key gives A\B itself. Doubled or
// trailing backslashes are dropped. The path is returned even when *ok is false, so callers must
// test *ok first.
QStringList TRegistry::Resolve(const QString& key, bool* ok) const {
  QStringList path = key.startsWith('\\') ? QStringList() : FCurrentPath;
  for (const QString& s : key.split('\\', Qt::SkipEmptyParts)) path << s;
  // The depth is measured on the layers' paths, since under HKEY_CLASSES_ROOT these are two names
  // longer than the caller's.
  const QList<TLayer> layers = Layers(FRootKey, path);
  // A key deeper than a hive may hold is refused as Windows refuses it.
  *ok = ValidKeyPath(path) && !layers.isEmpty() &&
        std::all_of(layers.begin(), layers.end(), [](const TLayer& l) { return l.Path.size() <= kRegMaxKeyDepth; });
  return path;
}

bool TRegistry::KeyExists(const QString& key) const {
  bool ok;
  const QStringList path = Resolve(key, &ok);
  if (!ok) return false;
  bool found = false;
  // One layer is enough. An empty path finds the hive's root, but under HKEY_CLASSES_ROOT it asks
  // for Software\Classes, which may be missing.
  for (const TLayer& layer : Layers(FRootKey, path)) {
    layer.Hive->Read([&](const TRegKey& root) { found = root.Find(layer.Path) != nullptr; });
    if (found) return true;
  }
  return false;
}

bool TRegistry::CreateKey(const QString& key) {
  bool ok;
  const QStringList path = Resolve(key, &ok);
  if (!ok) return false;
  // The path is already resolved, so it goes in with a leading "\"; without it the open key would
  // be put in front a second time. Under HKEY_CLASSES_ROOT a key that only the machine has counts
  // as existing and is not copied to the user.
  if (KeyExists(QLatin1Char('\\') + path.join('\\'))) return true;
  const TLayer layer = Layers(FRootKey, path).first();
  layer.Hive->Write([&](TRegKey& root) {
    // Another process may have made the key since the check above; false tells Write() that there
    // is nothing to store.
    if (root.Find(layer.Path)) return false;
    root.Ensure(layer.Path);
    return true;
  });
  return true;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
  bool ok;
  const QStringList path = Resolve(key, &ok);
  if (!ok) return false;
  const QString absolute = QLatin1Char('\\') + path.join('\\');
  // Tested before any member changes, so a failed call leaves the former key open.
  if (!KeyExists(absolute) && !(canCreate && CreateKey(absolute))) return false;
  FCurrentPath = path;
  FReadOnly = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key) {
  bool ok;
  const QStringList path = Resolve(key, &ok);
  if (!ok || !KeyExists(QLatin1Char('\\') + path.join('\\'))) return false;
  FCurrentPath = path;
  // While this is set, PutValue() and DeleteValue() raise; OpenKey() and CloseKey() clear it.
  FReadOnly = true;
  return true;
}

void TRegistry::CloseKey() {
  FCurrentPath.clear();
  FReadOnly = false;
}

QString TRegistry::CurrentPath() const { return FCurrentPath.join('\\'); }

bool TRegistry::DeleteKey(const QString& key) {
  bool ok;
  const QStringList path = Resolve(key, &ok);
  // An empty path is the root, which cannot be deleted.
  if (!ok || path.isEmpty()) return false;
  const TLayer layer = Layers(FRootKey, path).first();
  bool found = false;
  // Asked through a read first, so that a missing key takes no lock file. Only the first layer is
  // looked at: a class that only the machine has gives false.
  layer.Hive->Read([&](const TRegKey& root) { found = root.Find(layer.Path) != nullptr; });
  if (!found) return false;
  bool removed = false;
  // The result goes both to the caller and to Write(), which stores the file only when something
  // was removed.
  layer.Hive->Write([&](TRegKey& root) { return removed = root.RemoveKey(layer.Path); });
  return removed;
}

// The user's value hides the machine's of the same name. Kind and data are copied out inside the
// callback, because the tree may change once the hive's lock is released. Either pointer may be
// null; on a miss both targets stay as they were.
bool TRegistry::FindValue(const QString& name, quint32* kind, QByteArray* data) const {
  bool found = false;
  for (const TLayer& layer : Layers(FRootKey, FCurrentPath)) {
    layer.Hive->Read([&](const TRegKey& root) {
      const TRegKey* key = root.Find(layer.Path);
      const TRegValue* value = key ? key->Value(name) : nullptr;
      if (value) {
        found = true;
        if (kind) *kind = value->Kind;
        if (data) *data = value->Data;
      }
    });
    if (found) return true;
  }
  return false;
}

bool TRegistry::ValueExists(const QString& name) const { return FindValue(name, nullptr, nullptr); }

bool TRegistry::DeleteValue(const QString& name) {
  const QList<TLayer> layers = Layers(FRootKey, FCurrentPath);
  if (layers.isEmpty()) return false;
  const TLayer& layer = layers.first();
  bool found = false;
  layer.Hive->Read([&](const TRegKey& root) {
    const TRegKey* key = root.Find(layer.Path);
    found = key && key->Value(name);
  });
  if (!found) return false;
  // Reached only for a value that exists: a missing one gives false even when the key is open
  // read-only.
  if (FReadOnly) throw ERegistryException(QStringLiteral("Failed to delete value '%1': the key is open read-only").arg(name));
  bool removed = false;
  layer.Hive->Write([&](TRegKey& root) {
    TRegKey* key = root.Find(layer.Path);
    // Looked up again, since another process may have removed the key or the value after the read.
    return removed = key && key->RemoveValue(name);
  });
  return removed;
}

QStringList TRegistry::GetKeyNames() const {
  QStringList names;
  QStringList folded;
  for (const TLayer& layer : Layers(FRootKey, FCurrentPath)) {
    layer.Hive->Read([&](const TRegKey& root) {
      if (const TRegKey* key = root.Find(layer.Path)) {
        for (const auto& [f, child] : key->Keys) {
          // A key present in both layers is listed once, in the spelling of the first.
          if (!folded.contains(f)) {
            folded << f;
            names << child->Name;
          }
        }
      }
    });
  }
  // Each layer comes in its own order, so the merged list is sorted as a whole, without regard to
  // letter case.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return TRegKey::Fold(a) < TRegKey::Fold(b); });
  return names;
}

QStringList TRegistry::GetValueNames() const {
  QStringList names;
  for (const TLayer& layer : Layers(FRootKey, FCurrentPath)) {
    layer.Hive->Read([&](const TRegKey& root) {
      if (const TRegKey* key = root.Find(layer.Path)) {
        for (const TRegValue& v : key->Values) {
          // Unlike key names, value names stay in stored order, the first layer's ahead of the
          // second's.
          if (!names.contains(v.Name, Qt::CaseInsensitive)) names << v.Name;
        }
      }
    });
  }
  return names;
}

// rdUnknown also stands for an existing value whose kind has no type here; ValueExists() tells the
// two apart.
TRegDataType TRegistry::GetDataType(const QString& name) const {
  quint32 kind = rkNone;
  return FindValue(name, &kind, nullptr) ? DataType(kind) : rdUnknown;
}

void TRegistry::PutValue(const QString& name, quint32 kind, const QByteArray& data) {
  if (FReadOnly) throw ERegistryException(QStringLiteral("Failed to set data for '%1': the key is open read-only").arg(name));
  if (!RegFitsLine(name)) throw ERegistryException(QStringLiteral("Failed to set data for '%1': the name holds control characters").arg(name));
  const QList<TLayer> layers = Layers(FRootKey, FCurrentPath);
  if (layers.isEmpty()) throw ERegistryException(QStringLiteral("Failed to set data for '%1': unknown root key").arg(name));
  const TLayer& layer = layers.first();
  // A value stored already as it is asks for no write: a write waits for the hive's lock file,
  // which reaches the disk before it is taken.
  const auto same = [&](const TRegKey* key) {
    const TRegValue* old = key ? key->Value(name) : nullptr;
    return old && old->Kind == kind && old->Data == data;
  };
  bool stored = false;
  layer.Hive->Read([&](const TRegKey& root) { stored = same(root.Find(layer.Path)); });
  if (stored) return;
  layer.Hive->Write([&](TRegKey& root) {
    // Ensure() makes the key anew if it was deleted while open, and makes the user's copy of a
    // class that only the machine has.
    TRegKey* key = root.Ensure(layer.Path);
    // Compared again under the lock file, as another process may have stored the same value
    // meanwhile.
    if (same(key)) return false;
    key->SetValue(name, kind, data);
    return true;
  });
}

// The data of a value of the given kind; empty data for a missing value, a throw for another kind.
QByteArray TRegistry::ReadTyped(const QString& name, quint32 kind) const {
  quint32 found = rkNone;
  QByteArray data;
  if (!FindValue(name, &found, &data)) return {};
  if (found != kind) InvalidType(name);
  return data;
}

QString TRegistry::ReadString(const QString& name) const {
  quint32 kind = rkNone;
  QByteArray data;
  if (!FindValue(name, &kind, &data)) return {};
  if (kind != rkString && kind != rkExpandString) InvalidType(name);
  // An expandable string comes back as stored, its variables not replaced.
  return RegSzText(data);
}

void TRegistry::WriteString(const QString& name, const QString& value) { PutValue(name, rkString, RegSzData(value)); }

void TRegistry::WriteExpandString(const QString& name, const QString& value) {
  PutValue(name, rkExpandString, RegSzData(value));
}

QStringList TRegistry::ReadMultiString(const QString& name) const {
  const QString text = RegUtf16Text(ReadTyped(name, rkMultiString));
  QStringList items;
  // "a" and "b" are stored as a, NUL, b, NUL, NUL, which splits into "a", "b" and empty items. A
  // missing value gives one empty item and so an empty list.
  for (const QString& item : text.split(QChar(0))) {
    if (item.isEmpty()) break;  // the empty item ends the list
    items << item;
  }
  return items;
}

void TRegistry::WriteMultiString(const QString& name, const QStringList& value) {
  QByteArray data;
  for (const QString& item : value) {
    // An empty item would end the list early when it is read back.
    if (item.isEmpty()) throw ERegistryException(QStringLiteral("Failed to set data for '%1': a multi-string cannot hold an empty item").arg(name));
    data += RegSzData(item);
  }
  // The closing empty item: "a" and "b" take 4 + 4 + 2 = 10 bytes, an empty list just these 2.
  data.append(2, '\0');
  PutValue(name, rkMultiString, data);
}

void TRegistry::ReadFixed(const QString& name, quint32 kind, void* out, int size) const {
  quint32 found = rkNone;
  QByteArray data;
  if (!FindValue(name, &found, &data)) throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
  // The size must match exactly, or memcpy would read past the data or leave part of the result
  // out.
  if (found != kind || data.size() != size) InvalidType(name);
  memcpy(out, data.constData(), size_t(size));
}

int TRegistry::ReadInteger(const QString& name) const {
  qint32 v;
  ReadFixed(name, rkDword, &v, sizeof v);
  return v;
}

void TRegistry::WriteInteger(const QString& name, int value) {
  const qint32 v = value;
  // Stored in the host's byte order, which ReadFixed() copies back unchanged; on a little-endian
  // host 258 is 02 01 00 00.
  PutValue(name, rkDword, QByteArray(reinterpret_cast<const char*>(&v), 4));
}

qint64 TRegistry::ReadInt64(const QString& name) const {
  qint64 v;
  ReadFixed(name, rkQword, &v, sizeof v);
  return v;
}

void TRegistry::WriteInt64(const QString& name, qint64 value) {
  PutValue(name, rkQword, QByteArray(reinterpret_cast<const char*>(&value), 8));
}

// Any number but 0 is true; a missing value raises, as in ReadInteger().
bool TRegistry::ReadBool(const QString& name) const { return ReadInteger(name) != 0; }

void TRegistry::WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

double TRegistry::ReadFloat(const QString& name) const {
  double v;
  // Doubles have no kind of their own, so only the length of 8 bytes tells one from other binary
  // data.
  ReadFixed(name, rkBinary, &v, sizeof v);
  return v;
}

void TRegistry::WriteFloat(const QString& name, double value) {
  PutValue(name, rkBinary, QByteArray(reinterpret_cast<const char*>(&value), 8));
}

QByteArray TRegistry::ReadBinaryData(const QString& name) const {
  quint32 kind = rkNone;
  QByteArray data;
  if (!FindValue(name, &kind, &data)) return {};
  // Kinds without a type here are handed out raw too; strings and numbers raise.
  if (DataType(kind) != rdBinary && DataType(kind) != rdUnknown) InvalidType(name);
  return data;
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& value) { PutValue(name, rkBinary, value); }
