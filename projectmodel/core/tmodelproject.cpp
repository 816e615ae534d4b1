/*
 * Edits the parts of a project and keeps what refers to a table or chart by name in step with it.
 * Tables, relationships, menu items, scripts and extensions point at each other by name rather
 * than by pointer, so a rename or removal has to visit each of them. The public edits mostly start
 * with Begin on the shared state, report a refusal through Fail and set Modified after a change.
 * The second half maintains the menu items that stand for tables and charts: entering an object
 * adds the missing ones, removing it takes them out and lifts their children.
 */
#include "projectmodel/core/tmodelproject.h"

#include <algorithm>
#include <QSet>
#include <functional>
#include <unordered_map>

#include "libs/platform/text/textroutines.h"

// AState is copied into each list instead of moved, since all of them must share one state: its
// OrderGeneration is what tells a list to check its order again.
TModelProject::TModelProject(TModelStatePtr AState)
    : TModelObject(PmkProject, AState),
      FLinkDatabases(AState),
      FRelationships(AState),
      FMenus(AState),
      FExtensions(AState),
      FFileList(AState),
      FLanguage(AState) {}

std::shared_ptr<TModelBackup> TModelProject::Backup(int AIndex) const {
  const TModelBackupInfo* B = FState->Backup(AIndex);
  return B ? std::make_shared<TModelBackup>(*B) : nullptr;
}

// Creates the database on first use, which counts as a change to the project; later calls return
// the same one.
std::shared_ptr<TModelDatabase> TModelProject::EnsureDatabase() {
  if (!FDatabase) {
    FDatabase = std::make_shared<TModelDatabase>(FState);
    FState->Modified = true;
  }
  return FDatabase;
}

// The checks and the rekeying of the table list come first, so a refused rename changes nothing.
// After that the new name is carried to each place that holds the old one.
bool TModelProject::RenameTable(const QString& AOld, const QString& ANew) {
  FState->Begin();
  if (!FDatabase) return FState->Fail(QStringLiteral("The project has no database"));
  const auto T = FDatabase->Tables().Find(AOld);
  if (!T) return FState->Fail(QStringLiteral("Object %1 not found").arg(AOld));
  if (ANew.trimmed().isEmpty()) return FState->Fail(QStringLiteral("An object name cannot be empty"));
  const QString Old = T->Name();
  // An exact comparison, so a change of case only, such as orders to Orders, goes on. Rekey
  // accepts it because the new key finds the same table.
  if (Old == ANew) return true;
  if (!FDatabase->Tables().Rekey(Old, ANew))
    return FState->Fail(QStringLiteral("Object %1 already exists").arg(ANew));
  T->Store(TblP_TableName, ANew);
  FDatabase->TableRenamed(Old, ANew);

  auto Same = [&Old](const QString& A) { return SameName(A, Old); };
  for (const auto& R : std::vector<std::shared_ptr<TModelRelationship>>(FRelationships.Items())) {
    // The key is taken before the table names are stored, because the list still holds the
    // relationship under it. A relationship of a table with itself changes both ends and is
    // rekeyed once.
    const QString Key = R->ListKey();
    bool Changed = false;
    if (Same(R->MasterTable())) {
      R->Store(RelP_MasterTable, ANew);
      Changed = true;
    }
    if (Same(R->DetailTable())) {
      R->Store(RelP_DetailTable, ANew);
      Changed = true;
    }
    if (Changed) FRelationships.Rekey(Key, R->ListKey());
  }
  // Every place that names the object by its name follows it.
  auto Follow = [&](TModelObject& O, int AIndex) {
    if (Same(O.Text(AIndex))) O.Store(AIndex, ANew);
  };
  for (const auto& Other : FDatabase->Tables().Items()) {
    for (const auto& D : Other->DashboardItems()) Follow(*D, DshP_TableName);
    Follow(*Other, TblP_SourceTable);
    for (const auto& F : Other->Fields().Items()) {
      Follow(*F, FldP_LinkTable);
      Follow(*F, FldP_DetailReport);
    }
    for (const auto& C : Other->Charts().Items()) Follow(*C, ChtP_DetailReport);
  }
  for (const auto& M : FMenus.Items()) {
    // A custom URL is the user's own text and stays as it is even when it equals the table's name.
    if (M->Bool(MnuP_CustomUrl)) continue;
    Follow(*M, MnuP_Url);
    // A chart's item: "object|chart".
    const QString Url = M->Text(MnuP_Url);
    // The part before the bar must match in full, and mid(Bar) keeps the bar itself: renaming
    // Orders to Bills turns "Orders|Sales" into "Bills|Sales".
    if (const qsizetype Bar = Url.indexOf(QLatin1Char('|')); Bar > 0 && Same(Url.left(Bar)))
      M->Store(MnuP_Url, ANew + Url.mid(Bar));
  }
  Follow(*this, PrjP_SecurityTable);
  Follow(*this, PrjP_AuditTrailTable);
  // The table name is part of a script's key, at index 5, so the map is built anew instead of
  // changed while it is walked. A renamed script becomes a new object with the same code; a
  // pointer to the old one held elsewhere no longer belongs to the project. Other scripts keep
  // their objects.
  std::map<QString, std::shared_ptr<TModelScript>> Scripts;
  for (const auto& [Key, S] : FScripts) {
    QStringList K = S->ScriptKey();
    if (K.size() > 5 && Same(K[5])) {
      K[5] = ANew;
      auto N = std::make_shared<TModelScript>(FState, K);
      N->Load(ScrP_Code, S->Code());
      Scripts.emplace(TModelScript::JoinKey(K), N);
    } else {
      Scripts.emplace(Key, S);
    }
  }
  FScripts.swap(Scripts);
  FLanguage.RenameTable(Old, ANew);
  for (const auto& E : FExtensions.Items()) E->RenameTable(Old, ANew);
  FState->Modified = true;
  return true;
}

