#pragma once
// The field dock panels beside the grid page, one file each: View Tag, Edit Tag, and below
// them User Values and Lookup Table.
#include "program/panels/tags/tedittagdock.h"
#include "program/panels/tags/tlookuptabledock.h"
#include "program/panels/tags/tuservaluesdock.h"
#include "program/panels/tags/tviewtagdock.h"
