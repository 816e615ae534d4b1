#pragma once
// The project. Database is a null wrapper while the project has no database; Relationship,
// MenuItem and Backup (of the last ListBackups) are 1-based.
#include "projectmodel/wrappers/tzkwrapper.h"
#include "projectmodel/wrappers/tzkdatabase.h"
#include "projectmodel/wrappers/tzkdatabases.h"
#include "projectmodel/wrappers/tzkextensions.h"
#include "projectmodel/wrappers/tzkfilelist.h"
#include "projectmodel/wrappers/tzklanguage.h"
#include "projectmodel/wrappers/tzkrelationship.h"
#include "projectmodel/wrappers/tzkmenuitem.h"
#include "projectmodel/wrappers/tzkscript.h"
#include "projectmodel/wrappers/tzkbackup.h"
#include "projectmodel/wrappers/tzkscriptkey.h"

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
#include "projectmodel/core/props_project.def"
#undef PM_PROP
#define TZK_CONTEXT TZK_WDECL_
#define TZK_CURRENT TZKProject
#include "projectmodel/com/tzkrows.inc"
#undef TZK_CONTEXT
};
