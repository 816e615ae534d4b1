#pragma once
// Everything of the COM runtime in one include.
#include "libs/platform/com/comapi.h"
#include "libs/platform/com/comclient.h"
#include "libs/platform/com/comserver.h"
#include "libs/platform/com/ecomerror.h"
#include "libs/platform/com/tbstr.h"
#include "libs/platform/com/tcomenumvariant.h"
#include "libs/platform/com/tcomobject.h"
#include "libs/platform/com/tcomptr.h"
#include "libs/platform/com/tcomtypelibrary.h"
#include "libs/platform/com/tolevariant.h"
