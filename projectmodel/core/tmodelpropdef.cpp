/*
 * Describes the properties of each kind of model object and converts their values. The rows of the
 * .def files become static arrays, and TModelPropTable::Of wraps them once per kind with lookups
 * by name and key, so that a property is addressed by its row number. PmConvert checks a value a
 * caller passes and explains a refusal, while PmToFileText and PmFromFileText carry values to and
 * from file text with a fixed spelling. PmFromLiteral turns the defaults written in the rows into
 * typed values when a table is built.
 */
#include "projectmodel/api/tmodelpropdef.h"

#include <cmath>
#include <limits>

namespace {

// #N makes the name text from the identifier itself, and a row's position in its .def file becomes
// the property's index, so moving a row renumbers its neighbours.
#define PM_PROP(N, T, D, F, A, K) {#N, T, D, F, A, K},
const TModelPropDef ProjectDefs[] = {
#include "projectmodel/api/props_project.def"
};
const TModelPropDef DatabaseDefs[] = {
#include "projectmodel/api/props_database.def"
};
const TModelPropDef LinkDatabaseDefs[] = {
#include "projectmodel/api/props_linkdatabase.def"
};
const TModelPropDef TableDefs[] = {
#include "projectmodel/api/props_table.def"
};
const TModelPropDef FieldDefs[] = {
#include "projectmodel/api/props_field.def"
};
const TModelPropDef ChartDefs[] = {
#include "projectmodel/api/props_chart.def"
};
const TModelPropDef RelationshipDefs[] = {
#include "projectmodel/api/props_relationship.def"
};
const TModelPropDef MenuItemDefs[] = {
#include "projectmodel/api/props_menuitem.def"
};
const TModelPropDef DashboardItemDefs[] = {
#include "projectmodel/api/props_dashboarditem.def"
};
const TModelPropDef FileItemDefs[] = {
#include "projectmodel/api/props_fileitem.def"
};
const TModelPropDef ExtensionDefs[] = {
#include "projectmodel/api/props_extension.def"
};
const TModelPropDef ScriptDefs[] = {
#include "projectmodel/api/props_script.def"
};
#undef PM_PROP

// Deduces the row count from the array type, so a row added to a .def file needs no count changed
// here.
template <size_t N>
constexpr int CountOf(const TModelPropDef (&)[N]) {
  return int(N);
}

}  // namespace

// The phrases complete the message PmConvert builds, as in "12.5 is not an integer value for" and
// the property's name.
QString PmTypeValueText(TModelType AType) {
  switch (AType) {
    case PmText: return QStringLiteral("a text value");
    case PmBool: return QStringLiteral("a Boolean value");
    case PmInt: return QStringLiteral("an integer value");
    case PmInt64: return QStringLiteral("a 64-bit integer value");
    case PmFloat: return QStringLiteral("a number");
    case PmVariant: return QStringLiteral("a variant value");
  }
  return QString();
}

namespace {

// The types PmConvert accepts for a typed property. Others, such as dates and lists, are refused
// even where QVariant could turn them into text or a number.
bool IsScalar(const QVariant& V) {
  switch (V.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
      return true;
    default:
      return false;
  }
}

bool IsNumber(const QVariant& V) {
  return IsScalar(V) && V.metaType().id() != QMetaType::QString && V.metaType().id() != QMetaType::Bool;
}

// Parses as an integer first, because a double would round long values: 9007199254740993 stays
// exact this way. "12.0" and "1e3" pass through the second attempt as 12 and 1000; "12.5" fails.
bool TextToInt64(const QString& AText, qlonglong& AResult) {
  bool Ok = false;
  const QString T = AText.trimmed();
  AResult = T.toLongLong(&Ok);
  if (Ok) return true;
  // "12.0" is an integer too.
  const double D = T.toDouble(&Ok);
  // The limit lies just below 2^63 (about 9.22e18), since casting a double outside the 64-bit
  // range is undefined.
  if (Ok && std::isfinite(D) && D == std::floor(D) && std::fabs(D) < 9.2e18) {
    AResult = qlonglong(D);
    return true;
  }
  return false;
}

bool ToInt64(const QVariant& V, qlonglong& AResult) {
  const int Id = V.metaType().id();
  if (Id == QMetaType::QString) return TextToInt64(V.toString(), AResult);
  if (Id == QMetaType::Bool) {
    // True counts as -1, not 1, so a Boolean given to an integer property is stored as -1 or 0.
    AResult = V.toBool() ? -1 : 0;
    return true;
  }
  if (Id == QMetaType::Double || Id == QMetaType::Float) {
    const double D = V.toDouble();
    if (!std::isfinite(D) || D != std::floor(D) || std::fabs(D) >= 9.2e18) return false;
    AResult = qlonglong(D);
    return true;
  }
  if (IsNumber(V)) {
    AResult = V.toLongLong();
    return true;
  }
  return false;
}

}  // namespace

