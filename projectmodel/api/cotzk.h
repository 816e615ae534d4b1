#pragma once
#include "projectmodel/api/tzkwrapper.h"
#include "projectmodel/api/tzk.h"

// The creator of the component, found through its class registration.
class CoTZK {
 public:
  // Raises EZKError when the class is not registered or cannot be created.
  static TZK Create();
};