// T keeps the table alive after it leaves the list, so its charts can still be read at the end to
// remove their menu items.
bool TModelProject::RemoveTable(const QString& AName) {
  FState->Begin();
  if (!FDatabase) return FState->Fail(QStringLiteral("The project has no database"));
  const auto T = FDatabase->Tables().Find(AName);
  if (!T) return FState->Fail(QStringLiteral("Object %1 not found").arg(AName));
  // From here on the table's own spelling is used, not the caller's, which may differ in case.
  const QString Name = T->Name();
  FDatabase->Tables().Remove(Name);
  FDatabase->TableRemoved(Name);
  for (const auto& R : std::vector<std::shared_ptr<TModelRelationship>>(FRelationships.Items()))
    if (SameName(R->MasterTable(), Name) || SameName(R->DetailTable(), Name))
      FRelationships.Remove(R->ListKey());
  // Reports built on it have no source any more: they show as invalid, as a refresh would say.
  for (const auto& R : FDatabase->Tables().Items())
    if (R->TableType() == QLatin1String("REPORT") && SameName(R->Text(TblP_SourceTable), Name))
      R->Store(TblP_StatusText, QStringLiteral("Source table %1 not found").arg(R->Text(TblP_SourceTable)));
  // The menu items that open the object or its charts would link to pages the site no longer
  // has.
  RemoveObjectMenuItems(Name);
  for (const auto& C : T->Charts().Items()) RemoveObjectMenuItems(Name + QLatin1Char('|') + C->Name());
  FState->Modified = true;
  return true;
}

// Asking for a pair that exists returns that relationship and changes nothing.
std::shared_ptr<TModelRelationship> TModelProject::AddRelationship(const QString& AMaster, const QString& ADetail) {
  FState->Begin();
  if (auto R = FRelationships.Find(TModelRelationship::PairKey(AMaster, ADetail))) return R;
  if (AMaster.trimmed().isEmpty() || ADetail.trimmed().isEmpty()) {
    FState->Fail(QStringLiteral("A relationship needs a master and a detail table"));
    return nullptr;
  }
  auto R = std::make_shared<TModelRelationship>(FState);
  // Both names must be in place before Append, which takes the list key from the object.
  R->Load(RelP_MasterTable, AMaster);
  R->Load(RelP_DetailTable, ADetail);
  FRelationships.Append(R);
  FState->Modified = true;
  return R;
}

bool TModelProject::HasRelationship(const QString& AMaster, const QString& ADetail) const {
  if (FRelationships.Contains(TModelRelationship::PairKey(AMaster, ADetail))) return true;
  return FDatabase && FDatabase->Tables().Contains(AMaster) && FDatabase->Tables().Contains(ADetail);
}

