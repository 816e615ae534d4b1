/*
 * Creates clients through a replaceable factory held in a function-local static; while that is
 * empty, creation goes to CreateZKProjectModelClient.
 */
#include "app/tprojectmodelclient.h"

#include "app/tzkprojectmodelclient.h"

namespace {
TProjectModelFactory& Factory() {
  static TProjectModelFactory factory;
  return factory;
}
}  // namespace

std::unique_ptr<TProjectModelClient> CreateProjectModelClient() {
  if (Factory()) return Factory()();
  return CreateZKProjectModelClient();
}

void SetProjectModelFactory(TProjectModelFactory AFactory) { Factory() = std::move(AFactory); }