const TModelPropTable& TModelPropTable::Of(TModelKind AKind) {
  // Built on the first call and shared from then on. The entries must stand in the order of
  // TModelKind, because the kind is used directly as the index below.
  static const TModelPropTable Tables[PmkCount] = {
      TModelPropTable(PmkProject, "project", ProjectDefs, CountOf(ProjectDefs)),
      TModelPropTable(PmkDatabase, "database", DatabaseDefs, CountOf(DatabaseDefs)),
      TModelPropTable(PmkLinkDatabase, "linkdatabase", LinkDatabaseDefs, CountOf(LinkDatabaseDefs)),
      TModelPropTable(PmkTable, "table", TableDefs, CountOf(TableDefs)),
      TModelPropTable(PmkField, "field", FieldDefs, CountOf(FieldDefs)),
      TModelPropTable(PmkChart, "chart", ChartDefs, CountOf(ChartDefs)),
      TModelPropTable(PmkRelationship, "relationship", RelationshipDefs, CountOf(RelationshipDefs)),
      TModelPropTable(PmkMenuItem, "menuitem", MenuItemDefs, CountOf(MenuItemDefs)),
      TModelPropTable(PmkDashboardItem, "dashboarditem", DashboardItemDefs, CountOf(DashboardItemDefs)),
      TModelPropTable(PmkFileItem, "fileitem", FileItemDefs, CountOf(FileItemDefs)),
      TModelPropTable(PmkExtension, "extension", ExtensionDefs, CountOf(ExtensionDefs)),
      TModelPropTable(PmkScript, "script", ScriptDefs, CountOf(ScriptDefs)),
  };
  return Tables[AKind];
}

TModelPropTable::TModelPropTable(TModelKind AKind, const char* AElement, const TModelPropDef* ADefs, int ACount)
    : FKind(AKind), FElementName(QString::fromLatin1(AElement)), FDefs(ADefs, ADefs + ACount) {
  FNames.reserve(size_t(ACount));
  FKeys.reserve(size_t(ACount));
  FDefaults.reserve(size_t(ACount));
  FByName.reserve(ACount);
  FByKey.reserve(ACount);
  FDeclared.reserve(2 * ACount);
  std::vector<QString> lowerNames, lowerKeys;
  lowerNames.reserve(size_t(ACount));
  lowerKeys.reserve(size_t(ACount));
  for (int I = 0; I < ACount; ++I) {
    FNames.push_back(QString::fromLatin1(ADefs[I].Name));
    FKeys.push_back(QString::fromLatin1(ADefs[I].Key));
    FDefaults.push_back(PmFromLiteral(ADefs[I].Type, ADefs[I].Default));
    lowerNames.push_back(FNames.back().toLower());
    lowerKeys.push_back(FKeys.back().toLower());
    // Names and keys are stored in lower case, which is what makes the lookups ignore case. A row
    // without a key is found by its name only.
    FByName.insert(lowerNames.back(), I);
    if (!FKeys.back().isEmpty()) FByKey.insert(lowerKeys.back(), I);
  }
  // Stays -1 for a kind that has no DisplayOrder property.
  FOrderIndex = IndexOfName(QStringLiteral("DisplayOrder"));
  // Maps each declared spelling to its row, so that the usual lookup needs no lower-case copy.
  // This has to wait until both hashes are full: if row 0 is named "A" and row 3 has the key "A",
  // the text must lead to row 3 here just as it does in the slower lookup.
  for (const auto& [Texts, Lower] : {std::pair{&FNames, &lowerNames}, std::pair{&FKeys, &lowerKeys}})
    for (size_t I = 0; I < Texts->size(); ++I)
      if (!(*Texts)[I].isEmpty()) FDeclared.insert((*Texts)[I], IndexOfLowerNameOrKey((*Lower)[I]));
}

int TModelPropTable::IndexOfName(const QString& AName) const { return FByName.value(AName.toLower(), -1); }

int TModelPropTable::IndexOfKey(const QString& AKey) const { return FByKey.value(AKey.toLower(), -1); }

int TModelPropTable::IndexOfNameOrKey(const QString& AText) const {
  if (const auto At = FDeclared.constFind(AText); At != FDeclared.constEnd()) return *At;
  return IndexOfLowerNameOrKey(AText.toLower());
}

// A key wins over a name when the same text is both. ALower must already be in lower case.
int TModelPropTable::IndexOfLowerNameOrKey(const QString& ALower) const {
  const int I = FByKey.value(ALower, -1);
  return I >= 0 ? I : FByName.value(ALower, -1);
}

// Null is a valid variant holding nullptr, which keeps it distinct from an invalid QVariant, the
// one that holds nothing.
QVariant PmNull() { return QVariant::fromValue(nullptr); }

bool PmIsNull(const QVariant& AValue) {
  return AValue.metaType().id() == QMetaType::Nullptr;
}