bool TModelProject::DeleteRelationship(const QString& AMaster, const QString& ADetail) {
  FState->Begin();
  if (!FRelationships.Remove(TModelRelationship::PairKey(AMaster, ADetail)))
    return FState->Fail(QStringLiteral("There is no relationship between %1 and %2").arg(AMaster, ADetail));
  FState->Modified = true;
  return true;
}

// Drops just the relationships that name a master or detail table missing from the database; the
// others stay.
void TModelProject::ClearRelationships() {
  // Without a database there is nothing to check the tables against.
  if (!FDatabase) return;
  for (const auto& R : std::vector<std::shared_ptr<TModelRelationship>>(FRelationships.Items()))
    if (!FDatabase->Tables().Contains(R->MasterTable()) || !FDatabase->Tables().Contains(R->DetailTable())) {
      FRelationships.Remove(R->ListKey());
      FState->Modified = true;
    }
}

namespace {
// Leaves out the Id, which is the item's key in the menu list, and the type, so an update changes
// neither. Store marks the project modified only when a value really differs.
void StoreMenuValues(TModelMenuItem& M, const TModelMenuItemValues& V) {
  M.Store(MnuP_Text, V.Text);
  M.Store(MnuP_ParentId, V.ParentId);
  M.Store(MnuP_Group, V.Group);
  M.Store(MnuP_Source, V.Source);
  M.Store(MnuP_ExtUrl, V.ExtUrl);
  M.Store(MnuP_Anonymous, V.Anonymous);
  M.Store(MnuP_Security, V.Security);
  M.Store(MnuP_Url, V.Url);
  M.Store(MnuP_CustomUrl, V.CustomUrl);
  M.Store(MnuP_Level, V.Level);
  M.Store(MnuP_Show, V.Show);
  M.Store(MnuP_DisplayOrder, V.DisplayOrder);
  M.Store(MnuP_IconClass, V.IconClass);
  M.Store(MnuP_Navbar, V.Navbar);
}
}  // namespace

// The Id is refused when taken, because the list's hash holds one item per key. The item brings
// its own DisplayOrder, so Append is told to keep it and the list sorts itself at the next read.
std::shared_ptr<TModelMenuItem> TModelProject::AddMenuItem(const TModelMenuItemValues& AValues) {
  FState->Begin();
  if (HasMenuItem(AValues.Id)) {
    FState->Fail(QStringLiteral("Menu item %1 already exists").arg(AValues.Id));
    return nullptr;
  }
  auto M = std::make_shared<TModelMenuItem>(FState);
  M->Load(MnuP_Id, AValues.Id);
  StoreMenuValues(*M, AValues);
  FMenus.Append(M, true);
  FState->Modified = true;
  return M;
}

// Modified is left to Store: an update with the values the item already has does not mark the
// project.
bool TModelProject::UpdateMenuItem(const TModelMenuItemValues& AValues) {
  FState->Begin();
  const auto M = FMenus.Find(QString::number(AValues.Id));
  if (!M) return FState->Fail(QStringLiteral("Menu item %1 not found").arg(AValues.Id));
  StoreMenuValues(*M, AValues);
  return true;
}

bool TModelProject::RemoveMenuItem(int AId) {
  FState->Begin();
  if (!FMenus.Remove(QString::number(AId))) return FState->Fail(QStringLiteral("Menu item %1 not found").arg(AId));
  FState->Modified = true;
  return true;
}

// Returns how many items went. Items without a source belong to the project itself and stay, even
// when ASource is empty.
int TModelProject::RemoveImportedMenuItems(const QString& ASource) {
  FState->Begin();
  int Removed = 0;
  for (const auto& M : std::vector<std::shared_ptr<TModelMenuItem>>(FMenus.Items()))
    if (!M->Text(MnuP_Source).isEmpty() && M->Text(MnuP_Source).compare(ASource, Qt::CaseInsensitive) == 0) {
      FMenus.Remove(M->ListKey());
      ++Removed;
    }
  if (Removed) FState->Modified = true;
  return Removed;
}

bool TModelProject::HasCustomScript(const QStringList& AKey) const {
  return FScripts.count(TModelScript::JoinKey(AKey)) != 0;
}

std::shared_ptr<TModelScript> TModelProject::CustomScriptItem(const QStringList& AKey) const {
  const auto It = FScripts.find(TModelScript::JoinKey(AKey));
  if (It == FScripts.end()) {
    FState->Fail(QStringLiteral("Custom script %1 not found").arg(AKey.join(QLatin1Char('/'))));
    return nullptr;
  }
  return It->second;
}

