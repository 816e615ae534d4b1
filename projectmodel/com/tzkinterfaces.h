#pragma once
// The automation interfaces of the project-model component: dual, IDispatch-derived, with
// automation types only (BSTR, VARIANT_BOOL, LONG, LONGLONG, double, VARIANT, interfaces).
// The properties of each object come from its property table (props_*.def): a get_ for every
// property with a member, a put_ for every one callers may write. The methods follow.
#include "platform/com/cominterfaces.h"
#include "projectmodel/com/tzkids.h"
#include "projectmodel/core/tmodelpropdef.h"

// The automation type of a property type.
template <TModelType T>
struct TZKComType;
template <>
struct TZKComType<PmText> {
  using Arg = BSTR;
};
template <>
struct TZKComType<PmBool> {
  using Arg = VARIANT_BOOL;
};
template <>
struct TZKComType<PmInt> {
  using Arg = LONG;
};
template <>
struct TZKComType<PmInt64> {
  using Arg = LONGLONG;
};
template <>
struct TZKComType<PmFloat> {
  using Arg = double;
};
template <>
struct TZKComType<PmVariant> {
  using Arg = VARIANT;
};

// Which accessors a property's flags give.
#define TZK_ITF_GET(N, T) virtual HRESULT STDMETHODCALLTYPE get_##N(TZKComType<T>::Arg* Value) = 0;
#define TZK_ITF_PUT(N, T) virtual HRESULT STDMETHODCALLTYPE put_##N(TZKComType<T>::Arg Value) = 0;
#define TZK_ITF_GET_PmRW(N, T) TZK_ITF_GET(N, T)
#define TZK_ITF_GET_PmRO(N, T) TZK_ITF_GET(N, T)
#define TZK_ITF_GET_PmSecret(N, T) TZK_ITF_GET(N, T)
#define TZK_ITF_GET_PmNoFile(N, T) TZK_ITF_GET(N, T)
#define TZK_ITF_GET_PmKeyOnly(N, T)
#define TZK_ITF_PUT_PmRW(N, T) TZK_ITF_PUT(N, T)
#define TZK_ITF_PUT_PmRO(N, T)
#define TZK_ITF_PUT_PmSecret(N, T) TZK_ITF_PUT(N, T)
#define TZK_ITF_PUT_PmNoFile(N, T) TZK_ITF_PUT(N, T)
#define TZK_ITF_PUT_PmKeyOnly(N, T)
#define TZK_ITF_PROP(N, T, D, F, A, K) TZK_ITF_GET_##F(N, T) TZK_ITF_PUT_##F(N, T)

class _TZKProject;
class _TZKDatabase;
class _TZKTables;
class _TZKTable;
class _TZKFields;
class _TZKField;
class _TZKCharts;
class _TZKChart;
class _TZKMenus;
class _TZKMenuItem;
class _TZKLanguage;
class _TZKDatabases;
class _TZKLinkDatabase;
class _TZKRelationship;
class _TZKScript;
class _TZKBackup;
class _TZKExtensions;
class _TZKExtension;
class _TZKFileList;
class _TZKFileItem;
class _TZKDashboardItem;

// The seven parts of a custom script or code template key.
#define TZK_SCRIPT_KEY BSTR ScriptType, BSTR SectionType, BSTR ScriptName, BSTR Language, BSTR ScriptId, \
                       BSTR TableName, BSTR FieldName
// The connection values of a linked database, in the order of the connection record.
#define TZK_CONNECTION_VALUES VARIANT DbName, VARIANT DbType, VARIANT DbPath, VARIANT DbPhyPath,         \
                              VARIANT UseServerMappath, VARIANT DbConnStr, VARIANT DbSchema, VARIANT DbHost, \
                              VARIANT DbPort, VARIANT DbUID, VARIANT DbPWD, VARIANT DbSID,                  \
                              VARIANT DbConnectMethod, VARIANT Url, VARIANT Encoding
// The values of a menu item, in the order the menu editor passes them.
#define TZK_MENU_VALUES LONG Id, BSTR Text, LONG ParentId, VARIANT_BOOL Group, BSTR Source, BSTR ExtUrl,     \
                        LONG Anonymous, BSTR Security, BSTR Url, VARIANT_BOOL CustomUrl, LONG Level,           \
                        VARIANT_BOOL Show, LONG DisplayOrder, BSTR IconClass, VARIANT_BOOL Navbar

