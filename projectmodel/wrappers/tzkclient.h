#pragma once
// The program's side of the project-model component: thin wrappers over the automation
// interfaces. A failed status becomes an EZKError carrying the component's description;
// BSTR, VARIANT_BOOL and VARIANT become QString, bool and QVariant (Null stays a Null
// QVariant, distinct from an empty text). The property accessors come from the property
// tables (Caption() and SetCaption(...) for every property of the object), the other members
// from the member table (projectmodel/core/members.def); collections also walk with range-for.
//
//   TZK Model = CoTZK::Create();
//   Model.NewProject("shop");
//   TZKProject Project = Model.Project();
//   if (Model.DatabaseCount() > 0) Project.Database().Table("Orders").SetCaption("Orders");
//   for (const TZKTable& T : Project.Database().Tables()) ... // in display order
#include "projectmodel/wrappers/tzkfileitem.h"
#include "projectmodel/wrappers/tzkfilelist.h"
#include "projectmodel/wrappers/tzkdashboarditem.h"
#include "projectmodel/wrappers/tzkfield.h"
#include "projectmodel/wrappers/tzkfields.h"
#include "projectmodel/wrappers/tzkchart.h"
#include "projectmodel/wrappers/tzkcharts.h"
#include "projectmodel/wrappers/tzktable.h"
#include "projectmodel/wrappers/tzktables.h"
#include "projectmodel/wrappers/tzkdatabase.h"
#include "projectmodel/wrappers/tzkmenuitem.h"
#include "projectmodel/wrappers/tzkmenus.h"
#include "projectmodel/wrappers/tzklanguage.h"
#include "projectmodel/wrappers/tzklinkdatabase.h"
#include "projectmodel/wrappers/tzkdatabases.h"
#include "projectmodel/wrappers/tzkrelationship.h"
#include "projectmodel/wrappers/tzkscript.h"
#include "projectmodel/wrappers/tzkbackup.h"
#include "projectmodel/wrappers/tzkextension.h"
#include "projectmodel/wrappers/tzkextensions.h"
#include "projectmodel/wrappers/tzkproject.h"
#include "projectmodel/wrappers/tzk.h"
#include "projectmodel/wrappers/cotzk.h"
