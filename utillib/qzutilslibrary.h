#pragma once
// The type description of the utility library qzUtils: its classes, interfaces and members.
#include "platform/com/tcomtypelibrary.h"

const TComTypeLibrary& QzUtilsLibrary();
