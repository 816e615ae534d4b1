/*
 * Reads and writes one value of the settings store as a QVariant for a property row. Read asks the
 * store with a marker as the fallback, so a missing value can be told from a stored one and
 * answered with FDefault. Write converts to the row's type first and touches the store only if
 * that succeeds.
 */
#include "libs/ui/tregistrybinding.h"

#include <QLocale>
#include <limits>

#include "libs/platform/registry/tsettingsstore.h"

namespace {
constexpr int kNoInteger = std::numeric_limits<int>::min();
// For double, min() is the smallest positive normal number, not the most negative one as for int;
// 0 and negative numbers therefore read as real values.
constexpr double kNoFloat = std::numeric_limits<double>::min();
}  // namespace

TRegistryBinding::TRegistryBinding(const QString& section, const QString& name, TRegistryValueType type,
                                   const QVariant& def, const QString& caption)
    : TRegistryBinding(AppSettings(), section, name, type, def, caption) {}

// The store is held by reference and must outlive the binding.
TRegistryBinding::TRegistryBinding(TSettingsStore& store, const QString& section, const QString& name,
                                   TRegistryValueType type, const QVariant& def, const QString& caption)
    : FStore(store), FSection(section), FName(name), FType(type), FDefault(def), FCaption(caption) {}

TPropEditorKind TRegistryBinding::Kind() const {
  switch (FType) {
    case rvInteger: return ekSpin;
    case rvFloat: return ekNumber;
    case rvText: break;
  }
  return ekText;
}

QVariant TRegistryBinding::Read() const {
  switch (FType) {
    case rvInteger: {
      const int value = FStore.ReadInteger(FSection, FName, kNoInteger);
      return value == kNoInteger ? FDefault : QVariant(value);
    }
    case rvFloat: {
      const double value = FStore.ReadFloat(FSection, FName, kNoFloat);
      return value == kNoFloat ? FDefault : QVariant(value);
    }
    case rvText: break;
  }
  const QString text = FStore.ReadString(FSection, FName, QString());
  return text.isEmpty() ? FDefault : QVariant(text);
}

bool TRegistryBinding::Write(const QVariant& value, QString& error) {
  if (!value.isValid() || value.isNull()) {
    FStore.DeleteValue(FSection, FName);
    return true;
  }
  bool ok = true;
  switch (FType) {
    case rvInteger: {
      // Typed text is trimmed first: " 42 " is stored as 42, while "4.5" and numbers beyond int
      // are refused.
      const int number = value.typeId() == QMetaType::QString ? value.toString().trimmed().toInt(&ok)
                                                              : value.toInt(&ok);
      if (!ok) break;
      FStore.WriteInteger(FSection, FName, number);
      return true;
    }
    case rvFloat: {
      const double number = value.typeId() == QMetaType::QString
                                ? QLocale::c().toDouble(value.toString().trimmed(), &ok)
                                : value.toDouble(&ok);
      if (!ok) break;
      // The C locale writes a "." whatever the user's locale is, and the shortest form reads back
      // as the same double: 0.1 is kept as "0.1".
      FStore.WriteString(FSection, FName, QLocale::c().toString(number, 'g', QLocale::FloatingPointShortest));
      return true;
    }
    case rvText:
      FStore.WriteString(FSection, FName, value.toString());
      return true;
  }
  // Only a failed conversion gets here; text rows have returned already, so two messages are
  // enough.
  error = FType == rvInteger ? QStringLiteral("'%1' is not a valid integer value").arg(value.toString())
                             : QStringLiteral("'%1' is not a valid floating point value").arg(value.toString());
  return false;
}