// A script that exists counts as success and keeps its code.
bool TModelProject::AddCustomScript(const QStringList& AKey) {
  FState->Begin();
  const QString K = TModelScript::JoinKey(AKey);
  if (FScripts.count(K)) return true;
  // The script gets exactly seven key parts: a key of five is filled up with two empty ones, and
  // parts past the seventh are dropped.
  QStringList Parts = AKey.mid(0, 7);
  while (Parts.size() < 7) Parts.append(QString());
  FScripts.emplace(K, std::make_shared<TModelScript>(FState, Parts));
  FState->Modified = true;
  return true;
}

bool TModelProject::DeleteCustomScript(const QStringList& AKey) {
  FState->Begin();
  if (!FScripts.erase(TModelScript::JoinKey(AKey)))
    return FState->Fail(QStringLiteral("Custom script %1 not found").arg(AKey.join(QLatin1Char('/'))));
  FState->Modified = true;
  return true;
}

// Puts the script in place of one with the same key and does not mark the project modified, unlike
// AddCustomScript.
void TModelProject::LoadScript(const std::shared_ptr<TModelScript>& AScript) {
  FScripts[TModelScript::JoinKey(AScript->ScriptKey())] = AScript;
}

QVariant TModelProject::GetSetting(const QString& AName) const { return FSettings.value(AName.toLower()).Value; }

// Settings are found by lower-case name, while the entry keeps the spelling it was set with.
// Modified is not touched here; SettingsChanged finds changes by comparison with the saved
// settings.
void TModelProject::SetSetting(const QString& AName, const QVariant& AValue) {
  const QString K = AName.toLower();
  const auto It = FSettings.constFind(K);
  // Empty (not Null) takes the setting away again, as GetSetting answers Empty for none.
  if (!AValue.isValid()) {
    FSettings.remove(K);
    return;
  }
  // The type counts as well, so replacing the number 1 by the text "1" is a change. An equal value
  // leaves the entry alone, with its earlier spelling.
  if (It != FSettings.constEnd() && It->Value.metaType() == AValue.metaType() && It->Value == AValue) return;
  FSettings.insert(K, {AName, AValue});
}

// Compares contents, so a setting changed and then set back counts as unchanged. The two
// containers are walked side by side, which relies on equal keys coming in the same order; the
// size check keeps S from running past its end.
bool TModelProject::SettingsChanged() const {
  if (FSettings.size() != FSavedSettings.size()) return true;
  for (auto It = FSettings.constBegin(), S = FSavedSettings.constBegin(); It != FSettings.constEnd(); ++It, ++S)
    if (It.key() != S.key() || It->Value.metaType() != S->Value.metaType() || It->Value != S->Value) return true;
  return false;
}

// For a name already in the list, this replaces the file and descriptor of the existing extension
// and returns it.
std::shared_ptr<TModelExtension> TModelProject::AddExtension(const QString& AName, const QString& AFile,
                                                       const QString& ADescriptor) {
  FState->Begin();
  if (AName.trimmed().isEmpty()) {
    FState->Fail(QStringLiteral("An extension name cannot be empty"));
    return nullptr;
  }
  auto E = EnsureExtension(AName);
  E->Store(ExtP_File, AFile);
  E->Store(ExtP_Descriptor, ADescriptor);
  return E;
}

std::shared_ptr<TModelExtension> TModelProject::EnsureExtension(const QString& AName) {
  if (auto E = FExtensions.Find(AName)) return E;
  auto E = std::make_shared<TModelExtension>(FState);
  // The name is loaded before Append because the list takes its key from the object.
  E->Load(ExtP_Name, AName);
  FExtensions.Append(E);
  FState->Modified = true;
  return E;
}

// ---- the menu items of the project's objects ----------------------------------------------

namespace {
const QString SChartType = QStringLiteral("Chart");
bool IsChartItem(const TModelMenuItem& M) { return M.Text(MnuP_Type).compare(SChartType, Qt::CaseInsensitive) == 0; }
// An item that points to the object or chart AUrl (not a custom URL); AOwn: not imported either.
bool IsObjectItemOf(const TModelMenuItem& M, const QString& AUrl, bool AOwn = false) {
  return !M.Bool(MnuP_CustomUrl) && (!AOwn || M.Text(MnuP_Source).isEmpty()) &&
         M.Text(MnuP_Url).compare(AUrl, Qt::CaseInsensitive) == 0;
}
QString ChartUrl(const QString& AObject, const QString& AChart) { return AObject + QLatin1Char('|') + AChart; }
}  // namespace

