/*
 * Resolves the current table, field and chart of the loaded database by name and builds the field
 * lists on top of that. No selection is cached here: it is read from the project model on each
 * call, and this class holds only two parallel stacks of bookmarked names. Listing a table's
 * fields moves the selection, so GetFld runs between a SetBookmark and its GotoBookmark. The
 * numbered variants are that same walk with a different predicate.
 */
#include "program/core/tcurrentobjects.h"

#include <QMap>

#include "program/core/tappstate.h"
#include "libs/ui/tcursorguard.h"


// An empty current name gives a null wrapper without a lookup. Otherwise the fetch by name asks
// for the table that is current already, so the selection stays put.
TZKTable TCurrentObjects::GetCurrentTable() const {
  TZKDatabase db = S.LoadedDatabase();
  if (!db) return {};
  TZKTables tables = db.Tables();
  const QString name = tables ? tables.CurrentTableName() : QString();
  return name.isEmpty() ? TZKTable() : db.Table(name);
}

TZKField TCurrentObjects::GetCurrentField() const { return GetCurrentField(GetCurrentTable()); }

// A null table falls through each step to an empty name and so to a null field; callers can pass
// the result of GetCurrentTable unchecked.
TZKField TCurrentObjects::GetCurrentField(const TZKTable& table) const {
  TZKFields fields = table ? table.Fields() : TZKFields();
  const QString name = fields ? fields.CurrentFieldName() : QString();
  return name.isEmpty() ? TZKField() : fields.Item(name);
}

TZKChart TCurrentObjects::GetCurrentChart() const {
  TZKTable table = GetCurrentTable();
  TZKCharts charts = table ? table.Charts() : TZKCharts();
  const QString name = charts ? charts.CurrentChartName() : QString();
  return name.isEmpty() ? TZKChart() : charts.Item(name);
}

void TCurrentObjects::SetBookmark() {
  QString table, field;
  if (TZKTable t = GetCurrentTable()) {
    table = t.TableName();
    if (TZKField f = GetCurrentField()) field = f.FieldName();
  }
  // Both lists grow together even when the names are empty, so one index describes one bookmark: a
  // table "orders" without a current field pushes "orders" and "".
  FBookmarkTables << table;
  FBookmarkFields << field;
}

void TCurrentObjects::GotoBookmark() {
  if (FBookmarkTables.isEmpty()) return;
  // Both entries are popped before any early return, so the depth drops by one even when there is
  // nothing to restore.
  const QString table = FBookmarkTables.takeLast();
  const QString field = FBookmarkFields.takeLast();
  if (table.isEmpty()) return;
  TZKDatabase db = S.LoadedDatabase();
  if (!db) return;
  // The table goes first, because the field is then set on whichever table is current.
  if (TZKTables tables = db.Tables()) tables.SetCurrent(table);
  if (field.isEmpty()) return;
  if (TZKTable current = GetCurrentTable())
    if (TZKFields fields = current.Fields()) fields.SetCurrent(field);
}

void TCurrentObjects::GetFld(const QString& ATableName, QStringList& ASL, const TCheckFieldFunc& AFunc,
                             QList<int>* ATypes) {
  // Read before the other table is fetched, while the selection is still the caller's; the
  // predicates compare candidates against these facts.
  const TZKField currentField = GetCurrentField();
  TFieldFacts current;
  if (currentField) current = FieldFacts(currentField);
  ASL.clear();
  // The blank entry pairs with type 0, which keeps both lists aligned: two kept fields give three
  // entries in each. An unknown table still yields this one entry.
  ASL << QString();
  if (ATypes) {
    ATypes->clear();
    *ATypes << 0;
  }
  // Leaves before the bookmark is set, so no push stays without its pop.
  if (ATableName.isEmpty() || !S.LoadedDatabase() || S.ObjectNames.IndexOf(ATableName) < 0) return;
  SetBookmark();
  try {
    // Fetching the table by name makes it current; the bookmark puts the old one back.
    TZKTable table = S.LoadedDatabase().Table(ATableName);
    TZKFields fields = table ? table.Fields() : TZKFields();
    const int count = fields ? fields.Count() : 0;
    // Items are counted from 1 through Count.
    for (int i = 1; i <= count; ++i) {
      TZKField field = fields.Item(i);
      if (!field) continue;
      const TFieldFacts facts = FieldFacts(field);
      // An empty AFunc keeps each field; a null second argument tells the predicate that no field
      // is current.
      if (!AFunc || AFunc(facts, currentField ? &current : nullptr)) {
        ASL << facts.FieldName;
        if (ATypes) *ATypes << facts.FieldType;
      }
    }
  } catch (...) {
    // Pops here too, or an exception would leave the other table current and an extra entry for
    // the next GotoBookmark.
    GotoBookmark();
    throw;
  }
  GotoBookmark();
}

void TCurrentObjects::GetLnkFld(const QString& ATableName, QStringList& ASL) {
  GetFld(ATableName, ASL, IsLinkableField);
}
void TCurrentObjects::GetFld2(const QString& ATableName, QStringList& ASL) {
  GetFld(ATableName, ASL, IsTableLookupField);
}
void TCurrentObjects::GetFld3(const QString& ATableName, QStringList& ASL, bool NeedUpdatable) {
  GetFld(ATableName, ASL, NeedUpdatable ? TCheckFieldFunc(IsUpdatableNumericField) : TCheckFieldFunc(IsNumericField));
}
void TCurrentObjects::GetFld4(const QString& ATableName, QStringList& ASL) {
  GetFld(ATableName, ASL, IsUpdatableSimpleField);
}
void TCurrentObjects::GetFld5(const QString& ATableName, QStringList& ASL) {
  GetFld(ATableName, ASL, IsRegisterField);
}
void TCurrentObjects::GetFld6(const QString& ATableName, QStringList& ASL) {
  GetFld(ATableName, ASL, IsUpdatableTextField);
}

QString TCurrentObjects::DataTypeToText(int FieldDataType) {
  static const QMap<int, QString> names = {
      {0, "adEmpty"},         {2, "adSmallInt"},        {3, "adInteger"},
      {4, "adSingle"},        {5, "adDouble"},          {6, "adCurrency"},
      {7, "adDate"},          {8, "adBSTR"},            {9, "adIDispatch"},
      {10, "adError"},        {11, "adBoolean"},        {12, "adVariant"},
      {13, "adIUnknown"},     {14, "adDecimal"},        {16, "adTinyInt"},
      {17, "adUnsignedTinyInt"}, {18, "adUnsignedSmallInt"}, {19, "adUnsignedInt"},
      {20, "adBigInt"},       {21, "adUnsignedBigInt"}, {64, "adFileTime"},
      {72, "adGUID"},         {128, "adBinary"},        {129, "adChar"},
      {130, "adWChar"},       {131, "adNumeric"},       {132, "adUserDefined"},
      {133, "adDBDate"},      {134, "adDBTime"},        {135, "adDBTimeStamp"},
      {136, "adChapter"},     {137, "adDBFileTime"},    {138, "adPropVariant"},
      {139, "adVarNumeric"},  {200, "adVarChar"},       {201, "adLongVarChar"},
      {202, "adVarWChar"},    {203, "adLongVarWChar"},  {204, "adVarBinary"},
      {205, "adLongVarBinary"}};
  // A code outside the table comes back as its number, so 15 gives "15".
  return names.value(FieldDataType, QString::number(FieldDataType));
}

void TCurrentObjects::LoadTable(const QString& AName) {
  TCursorGuard cursor;
  S.Model().LoadTable(AName);
}
