#pragma once
// The program's side of the project-model component: thin wrappers over the automation
// interfaces. A failed status becomes an EZKError carrying the component's description;
// BSTR, VARIANT_BOOL and VARIANT become QString, bool and QVariant (Null stays a Null
// QVariant, distinct from an empty text). The property accessors come from the property
// tables: Caption() and SetCaption(...) for every property of the object.
//
//   TZK Model = CoTZK::Create();
//   Model.NewProject("shop");
//   TZKProject Project = Model.Project();
//   if (Model.DatabaseCount() > 0) Project.Database().Table("Orders").SetCaption("Orders");
#include <QString>
#include <QStringList>
#include <QVariant>
#include <stdexcept>

#include "platform/com/tbstr.h"
#include "platform/com/tcomptr.h"
#include "platform/com/tolevariant.h"
#include "projectmodel/com/tzkinterfaces.h"

class EZKError : public std::runtime_error {
 public:
  EZKError(const QString& AMessage, HRESULT ACode)
      : std::runtime_error(AMessage.toStdString()), FMessage(AMessage), FCode(ACode) {}
  const QString& Message() const { return FMessage; }
  HRESULT Code() const { return FCode; }

 private:
  QString FMessage;
  HRESULT FCode;
};

// Raises EZKError for a failed status, with the thread's error description.
void ZKCheck(HRESULT AResult);

// The program-side type of a property type, and how it crosses.
template <TModelType T>
struct TZKClientType;
template <>
struct TZKClientType<PmText> {
  using Type = QString;
  static QString Take(BSTR& V) {
    const QString R = BstrToQString(V);
    SysFreeString(V);
    return R;
  }
  static TBStr Hold(const QString& V) { return TBStr(V); }
  static BSTR Pass(const TBStr& H) { return H.Get(); }
};
template <>
struct TZKClientType<PmBool> {
  using Type = bool;
  static bool Take(VARIANT_BOOL V) { return V != VARIANT_FALSE; }
  static VARIANT_BOOL Hold(bool V) { return V ? VARIANT_TRUE : VARIANT_FALSE; }
  static VARIANT_BOOL Pass(VARIANT_BOOL H) { return H; }
};
template <>
struct TZKClientType<PmInt> {
  using Type = int;
  static int Take(LONG V) { return int(V); }
  static LONG Hold(int V) { return LONG(V); }
  static LONG Pass(LONG H) { return H; }
};
template <>
struct TZKClientType<PmInt64> {
  using Type = qlonglong;
  static qlonglong Take(LONGLONG V) { return qlonglong(V); }
  static LONGLONG Hold(qlonglong V) { return LONGLONG(V); }
  static LONGLONG Pass(LONGLONG H) { return H; }
};
template <>
struct TZKClientType<PmFloat> {
  using Type = double;
  static double Take(double V) { return V; }
  static double Hold(double V) { return V; }
  static double Pass(double H) { return H; }
};
template <>
struct TZKClientType<PmVariant> {
  using Type = QVariant;
  static QVariant Take(VARIANT& V) { return TOleVariant::Take(&V).ToQVariant(); }
  static TOleVariant Hold(const QVariant& V) { return TOleVariant::FromQVariant(V); }
  static VARIANT Pass(const TOleVariant& H) { return H; }
};

// The common part of every wrapper: the interface pointer, empty for "no object".
template <class Itf>
class TZKWrapper {
 public:
  TZKWrapper() = default;
  explicit TZKWrapper(TComPtr<Itf> AItf) : FItf(std::move(AItf)) {}
  explicit operator bool() const { return bool(FItf); }
  bool IsNull() const { return !FItf; }
  Itf* Interface() const { return FItf.Get(); }

 protected:
  Itf* I() const {
    if (!FItf) throw EZKError(QStringLiteral("The project-model object is not there (nil)"), E_POINTER);
    return FItf.Get();
  }
  template <TModelType T, class G>
  typename TZKClientType<T>::Type GetValue(G AGetter) const {
    typename TZKComType<T>::Arg V{};
    ZKCheck((I()->*AGetter)(&V));
    return TZKClientType<T>::Take(V);
  }
  template <TModelType T, class P>
  void PutValue(P APutter, const typename TZKClientType<T>::Type& AValue) const {
    const auto H = TZKClientType<T>::Hold(AValue);
    ZKCheck((I()->*APutter)(TZKClientType<T>::Pass(H)));
  }
  TComPtr<Itf> FItf;
};

