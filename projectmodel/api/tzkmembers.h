#pragma once
// The vocabulary of the member table (projectmodel/core/members.def): the interfaces, the
// types its rows name, the groups of values that cross as several parameters, and the
// preprocessor helpers that expand the rows of one interface in one place (the interfaces,
// the server, the type description and the wrappers each give their own macros per kind).
#include "libs/platform/com/comtypes.h"

// ---- the interfaces: TZK_INTERFACES(X) calls X(Wrapper) for each, the interface being
// _Wrapper; TZK_OBJECT_INTERFACES those of the objects the root hands out.
#define TZK_INTERFACES(X) X(TZK) TZK_OBJECT_INTERFACES(X)
#define TZK_OBJECT_INTERFACES(X)                                                                    \
  X(TZKProject) X(TZKDatabase) X(TZKTables) X(TZKTable) X(TZKFields) X(TZKField) X(TZKCharts)       \
  X(TZKChart) X(TZKMenus) X(TZKMenuItem) X(TZKLanguage) X(TZKDatabases) X(TZKLinkDatabase)          \
  X(TZKRelationship) X(TZKScript) X(TZKBackup) X(TZKExtensions) X(TZKExtension) X(TZKFileList)      \
  X(TZKFileItem) X(TZKDashboardItem)

#define TZK_DECLARE_INTERFACE(W) class _##W;
TZK_INTERFACES(TZK_DECLARE_INTERFACE)
#undef TZK_DECLARE_INTERFACE

// The types of the rows, as C++ names that no parameter name hides: tzk::Text, tzk::_TZKTable.
namespace tzk {
struct Void;
struct Text;
struct Bool;
struct Int;
struct Variant;
struct NameOrPosition;
struct ScriptKey;
struct Connection;
struct MenuValues;
struct Property;
struct Checked;
struct Done;
#define TZK_USING_INTERFACE(W) using ::_##W;
TZK_INTERFACES(TZK_USING_INTERFACE)
#undef TZK_USING_INTERFACE
}  // namespace tzk

// The automation type a row's type crosses as; an interface crosses as its pointer.
template <class T>
struct TZKCom {
  using Arg = T*;
};
#define TZK_COM_TYPE(T, A) \
  template <>              \
  struct TZKCom<tzk::T> {  \
    using Arg = A;         \
  };
TZK_COM_TYPE(Text, BSTR)
TZK_COM_TYPE(Bool, VARIANT_BOOL)
TZK_COM_TYPE(Int, LONG)
TZK_COM_TYPE(Variant, VARIANT)
TZK_COM_TYPE(NameOrPosition, VARIANT)
TZK_COM_TYPE(Property, VARIANT)
TZK_COM_TYPE(Checked, VARIANT_BOOL)
TZK_COM_TYPE(Done, VARIANT_BOOL)
#undef TZK_COM_TYPE

// ---- groups: F(X, Type, Field) for each value, in the order the parameters take them
#define TZK_GROUP_ScriptKey TZK_PROBE
#define TZK_FIELDS_ScriptKey(F, X)                                                                        \
  F(X, Text, ScriptType) F(X, Text, SectionType) F(X, Text, ScriptName) F(X, Text, Language)             \
  F(X, Text, ScriptId) F(X, Text, TableName) F(X, Text, FieldName)
// The connection values of a linked database, in the order of the connection record.
#define TZK_GROUP_Connection TZK_PROBE
#define TZK_FIELDS_Connection(F, X)                                                                       \
  F(X, Variant, DbName) F(X, Variant, DbType) F(X, Variant, DbPath) F(X, Variant, DbPhyPath)             \
  F(X, Variant, UseServerMappath) F(X, Variant, DbConnStr) F(X, Variant, DbSchema) F(X, Variant, DbHost) \
  F(X, Variant, DbPort) F(X, Variant, DbUID) F(X, Variant, DbPWD) F(X, Variant, DbSID)                   \
  F(X, Variant, DbConnectMethod) F(X, Variant, Url) F(X, Variant, Encoding)
// The values of a menu item, in the order the menu editor passes them.
#define TZK_GROUP_MenuValues TZK_PROBE
#define TZK_FIELDS_MenuValues(F, X)                                                                       \
  F(X, Int, Id) F(X, Text, Text) F(X, Int, ParentId) F(X, Bool, Group) F(X, Text, Source)                 \
  F(X, Text, ExtUrl) F(X, Int, Anonymous) F(X, Text, Security) F(X, Text, Url) F(X, Bool, CustomUrl)      \
  F(X, Int, Level) F(X, Bool, Show) F(X, Int, DisplayOrder) F(X, Text, IconClass) F(X, Bool, Navbar)

