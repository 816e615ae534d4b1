// The server side of the component: one object per interface over the core, and the type
// description that drives IDispatch, the class factory and the registration. Everything but
// the choice of each object's base and core object comes from the property and member tables.
#include "projectmodel/com/tzkserver.h"

#include "libs/platform/com/comserver.h"
#include "projectmodel/com/tzkobjects.h"

namespace {

// A position given as a number, else a name.
bool IsPosition(const VARIANT& V) {
  switch (V.vt) {
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_R4:
    case VT_R8:
      return true;
    default:
      return false;
  }
}

}  // namespace

QVariant TZKArg<tzk::NameOrPosition>::In(const VARIANT& V) {
  const QVariant Q = TOleVariant(V).ToQVariant();
  return IsPosition(V) ? QVariant(Q.toInt()) : QVariant(Q.toString());
}

// The server classes stand at namespace scope, where TZK_SERVES can name them; the library
// exports nothing but its server entry points.
#define TZK_CONTEXT TZK_SRV_

class TZKFileItemObj : public TZKPropObject<_TZKFileItem, TModelFileItem> {
 public:
  using TZKPropObject::TZKPropObject;
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, FilP_##N)
#include "projectmodel/api/props_fileitem.def"
#undef PM_PROP
};
TZK_SERVES(std::shared_ptr<TModelFileItem>, TZKFileItemObj);