#define TZK_WRAP_GET(N, T) \
  TZKClientType<T>::Type N() const { return GetValue<T>(&ItfType::get_##N); }
#define TZK_WRAP_PUT(N, T) \
  void Set##N(const TZKClientType<T>::Type& AValue) const { PutValue<T>(&ItfType::put_##N, AValue); }
#define TZK_WRAP_PmRW(N, T) TZK_WRAP_GET(N, T) TZK_WRAP_PUT(N, T)
#define TZK_WRAP_PmSecret(N, T) TZK_WRAP_GET(N, T) TZK_WRAP_PUT(N, T)
#define TZK_WRAP_PmNoFile(N, T) TZK_WRAP_GET(N, T) TZK_WRAP_PUT(N, T)
#define TZK_WRAP_PmRO(N, T) TZK_WRAP_GET(N, T)
#define TZK_WRAP_PmKeyOnly(N, T)
#define TZK_WRAP_PROP(N, T, D, F, A, K) TZK_WRAP_##F(N, T)

// The seven parts of a script key, in their order.
struct TZKScriptKey {
  QString ScriptType, SectionType, ScriptName, Language, ScriptId, TableName, FieldName;
};

// The connection values of a linked database, in the order of the connection record.
struct TZKConnectionValues {
  QVariant DbName, DbType, DbPath, DbPhyPath, UseServerMappath, DbConnStr, DbSchema, DbHost, DbPort, DbUID, DbPWD,
      DbSID, DbConnectMethod, Url, Encoding;
};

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

class TZKFileItem : public TZKWrapper<_TZKFileItem> {
 public:
  using ItfType = _TZKFileItem;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_fileitem.def"
#undef PM_PROP
};

class TZKFileList : public TZKWrapper<_TZKFileList> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  TZKFileItem Item(int APosition) const;  // 1-based
  TZKFileItem Item(const QString& AFileId) const;
};

class TZKDashboardItem : public TZKWrapper<_TZKDashboardItem> {
 public:
  using ItfType = _TZKDashboardItem;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_dashboarditem.def"
#undef PM_PROP
};

class TZKField : public TZKWrapper<_TZKField> {
 public:
  using ItfType = _TZKField;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_field.def"
#undef PM_PROP
  QVariant GetProperty(const QString& AName) const;
  bool SetProperty(const QString& AName, const QVariant& AValue) const;
};

class TZKFields : public TZKWrapper<_TZKFields> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  TZKField Item(const QString& AName) const;
  TZKField Item(int APosition) const;  // 1-based
  TZKField ItemByIndex(int AIndex) const;
  QString CurrentFieldName() const;
  void SetCurrent(const QString& AName) const;
  bool Exists(const QString& AName) const;
};

class TZKChart : public TZKWrapper<_TZKChart> {
 public:
  using ItfType = _TZKChart;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_chart.def"
#undef PM_PROP
  TZKFileList FileList() const;
  QVariant GetProperty(const QString& AName) const;
  bool SetProperty(const QString& AName, const QVariant& AValue) const;
};

class TZKCharts : public TZKWrapper<_TZKCharts> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  // Makes the chart current; a null wrapper when there is none of that name.
  TZKChart Item(const QString& AName) const;
  TZKChart ItemByIndex(int AIndex) const;
  QString CurrentChartName() const;
  bool Exists(const QString& AName) const;
  bool Remove(const QString& AName) const;
  bool Rename(const QString& AOld, const QString& ANew) const;
};

class TZKTable : public TZKWrapper<_TZKTable> {
 public:
  using ItfType = _TZKTable;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_table.def"
#undef PM_PROP
  TZKFields Fields() const;
  TZKCharts Charts() const;
  TZKFileList FileList() const;
  int DashboardItemCount() const;
  TZKDashboardItem DashboardItem(int AIndex) const;  // 1-based
  bool AddDashboardItem(const QString& AName, const QString& AKind, const QString& ATable, const QString& AChart,
                        int AWidth, int AHeight) const;
  bool DeleteDashboardItem(int AIndex) const;
  QVariant GetProperty(const QString& AName) const;
  bool SetProperty(const QString& AName, const QVariant& AValue) const;
};

