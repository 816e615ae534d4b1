#include <algorithm>

#include "projectmodel/core/tmodel.h"

int TModel::PrepareGeneration() {
  Begin();
  FAborted = false;
  if (!FOpen) {
    FState->Fail(QStringLiteral("No project is open to generate"));
    return 0;
  }
  const auto D = FProject->Database();
  if (!D) return 0;
  const auto& Tables = D->Tables().Items();
  return int(std::count_if(Tables.begin(), Tables.end(), [](const auto& T) { return T->Bool(TblP_Generate); }));
}