// A file list of the project, an object or a chart, by 1-based position or by FileId.
class TZKFileListObj : public TZKCollectionObj<_TZKFileList, TModelFileItems> {
 public:
  using TZKCollectionObj::TZKCollectionObj;
#define TZK_CURRENT TZKFileList
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(TModelFileList, TZKFileListObj);

class TZKDashboardItemObj : public TZKPropObject<_TZKDashboardItem, TModelDashboardItem> {
 public:
  using TZKPropObject::TZKPropObject;
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, DshP_##N)
#include "projectmodel/api/props_dashboarditem.def"
#undef PM_PROP
};
TZK_SERVES(std::shared_ptr<TModelDashboardItem>, TZKDashboardItemObj);

class TZKFieldObj : public TZKPropObject<_TZKField, TModelField> {
 public:
  using TZKPropObject::TZKPropObject;
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, FldP_##N)
#include "projectmodel/api/props_field.def"
#undef PM_PROP
#define TZK_CURRENT TZKField
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(std::shared_ptr<TModelField>, TZKFieldObj);

class TZKFieldsObj : public TZKCollectionObj<_TZKFields, TModelFields> {
 public:
  using TZKCollectionObj::TZKCollectionObj;
#define TZK_CURRENT TZKFields
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(TModelList<TModelField>, TZKFieldsObj);

class TZKChartObj : public TZKPropObject<_TZKChart, TModelChart> {
 public:
  using TZKPropObject::TZKPropObject;
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, ChtP_##N)
#include "projectmodel/api/props_chart.def"
#undef PM_PROP
#define TZK_CURRENT TZKChart
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(std::shared_ptr<TModelChart>, TZKChartObj);

class TZKChartsObj : public TZKCollectionObj<_TZKCharts, TModelCharts> {
 public:
  using TZKCollectionObj::TZKCollectionObj;
#define TZK_CURRENT TZKCharts
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(TModelList<TModelChart>, TZKChartsObj);

class TZKTableObj : public TZKPropObject<_TZKTable, TModelTable> {
 public:
  using TZKPropObject::TZKPropObject;
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, TblP_##N)
#include "projectmodel/api/props_table.def"
#undef PM_PROP
#define TZK_CURRENT TZKTable
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(std::shared_ptr<TModelTable>, TZKTableObj);

class TZKTablesObj : public TZKCollectionObj<_TZKTables, TModelTables> {
 public:
  using TZKCollectionObj::TZKCollectionObj;
#define TZK_CURRENT TZKTables
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(TModelList<TModelTable>, TZKTablesObj);

class TZKDatabaseObj : public TZKPropObject<_TZKDatabase, TModelDatabase> {
 public:
  using TZKPropObject::TZKPropObject;
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, DbP_##N)
#include "projectmodel/api/props_database.def"
#undef PM_PROP
#define TZK_CURRENT TZKDatabase
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(std::shared_ptr<TModelDatabase>, TZKDatabaseObj);

class TZKMenuItemObj : public TZKPropObject<_TZKMenuItem, TModelMenuItem> {
 public:
  using TZKPropObject::TZKPropObject;
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, MnuP_##N)
#include "projectmodel/api/props_menuitem.def"
#undef PM_PROP
};
TZK_SERVES(std::shared_ptr<TModelMenuItem>, TZKMenuItemObj);

class TZKMenusObj : public TZKCollectionObj<_TZKMenus, TModelMenus> {
 public:
  using TZKCollectionObj::TZKCollectionObj;
#define TZK_CURRENT TZKMenus
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(TModelList<TModelMenuItem>, TZKMenusObj);

class TZKLinkDatabaseObj : public TZKPropObject<_TZKLinkDatabase, TModelLinkDatabase> {
 public:
  using TZKPropObject::TZKPropObject;
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, LdbP_##N)
#include "projectmodel/api/props_linkdatabase.def"
#undef PM_PROP
};
TZK_SERVES(std::shared_ptr<TModelLinkDatabase>, TZKLinkDatabaseObj);

class TZKDatabasesObj : public TZKCollectionObj<_TZKDatabases, TModelLinkDatabases> {
 public:
  using TZKCollectionObj::TZKCollectionObj;
#define TZK_CURRENT TZKDatabases
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(TModelList<TModelLinkDatabase>, TZKDatabasesObj);

class TZKRelationshipObj : public TZKPropObject<_TZKRelationship, TModelRelationship> {
 public:
  using TZKPropObject::TZKPropObject;
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, RelP_##N)
#include "projectmodel/api/props_relationship.def"
#undef PM_PROP
#define TZK_CURRENT TZKRelationship
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(std::shared_ptr<TModelRelationship>, TZKRelationshipObj);

class TZKScriptObj : public TZKPropObject<_TZKScript, TModelScript> {
 public:
  using TZKPropObject::TZKPropObject;
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, ScrP_##N)
#include "projectmodel/api/props_script.def"
#undef PM_PROP
};
TZK_SERVES(std::shared_ptr<TModelScript>, TZKScriptObj);

class TZKBackupObj : public TZKPropObject<_TZKBackup, TModelBackup> {
 public:
  using TZKPropObject::TZKPropObject;
#define TZK_CURRENT TZKBackup
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(std::shared_ptr<TModelBackup>, TZKBackupObj);

class TZKExtensionObj : public TZKPropObject<_TZKExtension, TModelExtension> {
 public:
  using TZKPropObject::TZKPropObject;
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, ExtP_##N)
#include "projectmodel/api/props_extension.def"
#undef PM_PROP
};
TZK_SERVES(std::shared_ptr<TModelExtension>, TZKExtensionObj);

class TZKExtensionsObj : public TZKCollectionObj<_TZKExtensions, TModelExtensions> {
 public:
  using TZKCollectionObj::TZKCollectionObj;
#define TZK_CURRENT TZKExtensions
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(TModelList<TModelExtension>, TZKExtensionsObj);

class TZKLanguageObj : public TZKPartObject<_TZKLanguage, TModelLanguage> {
 public:
  using TZKPartObject::TZKPartObject;
#define TZK_CURRENT TZKLanguage
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(TModelLanguage, TZKLanguageObj);

class TZKProjectObj : public TZKPropObject<_TZKProject, TModelProject> {
 public:
  using TZKPropObject::TZKPropObject;
#define PM_PROP(N, T, D, F, A, K) TZK_IMPL_##F(N, T, PrjP_##N)
#include "projectmodel/api/props_project.def"
#undef PM_PROP
#define TZK_CURRENT TZKProject
#include "projectmodel/api/tzkrows.inc"
};
TZK_SERVES(std::shared_ptr<TModelProject>, TZKProjectObj);

// The root object: the class TZK that CoTZK creates.
class TZKObj : public TZKBase<_TZK> {
 public:
  TZKObj() : TZKBase(TZKContext{std::make_shared<TModel>(), nullptr}) {}
  TModel& Impl() const { return *FModel; }
  const TModelPtr& ImplPtr() const { return FModel; }
#define TZK_CURRENT TZK
#include "projectmodel/api/tzkrows.inc"
};

#undef TZK_CONTEXT

// ---- the type description ---------------------------------------------------------------
// Properties of a props table take dispatch ids from 100 on in table order.
#define TZK_DISPID(I) DISPID(100 + (I))
#define TZK_DESC_RW(ITF, N, I) B.Property(QStringLiteral(#N), TZK_DISPID(I), &ITF::get_##N, &ITF::put_##N);
#define TZK_DESC_RO(ITF, N, I) B.PropertyGet(QStringLiteral(#N), TZK_DISPID(I), &ITF::get_##N);
#define TZK_DESC_PmRW TZK_DESC_RW
#define TZK_DESC_PmSecret TZK_DESC_RW
#define TZK_DESC_PmNoFile TZK_DESC_RW
#define TZK_DESC_PmContent TZK_DESC_RW
#define TZK_DESC_PmRO TZK_DESC_RO
#define TZK_DESC_PmKeyOnly(ITF, N, I)
// The member table's members, with their parameters' names.
#define TZK_NAMES(...) TZK_DROP1(~ TZK_MAP(TZK_NAME, __VA_ARGS__))
#define TZK_NAME(T, N) TZK_PARAM(TZK_NAME1, TZK_NAMEG, T, N)
#define TZK_NAME1(T, N) , #N
#define TZK_NAMEG(T, N) TZK_FIELDS_##T(TZK_FIELD_TEXT, ~)
#define TZK_FIELD_TEXT(X, T, N) , #N
#define TZK_DESC_Get(ITF, N, D, R, ...) B.PropertyGet(QStringLiteral(#N), D, &ITF::get_##N, {TZK_NAMES(__VA_ARGS__)});
#define TZK_DESC_ListGet TZK_DESC_Get
#define TZK_DESC_Prop(ITF, N, D, R) B.Property(QStringLiteral(#N), D, &ITF::get_##N, &ITF::put_##N);
#define TZK_DESC_Method(ITF, N, D, R, ...) B.Method(QStringLiteral(#N), D, &ITF::N, {TZK_NAMES(__VA_ARGS__)});
#define TZK_DESC_Query TZK_DESC_Method
#define TZK_DESC_ListQuery TZK_DESC_Method
#define TZK_DESC_Enum(ITF, N, D, R) B.PropertyGet(QStringLiteral(#N), D, &ITF::get_##N);
#define TZK_CONTEXT TZK_DESC_

namespace {

void Describe(TComTypeLibrary& L) {
  {
    auto B = L.AddInterface<_TZK>(QStringLiteral("_TZK"));
#define TZK_CURRENT TZK
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKProject>(QStringLiteral("_TZKProject"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(_TZKProject, N, PrjP_##N)
#include "projectmodel/api/props_project.def"
#undef PM_PROP
#define TZK_CURRENT TZKProject
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKDatabase>(QStringLiteral("_TZKDatabase"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(_TZKDatabase, N, DbP_##N)
#include "projectmodel/api/props_database.def"
#undef PM_PROP
#define TZK_CURRENT TZKDatabase
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKTables>(QStringLiteral("_TZKTables"));
#define TZK_CURRENT TZKTables
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKTable>(QStringLiteral("_TZKTable"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(_TZKTable, N, TblP_##N)
#include "projectmodel/api/props_table.def"
#undef PM_PROP
#define TZK_CURRENT TZKTable
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKFields>(QStringLiteral("_TZKFields"));
#define TZK_CURRENT TZKFields
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKField>(QStringLiteral("_TZKField"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(_TZKField, N, FldP_##N)
#include "projectmodel/api/props_field.def"
#undef PM_PROP
#define TZK_CURRENT TZKField
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKCharts>(QStringLiteral("_TZKCharts"));
#define TZK_CURRENT TZKCharts
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKChart>(QStringLiteral("_TZKChart"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(_TZKChart, N, ChtP_##N)
#include "projectmodel/api/props_chart.def"
#undef PM_PROP
#define TZK_CURRENT TZKChart
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKMenus>(QStringLiteral("_TZKMenus"));
#define TZK_CURRENT TZKMenus
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKMenuItem>(QStringLiteral("_TZKMenuItem"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(_TZKMenuItem, N, MnuP_##N)
#include "projectmodel/api/props_menuitem.def"
#undef PM_PROP
  }
  {
    auto B = L.AddInterface<_TZKLanguage>(QStringLiteral("_TZKLanguage"));
#define TZK_CURRENT TZKLanguage
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKDatabases>(QStringLiteral("_TZKDatabases"));
#define TZK_CURRENT TZKDatabases
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKLinkDatabase>(QStringLiteral("_TZKLinkDatabase"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(_TZKLinkDatabase, N, LdbP_##N)
#include "projectmodel/api/props_linkdatabase.def"
#undef PM_PROP
  }
  {
    auto B = L.AddInterface<_TZKRelationship>(QStringLiteral("_TZKRelationship"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(_TZKRelationship, N, RelP_##N)
#include "projectmodel/api/props_relationship.def"
#undef PM_PROP
#define TZK_CURRENT TZKRelationship
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKScript>(QStringLiteral("_TZKScript"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(_TZKScript, N, ScrP_##N)
#include "projectmodel/api/props_script.def"
#undef PM_PROP
  }
  {
    auto B = L.AddInterface<_TZKBackup>(QStringLiteral("_TZKBackup"));
#define TZK_CURRENT TZKBackup
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKExtensions>(QStringLiteral("_TZKExtensions"));
#define TZK_CURRENT TZKExtensions
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKExtension>(QStringLiteral("_TZKExtension"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(_TZKExtension, N, ExtP_##N)
#include "projectmodel/api/props_extension.def"
#undef PM_PROP
  }
  {
    auto B = L.AddInterface<_TZKFileList>(QStringLiteral("_TZKFileList"));
#define TZK_CURRENT TZKFileList
#include "projectmodel/api/tzkrows.inc"
  }
  {
    auto B = L.AddInterface<_TZKFileItem>(QStringLiteral("_TZKFileItem"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(_TZKFileItem, N, FilP_##N)
#include "projectmodel/api/props_fileitem.def"
#undef PM_PROP
  }
  {
    auto B = L.AddInterface<_TZKDashboardItem>(QStringLiteral("_TZKDashboardItem"));
#define PM_PROP(N, T, D, F, A, K) TZK_DESC_##F(_TZKDashboardItem, N, DshP_##N)
#include "projectmodel/api/props_dashboarditem.def"
#undef PM_PROP
  }

  L.AddClass<TZKObj>(QStringLiteral("TZK"), CLSID_CoTZK, QStringLiteral("_TZK"), QStringLiteral("Corvane project model"));
  // The classes of the objects the component hands out (not creatable).
#define TZK_CLASS_INFO(W) \
  L.AddClassInfo(QStringLiteral(#W), TZKClassOf<_##W>::Id(), QStringLiteral("_" #W), QString(), TComCreator());
  TZK_OBJECT_INTERFACES(TZK_CLASS_INFO)
#undef TZK_CLASS_INFO
}

}  // namespace

const TComTypeLibrary& Corvn17Library() {
  static const TComTypeLibrary Library(QStringLiteral("corvn17"), LIBID_Corvn17, 17, 0,
                                       QStringLiteral("Corvane project model"), Describe);
  return Library;
}

CORVANE_COM_SERVER(Corvn17Library)