class TZKTables : public TZKWrapper<_TZKTables> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  TZKTable Item(const QString& AName) const;
  TZKTable ItemByIndex(int AIndex) const;
  QString CurrentTableName() const;
  void SetCurrent(const QString& AName) const;
  bool Remove(const QString& AName) const;
  bool Rename(const QString& AOld, const QString& ANew) const;
};

class TZKDatabase : public TZKWrapper<_TZKDatabase> {
 public:
  using ItfType = _TZKDatabase;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_database.def"
#undef PM_PROP
  TZKTables Tables() const;
  int TableCount() const;
  // By name or 1-based position: makes the object current. A null wrapper when not found.
  TZKTable Table(const QString& AName) const;
  TZKTable Table(int APosition) const;
  // 1-based; leaves the current object alone.
  TZKTable TableByIndex(int AIndex) const;
  bool IsLoaded(const QString& AName) const;
};

class TZKMenuItem : public TZKWrapper<_TZKMenuItem> {
 public:
  using ItfType = _TZKMenuItem;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_menuitem.def"
#undef PM_PROP
};

class TZKMenus : public TZKWrapper<_TZKMenus> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  TZKMenuItem Item(int AIndex) const;  // 1-based
  bool Remove(int AId) const;
  int RemoveImported(const QString& ASource) const;
};

class TZKLanguage : public TZKWrapper<_TZKLanguage> {
 public:
  using TZKWrapper::TZKWrapper;
  QString GetProjectCaption(const QString& ALang, const QString& AName) const;
  void SetProjectCaption(const QString& ALang, const QString& AName, const QString& AText) const;
  bool IsProjectCaptionCustom(const QString& AName) const;
  void ResetProjectCaption(const QString& AName) const;
  QString GetMenuCaption(const QString& ALang, const QString& AId, const QString& AName) const;
  void SetMenuCaption(const QString& ALang, const QString& AId, const QString& AName, const QString& AText) const;
  bool IsMenuCaptionCustom(const QString& AName) const;
  void ResetMenuCaption(const QString& AName) const;
  QString GetTableCaption(const QString& ALang, const QString& ATable, const QString& AName) const;
  void SetTableCaption(const QString& ALang, const QString& ATable, const QString& AName, const QString& AText) const;
  bool IsTableCaptionCustom(const QString& AName) const;
  void ResetTableCaption(const QString& AName) const;
  QString GetFieldCaption(const QString& ALang, const QString& ATable, const QString& AField, const QString& AName) const;
  void SetFieldCaption(const QString& ALang, const QString& ATable, const QString& AField, const QString& AName,
                       const QString& AText) const;
  bool IsFieldCaptionCustom(const QString& AName) const;
  void ResetFieldCaption(const QString& AName) const;
  QString GetChartCaption(const QString& ALang, const QString& ATable, const QString& AChart, const QString& AName) const;
  void SetChartCaption(const QString& ALang, const QString& ATable, const QString& AChart, const QString& AName,
                       const QString& AText) const;
  bool IsChartCaptionCustom(const QString& AName) const;
  void ResetChartCaption(const QString& AName) const;
};

class TZKLinkDatabase : public TZKWrapper<_TZKLinkDatabase> {
 public:
  using ItfType = _TZKLinkDatabase;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_linkdatabase.def"
#undef PM_PROP
};

class TZKDatabases : public TZKWrapper<_TZKDatabases> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  TZKLinkDatabase Item(int AIndex) const;  // 1-based
  TZKLinkDatabase ItemById(const QString& AId) const;
};

class TZKRelationship : public TZKWrapper<_TZKRelationship> {
 public:
  using ItfType = _TZKRelationship;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_relationship.def"
#undef PM_PROP
  int FieldCount() const;
  QString MasterField(int AIndex) const;  // 1-based
  QString DetailField(int AIndex) const;
  bool AddFieldPair(const QString& AMaster, const QString& ADetail) const;
};

class TZKScript : public TZKWrapper<_TZKScript> {
 public:
  using ItfType = _TZKScript;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_script.def"
#undef PM_PROP
};

class TZKBackup : public TZKWrapper<_TZKBackup> {
 public:
  using TZKWrapper::TZKWrapper;
  QString Id() const;
  QString Name() const;
  QString Date() const;
};

