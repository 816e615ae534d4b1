/*
 * Keeps the captions of all scopes in one map and serves them through four generic methods: Get,
 * Set, IsCustom and Reset. The typed wrappers below fill in the scope and leave the key parts they
 * do not use empty. Set and Reset raise the shared Modified flag only when an entry really
 * changes, while RenameTable does not touch it.
 */
#include "projectmodel/core/tmodellanguage.h"

#include <QStringList>

namespace {
const QString SProject = QStringLiteral("project");
const QString SMenu = QStringLiteral("menu");
const QString STable = QStringLiteral("table");
const QString SField = QStringLiteral("field");
const QString SChart = QStringLiteral("chart");
}  // namespace

QString TModelLanguage::MapKey(const TModelCaption& A) {
  // Text stays out of the key, so a caption can be looked up without knowing it. The separator
  // keeps neighbouring parts apart: table "ab" with item "c" differs from "a" with "bc".
  return QStringList{A.Scope, A.Language, A.Table, A.Item, A.Property}.join(QChar(0x1f)).toLower();
}

// A missing key yields a default caption, so the result is an empty text rather than an error.
QString TModelLanguage::Get(const TModelCaption& AKey) const { return FEntries.value(MapKey(AKey)).Text; }

void TModelLanguage::Set(const TModelCaption& AEntry) {
  const QString K = MapKey(AEntry);
  const auto It = FEntries.constFind(K);
  if (AEntry.Text.isEmpty()) {
    if (It == FEntries.constEnd()) return;
    FEntries.remove(K);
  } else {
    // The text is compared with case, so changing "Name" to "NAME" counts as a change.
    if (It != FEntries.constEnd() && It->Text == AEntry.Text) return;
    FEntries.insert(K, AEntry);
  }
  FState->Modified = true;
}

// One entry in any language and for any object makes the property custom for the whole scope. The
// scope must match exactly; the property ignores case.
bool TModelLanguage::IsCustom(const QString& AScope, const QString& AProp) const {
  for (const TModelCaption& C : FEntries)
    if (C.Scope == AScope && C.Property.compare(AProp, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void TModelLanguage::Reset(const QString& AScope, const QString& AProp) {
  for (auto It = FEntries.begin(); It != FEntries.end();) {
    if (It->Scope == AScope && It->Property.compare(AProp, Qt::CaseInsensitive) == 0) {
      // Erasing returns the next entry, so the iterator advances only in the other branch;
      // stepping here too would skip one.
      It = FEntries.erase(It);
      FState->Modified = true;
    } else {
      ++It;
    }
  }
}

void TModelLanguage::RenameTable(const QString& AOld, const QString& ANew) {
  QMap<QString, TModelCaption> Result;
  for (TModelCaption C : FEntries) {
    // Menu entries keep a menu item id in Table, so an id "orders" must not change when the object
    // "Orders" is renamed.
    if (C.Scope != SProject && C.Scope != SMenu && C.Table.compare(AOld, Qt::CaseInsensitive) == 0) C.Table = ANew;
    Result.insert(MapKey(C), C);
  }
  FEntries = Result;
}

// The braces follow the field order of TModelCaption: scope, language, table, item, property,
// text.
QString TModelLanguage::GetProjectCaption(const QString& L, const QString& P) const { return Get({SProject, L, {}, {}, P, {}}); }
void TModelLanguage::SetProjectCaption(const QString& L, const QString& P, const QString& T) { Set({SProject, L, {}, {}, P, T}); }
bool TModelLanguage::IsProjectCaptionCustom(const QString& P) const { return IsCustom(SProject, P); }
void TModelLanguage::ResetProjectCaption(const QString& P) { Reset(SProject, P); }

QString TModelLanguage::GetMenuCaption(const QString& L, const QString& Id, const QString& P) const { return Get({SMenu, L, Id, {}, P, {}}); }
void TModelLanguage::SetMenuCaption(const QString& L, const QString& Id, const QString& P, const QString& T) { Set({SMenu, L, Id, {}, P, T}); }
bool TModelLanguage::IsMenuCaptionCustom(const QString& P) const { return IsCustom(SMenu, P); }
void TModelLanguage::ResetMenuCaption(const QString& P) { Reset(SMenu, P); }

QString TModelLanguage::GetTableCaption(const QString& L, const QString& Tb, const QString& P) const { return Get({STable, L, Tb, {}, P, {}}); }
void TModelLanguage::SetTableCaption(const QString& L, const QString& Tb, const QString& P, const QString& T) { Set({STable, L, Tb, {}, P, T}); }
bool TModelLanguage::IsTableCaptionCustom(const QString& P) const { return IsCustom(STable, P); }
// Clears the property for every table in every language, not for a single table.
void TModelLanguage::ResetTableCaption(const QString& P) { Reset(STable, P); }

QString TModelLanguage::GetFieldCaption(const QString& L, const QString& Tb, const QString& F, const QString& P) const {
  return Get({SField, L, Tb, F, P, {}});
}
void TModelLanguage::SetFieldCaption(const QString& L, const QString& Tb, const QString& F, const QString& P, const QString& T) {
  Set({SField, L, Tb, F, P, T});
}
bool TModelLanguage::IsFieldCaptionCustom(const QString& P) const { return IsCustom(SField, P); }
void TModelLanguage::ResetFieldCaption(const QString& P) { Reset(SField, P); }

QString TModelLanguage::GetChartCaption(const QString& L, const QString& Tb, const QString& C, const QString& P) const {
  return Get({SChart, L, Tb, C, P, {}});
}
void TModelLanguage::SetChartCaption(const QString& L, const QString& Tb, const QString& C, const QString& P, const QString& T) {
  Set({SChart, L, Tb, C, P, T});
}
bool TModelLanguage::IsChartCaptionCustom(const QString& P) const { return IsCustom(SChart, P); }
// Like the other resets, this takes no language or name and so affects all charts.
void TModelLanguage::ResetChartCaption(const QString& P) { Reset(SChart, P); }
