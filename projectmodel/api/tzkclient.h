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
#include "projectmodel/api/tzkfileitem.h"
#include "projectmodel/api/tzkfilelist.h"
#include "projectmodel/api/tzkdashboarditem.h"
#include "projectmodel/api/tzkfield.h"
#include "projectmodel/api/tzkfields.h"
#include "projectmodel/api/tzkchart.h"
#include "projectmodel/api/tzkcharts.h"
#include "projectmodel/api/tzktable.h"
#include "projectmodel/api/tzktables.h"
#include "projectmodel/api/tzkdatabase.h"
#include "projectmodel/api/tzkmenuitem.h"
#include "projectmodel/api/tzkmenus.h"
#include "projectmodel/api/tzklanguage.h"
#include "projectmodel/api/tzklinkdatabase.h"
#include "projectmodel/api/tzkdatabases.h"
#include "projectmodel/api/tzkrelationship.h"
#include "projectmodel/api/tzkscript.h"
#include "projectmodel/api/tzkbackup.h"
#include "projectmodel/api/tzkextension.h"
#include "projectmodel/api/tzkextensions.h"
#include "projectmodel/api/tzkproject.h"
#include "projectmodel/api/tzk.h"
#include "projectmodel/api/cotzk.h"
