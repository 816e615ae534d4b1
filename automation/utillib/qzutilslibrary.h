#pragma once
// The type description of the utility library qzUtils: its classes, interfaces and members.
#include "libs/platform/com/tcomtypelibrary.h"

const TComTypeLibrary& QzUtilsLibrary();
