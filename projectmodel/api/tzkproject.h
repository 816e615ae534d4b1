#pragma once
// The project. Database is a null wrapper while the project has no database; Relationship,
// MenuItem and Backup (of the last ListBackups) are 1-based.
#include "projectmodel/api/tzkwrapper.h"
#include "projectmodel/api/tzkdatabase.h"
#include "projectmodel/api/tzkdatabases.h"
#include "projectmodel/api/tzkextensions.h"
#include "projectmodel/api/tzkfilelist.h"
#include "projectmodel/api/tzklanguage.h"
#include "projectmodel/api/tzkrelationship.h"
#include "projectmodel/api/tzkmenuitem.h"
#include "projectmodel/api/tzkscript.h"
#include "projectmodel/api/tzkbackup.h"
#include "projectmodel/api/tzkscriptkey.h"

struct TZKMenuItemValues {
  int Id = 0;
  QString Text;
  int ParentId = -1;
  bool Group = false;
  QString Source, ExtUrl;
  int Anonymous = 0;
  QString Security, Url;
  bool CustomUrl = false;
  int Level = 0;
  bool Show = true;
  int DisplayOrder = 0;
  QString IconClass;
  bool Navbar = false;
};

class TZKProject : public TZKWrapper<_TZKProject> {
 public:
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/api/props_project.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKProject
#include "projectmodel/api/tzkrows.inc"
#undef TZK_CONTEXT
};