// AResult is set only on success and AError only on failure. A variant property takes the value as
// it is, with an invalid one turned into Null; the other types refuse both.
bool PmConvert(const TModelPropDef& ADef, const QVariant& AValue, QVariant& AResult, QString& AError) {
  const QString Name = QString::fromLatin1(ADef.Name);
  auto Fail = [&](const QString& AShown) {
    AError = QStringLiteral("%1 is not %2 for %3").arg(AShown, PmTypeValueText(ADef.Type), Name);
    return false;
  };
  if (ADef.Type == PmVariant) {
    AResult = AValue.isValid() ? AValue : PmNull();
    return true;
  }
  if (!AValue.isValid() || PmIsNull(AValue)) return Fail(QStringLiteral("Null"));
  if (!IsScalar(AValue)) return Fail(QStringLiteral("A value of type %1").arg(QString::fromLatin1(AValue.typeName())));
  const bool IsText = AValue.metaType().id() == QMetaType::QString;
  const QString Shown = IsText ? QLatin1Char('"') + AValue.toString() + QLatin1Char('"') : AValue.toString();
  switch (ADef.Type) {
    case PmText:
      // QVariant would give "true" in lower case; this keeps the spelling PmToFileText uses.
      if (AValue.metaType().id() == QMetaType::Bool)
        AResult = AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
      else
        AResult = AValue.toString();
      return true;
    case PmBool: {
      if (AValue.metaType().id() == QMetaType::Bool) {
        AResult = AValue.toBool();
        return true;
      }
      if (IsText) {
        const QString T = AValue.toString().trimmed();
        if (T.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
          AResult = true;
          return true;
        }
        if (T.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
          AResult = false;
          return true;
        }
      }
      // Other text and numbers must be whole: "0" gives false, "-1" and "2.0" give true, "yes" and
      // 2.5 are refused.
      qlonglong N = 0;
      if (ToInt64(AValue, N)) {
        AResult = N != 0;
        return true;
      }
      return Fail(Shown);
    }
    case PmInt: {
      qlonglong N = 0;
      // Converted in 64 bits first, so 3000000000 is refused for exceeding 2147483647 instead of
      // being cut down to 32 bits.
      if (!ToInt64(AValue, N) || N < std::numeric_limits<int>::min() || N > std::numeric_limits<int>::max())
        return Fail(Shown);
      AResult = int(N);
      return true;
    }
    case PmInt64: {
      qlonglong N = 0;
      if (!ToInt64(AValue, N)) return Fail(Shown);
      AResult = N;
      return true;
    }
    case PmFloat: {
      bool Ok = false;
      const double D = IsText ? AValue.toString().trimmed().toDouble(&Ok) : AValue.toDouble(&Ok);
      // Text such as "inf" or "nan" parses without an error, so finiteness needs its own test.
      if (!Ok || !std::isfinite(D)) return Fail(Shown);
      AResult = D;
      return true;
    }
    case PmVariant:
      break;
  }
  return Fail(Shown);
}

QString PmToFileText(TModelType AType, const QVariant& AValue) {
  switch (AType) {
    case PmBool: return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // 17 significant digits are enough for a double to read back unchanged; 0.1 is written as
    // 0.10000000000000001.
    case PmFloat: return QString::number(AValue.toDouble(), 'g', 17);
    default: return AValue.toString();
  }
}

// Booleans must be spelled exactly as PmToFileText writes them, so "true" and "1" fail. Numbers
// that fail still leave 0 in AResult, so the return value has to be checked first. A variant comes
// back as text, whatever type it had.
bool PmFromFileText(TModelType AType, const QString& AText, QVariant& AResult) {
  switch (AType) {
    case PmText:
    case PmVariant:
      AResult = AText;
      return true;
    case PmBool:
      if (AText == QLatin1String("True")) AResult = true;
      else if (AText == QLatin1String("False")) AResult = false;
      else return false;
      return true;
    case PmInt: {
      bool Ok = false;
      const int N = AText.toInt(&Ok);
      AResult = N;
      return Ok;
    }
    case PmInt64: {
      bool Ok = false;
      const qlonglong N = AText.toLongLong(&Ok);
      AResult = N;
      return Ok;
    }
    case PmFloat: {
      bool Ok = false;
      const double D = AText.toDouble(&Ok);
      AResult = D;
      return Ok;
    }
  }
  return false;
}

// Reports no errors: a number that does not parse becomes 0, and text other than "1" or "True" (in
// any case) becomes false. An empty variant literal gives an invalid QVariant, not PmNull.
QVariant PmFromLiteral(TModelType AType, const char* ALiteral) {
  const QString T = QString::fromUtf8(ALiteral);
  switch (AType) {
    case PmText: return T;
    case PmBool: return T == QLatin1String("1") || T.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    case PmInt: return T.toInt();
    case PmInt64: return T.toLongLong();
    case PmFloat: return T.toDouble();
    case PmVariant: return T.isEmpty() ? QVariant() : QVariant(T);
  }
  return QVariant();
}
