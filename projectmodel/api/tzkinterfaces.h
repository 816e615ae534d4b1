/*
 * Generates the abstract COM classes between the component and its callers: macros turn table rows
 * into pure virtual methods, and each class includes its tables with those macros in force.
 * PM_PROP and TZK_CONTEXT stay set for the whole run of classes, while TZK_CURRENT is set anew for
 * each. Adding, removing or moving a row that yields a method shifts the vtable slots after it, so
 * both sides must be rebuilt together.
 */
#pragma once
// The automation interfaces of the project-model component: dual, IDispatch-derived, with
// automation types only (BSTR, VARIANT_BOOL, LONG, LONGLONG, double, VARIANT, interfaces).
// The properties of each object come from its property table (props_*.def): a get_ for every
// property with a member, a put_ for every one callers may write. The interface's own members
// follow, from the member table (members.def), in its order: the vtable order.
#include "libs/platform/com/cominterfaces.h"
#include "projectmodel/api/tzkids.h"
#include "projectmodel/api/tzkmembers.h"
#include "projectmodel/api/tmodelpropdef.h"

// The automation type of a property type.
template <TModelType T>
struct TZKComType;
// By COM's rules the caller frees the BSTR a getter hands out, while a setter only borrows the one
// it is passed.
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
// T arrives as a plain enumerator, so Arg needs no typename; a TModelType without a specialization
// above fails to compile.
#define TZK_ITF_PUT(N, T) virtual HRESULT STDMETHODCALLTYPE put_##N(TZKComType<T>::Arg Value) = 0;
#define TZK_ITF_GET_PmRW(N, T) TZK_ITF_GET(N, T)
#define TZK_ITF_GET_PmRO(N, T) TZK_ITF_GET(N, T)
#define TZK_ITF_GET_PmSecret(N, T) TZK_ITF_GET(N, T)
#define TZK_ITF_GET_PmNoFile(N, T) TZK_ITF_GET(N, T)
#define TZK_ITF_GET_PmContent(N, T) TZK_ITF_GET(N, T)
// Expands to nothing, so a key-only property takes no vtable slot and such a row can be added
// without moving published members.
#define TZK_ITF_GET_PmKeyOnly(N, T)
#define TZK_ITF_GET_PmROByName(N, T)
#define TZK_ITF_PUT_PmRW(N, T) TZK_ITF_PUT(N, T)
#define TZK_ITF_PUT_PmRO(N, T)
#define TZK_ITF_PUT_PmSecret(N, T) TZK_ITF_PUT(N, T)
#define TZK_ITF_PUT_PmNoFile(N, T) TZK_ITF_PUT(N, T)
#define TZK_ITF_PUT_PmContent(N, T) TZK_ITF_PUT(N, T)
#define TZK_ITF_PUT_PmKeyOnly(N, T)
#define TZK_ITF_PUT_PmROByName(N, T)
// F is pasted as written, so a row's flag must be one name that has a GET and a PUT macro above;
// PmRO | PmKeyOnly would not paste, but PmROByName does. A PmText row X with PmRW gives
// get_X(BSTR*) and then put_X(BSTR); with PmRO, only the getter.
#define TZK_ITF_PROP(N, T, D, F, A, K) TZK_ITF_GET_##F(N, T) TZK_ITF_PUT_##F(N, T)

// The members of the member table, by kind.
#define TZK_ITF_Get(ITF, N, D, R, ...) \
  virtual HRESULT STDMETHODCALLTYPE get_##N(TZK_COM_PARAMS(R, Value, __VA_ARGS__)) = 0;
#define TZK_ITF_ListGet TZK_ITF_Get
#define TZK_ITF_Prop(ITF, N, D, R)                                                     \
  virtual HRESULT STDMETHODCALLTYPE get_##N(TZKCom<tzk::R>::Arg* Value) = 0; \
  virtual HRESULT STDMETHODCALLTYPE put_##N(TZKCom<tzk::R>::Arg Value) = 0;
#define TZK_ITF_Method(ITF, N, D, R, ...) virtual HRESULT STDMETHODCALLTYPE N(TZK_COM_PARAMS(R, Result, __VA_ARGS__)) = 0;
#define TZK_ITF_Query TZK_ITF_Method
#define TZK_ITF_ListQuery TZK_ITF_Method
// R is ignored: the enumerator goes out as a bare IUnknown, which the caller queries for the
// enumeration interface it needs.
#define TZK_ITF_Enum(ITF, N, D, R) virtual HRESULT STDMETHODCALLTYPE get_##N(IUnknown** Value) = 0;
#define TZK_CONTEXT TZK_ITF_
// Stays defined across all the includes below, so a props_*.def file must not undefine it.
#define PM_PROP TZK_ITF_PROP

