#pragma once
// The window's project-model client over the component, created through its class
// registration. Raises EProjectModelError when the component cannot be created.
#include <memory>

#include "app/tprojectmodelclient.h"

class TZK;

std::unique_ptr<TProjectModelClient> CreateZKProjectModelClient();
// The component behind the window's client, for the handlers that call members the client
// does not carry; nullptr when the client is not the component's (tests) or there is none.
TZK* ProjectModelComponent();
