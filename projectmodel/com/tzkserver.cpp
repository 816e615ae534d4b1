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
#define TZK_DESC_PmROByName(ITF, N, I)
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


// The server classes stand at namespace scope, where TZK_SERVES can name them; the library
// exports nothing but its server entry points.
#define TZK_CONTEXT TZK_SRV_

// The server objects, one row each, numbered in order from 01: an object stands before those
// that hand it out. A row is (interface's wrapper name, the server's base, the core object,
// the core value it serves, the props table's index prefix and file, or None and "" for an
// object without a props table). The type description takes them in the interfaces' order.
#define TZK_SERVER_01 (TZKDashboardItem, TZKPropObject, TModelDashboardItem, std::shared_ptr<TModelDashboardItem>, DshP_, "projectmodel/api/props_dashboarditem.def")
#define TZK_SERVER_02 (TZKFileItem, TZKPropObject, TModelFileItem, std::shared_ptr<TModelFileItem>, FilP_, "projectmodel/api/props_fileitem.def")
#define TZK_SERVER_03 (TZKFileList, TZKCollectionObj, TModelFileItems, TModelFileList, None, "")
#define TZK_SERVER_04 (TZKExtension, TZKPropObject, TModelExtension, std::shared_ptr<TModelExtension>, ExtP_, "projectmodel/api/props_extension.def")
#define TZK_SERVER_05 (TZKExtensions, TZKCollectionObj, TModelExtensions, TModelList<TModelExtension>, None, "")
#define TZK_SERVER_06 (TZKBackup, TZKPropObject, TModelBackup, std::shared_ptr<TModelBackup>, None, "")
#define TZK_SERVER_07 (TZKScript, TZKPropObject, TModelScript, std::shared_ptr<TModelScript>, ScrP_, "projectmodel/api/props_script.def")
#define TZK_SERVER_08 (TZKRelationship, TZKPropObject, TModelRelationship, std::shared_ptr<TModelRelationship>, RelP_, "projectmodel/api/props_relationship.def")
#define TZK_SERVER_09 (TZKLinkDatabase, TZKPropObject, TModelLinkDatabase, std::shared_ptr<TModelLinkDatabase>, LdbP_, "projectmodel/api/props_linkdatabase.def")
#define TZK_SERVER_10 (TZKDatabases, TZKCollectionObj, TModelLinkDatabases, TModelList<TModelLinkDatabase>, None, "")
#define TZK_SERVER_11 (TZKLanguage, TZKPartObject, TModelLanguage, TModelLanguage, None, "")
#define TZK_SERVER_12 (TZKMenuItem, TZKPropObject, TModelMenuItem, std::shared_ptr<TModelMenuItem>, MnuP_, "projectmodel/api/props_menuitem.def")
#define TZK_SERVER_13 (TZKMenus, TZKCollectionObj, TModelMenus, TModelList<TModelMenuItem>, None, "")
#define TZK_SERVER_14 (TZKChart, TZKPropObject, TModelChart, std::shared_ptr<TModelChart>, ChtP_, "projectmodel/api/props_chart.def")
#define TZK_SERVER_15 (TZKCharts, TZKCollectionObj, TModelCharts, TModelList<TModelChart>, None, "")
#define TZK_SERVER_16 (TZKField, TZKPropObject, TModelField, std::shared_ptr<TModelField>, FldP_, "projectmodel/api/props_field.def")
#define TZK_SERVER_17 (TZKFields, TZKCollectionObj, TModelFields, TModelList<TModelField>, None, "")
#define TZK_SERVER_18 (TZKTable, TZKPropObject, TModelTable, std::shared_ptr<TModelTable>, TblP_, "projectmodel/api/props_table.def")
#define TZK_SERVER_19 (TZKTables, TZKCollectionObj, TModelTables, TModelList<TModelTable>, None, "")
#define TZK_SERVER_20 (TZKDatabase, TZKPropObject, TModelDatabase, std::shared_ptr<TModelDatabase>, DbP_, "projectmodel/api/props_database.def")
#define TZK_SERVER_21 (TZKProject, TZKPropObject, TModelProject, std::shared_ptr<TModelProject>, PrjP_, "projectmodel/api/props_project.def")

// The fields of the row in hand (tzkserverrows.inc names it).
#define TZK_APPLY(M, ARGS) M ARGS
#define TZK_IS_ROW(...) TZK_PROBE
#define TZK_ROW TZK_CAT(TZK_SERVER_, TZK_CAT(TZK_TENS, TZK_ONES))
#define TZK_ROW_NAME_(W, B, C, S, P, F) W
#define TZK_ROW_BASE_(W, B, C, S, P, F) B
#define TZK_ROW_CORE_(W, B, C, S, P, F) C
#define TZK_ROW_SERVED_(W, B, C, S, P, F) S
#define TZK_ROW_PREFIX_(W, B, C, S, P, F) P
#define TZK_ROW_PROPS_(W, B, C, S, P, F) F
#define TZK_ROW_NAME TZK_APPLY(TZK_ROW_NAME_, TZK_ROW)
#define TZK_ROW_BASE TZK_APPLY(TZK_ROW_BASE_, TZK_ROW)
#define TZK_ROW_CORE TZK_APPLY(TZK_ROW_CORE_, TZK_ROW)
#define TZK_ROW_SERVED TZK_APPLY(TZK_ROW_SERVED_, TZK_ROW)
#define TZK_ROW_PREFIX TZK_APPLY(TZK_ROW_PREFIX_, TZK_ROW)
#define TZK_ROW_PROPS TZK_APPLY(TZK_ROW_PROPS_, TZK_ROW)
#define TZK_ROW_ITF TZK_CAT(_, TZK_ROW_NAME)
#define TZK_ROW_CLASS TZK_CAT(TZK_ROW_NAME, Obj)
#define TZK_NOPROPS_None TZK_PROBE
#define TZK_ROW_HAS_PROPS (!TZK_CHECK(TZK_CAT(TZK_NOPROPS_, TZK_ROW_PREFIX)))
#include "projectmodel/com/tzkserverrows.inc"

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

#define TZK_CONTEXT TZK_DESC_

namespace {

void Describe(TComTypeLibrary& L) {
  {
    auto B = L.AddInterface<_TZK>(QStringLiteral("_TZK"));
#define TZK_CURRENT TZK
#include "projectmodel/api/tzkrows.inc"
  }
#undef TZK_CONTEXT
#define TZK_DESCRIBE(W) W##Obj::Describe(L);
  TZK_OBJECT_INTERFACES(TZK_DESCRIBE)
#undef TZK_DESCRIBE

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
