// The wrappers' members of the member table: each calls its interface member, raises
// EZKError for a failed status and turns the answer into Qt values.
#include "projectmodel/api/tzkclient.h"

// Selects the defining form of the member table; the class headers include the same kind of rows
// with TZK_WDECL_ to get the declarations. It stays set for the whole run of includes below.
#define TZK_CONTEXT TZK_WDEF_
// Names the class whose rows the next include expands. The value changes before each include with
// no #undef here, so tzkrows.inc has to drop it at its end.
#define TZK_CURRENT TZK
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKProject
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKDatabase
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKTables
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKTable
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKFields
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKField
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKCharts
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKChart
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKMenus
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKMenuItem
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKLanguage
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKDatabases
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKLinkDatabase
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKRelationship
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKScript
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKBackup
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKExtensions
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKExtension
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKFileList
#include "projectmodel/api/tzkrows.inc"
#define TZK_CURRENT TZKFileItem
#include "projectmodel/api/tzkrows.inc"
// A new wrapper that takes its members from the table needs such a pair here as well as the
// include in its class, or its declared methods have no definition at link time.
#define TZK_CURRENT TZKDashboardItem
#include "projectmodel/api/tzkrows.inc"