// Must count by the same rule as MenuItem, since callers can use the count as the upper end of its
// index.
int TModelProject::MenuItemCount() const {
  if (Bool(PrjP_ChartsInMenu)) return FMenus.Count();
  int N = 0;
  for (const auto& M : FMenus.Items()) N += IsChartItem(*M) ? 0 : 1;
  return N;
}

// AIndex starts at 1. When charts are not shown in the menu their items take no number: with
// Orders, a chart and Bills in the list, index 2 gives Bills. An index out of range gives null.
std::shared_ptr<TModelMenuItem> TModelProject::MenuItem(int AIndex) const {
  if (Bool(PrjP_ChartsInMenu)) return FMenus.At(AIndex - 1);
  int N = 0;
  for (const auto& M : FMenus.Items())
    if (!IsChartItem(*M) && ++N == AIndex) return M;
  return nullptr;
}

namespace {
// The menu's own object items by their URL in any case, and where the next item goes (the
// next Id, after the last item of the menu's root): what the menu is looked through for once,
// kept up as items are added.
class TObjectItemIndex {
 public:
  explicit TObjectItemIndex(const std::vector<std::shared_ptr<TModelMenuItem>>& AItems) {
    for (const auto& M : AItems) {
      if (!M->Bool(MnuP_CustomUrl) && M->Text(MnuP_Source).isEmpty()) Add(M->Text(MnuP_Url));
      // Ids are taken from all items, imported ones included, because a new Id must be free in the
      // whole menu; the order looks at root items alone.
      FId = std::max(FId, M->Int(MnuP_Id));
      if (M->Int(MnuP_ParentId) == -1) FOrder = std::max(FOrder, M->Int(MnuP_DisplayOrder));
    }
  }
  // Different URLs can share a hash, so each entry under the hash is compared by its text before
  // it counts as found.
  bool Has(const QString& AUrl) const {
    for (auto It = FUrls.find(CaseInsensitiveHash(AUrl)); It != FUrls.end() && It->first == CaseInsensitiveHash(AUrl);
         ++It)
      if (It->second.compare(AUrl, Qt::CaseInsensitive) == 0) return true;
    return false;
  }
  // The values of a new item for AUrl at the end of the menu's root, now counted in.
  TModelMenuItemValues Next(const QString& AUrl) {
    Add(AUrl);
    TModelMenuItemValues V;
    // With 7 as the highest Id and 300 as the last root order, the next item gets 8 and 400, the
    // one after it 9 and 500.
    V.Id = ++FId;
    V.Url = AUrl;
    FOrder += 100;
    V.DisplayOrder = FOrder;
    return V;
  }

 private:
  void Add(const QString& AUrl) { FUrls.emplace(CaseInsensitiveHash(AUrl), AUrl); }
  std::unordered_multimap<size_t, QString> FUrls;
  int FId = 0, FOrder = 0;
};
}  // namespace

// The menu is looked through once for the whole batch. Since Next enters each URL in the index,
// one that appears twice in AUrls gets a single item.
void TModelProject::AddObjectMenuItems(const std::vector<std::pair<QString, QString>>& AUrls) {
  if (AUrls.empty()) return;
  TObjectItemIndex Index(FMenus.Items());
  for (const auto& [Url, Type] : AUrls) {
    if (Index.Has(Url)) continue;
    auto M = std::make_shared<TModelMenuItem>(FState);
    const TModelMenuItemValues V = Index.Next(Url);
    M->Load(MnuP_Id, V.Id);
    StoreMenuValues(*M, V);
    if (!Type.isEmpty()) M->Store(MnuP_Type, Type);
    FMenus.Append(M, true);
    FState->Modified = true;
  }
}

