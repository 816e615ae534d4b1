#include "app/tprojectmodelclient.h"

#include "app/tcoreprojectmodelclient.h"

namespace {
TProjectModelFactory& Factory() {
  static TProjectModelFactory factory;
  return factory;
}
}  // namespace

std::unique_ptr<TProjectModelClient> CreateProjectModelClient() {
  if (Factory()) return Factory()();
  // The component's core, until its COM client is in place.
  return CreateCoreProjectModelClient();
}

void SetProjectModelFactory(TProjectModelFactory AFactory) { Factory() = std::move(AFactory); }
