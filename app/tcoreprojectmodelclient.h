#pragma once
// The window's project-model client over the component's core library.
#include <memory>

#include "app/tprojectmodelclient.h"

std::unique_ptr<TProjectModelClient> CreateCoreProjectModelClient();
