#pragma once
// What the program tells apart among the project's objects.
#include "projectmodel/wrappers/tzktable.h"

// The picture of a report object by its report kind.
int GetReportImageIndex(const TZKTable& ATable);
