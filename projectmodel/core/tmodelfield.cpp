/*
 * Picks the edit tag a field can keep from its type name, and takes the kind mask from the owning
 * table. Type names match by substring, ignoring case, so "varchar(50)" counts as CHAR.
 */
#include "projectmodel/core/tmodelfield.h"

#include "projectmodel/core/tmodeltable.h"

unsigned TModelField::KindMask() const {
  const std::shared_ptr<TModelTable> T = FTable.lock();
  // The owner is held weakly, so a field with no living table falls back to PmAny.
  return T ? T->KindMask() : unsigned(PmAny);
}

bool TModelField::IsBinaryTypeName(const QString& ATypeName) {
  return ATypeName.contains(QLatin1String("BLOB"), Qt::CaseInsensitive) ||
         ATypeName.contains(QLatin1String("BINARY"), Qt::CaseInsensitive) ||
         ATypeName.contains(QLatin1String("BYTEA"), Qt::CaseInsensitive);
}

bool TModelField::FileAllowedTypeName(const QString& ATypeName) {
  return IsBinaryTypeName(ATypeName) || ATypeName.contains(QLatin1String("TEXT"), Qt::CaseInsensitive) ||
         ATypeName.contains(QLatin1String("CHAR"), Qt::CaseInsensitive);
}

QString TModelField::FittingEditTag(const QString& ATypeName, const QString& ATag) {
  const QString Tag = ATag.toUpper();
  // "NO" (no input control) fits every type.
  if (Tag == QLatin1String("NO")) return ATag;
  if (IsBinaryTypeName(ATypeName)) return Tag == QLatin1String("FILE") ? ATag : QStringLiteral("FILE");
  // FILE on an INTEGER column becomes TEXT, while on VARCHAR it stays.
  if (Tag == QLatin1String("FILE") && !FileAllowedTypeName(ATypeName)) return QStringLiteral("TEXT");
  return ATag;
}