class _TZK : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE get_Project(_TZKProject** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Menus(_TZKMenus** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DatabaseCount(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_IsProjectOpen(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Modified(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LastError(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Aborted(VARIANT_BOOL* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Aborted(VARIANT_BOOL Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_OwnerWindow(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_OwnerWindow(LONG Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE NewProject(BSTR Name, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Open(BSTR FileName, VARIANT_BOOL Sync, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Save(BSTR FileName, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearProject() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSetting(BSTR Name, VARIANT* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSetting(BSTR Name, VARIANT Value, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ListBackups(BSTR FileName, LONG MaxCount, LONG* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE RevertToBackup(BSTR FileName, BSTR Id, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ImportCaptions(BSTR FileName, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExportCaptions(BSTR FileName, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddChart(BSTR ChartName, BSTR TableName, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyChart(BSTR SourceName, BSTR NewName, BSTR TableName, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddReport(BSTR Name, BSTR SourceTable, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE RefreshReport(BSTR Name, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyTableSettings(BSTR SourceTable, BSTR TargetTable, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE CopyFieldSettings(BSTR SourceTable, BSTR SourceField, BSTR TargetTable,
                                                      BSTR TargetField, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteRelationship(BSTR MasterTable, BSTR DetailTable, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddLinkDatabase(TZK_CONNECTION_VALUES, BSTR* Id) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpdateLinkDatabase(BSTR Id, TZK_CONNECTION_VALUES, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveLinkDatabase(BSTR Id, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddExtension(BSTR Name, BSTR File, BSTR Descriptor, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetExtensionProperty(BSTR Extension, BSTR Name, VARIANT* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExtensionProperty(BSTR Extension, BSTR Name, VARIANT Value,
                                                         VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetExtensionTableProperty(BSTR Extension, BSTR TableName, BSTR Name,
                                                              VARIANT* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExtensionTableProperty(BSTR Extension, BSTR TableName, BSTR Name,
                                                              VARIANT Value, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetExtensionFieldProperty(BSTR Extension, BSTR TableName, BSTR FieldName,
                                                              BSTR Name, VARIANT* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExtensionFieldProperty(BSTR Extension, BSTR TableName, BSTR FieldName,
                                                              BSTR Name, VARIANT Value, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetExtensionChartProperty(BSTR Extension, BSTR TableName, BSTR ChartName,
                                                              BSTR Name, VARIANT* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetExtensionChartProperty(BSTR Extension, BSTR TableName, BSTR ChartName,
                                                              BSTR Name, VARIANT Value, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCodeTemplate(TZK_SCRIPT_KEY, BSTR* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCodeTemplate(TZK_SCRIPT_KEY, BSTR Code, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddCustomField(BSTR TableName, BSTR FieldName, BSTR Expression,
                                                   VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE EditCustomField(BSTR TableName, BSTR FieldName, BSTR Expression,
                                                    VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteCustomField(BSTR TableName, BSTR FieldName, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadTable(BSTR TableName, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reload() = 0;
  virtual HRESULT STDMETHODCALLTYPE ImportProject(BSTR FileName, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ImportRelatedMenu(BSTR FileName, VARIANT_BOOL* Result) = 0;
};
COM_DECLARE_IID(_TZK, IID__TZK);

class _TZKProject : public IDispatch {
 public:
#define PM_PROP TZK_ITF_PROP
#include "projectmodel/core/props_project.def"
#undef PM_PROP
  virtual HRESULT STDMETHODCALLTYPE get_LastError(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LastWarning(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Database(_TZKDatabase** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_LinkDatabases(_TZKDatabases** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Extensions(_TZKExtensions** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FileList(_TZKFileList** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Language(_TZKLanguage** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_RelationshipCount(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MenuItemCount(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Backup(LONG Index, _TZKBackup** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Relationship(LONG Index, _TZKRelationship** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddRelationship(BSTR MasterTable, BSTR DetailTable, _TZKRelationship** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE HasRelationship(BSTR MasterTable, BSTR DetailTable, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteRelationship(BSTR MasterTable, BSTR DetailTable, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ClearRelationships() = 0;
  virtual HRESULT STDMETHODCALLTYPE MenuItem(LONG Index, _TZKMenuItem** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE HasMenuItem(LONG Id, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddMenuItem(TZK_MENU_VALUES, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE UpdateMenuItem(TZK_MENU_VALUES, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE HasCustomScript(TZK_SCRIPT_KEY, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE CustomScriptItem(TZK_SCRIPT_KEY, _TZKScript** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddCustomScript(TZK_SCRIPT_KEY, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteCustomScript(TZK_SCRIPT_KEY, VARIANT_BOOL* Result) = 0;
};
COM_DECLARE_IID(_TZKProject, IID__TZKProject);

class _TZKDatabase : public IDispatch {
 public:
#define PM_PROP TZK_ITF_PROP
#include "projectmodel/core/props_database.def"
#undef PM_PROP
  virtual HRESULT STDMETHODCALLTYPE get_Tables(_TZKTables** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TableCount(LONG* Value) = 0;
  // By name or 1-based position; makes the object current.
  virtual HRESULT STDMETHODCALLTYPE Table(VARIANT NameOrPosition, _TZKTable** Result) = 0;
  // 1-based, in display order; leaves the current object alone.
  virtual HRESULT STDMETHODCALLTYPE TableByIndex(LONG Index, _TZKTable** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsLoaded(BSTR Name, VARIANT_BOOL* Result) = 0;
};
COM_DECLARE_IID(_TZKDatabase, IID__TZKDatabase);

class _TZKTables : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE Item(BSTR Name, _TZKTable** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentTableName(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ItemByIndex(LONG Index, _TZKTable** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCurrent(BSTR Name) = 0;
  virtual HRESULT STDMETHODCALLTYPE Remove(BSTR Name, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Rename(BSTR OldName, BSTR NewName, VARIANT_BOOL* Result) = 0;
};
COM_DECLARE_IID(_TZKTables, IID__TZKTables);

class _TZKTable : public IDispatch {
 public:
#define PM_PROP TZK_ITF_PROP
#include "projectmodel/core/props_table.def"
#undef PM_PROP
  virtual HRESULT STDMETHODCALLTYPE get_Fields(_TZKFields** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Charts(_TZKCharts** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FileList(_TZKFileList** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DashboardItemCount(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProperty(BSTR Name, VARIANT* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProperty(BSTR Name, VARIANT Value, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE DashboardItem(LONG Index, _TZKDashboardItem** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddDashboardItem(BSTR Name, BSTR Kind, BSTR TableName, BSTR ChartName, LONG Width,
                                                     LONG Height, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteDashboardItem(LONG Index, VARIANT_BOOL* Result) = 0;
};
COM_DECLARE_IID(_TZKTable, IID__TZKTable);

class _TZKFields : public IDispatch {
 public:
  // By name or 1-based position.
  virtual HRESULT STDMETHODCALLTYPE Item(VARIANT NameOrPosition, _TZKField** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentFieldName(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ItemByIndex(LONG Index, _TZKField** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCurrent(BSTR Name) = 0;
  virtual HRESULT STDMETHODCALLTYPE Exists(BSTR Name, VARIANT_BOOL* Result) = 0;
};
COM_DECLARE_IID(_TZKFields, IID__TZKFields);

class _TZKField : public IDispatch {
 public:
#define PM_PROP TZK_ITF_PROP
#include "projectmodel/core/props_field.def"
#undef PM_PROP
  virtual HRESULT STDMETHODCALLTYPE GetProperty(BSTR Name, VARIANT* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProperty(BSTR Name, VARIANT Value, VARIANT_BOOL* Result) = 0;
};
COM_DECLARE_IID(_TZKField, IID__TZKField);

class _TZKCharts : public IDispatch {
 public:
  // Makes the chart current; null when there is none of that name.
  virtual HRESULT STDMETHODCALLTYPE Item(BSTR Name, _TZKChart** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentChartName(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ItemByIndex(LONG Index, _TZKChart** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Exists(BSTR Name, VARIANT_BOOL* Result) = 0;
  // The table the chart belongs to comes first; empty means this collection's own table.
  virtual HRESULT STDMETHODCALLTYPE Remove(BSTR TableName, BSTR Name, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Rename(BSTR TableName, BSTR OldName, BSTR NewName, VARIANT_BOOL* Result) = 0;
};
COM_DECLARE_IID(_TZKCharts, IID__TZKCharts);

class _TZKChart : public IDispatch {
 public:
#define PM_PROP TZK_ITF_PROP
#include "projectmodel/core/props_chart.def"
#undef PM_PROP
  virtual HRESULT STDMETHODCALLTYPE get_FileList(_TZKFileList** Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetProperty(BSTR Name, VARIANT* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProperty(BSTR Name, VARIANT Value, VARIANT_BOOL* Result) = 0;
};
COM_DECLARE_IID(_TZKChart, IID__TZKChart);

class _TZKMenus : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE Item(LONG Index, _TZKMenuItem** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Remove(LONG Id, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveImported(BSTR Source, LONG* Result) = 0;
};
COM_DECLARE_IID(_TZKMenus, IID__TZKMenus);

class _TZKMenuItem : public IDispatch {
 public:
#define PM_PROP TZK_ITF_PROP
#include "projectmodel/core/props_menuitem.def"
#undef PM_PROP
};
COM_DECLARE_IID(_TZKMenuItem, IID__TZKMenuItem);

class _TZKLanguage : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetProjectCaption(BSTR Lang, BSTR Name, BSTR* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetProjectCaption(BSTR Lang, BSTR Name, BSTR Text) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsProjectCaptionCustom(BSTR Name, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ResetProjectCaption(BSTR Name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMenuCaption(BSTR Lang, BSTR Id, BSTR Name, BSTR* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMenuCaption(BSTR Lang, BSTR Id, BSTR Name, BSTR Text) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsMenuCaptionCustom(BSTR Name, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ResetMenuCaption(BSTR Name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTableCaption(BSTR Lang, BSTR TableName, BSTR Name, BSTR* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTableCaption(BSTR Lang, BSTR TableName, BSTR Name, BSTR Text) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsTableCaptionCustom(BSTR Name, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ResetTableCaption(BSTR Name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFieldCaption(BSTR Lang, BSTR TableName, BSTR FieldName, BSTR Name,
                                                    BSTR* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFieldCaption(BSTR Lang, BSTR TableName, BSTR FieldName, BSTR Name,
                                                    BSTR Text) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsFieldCaptionCustom(BSTR Name, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ResetFieldCaption(BSTR Name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChartCaption(BSTR Lang, BSTR TableName, BSTR ChartName, BSTR Name,
                                                    BSTR* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetChartCaption(BSTR Lang, BSTR TableName, BSTR ChartName, BSTR Name,
                                                    BSTR Text) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsChartCaptionCustom(BSTR Name, VARIANT_BOOL* Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ResetChartCaption(BSTR Name) = 0;
};
COM_DECLARE_IID(_TZKLanguage, IID__TZKLanguage);

class _TZKDatabases : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE Item(LONG Index, _TZKLinkDatabase** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE ItemById(BSTR Id, _TZKLinkDatabase** Result) = 0;
};
COM_DECLARE_IID(_TZKDatabases, IID__TZKDatabases);

class _TZKLinkDatabase : public IDispatch {
 public:
#define PM_PROP TZK_ITF_PROP
#include "projectmodel/core/props_linkdatabase.def"
#undef PM_PROP
};
COM_DECLARE_IID(_TZKLinkDatabase, IID__TZKLinkDatabase);

class _TZKRelationship : public IDispatch {
 public:
#define PM_PROP TZK_ITF_PROP
#include "projectmodel/core/props_relationship.def"
#undef PM_PROP
  virtual HRESULT STDMETHODCALLTYPE get_FieldCount(LONG* Value) = 0;
  // 1-based field pairs.
  virtual HRESULT STDMETHODCALLTYPE get_MasterField(LONG Index, BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DetailField(LONG Index, BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE AddFieldPair(BSTR MasterField, BSTR DetailField, VARIANT_BOOL* Result) = 0;
};
COM_DECLARE_IID(_TZKRelationship, IID__TZKRelationship);

class _TZKScript : public IDispatch {
 public:
#define PM_PROP TZK_ITF_PROP
#include "projectmodel/core/props_script.def"
#undef PM_PROP
};
COM_DECLARE_IID(_TZKScript, IID__TZKScript);

class _TZKBackup : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE get_Id(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Name(BSTR* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Date(BSTR* Value) = 0;
};
COM_DECLARE_IID(_TZKBackup, IID__TZKBackup);

class _TZKExtensions : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE Item(BSTR Name, _TZKExtension** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Exists(BSTR Name, VARIANT_BOOL* Result) = 0;
};
COM_DECLARE_IID(_TZKExtensions, IID__TZKExtensions);

class _TZKExtension : public IDispatch {
 public:
#define PM_PROP TZK_ITF_PROP
#include "projectmodel/core/props_extension.def"
#undef PM_PROP
};
COM_DECLARE_IID(_TZKExtension, IID__TZKExtension);

class _TZKFileList : public IDispatch {
 public:
  // By 1-based position or by FileId.
  virtual HRESULT STDMETHODCALLTYPE Item(VARIANT PositionOrId, _TZKFileItem** Result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Count(LONG* Value) = 0;
};
COM_DECLARE_IID(_TZKFileList, IID__TZKFileList);

class _TZKFileItem : public IDispatch {
 public:
#define PM_PROP TZK_ITF_PROP
#include "projectmodel/core/props_fileitem.def"
#undef PM_PROP
};
COM_DECLARE_IID(_TZKFileItem, IID__TZKFileItem);

class _TZKDashboardItem : public IDispatch {
 public:
#define PM_PROP TZK_ITF_PROP
#include "projectmodel/core/props_dashboarditem.def"
#undef PM_PROP
};
COM_DECLARE_IID(_TZKDashboardItem, IID__TZKDashboardItem);
