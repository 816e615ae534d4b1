#pragma once
// The window's project-model client over the component, created through its class
// registration. Raises EProjectModelError when the component cannot be created.
#include <memory>

#include "app/tprojectmodelclient.h"

std::unique_ptr<TProjectModelClient> CreateZKProjectModelClient();
