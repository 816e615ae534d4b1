#pragma once
// The project: its own properties, the database and its objects, linked databases,
// relationships, menu, captions, custom scripts, extensions, file list and named settings.
#include <QMap>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "projectmodel/core/tmodelbackup.h"
#include "projectmodel/core/tmodeldatabase.h"
#include "projectmodel/core/tmodelextension.h"
#include "projectmodel/core/tmodelfilelist.h"
#include "projectmodel/core/tmodellanguage.h"
#include "projectmodel/core/tmodellinkdatabase.h"
#include "projectmodel/core/tmodelmenuitem.h"
#include "projectmodel/core/tmodelrelationship.h"
#include "projectmodel/core/tmodelscript.h"

struct TModelSetting {
  QString Name;
  QVariant Value;
};

struct TModelMenuItemValues {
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

class TModelProject : public TModelObject {
 public:
  explicit TModelProject(TModelStatePtr AState);

  // Null until the project has a database.
  std::shared_ptr<TModelDatabase> Database() const { return FDatabase; }
  std::shared_ptr<TModelDatabase> EnsureDatabase();
  void SetDatabase(std::shared_ptr<TModelDatabase> ADatabase) { FDatabase = std::move(ADatabase); }

  TModelList<TModelLinkDatabase>& LinkDatabases() { return FLinkDatabases; }
  const TModelList<TModelLinkDatabase>& LinkDatabases() const { return FLinkDatabases; }
  TModelList<TModelRelationship>& Relationships() { return FRelationships; }
  const TModelList<TModelRelationship>& Relationships() const { return FRelationships; }
  TModelList<TModelMenuItem>& Menus() { return FMenus; }
  const TModelList<TModelMenuItem>& Menus() const { return FMenus; }
  TModelList<TModelExtension>& Extensions() { return FExtensions; }
  const TModelList<TModelExtension>& Extensions() const { return FExtensions; }
  TModelFileList& FileList() { return FFileList; }
  const TModelFileList& FileList() const { return FFileList; }
  TModelLanguage& Language() { return FLanguage; }
  const TModelLanguage& Language() const { return FLanguage; }
  const std::map<QString, std::shared_ptr<TModelScript>>& Scripts() const { return FScripts; }

  // The texts of the component's last operation.
  QString LastError() const { return FState->LastError; }
  QString LastWarning() const { return FState->LastWarning; }
  // 1-based, of the history listed last; null (with LastError) when out of range.
  std::shared_ptr<TModelBackup> Backup(int AIndex) const;

  // Objects: renaming keeps relationships, captions, scripts, extension values, dashboard
  // items and the current name in step; a rename that changes only the case works.
  bool RenameTable(const QString& AOld, const QString& ANew);
  bool RemoveTable(const QString& AName);

  // Relationships, by master and detail table, or 1-based in order (null when out of range).
  int RelationshipCount() const { return FRelationships.Count(); }
  std::shared_ptr<TModelRelationship> Relationship(int AIndex) const { return FRelationships.At(AIndex - 1); }
  std::shared_ptr<TModelRelationship> AddRelationship(const QString& AMaster, const QString& ADetail);
  // Whether the pair can hold a relationship: it has one, or both tables are in the project.
  // The relationship editor removes a table's relationships and then writes again every
  // pair this answers true for.
  bool HasRelationship(const QString& AMaster, const QString& ADetail) const;
  bool DeleteRelationship(const QString& AMaster, const QString& ADetail);
  // Removes the relationships that name a table the project no longer has; the others stay
  // (the relationship editor clears before it rewrites one table's relationships).
  void ClearRelationships();

  // Menu items, by id, or 1-based in display order (null when out of range). While the
  // project keeps charts out of the menu (ChartsInMenu false), the chart items are not among
  // them; the menu collection (Menus) always holds every item.
  int MenuItemCount() const;
  std::shared_ptr<TModelMenuItem> MenuItem(int AIndex) const;
  bool HasMenuItem(int AId) const { return FMenus.Contains(QString::number(AId)); }
  std::shared_ptr<TModelMenuItem> AddMenuItem(const TModelMenuItemValues& AValues);
  bool UpdateMenuItem(const TModelMenuItemValues& AValues);
  bool RemoveMenuItem(int AId);
  // Removes the items imported from the related project ASource.
  int RemoveImportedMenuItems(const QString& ASource);
  // The menu keeps one item of its own (not a custom URL) per object of the project, whose
  // Url is the object's name, and one per chart, Url "object|chart" and Type "Chart": made
  // when the object or chart enters the project (at the end of the menu's root, shown, with
  // the object's caption or name as text), removed with it and following its renames. An
  // item the menu has for it already is kept as it is.
  void ObjectEntered(const TModelTable& AObject);
  // The same for many objects at once, in the order given.
  void ObjectsEntered(const std::vector<std::shared_ptr<TModelTable>>& AObjects);
  void ChartEntered(const TModelTable& AObject, const TModelChart& AChart);
  void ChartRemoved(const QString& AObject, const QString& AChart);
  void ChartRenamed(const QString& AObject, const QString& AOld, const QString& ANew);
  // After the database was replaced: the items of objects it no longer has go, those of its
  // objects that have none are made.
  void MatchObjectMenuItems();

  // Custom scripts and code templates under their seven-part keys.
  bool HasCustomScript(const QStringList& AKey) const;
  std::shared_ptr<TModelScript> CustomScriptItem(const QStringList& AKey) const;
  bool AddCustomScript(const QStringList& AKey);
  bool DeleteCustomScript(const QStringList& AKey);
  void LoadScript(const std::shared_ptr<TModelScript>& AScript);

  // Named settings: names ignore case; values are variants, Null included.
  QVariant GetSetting(const QString& AName) const;
  void SetSetting(const QString& AName, const QVariant& AValue);
  const QMap<QString, TModelSetting>& Settings() const { return FSettings; }
  void LoadSetting(const QString& AName, const QVariant& AValue) { FSettings.insert(AName.toLower(), {AName, AValue}); }
  // Settings count as a change only while they differ from what was last opened or saved, so
  // a setting put back to its saved value (the versioning save does so) leaves the project
  // unmodified.
  void MarkSettingsSaved() { FSavedSettings = FSettings; }
  bool SettingsChanged() const;

  // Extensions.
  std::shared_ptr<TModelExtension> AddExtension(const QString& AName, const QString& AFile, const QString& ADescriptor);
  std::shared_ptr<TModelExtension> EnsureExtension(const QString& AName);

  // The template cache folder of the project's TemplateFile (empty without one).
  QString TemplateCacheFolder() const;

 private:
  // The objects' or charts' own items (by Url, with their Type), each made when it has none,
  // in the order given: the menu is looked through once for all of them.
  void AddObjectMenuItems(const std::vector<std::pair<QString, QString>>& AUrls);
  // Removes the items (not custom URLs) that point to AUrl; their children move up.
  void RemoveObjectMenuItems(const QString& AUrl);

  std::shared_ptr<TModelDatabase> FDatabase;
  TModelList<TModelLinkDatabase> FLinkDatabases;
  TModelList<TModelRelationship> FRelationships;
  TModelList<TModelMenuItem> FMenus;
  TModelList<TModelExtension> FExtensions;
  TModelFileList FFileList;
  TModelLanguage FLanguage;
  std::map<QString, std::shared_ptr<TModelScript>> FScripts;
  QMap<QString, TModelSetting> FSettings;
  QMap<QString, TModelSetting> FSavedSettings;
};
