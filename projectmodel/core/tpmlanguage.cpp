/*
 * Keeps the captions of all scopes in one map, under a key made of scope, language, table, item
 * and property. The methods for each scope only fill in these parts, leaving unused ones empty,
 * and pass them to Get, Set, IsCustom and Reset. No entry is stored for an empty text, and Set and
 * Reset mark the project modified only when an entry changes.
 */
#include "projectmodel/core/tpmlanguage.h"

#include <QStringList>

namespace {
const QString SProject = QStringLiteral("project");
const QString SMenu = QStringLiteral("menu");
const QString STable = QStringLiteral("table");
const QString SField = QStringLiteral("field");
const QString SChart = QStringLiteral("chart");
}  // namespace

// Lower case makes "Orders" and "orders" one entry. The separator keeps the parts apart, so that
// "ab", "c" and "a", "bc" give different keys. The text is not part of the key, so lookups leave
// it empty.
QString TPmLanguage::MapKey(const TPmCaption& A) {
  return QStringList{A.Scope, A.Language, A.Table, A.Item, A.Property}.join(QChar(0x1f)).toLower();
}

// A missing entry gives a default caption and so an empty text.
QString TPmLanguage::Get(const TPmCaption& AKey) const { return FEntries.value(MapKey(AKey)).Text; }

void TPmLanguage::Set(const TPmCaption& AEntry) {
  const QString K = MapKey(AEntry);
  const auto It = FEntries.constFind(K);
  if (AEntry.Text.isEmpty()) {
    if (It == FEntries.constEnd()) return;
    FEntries.remove(K);
  } else {
    if (It != FEntries.constEnd() && It->Text == AEntry.Text) return;
    FEntries.insert(K, AEntry);
  }
  FState->Modified = true;
}

// True as soon as one language, table or item has a text of its own for the property.
bool TPmLanguage::IsCustom(const QString& AScope, const QString& AProp) const {
  for (const TPmCaption& C : FEntries)
    if (C.Scope == AScope && C.Property.compare(AProp, Qt::CaseInsensitive) == 0) return true;
  return false;
}

void TPmLanguage::Reset(const QString& AScope, const QString& AProp) {
  for (auto It = FEntries.begin(); It != FEntries.end();) {
    if (It->Scope == AScope && It->Property.compare(AProp, Qt::CaseInsensitive) == 0) {
      // erase returns the next entry, so the iterator advances by itself only when nothing is
      // removed.
      It = FEntries.erase(It);
      FState->Modified = true;
    } else {
      ++It;
    }
  }
}

// The table name is part of the key, so the map is built anew; changing entries in place would
// leave them under their old keys.
void TPmLanguage::RenameTable(const QString& AOld, const QString& ANew) {
  QMap<QString, TPmCaption> Result;
  for (TPmCaption C : FEntries) {
    // Menu captions keep the menu's id in Table, so an id that equals the table's name must not be
    // renamed with it.
    if (C.Scope != SProject && C.Scope != SMenu && C.Table.compare(AOld, Qt::CaseInsensitive) == 0) C.Table = ANew;
    Result.insert(MapKey(C), C);
  }
  FEntries = Result;
}

QString TPmLanguage::GetProjectCaption(const QString& L, const QString& P) const { return Get({SProject, L, {}, {}, P, {}}); }
void TPmLanguage::SetProjectCaption(const QString& L, const QString& P, const QString& T) { Set({SProject, L, {}, {}, P, T}); }
bool TPmLanguage::IsProjectCaptionCustom(const QString& P) const { return IsCustom(SProject, P); }
void TPmLanguage::ResetProjectCaption(const QString& P) { Reset(SProject, P); }

// The menu's id takes the table's place in the key; the scope keeps it apart from a table of that
// name.
QString TPmLanguage::GetMenuCaption(const QString& L, const QString& Id, const QString& P) const { return Get({SMenu, L, Id, {}, P, {}}); }
void TPmLanguage::SetMenuCaption(const QString& L, const QString& Id, const QString& P, const QString& T) { Set({SMenu, L, Id, {}, P, T}); }
bool TPmLanguage::IsMenuCaptionCustom(const QString& P) const { return IsCustom(SMenu, P); }
void TPmLanguage::ResetMenuCaption(const QString& P) { Reset(SMenu, P); }

QString TPmLanguage::GetTableCaption(const QString& L, const QString& Tb, const QString& P) const { return Get({STable, L, Tb, {}, P, {}}); }
void TPmLanguage::SetTableCaption(const QString& L, const QString& Tb, const QString& P, const QString& T) { Set({STable, L, Tb, {}, P, T}); }
bool TPmLanguage::IsTableCaptionCustom(const QString& P) const { return IsCustom(STable, P); }
void TPmLanguage::ResetTableCaption(const QString& P) { Reset(STable, P); }

QString TPmLanguage::GetFieldCaption(const QString& L, const QString& Tb, const QString& F, const QString& P) const {
  return Get({SField, L, Tb, F, P, {}});
}
void TPmLanguage::SetFieldCaption(const QString& L, const QString& Tb, const QString& F, const QString& P, const QString& T) {
  Set({SField, L, Tb, F, P, T});
}
bool TPmLanguage::IsFieldCaptionCustom(const QString& P) const { return IsCustom(SField, P); }
void TPmLanguage::ResetFieldCaption(const QString& P) { Reset(SField, P); }

QString TPmLanguage::GetChartCaption(const QString& L, const QString& Tb, const QString& C, const QString& P) const {
  return Get({SChart, L, Tb, C, P, {}});
}
void TPmLanguage::SetChartCaption(const QString& L, const QString& Tb, const QString& C, const QString& P, const QString& T) {
  Set({SChart, L, Tb, C, P, T});
}
bool TPmLanguage::IsChartCaptionCustom(const QString& P) const { return IsCustom(SChart, P); }
void TPmLanguage::ResetChartCaption(const QString& P) { Reset(SChart, P); }
