#pragma once
// The project.
#include <QStringList>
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
  using ItfType = _TZKProject;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_project.def"
#undef PM_PROP
  QString LastError() const;
  QString LastWarning() const;
  // A null wrapper while the project has no database.
  TZKDatabase Database() const;
  TZKDatabases LinkDatabases() const;
  TZKExtensions Extensions() const;
  TZKFileList FileList() const;
  TZKLanguage Language() const;
  int RelationshipCount() const;
  TZKRelationship Relationship(int AIndex) const;  // 1-based
  TZKRelationship AddRelationship(const QString& AMaster, const QString& ADetail) const;
  bool HasRelationship(const QString& AMaster, const QString& ADetail) const;
  bool DeleteRelationship(const QString& AMaster, const QString& ADetail) const;
  void ClearRelationships() const;
  int MenuItemCount() const;
  TZKMenuItem MenuItem(int AIndex) const;  // 1-based
  bool HasMenuItem(int AId) const;
  bool AddMenuItem(const TZKMenuItemValues& AValues) const;
  bool UpdateMenuItem(const TZKMenuItemValues& AValues) const;
  bool HasCustomScript(const TZKScriptKey& AKey) const;
  TZKScript CustomScriptItem(const TZKScriptKey& AKey) const;
  bool AddCustomScript(const TZKScriptKey& AKey) const;
  bool DeleteCustomScript(const TZKScriptKey& AKey) const;
  TZKBackup Backup(int AIndex) const;  // 1-based, of the last ListBackups
};
