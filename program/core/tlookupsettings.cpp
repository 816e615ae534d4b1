/*
 * Keeps a field's lookup settings directly in the field's properties and answers warnings as
 * texts, so it holds no state of its own and each call reads the field again. The operators a
 * field offers are worked out from its type, nullability and link settings, so a setter that
 * changes one of these has to store it before asking for the list. Child fields point to their
 * parent by name through four numbered slots on the child, each paired with the filter slot of the
 * same number, and both loading and saving go through those pairs.
 */
#include "program/core/tlookupsettings.h"

#include <QSet>

#include "program/core/fieldpredicates.h"
#include "program/core/tcurrentobjects.h"
#include "projectmodel/api/tzkfields.h"
#include "projectmodel/api/tzktables.h"

const QString kLookupFilterWarning = QStringLiteral("Allow Search/Sort does not support lookup table filter.");
const QString kLookupAddFilterNote = QStringLiteral(
    "If you use filter for the lookup table, make sure the new option added by user will not be excluded by the filter.");

namespace {

const QString& kFilterWarning = kLookupFilterWarning;

bool Same(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// A filter of blanks only counts as no filter, so it raises no warning.
bool HasFilter(const TZKField& AField) { return !AField.GetProperty("LinkFilter").toString().trimmed().isEmpty(); }

// The names of a field's display and filter fields.
QStringList DisplayAndFilterFields(const TZKField& AField) {
  QStringList names;
  for (int i = 1; i <= 4; ++i) names << LookupText(AField, DisplayFieldProperty(i));
  for (int i = 1; i <= 4; ++i) names << LookupText(AField, FilterFieldProperty(i));
  // In Qt a null string equals an empty one, so this drops each unset slot. Without it the list
  // would hold an empty name that could be matched.
  names.removeAll(QString());
  return names;
}

bool Contains(const QStringList& AList, const QString& AName) { return AList.contains(AName, Qt::CaseInsensitive); }

}  // namespace

QString LookupText(const TZKField& AField, const QString& AName) { return AField.GetProperty(AName).toString(); }
void SetLookupText(const TZKField& AField, const QString& AName, const QString& AValue) {
  AField.SetProperty(AName, AValue);
}
bool LookupBool(const TZKField& AField, const QString& AName) { return AField.GetProperty(AName).toBool(); }

QString DisplayFieldProperty(int AIndex) {
  // The first display property has no number: 1 gives LinkDispFld and 2 gives LinkDispFld2, while
  // the parent and filter slots are numbered from 1.
  return AIndex == 1 ? QStringLiteral("LinkDispFld") : QStringLiteral("LinkDispFld") + QString::number(AIndex);
}
QString ParentFieldProperty(int ASlot) { return QStringLiteral("ParentFld") + QString::number(ASlot); }
QString FilterFieldProperty(int ASlot) { return QStringLiteral("FilterFld") + QString::number(ASlot); }

// The steps fix the order of the entries. A nullable field of a supported type that is neither
// boolean nor text, without a lookup, gets USER SELECT, =, <>, <, <=, >, >=, BETWEEN, IS NULL, IS
// NOT NULL; a boolean that is not nullable gets only USER SELECT, = and <>.
TSearchOperators LoadSearchOperators(const TZKField& AField) {
  TSearchOperators R;
  const int type = AField.FieldType();
  if (!IsSupportedFieldType(type)) return R;
  QStringList list = {"=", "<>"};
  if (!InBooleanTypes(type)) {
    list << "<" << "<=" << ">" << ">=" << "BETWEEN";
    // A field of another type also gets the text operators when its link table, link field and
    // first display field are set and AllowSort is on. This is how switching AllowSort can change
    // the offered list.
    const bool lookupText = !AField.LinkTable().isEmpty() && !AField.LinkFld().isEmpty() &&
                            !AField.LinkDispFld().isEmpty() && LookupBool(AField, "AllowSort");
    if (InTextTypes(type) || lookupText) list << "LIKE" << "NOT LIKE" << "STARTS WITH" << "ENDS WITH";
  }
  list.prepend("USER SELECT");
  if (!AField.NotNull()) list << "IS NULL" << "IS NOT NULL";
  R.Operator = list;
  R.Operator2 = list;
  R.Operator2.removeAll("BETWEEN");
  R.Operator2.prepend(QString());
  return R;
}

TLinkFieldCheck CheckLinkField(const TZKDatabase& ADatabase, const TZKField& AField, const QString& ALinkField) {
  TLinkFieldCheck R;
  // An empty result stands both for a pair that fits and for a link field that could not be looked
  // up.
  if (ALinkField.isEmpty() || !ADatabase) return R;
  const TZKTable lookup = ADatabase.Table(AField.LinkTable());
  const TZKField link = lookup ? lookup.Fields().Item(ALinkField) : TZKField();
  if (!link) return R;
  const QString tag = AField.EditTag().toUpper();
  // Exempt and MultipleLink are filled before the types are compared, so they hold with or without
  // a mismatch. Exempt does not suppress the Mismatch text; weighing the two is left to the
  // caller.
  R.Exempt = tag == "CHECKBOX" || (tag == "SELECT" && LookupBool(AField, "SelectMulti"));
  R.MultipleLink = LookupBool(link, "SelectMulti");
  const int a = AField.FieldType(), b = link.FieldType();
  if ((InTextTypes(a) && InTextTypes(b)) || (InNumericTypes(a) && InNumericTypes(b)) || a == b) return R;
  R.Mismatch = QStringLiteral(
                   "Data types not matching. Data type of current field is %1 but that of the selected \"link field\"\r\nis "
                   "%2. Lookup may not work properly.")
                   .arg(TCurrentObjects::DataTypeToText(a), TCurrentObjects::DataTypeToText(b));
  return R;
}

QStringList SetAllowSort(const TZKField& AField, const QString& AText) {
  QStringList warnings;
  if (HasFilter(AField)) warnings << kFilterWarning;
  // Stored first, because LoadSearchOperators reads AllowSort. The comparison is exact, so a text
  // other than "True" turns the setting off.
  AField.SetProperty("AllowSort", AText == "True");
  // Operators that the field no longer offers fall back to "=".
  const TSearchOperators ops = LoadSearchOperators(AField);
  // A numeric lookup field searched with LIKE loses that operator when sorting goes off, and is
  // set to "=". For an unsupported type both lists are empty, so the test for "=" fails and the
  // stored operators stay. An empty second operator also stays, since its list has an empty entry.
  if (!ops.Operator.contains(AField.SearchOperator()) && ops.Operator.contains("=")) AField.SetSearchOperator("=");
  if (!ops.Operator2.contains(AField.SearchOperator2()) && ops.Operator2.contains("=")) AField.SetSearchOperator2("=");
  return warnings;
}

QStringList SetAllowSearch(const TZKField& AField, const QString& AText) {
  QStringList warnings;
  if (HasFilter(AField)) warnings << kFilterWarning;
  if (AText == "True") {
    AField.SetProperty("AllowSearch", true);
    // The setting is stored even while AllowSort is off; the user is only told that it has no
    // effect yet.
    if (!LookupBool(AField, "AllowSort")) warnings << QStringLiteral("Allow Sort/Search is disabled. This setting has no effect.");
  } else {
    AField.SetProperty("AllowSearch", false);
  }
  return warnings;
}

QStringList SetAllowAdd(const TZKDatabase& ADatabase, const TZKField& AField, const QString& AText) {
  // Turning the setting off clears only this field's flag. The marks on the lookup table and its
  // fields stay, as another field may look up the same table.
  if (AText != "True") {
    AField.SetProperty("AllowAdd", false);
    return {};
  }
  QStringList info;
  if (const TZKTable lookup = ADatabase.Tables().Item(AField.LinkTable())) {
    lookup.SetProperty("AddOption", true);
    const QStringList offered = DisplayAndFilterFields(AField);
    const TZKFields fields = lookup.Fields();
    // Positions in a field collection start at 1, so the loop includes the count itself.
    for (int i = 1, n = fields.Count(); i <= n; ++i) {
      const TZKField f = fields.ItemByIndex(i);
      if (IsUpdatableAttr(f.Flags()) && Contains(offered, f.FieldName())) f.SetProperty("AllowAddEdit", true);
    }
    if (HasFilter(AField)) info << kLookupAddFilterNote;
  }
  // Also reached when the lookup table is not found: the flag is set then, but nothing is marked
  // and no note is answered.
  AField.SetProperty("AllowAdd", true);
  return info;
}

// AParent must not be empty, because an empty name would equal each free slot.
QList<TChildField> LoadChildFields(const TZKTable& ATable, const QString& AParent) {
  QList<TChildField> R;
  const TZKFields fields = ATable.Fields();
  for (int i = 1, n = fields.Count(); i <= n; ++i) {
    const TZKField f = fields.ItemByIndex(i);
    for (int slot = 1; slot <= 4; ++slot) {
      if (!Same(LookupText(f, ParentFieldProperty(slot)), AParent)) continue;
      TChildField c;
      c.Field = f.FieldName();
      c.EditTag = f.EditTag();
      c.LookupTable = f.LinkTable();
      c.LinkField = f.LinkFld();
      for (int d = 1; d <= 4; ++d) c.DisplayFields[d - 1] = LookupText(f, DisplayFieldProperty(d));
      // The filter is read from the slot that matched: a parent found in ParentFld3 goes with
      // FilterFld3.
      c.FilterField = LookupText(f, FilterFieldProperty(slot));
      R << c;
      // A field is listed once even if it names the parent in two slots; the lowest slot wins.
      break;
    }
  }
  return R;
}

bool SaveChildFields(const TZKTable& ATable, const QString& AParent, const QList<TChildField>& ARecords,
                     QString& AError, QStringList& AWarnings) {
  AError.clear();
  AWarnings.clear();
  const TZKFields fields = ATable.Fields();
  QStringList former;
  // Collected before the first write, since the writes below change the slots this list is read
  // from.
  for (const TChildField& c : LoadChildFields(ATable, AParent)) former << c.Field;
  for (const TChildField& c : ARecords) {
    if (c.Field.isEmpty()) continue;
    const TZKField f = fields.Item(c.Field);
    if (!f) {
      // What came before is written; this record, the ones after it and the unlinking are not.
      AError = QStringLiteral("The table has no field \"%1\"; it and the child fields after it were not saved.").arg(c.Field);
      return false;
    }
    f.SetEditTag(c.EditTag);
    f.SetLinkTable(c.LookupTable);
    f.SetLinkFld(c.LinkField);
    for (int d = 1; d <= 4; ++d) SetLookupText(f, DisplayFieldProperty(d), c.DisplayFields[d - 1]);
    // A slot that already names the parent is looked for in all four before a free one is taken; a
    // single pass could take a free slot 1 while slot 2 holds the parent, and link it twice. With
    // another parent in slot 1 and the rest empty, slot 2 is taken. Zero means that neither was
    // found.
    int slot = 0;
    for (int s = 1; s <= 4 && !slot; ++s)
      if (Same(LookupText(f, ParentFieldProperty(s)), AParent)) slot = s;
    for (int s = 1; s <= 4 && !slot; ++s)
      if (LookupText(f, ParentFieldProperty(s)).isEmpty()) slot = s;
    if (slot) {
      SetLookupText(f, ParentFieldProperty(slot), AParent);
      SetLookupText(f, FilterFieldProperty(slot), c.FilterField);
    } else {
      AWarnings << QStringLiteral("The field \"%1\" has no free parent slot: it is not linked to \"%2\".").arg(c.Field, AParent);
    }
    f.SetIsChildField(true);
    // What is left in this list after the loop are the fields to unlink, so a record that keeps a
    // child takes its name out, whatever its case.
    former.removeIf([&](const QString& AName) { return Same(AName, c.Field); });
  }
  for (const QString& name : former) {
    const TZKField f = fields.Item(name);
    for (int s = 1; s <= 4; ++s)
      if (Same(LookupText(f, ParentFieldProperty(s)), AParent)) {
        // Parent and filter are cleared as a pair; the other slots may link the field to other
        // parents and are left alone.
        SetLookupText(f, ParentFieldProperty(s), QString());
        SetLookupText(f, FilterFieldProperty(s), QString());
        break;
      }
  }
  return true;
}

// Pairs are matched by position, and split keeps empty parts so that the positions stay in step.
// Targets "A||||C" with sources "X||Y||Z" give A with X and C with Z; a target beyond the end of
// the sources is dropped.
QList<TAutoFillPair> AutoFillPairs(const TZKField& AField) {
  const QStringList targets = AField.AutoFillTargetFields().split("||");
  const QStringList sources = AField.AutoFillSourceFields().split("||");
  QList<TAutoFillPair> R;
  for (int i = 0; i < targets.size(); ++i)
    if (!targets.at(i).isEmpty() && i < sources.size() && !sources.at(i).isEmpty()) R << TAutoFillPair{targets.at(i), sources.at(i)};
  return R;
}

// Both names are added together or not at all, which keeps the two lists equally long for
// AutoFillPairs. No pairs store two empty texts.
void StoreAutoFillPairs(const TZKField& AField, const QList<TAutoFillPair>& APairs) {
  QStringList targets, sources;
  for (const TAutoFillPair& p : APairs)
    if (!p.Target.isEmpty() && !p.Source.isEmpty()) {
      targets << p.Target;
      sources << p.Source;
    }
  AField.SetAutoFillTargetFields(targets.join("||"));
  AField.SetAutoFillSourceFields(sources.join("||"));
}
