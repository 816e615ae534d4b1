#pragma once
// The component's type description: library "corvn17" with the creatable class TZK
// (CoTZK) and the objects it hands out.
#include "libs/platform/com/tcomtypelibrary.h"

const TComTypeLibrary& Corvn17Library();