class TZKExtension : public TZKWrapper<_TZKExtension> {
 public:
  using ItfType = _TZKExtension;
  using TZKWrapper::TZKWrapper;
#define PM_PROP TZK_WRAP_PROP
#include "projectmodel/core/props_extension.def"
#undef PM_PROP
};

class TZKExtensions : public TZKWrapper<_TZKExtensions> {
 public:
  using TZKWrapper::TZKWrapper;
  int Count() const;
  TZKExtension Item(const QString& AName) const;
  bool Exists(const QString& AName) const;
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

class TZK : public TZKWrapper<_TZK> {
 public:
  using TZKWrapper::TZKWrapper;
  TZKProject Project() const;
  TZKMenus Menus() const;
  int DatabaseCount() const;
  bool IsProjectOpen() const;
  bool Modified() const;
  QString LastError() const;
  bool Aborted() const;
  void SetAborted(bool AValue) const;
  qint32 OwnerWindow() const;
  void SetOwnerWindow(qint32 AHandle) const;
  bool NewProject(const QString& AName) const;
  bool Open(const QString& AFileName, bool ASync) const;
  bool Save(const QString& AFileName) const;
  void ClearProject() const;
  QVariant GetSetting(const QString& AName) const;
  bool SetSetting(const QString& AName, const QVariant& AValue) const;
  int ListBackups(const QString& AFileName, int AMaxCount) const;
  bool RevertToBackup(const QString& AFileName, const QString& AId) const;
  bool ImportCaptions(const QString& AFileName) const;
  bool ExportCaptions(const QString& AFileName) const;
  bool AddChart(const QString& AChart, const QString& ATable) const;
  bool CopyChart(const QString& ASource, const QString& ANew, const QString& ATable) const;
  bool AddReport(const QString& AName, const QString& ASourceTable) const;
  bool RefreshReport(const QString& AName) const;
  bool CopyTableSettings(const QString& ASource, const QString& ATarget) const;
  bool CopyFieldSettings(const QString& ASourceTable, const QString& ASourceField, const QString& ATargetTable,
                         const QString& ATargetField) const;
  bool DeleteRelationship(const QString& AMaster, const QString& ADetail) const;
  QString AddLinkDatabase(const TZKConnectionValues& AValues) const;
  bool UpdateLinkDatabase(const QString& AId, const TZKConnectionValues& AValues) const;
  bool RemoveLinkDatabase(const QString& AId) const;
  bool AddExtension(const QString& AName, const QString& AFile, const QString& ADescriptor) const;
  QVariant GetExtensionProperty(const QString& AExt, const QString& AName) const;
  bool SetExtensionProperty(const QString& AExt, const QString& AName, const QVariant& AValue) const;
  QVariant GetExtensionTableProperty(const QString& AExt, const QString& ATable, const QString& AName) const;
  bool SetExtensionTableProperty(const QString& AExt, const QString& ATable, const QString& AName,
                                 const QVariant& AValue) const;
  QVariant GetExtensionFieldProperty(const QString& AExt, const QString& ATable, const QString& AField,
                                     const QString& AName) const;
  bool SetExtensionFieldProperty(const QString& AExt, const QString& ATable, const QString& AField,
                                 const QString& AName, const QVariant& AValue) const;
  QVariant GetExtensionChartProperty(const QString& AExt, const QString& ATable, const QString& AChart,
                                     const QString& AName) const;
  bool SetExtensionChartProperty(const QString& AExt, const QString& ATable, const QString& AChart,
                                 const QString& AName, const QVariant& AValue) const;
  QString GetCodeTemplate(const TZKScriptKey& AKey) const;
  bool SetCodeTemplate(const TZKScriptKey& AKey, const QString& ACode) const;
  bool AddCustomField(const QString& ATable, const QString& AName, const QString& AExpression) const;
  bool EditCustomField(const QString& ATable, const QString& AField, const QString& AExpression) const;
  bool DeleteCustomField(const QString& ATable, const QString& AField) const;
  bool LoadTable(const QString& ATable) const;
  void Reload() const;
};

// The creator of the component, found through its class registration.
class CoTZK {
 public:
  // Raises EZKError when the class is not registered or cannot be created.
  static TZK Create();
};
