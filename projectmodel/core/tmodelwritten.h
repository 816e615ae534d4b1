#pragma once
// What an object or a list of the model holds, changed only through Write(): each write counts
// one in the project's count of writes (TModelState::Writes), so no path can change the project
// behind the back of what was worked out at a count (the sync merge's compare).
#include <utility>

#include "projectmodel/core/tmodelstate.h"

template <class T>
class TModelWritten {
 public:
  template <class... A>
  explicit TModelWritten(A&&... AArgs) : FValue(std::forward<A>(AArgs)...) {}

  const T& operator*() const { return FValue; }
  const T* operator->() const { return &FValue; }
  // The held value to change, counted as a write of the project's.
  T& Write(TModelState& AState) {
    FWritten = AState.CountWrite();
    return FValue;
  }
  // The project's count of writes at the last Write (0: never written).
  quint64 LastWrite() const { return FWritten; }
  // The held value to arrange anew without changing what it holds (a sort by display order):
  // no write.
  T& Arranged() const { return FValue; }

 private:
  mutable T FValue;
  quint64 FWritten = 0;
};
