#pragma once
// The project: its own properties, the database and its objects, linked databases,
// relationships, menu, captions, custom scripts, extensions, file list and named settings.
#include <QMap>
#include <map>
#include <memory>

#include "projectmodel/core/tpmdatabase.h"
#include "projectmodel/core/tpmextension.h"
#include "projectmodel/core/tpmfilelist.h"
#include "projectmodel/core/tpmlanguage.h"
#include "projectmodel/core/tpmlinkdatabase.h"
#include "projectmodel/core/tpmmenuitem.h"
#include "projectmodel/core/tpmrelationship.h"
#include "projectmodel/core/tpmscript.h"

struct TPmSetting {
  QString Name;
  QVariant Value;
};

struct TPmMenuItemValues {
  int Id = 0;
  QString Text;
  int ParentId = -1;
  bool Group = false;
  QString Source;
  QString ExtUrl;
  int Anonymous = 0;
  QString Security;
  QString Url;
  bool CustomUrl = false;
  int Level = 0;
  bool Show = true;
  int DisplayOrder = 0;
  QString IconClass;
  bool Navbar = false;
};

class TPmProject : public TPmObject {
 public:
  explicit TPmProject(TPmStatePtr AState);

  // Null until the project has a database.
  std::shared_ptr<TPmDatabase> Database() const { return FDatabase; }
  std::shared_ptr<TPmDatabase> EnsureDatabase();
  void SetDatabase(std::shared_ptr<TPmDatabase> ADatabase) { FDatabase = std::move(ADatabase); }

  TPmList<TPmLinkDatabase>& LinkDatabases() { return FLinkDatabases; }
  const TPmList<TPmLinkDatabase>& LinkDatabases() const { return FLinkDatabases; }
  TPmList<TPmRelationship>& Relationships() { return FRelationships; }
  const TPmList<TPmRelationship>& Relationships() const { return FRelationships; }
  TPmList<TPmMenuItem>& Menus() { return FMenus; }
  const TPmList<TPmMenuItem>& Menus() const { return FMenus; }
  TPmList<TPmExtension>& Extensions() { return FExtensions; }
  const TPmList<TPmExtension>& Extensions() const { return FExtensions; }
  TPmFileList& FileList() { return FFileList; }
  const TPmFileList& FileList() const { return FFileList; }
  TPmLanguage& Language() { return FLanguage; }
  const TPmLanguage& Language() const { return FLanguage; }
  const std::map<QString, std::shared_ptr<TPmScript>>& Scripts() const { return FScripts; }

  // Objects: renaming keeps relationships, captions, scripts, extension values, dashboard
  // items and the current name in step; a rename that changes only the case works.
  bool RenameTable(const QString& AOld, const QString& ANew);
  bool RemoveTable(const QString& AName);

  // Relationships, by master and detail table.
  std::shared_ptr<TPmRelationship> AddRelationship(const QString& AMaster, const QString& ADetail);
  bool HasRelationship(const QString& AMaster, const QString& ADetail) const;
  bool DeleteRelationship(const QString& AMaster, const QString& ADetail);
  void ClearRelationships();

  // Menu items, by id.
  bool HasMenuItem(int AId) const { return FMenus.Contains(QString::number(AId)); }
  std::shared_ptr<TPmMenuItem> AddMenuItem(const TPmMenuItemValues& AValues);
  bool UpdateMenuItem(const TPmMenuItemValues& AValues);
  bool RemoveMenuItem(int AId);
  // Removes the items imported from the related project ASource.
  int RemoveImportedMenuItems(const QString& ASource);

  // Custom scripts and code templates under their seven-part keys.
  bool HasCustomScript(const QStringList& AKey) const;
  std::shared_ptr<TPmScript> CustomScriptItem(const QStringList& AKey) const;
  bool AddCustomScript(const QStringList& AKey);
  bool DeleteCustomScript(const QStringList& AKey);
  void LoadScript(const std::shared_ptr<TPmScript>& AScript);

  // Named settings: names ignore case; values are variants, Null included.
  QVariant GetSetting(const QString& AName) const;
  void SetSetting(const QString& AName, const QVariant& AValue);
  const QMap<QString, TPmSetting>& Settings() const { return FSettings; }
  void LoadSetting(const QString& AName, const QVariant& AValue) { FSettings.insert(AName.toLower(), {AName, AValue}); }

  // Extensions.
  std::shared_ptr<TPmExtension> AddExtension(const QString& AName, const QString& AFile, const QString& ADescriptor);
  std::shared_ptr<TPmExtension> EnsureExtension(const QString& AName);

 private:
  std::shared_ptr<TPmDatabase> FDatabase;
  TPmList<TPmLinkDatabase> FLinkDatabases;
  TPmList<TPmRelationship> FRelationships;
  TPmList<TPmMenuItem> FMenus;
  TPmList<TPmExtension> FExtensions;
  TPmFileList FFileList;
  TPmLanguage FLanguage;
  std::map<QString, std::shared_ptr<TPmScript>> FScripts;
  QMap<QString, TPmSetting> FSettings;
};