// ---- preprocessor helpers
#define TZK_CAT(A, B) TZK_CAT_(A, B)
#define TZK_CAT_(A, B) A##B
#define TZK_STR(A) TZK_STR_(A)
#define TZK_STR_(A) #A
// TZK_CHECK(X) is 1 when X expands to TZK_PROBE, else 0.
#define TZK_PROBE ~, 1
#define TZK_CHECK(...) TZK_SECOND(__VA_ARGS__, 0, ~)
#define TZK_SECOND(A, B, ...) B
#define TZK_IS_VOID(T) TZK_CHECK(TZK_CAT(TZK_VOID_, T))
#define TZK_VOID_Void TZK_PROBE
#define TZK_IS_GROUP(T) TZK_CHECK(TZK_CAT(TZK_GROUP_, T))
// TZK_IF(C)(A, B): A when C is 1, B when it is 0 (macro names to apply to arguments).
#define TZK_IF(C) TZK_CAT(TZK_IF_, C)
#define TZK_IF_1(A, B) A
#define TZK_IF_0(A, B) B
// The arguments after the first: TZK_DROP1(~ , a , b) is a, b.
#define TZK_DROP1(...) TZK_DROP1_(__VA_ARGS__)
#define TZK_DROP1_(X, ...) __VA_ARGS__
// TZK_MAP(M, (a, b), (c, d)) is M(a, b) M(c, d); up to nine.
#define TZK_MAP(M, ...) TZK_CAT(TZK_MAP_, TZK_COUNT(__VA_ARGS__))(M, __VA_ARGS__)
#define TZK_COUNT(...) TZK_COUNT_(__VA_ARGS__ __VA_OPT__(, ) 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define TZK_COUNT_(A1, A2, A3, A4, A5, A6, A7, A8, A9, N, ...) N
#define TZK_MAP_0(M, ...)
#define TZK_MAP_1(M, A) M A
#define TZK_MAP_2(M, A, ...) M A TZK_MAP_1(M, __VA_ARGS__)
#define TZK_MAP_3(M, A, ...) M A TZK_MAP_2(M, __VA_ARGS__)
#define TZK_MAP_4(M, A, ...) M A TZK_MAP_3(M, __VA_ARGS__)
#define TZK_MAP_5(M, A, ...) M A TZK_MAP_4(M, __VA_ARGS__)
#define TZK_MAP_6(M, A, ...) M A TZK_MAP_5(M, __VA_ARGS__)
#define TZK_MAP_7(M, A, ...) M A TZK_MAP_6(M, __VA_ARGS__)
#define TZK_MAP_8(M, A, ...) M A TZK_MAP_7(M, __VA_ARGS__)
#define TZK_MAP_9(M, A, ...) M A TZK_MAP_8(M, __VA_ARGS__)

// One parameter in the form a context gives: M1(Type, Name) for a plain one, MG(Type, Name)
// for a group (which expands its fields with TZK_FIELDS_##Type).
#define TZK_PARAM(M1, MG, T, N) TZK_IF(TZK_IS_GROUP(T))(MG, M1)(T, N)

// The parameter list of a row: its parameters as automation types, then the out parameter
// (named OUT) of a result that is not Void.
#define TZK_COM_PARAMS(R, OUT, ...) TZK_DROP1(~ TZK_MAP(TZK_COM_PARAM, __VA_ARGS__) TZK_COM_OUT(R, OUT))
#define TZK_COM_PARAM(T, N) TZK_PARAM(TZK_COM_PARAM1, TZK_COM_PARAMG, T, N)
#define TZK_COM_PARAM1(T, N) , TZKCom<tzk::T>::Arg N
#define TZK_COM_PARAMG(T, N) TZK_FIELDS_##T(TZK_COM_FIELD, ~)
#define TZK_COM_FIELD(X, T, N) , TZKCom<tzk::T>::Arg N
#define TZK_COM_OUT(R, OUT) TZK_IF(TZK_IS_VOID(R))(TZK_NOTHING, TZK_COM_OUT1)(R, OUT)
#define TZK_COM_OUT1(R, OUT) , TZKCom<tzk::R>::Arg* OUT
#define TZK_NOTHING(...)

// Whether row interface I is the one a place expands (TZK_CURRENT names its wrapper, the
// interface being _TZK_CURRENT): TZK_PICK(I, M, ARGS) is M ARGS for it, nothing for others.
#define TZK_PICK(I, M, ARGS) TZK_CAT(TZK_PICK_, TZK_CHECK(TZK_CAT(TZK_SAME_, TZK_CAT(I, TZK_CAT(__, TZK_CURRENT)))))(M, ARGS)
#define TZK_PICK_1(M, ARGS) M ARGS
#define TZK_PICK_0(M, ARGS)
#define TZK_SAME__TZK__TZK TZK_PROBE
#define TZK_SAME__TZKProject__TZKProject TZK_PROBE
#define TZK_SAME__TZKDatabase__TZKDatabase TZK_PROBE
#define TZK_SAME__TZKTables__TZKTables TZK_PROBE
#define TZK_SAME__TZKTable__TZKTable TZK_PROBE
#define TZK_SAME__TZKFields__TZKFields TZK_PROBE
#define TZK_SAME__TZKField__TZKField TZK_PROBE
#define TZK_SAME__TZKCharts__TZKCharts TZK_PROBE
#define TZK_SAME__TZKChart__TZKChart TZK_PROBE
#define TZK_SAME__TZKMenus__TZKMenus TZK_PROBE
#define TZK_SAME__TZKMenuItem__TZKMenuItem TZK_PROBE
#define TZK_SAME__TZKLanguage__TZKLanguage TZK_PROBE
#define TZK_SAME__TZKDatabases__TZKDatabases TZK_PROBE
#define TZK_SAME__TZKLinkDatabase__TZKLinkDatabase TZK_PROBE
#define TZK_SAME__TZKRelationship__TZKRelationship TZK_PROBE
#define TZK_SAME__TZKScript__TZKScript TZK_PROBE
#define TZK_SAME__TZKBackup__TZKBackup TZK_PROBE
#define TZK_SAME__TZKExtensions__TZKExtensions TZK_PROBE
#define TZK_SAME__TZKExtension__TZKExtension TZK_PROBE
#define TZK_SAME__TZKFileList__TZKFileList TZK_PROBE
#define TZK_SAME__TZKFileItem__TZKFileItem TZK_PROBE
#define TZK_SAME__TZKDashboardItem__TZKDashboardItem TZK_PROBE
