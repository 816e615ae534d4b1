#pragma once
// An ordered collection of model objects: listed in DisplayOrder (when the kind has one),
// found by key ignoring letter case; a rename that changes only the case is allowed.
#include <QHash>
#include <algorithm>
#include <memory>
#include <vector>

#include "libs/platform/text/textroutines.h"
#include "projectmodel/core/tmodelobject.h"
#include "projectmodel/core/tmodelwritten.h"

template <class T>
class TModelList {
 public:
  using Ptr = std::shared_ptr<T>;

  explicit TModelList(TModelStatePtr AState) : FState(std::move(AState)) {}

  int Count() const { return int(FMembers->Items.size()); }
  // 0-based, in display order; null when out of range.
  Ptr At(int AIndex) const {
    EnsureOrder();
    return AIndex >= 0 && AIndex < Count() ? FMembers->Items[AIndex] : Ptr();
  }
  const std::vector<Ptr>& Items() const {
    EnsureOrder();
    return FMembers->Items;
  }
  Ptr Find(const QString& AKey) const { return FMembers->ByKey.value(NameKey(AKey)); }
  int IndexOf(const QString& AKey) const {
    EnsureOrder();
    const Ptr P = Find(AKey);
    for (int I = 0; I < Count(); ++I)
      if (FMembers->Items[I] == P) return I;
    return -1;
  }
  bool Contains(const QString& AKey) const { return FMembers->ByKey.contains(NameKey(AKey)); }

  // Adds at the end of the display order (unless AKeepOrder: the object brings its own).
  // Placed after the last item in display order, the new one leaves the list in order: no list
  // needs sorting again, and adding many items one by one never looks at all of them each time.
  void Append(const Ptr& AItem, bool AKeepOrder = false) { Append(AItem, AItem->ListKey(), AKeepOrder); }
  // The same for an item whose key the caller has at hand.
  void Append(const Ptr& AItem, const QString& AKey, bool AKeepOrder) {
    const int OI = AItem->Props().OrderIndex();
    if (OI >= 0 && !AKeepOrder) EnsureOrder();
    TMembers& M = FMembers.Write(*FState);
    M.ByKey.insert(NameKey(AKey), AItem);
    if (OI >= 0 && !AKeepOrder) {
      AItem->LoadNative(OI, (M.Items.empty() ? 0 : std::max(0, M.Items.back()->Int(OI))) + 1);
      M.Items.push_back(AItem);
      return;
    }
    M.Items.push_back(AItem);
    ++FState->OrderGeneration;
  }
  bool Remove(const QString& AKey) {
    const Ptr P = Find(AKey);
    if (!P) return false;
    TMembers& M = FMembers.Write(*FState);
    M.Items.erase(std::find(M.Items.begin(), M.Items.end(), P));
    M.ByKey.remove(NameKey(AKey));
    return true;
  }
  void Clear() {
    TMembers& M = FMembers.Write(*FState);
    M.Items.clear();
    M.ByKey.clear();
  }
  // Changes the key of an item; refused when another item has the new key.
  bool Rekey(const QString& AOld, const QString& ANew) {
    const Ptr P = Find(AOld);
    if (!P) return false;
    const Ptr Other = Find(ANew);
    if (Other && Other != P) return false;
    TMembers& M = FMembers.Write(*FState);
    M.ByKey.remove(NameKey(AOld));
    M.ByKey.insert(NameKey(ANew), P);
    return true;
  }

 private:
  struct TMembers {
    std::vector<Ptr> Items;
    QHash<QString, Ptr> ByKey;
  };

  void EnsureOrder() const {
    if (FGeneration == FState->OrderGeneration) return;
    FGeneration = FState->OrderGeneration;
    std::vector<Ptr>& Items = FMembers.Arranged().Items;
    if (Items.empty()) return;
    const int OI = Items.front()->Props().OrderIndex();
    if (OI < 0) return;
    const auto ByOrder = [OI](const Ptr& A, const Ptr& B) { return A->Int(OI) < B->Int(OI); };
    // Mostly the list is in order already (another list's order changed): a look through it
    // leaves it as the sort would, without the sort's buffer.
    if (!std::is_sorted(Items.begin(), Items.end(), ByOrder)) std::stable_sort(Items.begin(), Items.end(), ByOrder);
  }

  TModelStatePtr FState;
  TModelWritten<TMembers> FMembers;
  mutable quint64 FGeneration = ~quint64(0);
};