// Removes the items that point to AUrl, imported ones as well, and keeps what stood below them. If
// item 5 has parent 2 and a child 6 at level 2, then 6 ends with parent 2 and level 1.
void TModelProject::RemoveObjectMenuItems(const QString& AUrl) {
  // Items under one move up to its parent rather than go with it.
  for (const auto& M : std::vector<std::shared_ptr<TModelMenuItem>>(FMenus.Items())) {
    if (!IsObjectItemOf(*M, AUrl)) continue;
    const int Id = M->Int(MnuP_Id), Parent = M->Int(MnuP_ParentId);
    // Every item below it stands one level higher (each once, whatever a file's parents say).
    QSet<int> Seen{Id};
    // Follows the parent links down through all levels. Seen starts with the removed item and
    // stops the recursion when the links form a loop; a level does not go below 0.
    std::function<void(int)> Raise = [&](int AParent) {
      for (const auto& C : FMenus.Items())
        if (C->Int(MnuP_ParentId) == AParent && !Seen.contains(C->Int(MnuP_Id))) {
          Seen.insert(C->Int(MnuP_Id));
          C->Store(MnuP_Level, std::max(0, C->Int(MnuP_Level) - 1));
          Raise(C->Int(MnuP_Id));
        }
    };
    // Has to run before the children get their new parent, because it finds them by their link to
    // Id.
    Raise(Id);
    for (const auto& C : FMenus.Items())
      if (C->Int(MnuP_ParentId) == Id) C->Store(MnuP_ParentId, Parent);
    FMenus.Remove(M->ListKey());
    FState->Modified = true;
  }
}

// No text of their own: the editor and the site show the object's or chart's caption, in
// each language, and follow it when it changes.
namespace {
// The object's item and its charts', as AddObjectMenuItems takes them.
void AppendObjectUrls(const TModelTable& AObject, std::vector<std::pair<QString, QString>>& AUrls) {
  AUrls.emplace_back(AObject.Name(), QString());
  for (const auto& C : AObject.Charts().Items()) AUrls.emplace_back(ChartUrl(AObject.Name(), C->Name()), SChartType);
}
}  // namespace

void TModelProject::ObjectEntered(const TModelTable& AObject) {
  std::vector<std::pair<QString, QString>> Urls;
  AppendObjectUrls(AObject, Urls);
  AddObjectMenuItems(Urls);
}

// Collects the URLs of all the objects first, so that the menu is indexed once and not once per
// object.
void TModelProject::ObjectsEntered(const std::vector<std::shared_ptr<TModelTable>>& AObjects) {
  std::vector<std::pair<QString, QString>> Urls;
  Urls.reserve(AObjects.size());
  for (const auto& T : AObjects) AppendObjectUrls(*T, Urls);
  AddObjectMenuItems(Urls);
}

void TModelProject::ChartEntered(const TModelTable& AObject, const TModelChart& AChart) {
  AddObjectMenuItems({{ChartUrl(AObject.Name(), AChart.Name()), SChartType}});
}

void TModelProject::ChartRemoved(const QString& AObject, const QString& AChart) {
  RemoveObjectMenuItems(ChartUrl(AObject, AChart));
}

// Imported items that point to the chart follow the new name too; custom URLs do not.
void TModelProject::ChartRenamed(const QString& AObject, const QString& AOld, const QString& ANew) {
  for (const auto& M : FMenus.Items())
    if (IsObjectItemOf(*M, ChartUrl(AObject, AOld))) M->Store(MnuP_Url, ChartUrl(AObject, ANew));
}

// Brings the menu in line with the database: the project's own object items whose target is gone
// are removed first, then missing ones are added. Without a database there are no targets, so all
// such items go and none are added.
void TModelProject::MatchObjectMenuItems() {
  QSet<QString> Targets;
  if (FDatabase)
    for (const auto& T : FDatabase->Tables().Items()) {
      Targets << T->Name().toLower();
      for (const auto& C : T->Charts().Items()) Targets << ChartUrl(T->Name(), C->Name()).toLower();
    }
  // The copy keeps each item alive while removals change the list. When two items share a URL the
  // first call removes both, and the second finds nothing left to do.
  for (const auto& M : std::vector<std::shared_ptr<TModelMenuItem>>(FMenus.Items()))
    if (!M->Bool(MnuP_CustomUrl) && M->Text(MnuP_Source).isEmpty() && !Targets.contains(M->Text(MnuP_Url).toLower()))
      RemoveObjectMenuItems(M->Text(MnuP_Url));
  if (FDatabase) ObjectsEntered(FDatabase->Tables().Items());
}
