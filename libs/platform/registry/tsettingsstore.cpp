/*
 * Reads and writes typed settings as values under one root path, opening a fresh TRegistry for
 * each operation, so the store itself keeps just the root and the path between calls. Typed reads
 * go through KeyPath, then ReadKey, then a switch on the stored data type that converts what it
 * can and otherwise answers the caller's default. Writes go through OpenForWrite and are not
 * guarded, so a registry exception reaches the caller there, while reads log it and fall back.
 */
#include "libs/platform/registry/tsettingsstore.h"

#include <QLocale>
#include <QtDebug>

namespace {

// Reads answer the default when the hive cannot be read; the reason goes to the log, the file
// itself is kept aside by the registry.
template <typename F, typename T>
T Guarded(F read, T def) {
  // Only ERegistryException is turned into the default; another exception type passes through to
  // the caller.
  try {
    return read();
  } catch (const ERegistryException& e) {
    qWarning().noquote() << e.Message();
    return def;
  }
}

// read(reg) on the key opened read-only; def when the key is missing or unreadable.
template <typename T, typename F>
T ReadKey(HKEY root, const QString& key, T def, F read) {
  return Guarded(
      [&]() -> T {
        TRegistry reg(root);
        // The conversion to T makes the callback's result and def agree on one type, which the
        // conditional operator needs.
        return reg.OpenKeyReadOnly(key) ? T(read(reg)) : def;
      },
      def);
}

}  // namespace

TSettingsStore::TSettingsStore(HKEY root, const QString& rootPath) : FRoot(root), FRootPath(rootPath) {}

QString TSettingsStore::RootPath() const { return FRootPath; }

// Joins root and section with a single backslash whichever side supplies one: root
// "\Software\Corvane\17.0\" and section "\Settings\General" give
// "\Software\Corvane\17.0\Settings\General". Backslashes at the end of the section are kept.
QString TSettingsStore::KeyPath(const QString& section) const {
  QString path = FRootPath;
  while (path.endsWith('\\')) path.chop(1);
  if (!path.startsWith('\\')) path.prepend('\\');
  QString sub = section;
  while (sub.startsWith('\\')) sub.remove(0, 1);
  return sub.isEmpty() ? path : path + '\\' + sub;
}

void TSettingsStore::OpenForWrite(TRegistry& reg, const QString& section) {
  if (!reg.OpenKey(KeyPath(section), true))
    throw ERegistryException(QStringLiteral("Cannot open the settings key \"%1\"").arg(KeyPath(section)));
}

QString TSettingsStore::ReadString(const QString& section, const QString& name, const QString& def) const {
  return ReadKey(FRoot, KeyPath(section), def, [&](TRegistry& reg) -> QString {
    switch (reg.GetDataType(name)) {
      case rdString:
      case rdExpandString: return reg.ReadString(name);
      case rdInteger: return QString::number(reg.ReadInteger(name));
      // Integers become text, but other kinds, such as binary data, answer def.
      case rdInt64: return QString::number(reg.ReadInt64(name));
      default: return def;
    }
  });
}

void TSettingsStore::WriteString(const QString& section, const QString& name, const QString& value) {
  TRegistry reg(FRoot);
  OpenForWrite(reg, section);
  reg.WriteString(name, value);
}

bool TSettingsStore::ReadBool(const QString& section, const QString& name, bool def) const {
  return ReadKey(FRoot, KeyPath(section), def, [&](TRegistry& reg) -> bool {
    switch (reg.GetDataType(name)) {
      // Any non-zero number counts as true, whereas the text "2" matches none of the accepted
      // words below and answers def.
      case rdInteger: return reg.ReadInteger(name) != 0;
      case rdString:
      case rdExpandString: {
        const QString text = reg.ReadString(name).trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")) return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0")) return false;
        return def;
      }
      default: return def;
    }
  });
}

void TSettingsStore::WriteBool(const QString& section, const QString& name, bool value) {
  TRegistry reg(FRoot);
  OpenForWrite(reg, section);
  reg.WriteBool(name, value);
}

int TSettingsStore::ReadInteger(const QString& section, const QString& name, int def) const {
  return ReadKey(FRoot, KeyPath(section), def, [&](TRegistry& reg) -> int {
    switch (reg.GetDataType(name)) {
      case rdInteger: return reg.ReadInteger(name);
      case rdString:
      case rdExpandString: {
        bool ok = false;
        // toInt also fails on overflow, so "3000000000" answers def just as "12.5" does; " 42 " is
        // trimmed and reads as 42.
        const int v = reg.ReadString(name).trimmed().toInt(&ok);
        return ok ? v : def;
      }
      default: return def;
    }
  });
}

void TSettingsStore::WriteInteger(const QString& section, const QString& name, int value) {
  TRegistry reg(FRoot);
  OpenForWrite(reg, section);
  reg.WriteInteger(name, value);
}

double TSettingsStore::ReadFloat(const QString& section, const QString& name, double def) const {
  return ReadKey(FRoot, KeyPath(section), def, [&](TRegistry& reg) -> double {
    switch (reg.GetDataType(name)) {
      // The size is checked before ReadFloat, so binary data of another length answers def.
      case rdBinary: return reg.ReadBinaryData(name).size() == 8 ? reg.ReadFloat(name) : def;
      case rdString:
      case rdExpandString: {
        bool ok = false;
        // The C locale keeps "2.5" readable whatever decimal separator the user's locale has.
        const double v = QLocale::c().toDouble(reg.ReadString(name).trimmed(), &ok);
        return ok ? v : def;
      }
      // Integers land here too: a value stored by WriteInteger reads back as def.
      default: return def;
    }
  });
}

void TSettingsStore::WriteFloat(const QString& section, const QString& name, double value) {
  TRegistry reg(FRoot);
  OpenForWrite(reg, section);
  reg.WriteFloat(name, value);
}

bool TSettingsStore::ValueExists(const QString& section, const QString& name) const {
  // False can also mean that the key is missing or could not be read.
  return ReadKey(FRoot, KeyPath(section), false, [&](TRegistry& reg) { return reg.ValueExists(name); });
}

bool TSettingsStore::SectionExists(const QString& section) const {
  return Guarded([&]() { return TRegistry(FRoot).KeyExists(KeyPath(section)); }, false);
}

void TSettingsStore::DeleteValue(const QString& section, const QString& name) {
  TRegistry reg(FRoot);
  // Opened with false, unlike in OpenForWrite; when the key does not open, nothing is deleted and
  // no error is raised here.
  if (reg.OpenKey(KeyPath(section), false)) reg.DeleteValue(name);
}

void TSettingsStore::DeleteKey(const QString& section) {
  // An empty section resolves to the root path, so the call then targets the whole settings tree.
  TRegistry(FRoot).DeleteKey(KeyPath(section));
}

QStringList TSettingsStore::ReadValueNames(const QString& section) const {
  return ReadKey(FRoot, KeyPath(section), QStringList(), [&](TRegistry& reg) { return reg.GetValueNames(); });
}

TSettingsStore& AppSettings() {
  // Constructed on the first call with the constructor's default arguments; every caller shares
  // this one object.
  static TSettingsStore store;
  return store;
}
