#pragma once
// Everything of the COM runtime in one include.
#include "platform/com/comapi.h"
#include "platform/com/comclient.h"
#include "platform/com/comserver.h"
#include "platform/com/ecomerror.h"
#include "platform/com/tbstr.h"
#include "platform/com/tcomenumvariant.h"
#include "platform/com/tcomobject.h"
#include "platform/com/tcomptr.h"
#include "platform/com/tcomtypelibrary.h"
#include "platform/com/tolevariant.h"