// IUnknown's three slots and IDispatch's four come first, so the first generated method has slot
// 7, counting from 0.
class _TZK : public IDispatch {
 public:
// Each class defines this again with no #undef between, so tzkrows.inc itself has to undefine it
// after use.
#define TZK_CURRENT TZK
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZK, IID__TZK);

// Property accessors precede the member rows, so a new accessor in props_project.def shifts every
// member-table slot behind it.
class _TZKProject : public IDispatch {
 public:
#include "projectmodel/api/props_project.def"
#define TZK_CURRENT TZKProject
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKProject, IID__TZKProject);

class _TZKDatabase : public IDispatch {
 public:
#include "projectmodel/api/props_database.def"
#define TZK_CURRENT TZKDatabase
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKDatabase, IID__TZKDatabase);

// A collection has no property table; after IDispatch its vtable holds the member rows alone.
class _TZKTables : public IDispatch {
 public:
#define TZK_CURRENT TZKTables
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKTables, IID__TZKTables);

// TZK_ITF_PROP drops column A, so tables, views and reports expose the same accessors whatever
// kinds a property applies to.
class _TZKTable : public IDispatch {
 public:
#include "projectmodel/api/props_table.def"
#define TZK_CURRENT TZKTable
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKTable, IID__TZKTable);

class _TZKFields : public IDispatch {
 public:
#define TZK_CURRENT TZKFields
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKFields, IID__TZKFields);

class _TZKField : public IDispatch {
 public:
#include "projectmodel/api/props_field.def"
#define TZK_CURRENT TZKField
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKField, IID__TZKField);

class _TZKCharts : public IDispatch {
 public:
#define TZK_CURRENT TZKCharts
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKCharts, IID__TZKCharts);

class _TZKChart : public IDispatch {
 public:
#include "projectmodel/api/props_chart.def"
#define TZK_CURRENT TZKChart
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKChart, IID__TZKChart);

class _TZKMenus : public IDispatch {
 public:
#define TZK_CURRENT TZKMenus
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKMenus, IID__TZKMenus);

class _TZKMenuItem : public IDispatch {
 public:
#include "projectmodel/api/props_menuitem.def"
#define TZK_CURRENT TZKMenuItem
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKMenuItem, IID__TZKMenuItem);

class _TZKLanguage : public IDispatch {
 public:
#define TZK_CURRENT TZKLanguage
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKLanguage, IID__TZKLanguage);

class _TZKDatabases : public IDispatch {
 public:
#define TZK_CURRENT TZKDatabases
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKDatabases, IID__TZKDatabases);

// Built from its own table, not props_database.def: a property wanted on both kinds of database
// needs a row in each.
class _TZKLinkDatabase : public IDispatch {
 public:
#include "projectmodel/api/props_linkdatabase.def"
#define TZK_CURRENT TZKLinkDatabase
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKLinkDatabase, IID__TZKLinkDatabase);

class _TZKRelationship : public IDispatch {
 public:
#include "projectmodel/api/props_relationship.def"
#define TZK_CURRENT TZKRelationship
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKRelationship, IID__TZKRelationship);

class _TZKScript : public IDispatch {
 public:
#include "projectmodel/api/props_script.def"
#define TZK_CURRENT TZKScript
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKScript, IID__TZKScript);

class _TZKBackup : public IDispatch {
 public:
#define TZK_CURRENT TZKBackup
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKBackup, IID__TZKBackup);

class _TZKExtensions : public IDispatch {
 public:
#define TZK_CURRENT TZKExtensions
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKExtensions, IID__TZKExtensions);

class _TZKExtension : public IDispatch {
 public:
#include "projectmodel/api/props_extension.def"
#define TZK_CURRENT TZKExtension
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKExtension, IID__TZKExtension);

class _TZKFileList : public IDispatch {
 public:
#define TZK_CURRENT TZKFileList
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKFileList, IID__TZKFileList);

class _TZKFileItem : public IDispatch {
 public:
#include "projectmodel/api/props_fileitem.def"
#define TZK_CURRENT TZKFileItem
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKFileItem, IID__TZKFileItem);

// The last class to use both macros; they are undefined after it because the wrapper headers give
// PM_PROP and TZK_CONTEXT other meanings.
class _TZKDashboardItem : public IDispatch {
 public:
#include "projectmodel/api/props_dashboarditem.def"
#define TZK_CURRENT TZKDashboardItem
#include "projectmodel/api/tzkrows.inc"
};
COM_DECLARE_IID(_TZKDashboardItem, IID__TZKDashboardItem);

#undef PM_PROP
#undef TZK_CONTEXT
