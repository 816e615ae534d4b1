#pragma once
// An ordered collection of model objects: listed in DisplayOrder (when the kind has one),
// found by key ignoring letter case; a rename that changes only the case is allowed.
#include <QHash>
#include <algorithm>
#include <memory>
#include <vector>

#include "libs/platform/text/textroutines.h"
#include "projectmodel/core/tmodelobject.h"

template <class T>
class TModelList {
 public:
  using Ptr = std::shared_ptr<T>;

  explicit TModelList(TModelStatePtr AState) : FState(std::move(AState)) {}

  int Count() const { return int(FItems.size()); }
  // 0-based, in display order; null when out of range.
  Ptr At(int AIndex) const {
    EnsureOrder();
    return AIndex >= 0 && AIndex < Count() ? FItems[AIndex] : Ptr();
  }
  const std::vector<Ptr>& Items() const {
    EnsureOrder();
    return FItems;
  }
  Ptr Find(const QString& AKey) const { return FByKey.value(NameKey(AKey)); }
  int IndexOf(const QString& AKey) const {
    EnsureOrder();
    const Ptr P = Find(AKey);
    for (int I = 0; I < Count(); ++I)
      if (FItems[I] == P) return I;
    return -1;
  }
  bool Contains(const QString& AKey) const { return FByKey.contains(NameKey(AKey)); }

  // Adds at the end of the display order (unless AKeepOrder: the object brings its own).
  // Placed after the last item in display order, the new one leaves the list in order: no list
  // needs sorting again, and adding many items one by one never looks at all of them each time.
  void Append(const Ptr& AItem, bool AKeepOrder = false) {
    const int OI = AItem->Props().OrderIndex();
    ++FState->Writes;
    FByKey.insert(NameKey(AItem->ListKey()), AItem);
    if (OI >= 0 && !AKeepOrder) {
      EnsureOrder();
      AItem->Load(OI, (FItems.empty() ? 0 : std::max(0, FItems.back()->Int(OI))) + 1);
      FItems.push_back(AItem);
      return;
    }
    FItems.push_back(AItem);
    ++FState->OrderGeneration;
  }
  bool Remove(const QString& AKey) {
    const Ptr P = Find(AKey);
    if (!P) return false;
    ++FState->Writes;
    FItems.erase(std::find(FItems.begin(), FItems.end(), P));
    FByKey.remove(NameKey(AKey));
    return true;
  }
  void Clear() {
    ++FState->Writes;
    FItems.clear();
    FByKey.clear();
  }
  // Changes the key of an item; refused when another item has the new key.
  bool Rekey(const QString& AOld, const QString& ANew) {
    const Ptr P = Find(AOld);
    if (!P) return false;
    const Ptr Other = Find(ANew);
    if (Other && Other != P) return false;
    ++FState->Writes;
    FByKey.remove(NameKey(AOld));
    FByKey.insert(NameKey(ANew), P);
    return true;
  }

 private:
  void EnsureOrder() const {
    if (FGeneration == FState->OrderGeneration) return;
    FGeneration = FState->OrderGeneration;
    if (FItems.empty()) return;
    const int OI = FItems.front()->Props().OrderIndex();
    if (OI < 0) return;
    std::stable_sort(FItems.begin(), FItems.end(),
                     [OI](const Ptr& A, const Ptr& B) { return A->Int(OI) < B->Int(OI); });
  }

  TModelStatePtr FState;
  mutable std::vector<Ptr> FItems;
  mutable quint64 FGeneration = ~quint64(0);
  QHash<QString, Ptr> FByKey;
};
