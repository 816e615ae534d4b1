// The wrappers' members of the member table: each calls its interface member, raises
// EZKError for a failed status and turns the answer into Qt values.
#include "projectmodel/wrappers/tzkclient.h"

#define TZK_CONTEXT TZK_WDEF_
#define TZK_CURRENT TZK
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKProject
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKDatabase
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKTables
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKTable
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKFields
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKField
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKCharts
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKChart
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKMenus
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKMenuItem
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKLanguage
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKDatabases
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKLinkDatabase
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKRelationship
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKScript
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKBackup
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKExtensions
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKExtension
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKFileList
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKFileItem
#include "projectmodel/com/tzkrows.inc"
#define TZK_CURRENT TZKDashboardItem
#include "projectmodel/com/tzkrows.inc"
