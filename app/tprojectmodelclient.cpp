#include "app/tprojectmodelclient.h"

namespace {
TProjectModelFactory& Factory() {
  static TProjectModelFactory factory;
  return factory;
}
}  // namespace

std::unique_ptr<TProjectModelClient> CreateProjectModelClient() {
  if (Factory()) return Factory()();
  // The component is reached through its class registration once its client is in place.
  throw EProjectModelError("Class not registered: the project-model component (CoTZK) is not available.");
}

void SetProjectModelFactory(TProjectModelFactory AFactory) { Factory() = std::move(AFactory); }
