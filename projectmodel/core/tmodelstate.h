#pragma once
// What every object of one component shares: the error texts of the last operation, the
// modified flag and the counter that tells collections their display order may have changed.
#include <QString>
#include <memory>

struct TModelState {
  QString LastError;
  QString LastWarning;
  bool Modified = false;
  quint64 OrderGeneration = 0;

  // Every operation starts here: the texts of the previous one are gone.
  void Begin() {
    LastError.clear();
    LastWarning.clear();
  }
  bool Fail(const QString& AError) {
    LastError = AError;
    return false;
  }
};
using TModelStatePtr = std::shared_ptr<TModelState>;
