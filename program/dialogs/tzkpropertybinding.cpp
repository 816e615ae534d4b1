/*
 * Binds a grid row to one property of a table, field or chart. The public constructors pass their
 * object kind to a shared template constructor, which looks up the entry in that kind's static
 * table and wraps the object's GetProperty and SetProperty in two functions. From then on the
 * entry alone decides name, type, default and read-only state, and Read and Write need not know
 * the kind of object.
 */
#include "program/dialogs/tzkpropertybinding.h"

#include <span>

#include "libs/ui/tpropertygrid.h"

namespace {

// The entries of the objects that have GetProperty / SetProperty, from the component's own
// property tables.
#define PM_PROP(N, T, D, F, A, K) {#N, T, D, F, A, K},
// Each PM_PROP line of the included file expands to one initializer through the macro above, so
// the macro must stay defined until the last table.
const TModelPropDef TableEntries[] = {
#include "projectmodel/api/props_table.def"
};
const TModelPropDef FieldEntries[] = {
#include "projectmodel/api/props_field.def"
};
const TModelPropDef ChartEntries[] = {
#include "projectmodel/api/props_chart.def"
};
#undef PM_PROP

// A view of one static table, with the noun that FindEntry puts in its error message.
struct TEntries {
  std::span<const TModelPropDef> Defs;
  const char* ObjectName;
};

TEntries EntriesOf(TModelKind AKind) {
  switch (AKind) {
    case PmkField: return {FieldEntries, "field"};
    case PmkChart: return {ChartEntries, "chart"};
    default: return {TableEntries, "table"};
  }
}

// By name first, then by key, as the component looks them up.
const TModelPropDef& FindEntry(TModelKind AKind, const QString& AName) {
  const TEntries Entries = EntriesOf(AKind);
  for (const TModelPropDef& Def : Entries.Defs)
    if (AName.compare(QLatin1String(Def.Name), Qt::CaseInsensitive) == 0) return Def;
  // A second pass, so that a name match anywhere wins over a key match in an earlier entry.
  // Entries with an empty key are passed over.
  for (const TModelPropDef& Def : Entries.Defs)
    if (*Def.Key && AName.compare(QLatin1String(Def.Key), Qt::CaseInsensitive) == 0) return Def;
  throw EPropertyGridError(
      QStringLiteral("%1 is not a property of a %2").arg(AName, QLatin1String(Entries.ObjectName)));
}

}  // namespace

// FDef points into a static table and so outlives the binding. The lambdas capture their own copy
// of the object, so the caller's variable may go out of scope. An unknown name raises from
// FindEntry, and no binding comes into being.
template <class W>
TZKPropertyBinding::TZKPropertyBinding(const TZK& AModel, const W& AObject, TModelKind AKind, const QString& AName,
                                       const QString& ACaption)
    : FModel(AModel),
      FDef(&FindEntry(AKind, AName)),
      FCaption(ACaption),
      FGet([AObject](const QString& N) { return AObject.GetProperty(N); }),
      FSet([AObject](const QString& N, const QVariant& V) { return AObject.SetProperty(N, V); }) {}

TZKPropertyBinding::TZKPropertyBinding(const TZK& AModel, const TZKTable& ATable, const QString& AName,
                                       const QString& ACaption)
    : TZKPropertyBinding(AModel, ATable, PmkTable, AName, ACaption) {}

TZKPropertyBinding::TZKPropertyBinding(const TZK& AModel, const TZKField& AField, const QString& AName,
                                       const QString& ACaption)
    : TZKPropertyBinding(AModel, AField, PmkField, AName, ACaption) {}

TZKPropertyBinding::TZKPropertyBinding(const TZK& AModel, const TZKChart& AChart, const QString& AName,
                                       const QString& ACaption)
    : TZKPropertyBinding(AModel, AChart, PmkChart, AName, ACaption) {}

// The table holds defaults as text: for a Boolean only "1" is true, and an empty text gives 0 for
// the number types.
QVariant TZKPropertyBinding::Default() const {
  const QString Text = QString::fromLatin1(FDef->Default);
  switch (FDef->Type) {
    case PmBool: return Text == QLatin1String("1");
    case PmInt: return Text.toInt();
    case PmInt64: return Text.toLongLong();
    case PmFloat: return Text.toDouble();
    case PmText: return Text;
    case PmVariant: break;
  }
  // A variant without a default text yields an invalid QVariant rather than an empty string.
  return Text.isEmpty() ? QVariant() : QVariant(Text);
}

QString TZKPropertyBinding::Name() const { return QString::fromLatin1(FDef->Name); }

QString TZKPropertyBinding::Caption() const { return FCaption.isEmpty() ? Name() : FCaption; }

TPropEditorKind TZKPropertyBinding::Kind() const {
  switch (FDef->Type) {
    case PmBool: return ekCheck;
    case PmInt: return ekSpin;
    case PmInt64:
    case PmFloat: return ekNumber;
    case PmText:
    case PmVariant: break;
  }
  return ekText;
}

bool TZKPropertyBinding::ReadOnly() const { return (FDef->Flags & PmRO) != 0; }

// Uses the entry's name, even when the binding was made with its key.
QVariant TZKPropertyBinding::Read() const { return FGet(Name()); }

bool TZKPropertyBinding::Write(const QVariant& AValue, QString& AError) {
  if (FSet(Name(), AValue)) return true;
  // Fetched right after the refusal; on success AError is left untouched.
  AError = FModel.LastError();
  return false;
}
