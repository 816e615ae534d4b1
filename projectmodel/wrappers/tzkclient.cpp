/*
 * Implements the client side of the project-model component: each wrapper method makes one COM
 * call and turns the outcome into Qt types, other wrappers or an exception. CoTZK::Create makes
 * the root, and the rest is reached from there, for example Project, then Database, then Tables,
 * then Item. Arguments are converted by the ZK_ARG family, results by the body macros, and every
 * status passes through ZKCheck, which throws EZKError. Objects come back as new wrappers around
 * the interface pointer received, so the methods here keep no result between calls.
 */
#include "projectmodel/wrappers/tzkclient.h"

#include "platform/com/comapi.h"

// The one place where a COM status becomes a C++ exception. The result macros call it before they
// touch R, so a failed call never reaches the conversion and a caller never mistakes a default
// value for an answer.
void ZKCheck(HRESULT AResult) {
  // SUCCEEDED looks only at the sign: S_OK (0) and S_FALSE (1) both pass, while E_FAIL
  // (0x80004005) is negative as an HRESULT and goes on to the throw.
  if (SUCCEEDED(AResult)) return;
  // The component's own description is asked for first, as it can say more than the status. It is
  // fetched before any other call is made, since COM keeps error information per thread and a
  // later call could replace it.
  QString Text = ComTakeErrorDescription();
  // Not every failure carries a description, so the general text for the status code stands in for
  // an empty one.
  if (Text.isEmpty()) Text = ComErrorText(AResult);
  // The status travels with the text: a handler can branch on Code() and show Message(), while
  // what() gives the same text as UTF-8.
  throw EZKError(Text, AResult);
}


// Builds a BSTR for the duration of one call. The temporary TBStr is destroyed at the end of the
// full expression, which is the ZKCheck(CALL) statement, so the pointer holds good while the
// component runs and no longer. Keep the macro inside the argument list; a pointer saved from it
// in a variable would dangle at the next statement.
#define ZK_ARG(A) TBStr(A).Get()
// Body of a method that returns another wrapper: W is the wrapper class, Itf the interface it
// holds. R starts as null, so a call that succeeds without an object gives a wrapper around null,
// not a stray pointer. A COM out argument already carries a reference for the caller, which is why
// the pointer goes through Adopt. CALL has to write to &R, and the commas inside it do no harm
// because they stand within the call's own parentheses.
#define ZK_OBJ(W, Itf, CALL)                 \
  {                                          \
    Itf* R = nullptr;                        \
    ZKCheck(CALL);                           \
    return W(TComPtr<Itf>::Adopt(R));        \
  }
// Compares with VARIANT_FALSE and not with VARIANT_TRUE, because the latter is -1 and a component
// that answers 1 would otherwise be read as false. Note that the bool returned is the component's
// answer; a failed status has already thrown.
#define ZK_BOOL(CALL)                        \
  {                                          \
    VARIANT_BOOL R = VARIANT_FALSE;          \
    ZKCheck(CALL);                           \
    return R != VARIANT_FALSE;               \
  }
// R starts at 0, which is what a successful call that writes nothing would return. LONG has 32
// bits in COM, so the conversion to int loses nothing.
#define ZK_LONG(CALL)                        \
  {                                          \
    LONG R = 0;                              \
    ZKCheck(CALL);                           \
    return int(R);                           \
  }
// Body of a method that returns text. Under COM's rules a BSTR received in an out argument belongs
// to the caller, so it is handed straight to Take and not used afterwards. The null start value
// gives Take something defined if the call succeeds without setting a string.
#define ZK_STR(CALL)                         \
  {                                          \
    BSTR R = nullptr;                        \
    ZKCheck(CALL);                           \
    return TZKClientType<PmText>::Take(R);   \
  }
// A VARIANT has no constructor, so without VariantInit its type tag would be whatever was on the
// stack, and code that clears or reads it could treat that as a pointer to free. After it the tag
// is VT_EMPTY, a defined value even when the call writes nothing.
#define ZK_VAR(CALL)                         \
  {                                          \
    VARIANT R;                               \
    VariantInit(&R);                         \
    ZKCheck(CALL);                           \
    return TZKClientType<PmVariant>::Take(R); \
  }
// Spreads a script key over seven string arguments in the order of the interface. All have the
// same type, so the compiler would not notice a swapped pair. K is repeated seven times and stands
// without parentheses, so pass a plain variable, not an expression.
#define ZK_KEY(K)                                                                                       \
  ZK_ARG(K.ScriptType), ZK_ARG(K.SectionType), ZK_ARG(K.ScriptName), ZK_ARG(K.Language), ZK_ARG(K.ScriptId), \
      ZK_ARG(K.TableName), ZK_ARG(K.FieldName)
// The variant is a temporary too and lasts only for the call. In the lists below, Item(int) and
// Item(const QString&) reach the same component member: the argument is wrapped in a TOleVariant,
// whose type tells a position from a name. ItemByIndex passes a plain integer instead.
#define ZK_VARG(A) TOleVariant::FromQVariant(A)

// ---- file lists
int TZKFileList::Count() const ZK_LONG(I()->get_Count(&R))
TZKFileItem TZKFileList::Item(int P) const ZK_OBJ(TZKFileItem, _TZKFileItem, I()->Item(TOleVariant(P), &R))
TZKFileItem TZKFileList::Item(const QString& Id) const ZK_OBJ(TZKFileItem, _TZKFileItem, I()->Item(TOleVariant(Id), &R))

// ---- fields
QVariant TZKField::GetProperty(const QString& N) const ZK_VAR(I()->GetProperty(ZK_ARG(N), &R))
bool TZKField::SetProperty(const QString& N, const QVariant& V) const ZK_BOOL(I()->SetProperty(ZK_ARG(N), ZK_VARG(V), &R))
int TZKFields::Count() const ZK_LONG(I()->get_Count(&R))
TZKField TZKFields::Item(const QString& N) const ZK_OBJ(TZKField, _TZKField, I()->Item(TOleVariant(N), &R))
TZKField TZKFields::Item(int P) const ZK_OBJ(TZKField, _TZKField, I()->Item(TOleVariant(P), &R))
TZKField TZKFields::ItemByIndex(int P) const ZK_OBJ(TZKField, _TZKField, I()->ItemByIndex(P, &R))
QString TZKFields::CurrentFieldName() const ZK_STR(I()->get_CurrentFieldName(&R))
void TZKFields::SetCurrent(const QString& N) const { ZKCheck(I()->SetCurrent(ZK_ARG(N))); }
// Names and positions are passed on without a check here, in this class as in the other
// collections, so what happens to an unknown one is decided by the component.
bool TZKFields::Exists(const QString& N) const ZK_BOOL(I()->Exists(ZK_ARG(N), &R))

// ---- charts
TZKFileList TZKChart::FileList() const ZK_OBJ(TZKFileList, _TZKFileList, I()->get_FileList(&R))
QVariant TZKChart::GetProperty(const QString& N) const ZK_VAR(I()->GetProperty(ZK_ARG(N), &R))
bool TZKChart::SetProperty(const QString& N, const QVariant& V) const ZK_BOOL(I()->SetProperty(ZK_ARG(N), ZK_VARG(V), &R))
int TZKCharts::Count() const ZK_LONG(I()->get_Count(&R))
TZKChart TZKCharts::Item(const QString& N) const ZK_OBJ(TZKChart, _TZKChart, I()->Item(ZK_ARG(N), &R))
TZKChart TZKCharts::ItemByIndex(int P) const ZK_OBJ(TZKChart, _TZKChart, I()->ItemByIndex(P, &R))
QString TZKCharts::CurrentChartName() const ZK_STR(I()->get_CurrentChartName(&R))
bool TZKCharts::Exists(const QString& N) const ZK_BOOL(I()->Exists(ZK_ARG(N), &R))
bool TZKCharts::Remove(const QString& N) const ZK_BOOL(I()->Remove(ZK_ARG(N), &R))
bool TZKCharts::Rename(const QString& O, const QString& N) const ZK_BOOL(I()->Rename(ZK_ARG(O), ZK_ARG(N), &R))

// ---- tables
TZKFields TZKTable::Fields() const ZK_OBJ(TZKFields, _TZKFields, I()->get_Fields(&R))
TZKCharts TZKTable::Charts() const ZK_OBJ(TZKCharts, _TZKCharts, I()->get_Charts(&R))
TZKFileList TZKTable::FileList() const ZK_OBJ(TZKFileList, _TZKFileList, I()->get_FileList(&R))
int TZKTable::DashboardItemCount() const ZK_LONG(I()->get_DashboardItemCount(&R))
TZKDashboardItem TZKTable::DashboardItem(int P) const ZK_OBJ(TZKDashboardItem, _TZKDashboardItem, I()->DashboardItem(P, &R))
bool TZKTable::AddDashboardItem(const QString& N, const QString& K, const QString& T, const QString& C, int W, int H) const
    ZK_BOOL(I()->AddDashboardItem(ZK_ARG(N), ZK_ARG(K), ZK_ARG(T), ZK_ARG(C), W, H, &R))
bool TZKTable::DeleteDashboardItem(int P) const ZK_BOOL(I()->DeleteDashboardItem(P, &R))
QVariant TZKTable::GetProperty(const QString& N) const ZK_VAR(I()->GetProperty(ZK_ARG(N), &R))
bool TZKTable::SetProperty(const QString& N, const QVariant& V) const ZK_BOOL(I()->SetProperty(ZK_ARG(N), ZK_VARG(V), &R))
int TZKTables::Count() const ZK_LONG(I()->get_Count(&R))
TZKTable TZKTables::Item(const QString& N) const ZK_OBJ(TZKTable, _TZKTable, I()->Item(ZK_ARG(N), &R))
TZKTable TZKTables::ItemByIndex(int P) const ZK_OBJ(TZKTable, _TZKTable, I()->ItemByIndex(P, &R))
QString TZKTables::CurrentTableName() const ZK_STR(I()->get_CurrentTableName(&R))
void TZKTables::SetCurrent(const QString& N) const { ZKCheck(I()->SetCurrent(ZK_ARG(N))); }
// Like the other Rename calls, the one below takes the old name first and then the new one; both
// are strings, so the order is the caller's care.
bool TZKTables::Remove(const QString& N) const ZK_BOOL(I()->Remove(ZK_ARG(N), &R))
bool TZKTables::Rename(const QString& O, const QString& N) const ZK_BOOL(I()->Rename(ZK_ARG(O), ZK_ARG(N), &R))

// ---- database
TZKTables TZKDatabase::Tables() const ZK_OBJ(TZKTables, _TZKTables, I()->get_Tables(&R))
int TZKDatabase::TableCount() const ZK_LONG(I()->get_TableCount(&R))
TZKTable TZKDatabase::Table(const QString& N) const ZK_OBJ(TZKTable, _TZKTable, I()->Table(TOleVariant(N), &R))
TZKTable TZKDatabase::Table(int P) const ZK_OBJ(TZKTable, _TZKTable, I()->Table(TOleVariant(P), &R))
TZKTable TZKDatabase::TableByIndex(int P) const ZK_OBJ(TZKTable, _TZKTable, I()->TableByIndex(P, &R))
bool TZKDatabase::IsLoaded(const QString& N) const ZK_BOOL(I()->IsLoaded(ZK_ARG(N), &R))

// ---- menus
int TZKMenus::Count() const ZK_LONG(I()->get_Count(&R))
TZKMenuItem TZKMenus::Item(int P) const ZK_OBJ(TZKMenuItem, _TZKMenuItem, I()->Item(P, &R))
bool TZKMenus::Remove(int Id) const ZK_BOOL(I()->Remove(Id, &R))
int TZKMenus::RemoveImported(const QString& S) const ZK_LONG(I()->RemoveImported(ZK_ARG(S), &R))

// ---- captions
QString TZKLanguage::GetProjectCaption(const QString& L, const QString& N) const ZK_STR(I()->GetProjectCaption(ZK_ARG(L), ZK_ARG(N), &R))
void TZKLanguage::SetProjectCaption(const QString& L, const QString& N, const QString& T) const {
  // A setter has no result to return, so it calls ZKCheck directly and an exception is the only
  // sign of failure. The text to store comes last, after the language and the caption's name.
  ZKCheck(I()->SetProjectCaption(ZK_ARG(L), ZK_ARG(N), ZK_ARG(T)));
}
// Unlike Get and Set, this passes no language. The menu, table, field and chart versions below
// likewise send N alone, without the language or the element's name, and so do the Reset calls.
bool TZKLanguage::IsProjectCaptionCustom(const QString& N) const ZK_BOOL(I()->IsProjectCaptionCustom(ZK_ARG(N), &R))
void TZKLanguage::ResetProjectCaption(const QString& N) const { ZKCheck(I()->ResetProjectCaption(ZK_ARG(N))); }
// The menu id is text here, while TZKMenus::Remove and TZKProject::HasMenuItem take an int, so a
// caller that has the number must convert it.
QString TZKLanguage::GetMenuCaption(const QString& L, const QString& Id, const QString& N) const
    ZK_STR(I()->GetMenuCaption(ZK_ARG(L), ZK_ARG(Id), ZK_ARG(N), &R))
void TZKLanguage::SetMenuCaption(const QString& L, const QString& Id, const QString& N, const QString& T) const {
  ZKCheck(I()->SetMenuCaption(ZK_ARG(L), ZK_ARG(Id), ZK_ARG(N), ZK_ARG(T)));
}
bool TZKLanguage::IsMenuCaptionCustom(const QString& N) const ZK_BOOL(I()->IsMenuCaptionCustom(ZK_ARG(N), &R))
void TZKLanguage::ResetMenuCaption(const QString& N) const { ZKCheck(I()->ResetMenuCaption(ZK_ARG(N))); }
QString TZKLanguage::GetTableCaption(const QString& L, const QString& Tb, const QString& N) const
    ZK_STR(I()->GetTableCaption(ZK_ARG(L), ZK_ARG(Tb), ZK_ARG(N), &R))
void TZKLanguage::SetTableCaption(const QString& L, const QString& Tb, const QString& N, const QString& T) const {
  ZKCheck(I()->SetTableCaption(ZK_ARG(L), ZK_ARG(Tb), ZK_ARG(N), ZK_ARG(T)));
}
bool TZKLanguage::IsTableCaptionCustom(const QString& N) const ZK_BOOL(I()->IsTableCaptionCustom(ZK_ARG(N), &R))
void TZKLanguage::ResetTableCaption(const QString& N) const { ZKCheck(I()->ResetTableCaption(ZK_ARG(N))); }
QString TZKLanguage::GetFieldCaption(const QString& L, const QString& Tb, const QString& F, const QString& N) const
    ZK_STR(I()->GetFieldCaption(ZK_ARG(L), ZK_ARG(Tb), ZK_ARG(F), ZK_ARG(N), &R))
void TZKLanguage::SetFieldCaption(const QString& L, const QString& Tb, const QString& F, const QString& N,
                                  const QString& T) const {
  // The names run from the outside inwards: language, table, field, then the caption's name, with
  // the text at the end. The chart version has the same shape with the chart in the field's place.
  // Five strings in a row leave the order unchecked by the compiler.
  ZKCheck(I()->SetFieldCaption(ZK_ARG(L), ZK_ARG(Tb), ZK_ARG(F), ZK_ARG(N), ZK_ARG(T)));
}
bool TZKLanguage::IsFieldCaptionCustom(const QString& N) const ZK_BOOL(I()->IsFieldCaptionCustom(ZK_ARG(N), &R))
void TZKLanguage::ResetFieldCaption(const QString& N) const { ZKCheck(I()->ResetFieldCaption(ZK_ARG(N))); }
QString TZKLanguage::GetChartCaption(const QString& L, const QString& Tb, const QString& C, const QString& N) const
    ZK_STR(I()->GetChartCaption(ZK_ARG(L), ZK_ARG(Tb), ZK_ARG(C), ZK_ARG(N), &R))
void TZKLanguage::SetChartCaption(const QString& L, const QString& Tb, const QString& C, const QString& N,
                                  const QString& T) const {
  ZKCheck(I()->SetChartCaption(ZK_ARG(L), ZK_ARG(Tb), ZK_ARG(C), ZK_ARG(N), ZK_ARG(T)));
}
bool TZKLanguage::IsChartCaptionCustom(const QString& N) const ZK_BOOL(I()->IsChartCaptionCustom(ZK_ARG(N), &R))
void TZKLanguage::ResetChartCaption(const QString& N) const { ZKCheck(I()->ResetChartCaption(ZK_ARG(N))); }

// ---- linked databases, relationships, backups, extensions
int TZKDatabases::Count() const ZK_LONG(I()->get_Count(&R))
TZKLinkDatabase TZKDatabases::Item(int P) const ZK_OBJ(TZKLinkDatabase, _TZKLinkDatabase, I()->Item(P, &R))
TZKLinkDatabase TZKDatabases::ItemById(const QString& Id) const ZK_OBJ(TZKLinkDatabase, _TZKLinkDatabase, I()->ItemById(ZK_ARG(Id), &R))
int TZKRelationship::FieldCount() const ZK_LONG(I()->get_FieldCount(&R))
QString TZKRelationship::MasterField(int P) const ZK_STR(I()->get_MasterField(P, &R))
QString TZKRelationship::DetailField(int P) const ZK_STR(I()->get_DetailField(P, &R))
bool TZKRelationship::AddFieldPair(const QString& M, const QString& D) const ZK_BOOL(I()->AddFieldPair(ZK_ARG(M), ZK_ARG(D), &R))
QString TZKBackup::Id() const ZK_STR(I()->get_Id(&R))
QString TZKBackup::Name() const ZK_STR(I()->get_Name(&R))
QString TZKBackup::Date() const ZK_STR(I()->get_Date(&R))
int TZKExtensions::Count() const ZK_LONG(I()->get_Count(&R))
TZKExtension TZKExtensions::Item(const QString& N) const ZK_OBJ(TZKExtension, _TZKExtension, I()->Item(ZK_ARG(N), &R))
bool TZKExtensions::Exists(const QString& N) const ZK_BOOL(I()->Exists(ZK_ARG(N), &R))

// ---- project
QString TZKProject::LastError() const ZK_STR(I()->get_LastError(&R))
QString TZKProject::LastWarning() const ZK_STR(I()->get_LastWarning(&R))
TZKDatabase TZKProject::Database() const ZK_OBJ(TZKDatabase, _TZKDatabase, I()->get_Database(&R))
TZKDatabases TZKProject::LinkDatabases() const ZK_OBJ(TZKDatabases, _TZKDatabases, I()->get_LinkDatabases(&R))
TZKExtensions TZKProject::Extensions() const ZK_OBJ(TZKExtensions, _TZKExtensions, I()->get_Extensions(&R))
TZKFileList TZKProject::FileList() const ZK_OBJ(TZKFileList, _TZKFileList, I()->get_FileList(&R))
TZKLanguage TZKProject::Language() const ZK_OBJ(TZKLanguage, _TZKLanguage, I()->get_Language(&R))
int TZKProject::RelationshipCount() const ZK_LONG(I()->get_RelationshipCount(&R))
TZKRelationship TZKProject::Relationship(int P) const ZK_OBJ(TZKRelationship, _TZKRelationship, I()->Relationship(P, &R))
TZKRelationship TZKProject::AddRelationship(const QString& M, const QString& D) const
    ZK_OBJ(TZKRelationship, _TZKRelationship, I()->AddRelationship(ZK_ARG(M), ZK_ARG(D), &R))
bool TZKProject::HasRelationship(const QString& M, const QString& D) const ZK_BOOL(I()->HasRelationship(ZK_ARG(M), ZK_ARG(D), &R))
bool TZKProject::DeleteRelationship(const QString& M, const QString& D) const
    ZK_BOOL(I()->DeleteRelationship(ZK_ARG(M), ZK_ARG(D), &R))
void TZKProject::ClearRelationships() const { ZKCheck(I()->ClearRelationships()); }
// MenuItem takes a position but HasMenuItem an id, both int, so one passed for the other still
// compiles. ZK_MENU below spreads one record over 15 arguments and serves both AddMenuItem and
// UpdateMenuItem, which therefore send the same values in the same order. Group, CustomUrl, Show
// and Navbar become VARIANT_TRUE or VARIANT_FALSE; Anonymous goes through as it is, like the
// numbers. V is repeated, so it should be a plain variable.
int TZKProject::MenuItemCount() const ZK_LONG(I()->get_MenuItemCount(&R))
TZKMenuItem TZKProject::MenuItem(int P) const ZK_OBJ(TZKMenuItem, _TZKMenuItem, I()->MenuItem(P, &R))
bool TZKProject::HasMenuItem(int Id) const ZK_BOOL(I()->HasMenuItem(Id, &R))
#define ZK_MENU(V)                                                                                              \
  V.Id, ZK_ARG(V.Text), V.ParentId, V.Group ? VARIANT_TRUE : VARIANT_FALSE, ZK_ARG(V.Source), ZK_ARG(V.ExtUrl), \
      V.Anonymous, ZK_ARG(V.Security), ZK_ARG(V.Url), V.CustomUrl ? VARIANT_TRUE : VARIANT_FALSE, V.Level,       \
      V.Show ? VARIANT_TRUE : VARIANT_FALSE, V.DisplayOrder, ZK_ARG(V.IconClass), V.Navbar ? VARIANT_TRUE : VARIANT_FALSE
bool TZKProject::AddMenuItem(const TZKMenuItemValues& V) const ZK_BOOL(I()->AddMenuItem(ZK_MENU(V), &R))
bool TZKProject::UpdateMenuItem(const TZKMenuItemValues& V) const ZK_BOOL(I()->UpdateMenuItem(ZK_MENU(V), &R))
bool TZKProject::HasCustomScript(const TZKScriptKey& K) const ZK_BOOL(I()->HasCustomScript(ZK_KEY(K), &R))
TZKScript TZKProject::CustomScriptItem(const TZKScriptKey& K) const ZK_OBJ(TZKScript, _TZKScript, I()->CustomScriptItem(ZK_KEY(K), &R))
bool TZKProject::AddCustomScript(const TZKScriptKey& K) const ZK_BOOL(I()->AddCustomScript(ZK_KEY(K), &R))
bool TZKProject::DeleteCustomScript(const TZKScriptKey& K) const ZK_BOOL(I()->DeleteCustomScript(ZK_KEY(K), &R))
TZKBackup TZKProject::Backup(int P) const ZK_OBJ(TZKBackup, _TZKBackup, I()->Backup(P, &R))

// ---- root
TZKProject TZK::Project() const ZK_OBJ(TZKProject, _TZKProject, I()->get_Project(&R))
TZKMenus TZK::Menus() const ZK_OBJ(TZKMenus, _TZKMenus, I()->get_Menus(&R))
int TZK::DatabaseCount() const ZK_LONG(I()->get_DatabaseCount(&R))
bool TZK::IsProjectOpen() const ZK_BOOL(I()->get_IsProjectOpen(&R))
bool TZK::Modified() const ZK_BOOL(I()->get_Modified(&R))
QString TZK::LastError() const ZK_STR(I()->get_LastError(&R))
bool TZK::Aborted() const ZK_BOOL(I()->get_Aborted(&R))
void TZK::SetAborted(bool V) const { ZKCheck(I()->put_Aborted(V ? VARIANT_TRUE : VARIANT_FALSE)); }
// Read through ZK_LONG and written as a qint32, so 32 bits go each way; a pointer-sized window
// handle has to be narrowed by the caller.
qint32 TZK::OwnerWindow() const ZK_LONG(I()->get_OwnerWindow(&R))
void TZK::SetOwnerWindow(qint32 H) const { ZKCheck(I()->put_OwnerWindow(H)); }
// From here on many calls report through a bool as well as by exception: false means that the call
// itself went through and the component answered no. Code that only catches EZKError would miss
// that case.
bool TZK::NewProject(const QString& N) const ZK_BOOL(I()->NewProject(ZK_ARG(N), &R))
bool TZK::Open(const QString& F, bool Sync) const ZK_BOOL(I()->Open(ZK_ARG(F), Sync ? VARIANT_TRUE : VARIANT_FALSE, &R))
bool TZK::Save(const QString& F) const ZK_BOOL(I()->Save(ZK_ARG(F), &R))
void TZK::ClearProject() const { ZKCheck(I()->ClearProject()); }
// GetSetting and SetSetting carry a value of varying type, so it travels as a VARIANT. The
// extension calls further down follow the same pattern. ZK_CONN, also below, hands over a whole
// connection as 15 variants, the password included and UseServerMappath in fifth place, between
// DbPhyPath and DbConnStr. Adding and updating a linked database share it, so a change to the
// connection's values has to be made in the macro and in both interface members together.
QVariant TZK::GetSetting(const QString& N) const ZK_VAR(I()->GetSetting(ZK_ARG(N), &R))
bool TZK::SetSetting(const QString& N, const QVariant& V) const ZK_BOOL(I()->SetSetting(ZK_ARG(N), ZK_VARG(V), &R))
int TZK::ListBackups(const QString& F, int M) const ZK_LONG(I()->ListBackups(ZK_ARG(F), M, &R))
bool TZK::RevertToBackup(const QString& F, const QString& Id) const ZK_BOOL(I()->RevertToBackup(ZK_ARG(F), ZK_ARG(Id), &R))
bool TZK::ImportCaptions(const QString& F) const ZK_BOOL(I()->ImportCaptions(ZK_ARG(F), &R))
bool TZK::ExportCaptions(const QString& F) const ZK_BOOL(I()->ExportCaptions(ZK_ARG(F), &R))
bool TZK::AddChart(const QString& C, const QString& T) const ZK_BOOL(I()->AddChart(ZK_ARG(C), ZK_ARG(T), &R))
bool TZK::CopyChart(const QString& S, const QString& N, const QString& T) const
    ZK_BOOL(I()->CopyChart(ZK_ARG(S), ZK_ARG(N), ZK_ARG(T), &R))
bool TZK::AddReport(const QString& N, const QString& S) const ZK_BOOL(I()->AddReport(ZK_ARG(N), ZK_ARG(S), &R))
bool TZK::RefreshReport(const QString& N) const ZK_BOOL(I()->RefreshReport(ZK_ARG(N), &R))
bool TZK::CopyTableSettings(const QString& S, const QString& T) const ZK_BOOL(I()->CopyTableSettings(ZK_ARG(S), ZK_ARG(T), &R))
bool TZK::CopyFieldSettings(const QString& ST, const QString& SF, const QString& TT, const QString& TF) const
    ZK_BOOL(I()->CopyFieldSettings(ZK_ARG(ST), ZK_ARG(SF), ZK_ARG(TT), ZK_ARG(TF), &R))
bool TZK::DeleteRelationship(const QString& M, const QString& D) const ZK_BOOL(I()->DeleteRelationship(ZK_ARG(M), ZK_ARG(D), &R))
#define ZK_CONN(V)                                                                                                  \
  ZK_VARG(V.DbName), ZK_VARG(V.DbType), ZK_VARG(V.DbPath), ZK_VARG(V.DbPhyPath), ZK_VARG(V.UseServerMappath),       \
      ZK_VARG(V.DbConnStr), ZK_VARG(V.DbSchema), ZK_VARG(V.DbHost), ZK_VARG(V.DbPort), ZK_VARG(V.DbUID),            \
      ZK_VARG(V.DbPWD), ZK_VARG(V.DbSID), ZK_VARG(V.DbConnectMethod), ZK_VARG(V.Url), ZK_VARG(V.Encoding)
QString TZK::AddLinkDatabase(const TZKConnectionValues& V) const ZK_STR(I()->AddLinkDatabase(ZK_CONN(V), &R))
bool TZK::UpdateLinkDatabase(const QString& Id, const TZKConnectionValues& V) const
    ZK_BOOL(I()->UpdateLinkDatabase(ZK_ARG(Id), ZK_CONN(V), &R))
bool TZK::RemoveLinkDatabase(const QString& Id) const ZK_BOOL(I()->RemoveLinkDatabase(ZK_ARG(Id), &R))
bool TZK::AddExtension(const QString& N, const QString& F, const QString& D) const
    ZK_BOOL(I()->AddExtension(ZK_ARG(N), ZK_ARG(F), ZK_ARG(D), &R))
QVariant TZK::GetExtensionProperty(const QString& E, const QString& N) const ZK_VAR(I()->GetExtensionProperty(ZK_ARG(E), ZK_ARG(N), &R))
bool TZK::SetExtensionProperty(const QString& E, const QString& N, const QVariant& V) const
    ZK_BOOL(I()->SetExtensionProperty(ZK_ARG(E), ZK_ARG(N), ZK_VARG(V), &R))
QVariant TZK::GetExtensionTableProperty(const QString& E, const QString& T, const QString& N) const
    ZK_VAR(I()->GetExtensionTableProperty(ZK_ARG(E), ZK_ARG(T), ZK_ARG(N), &R))
bool TZK::SetExtensionTableProperty(const QString& E, const QString& T, const QString& N, const QVariant& V) const
    ZK_BOOL(I()->SetExtensionTableProperty(ZK_ARG(E), ZK_ARG(T), ZK_ARG(N), ZK_VARG(V), &R))
QVariant TZK::GetExtensionFieldProperty(const QString& E, const QString& T, const QString& F, const QString& N) const
    ZK_VAR(I()->GetExtensionFieldProperty(ZK_ARG(E), ZK_ARG(T), ZK_ARG(F), ZK_ARG(N), &R))
bool TZK::SetExtensionFieldProperty(const QString& E, const QString& T, const QString& F, const QString& N,
                                    const QVariant& V) const
    ZK_BOOL(I()->SetExtensionFieldProperty(ZK_ARG(E), ZK_ARG(T), ZK_ARG(F), ZK_ARG(N), ZK_VARG(V), &R))
QVariant TZK::GetExtensionChartProperty(const QString& E, const QString& T, const QString& C, const QString& N) const
    ZK_VAR(I()->GetExtensionChartProperty(ZK_ARG(E), ZK_ARG(T), ZK_ARG(C), ZK_ARG(N), &R))
bool TZK::SetExtensionChartProperty(const QString& E, const QString& T, const QString& C, const QString& N,
                                    const QVariant& V) const
    ZK_BOOL(I()->SetExtensionChartProperty(ZK_ARG(E), ZK_ARG(T), ZK_ARG(C), ZK_ARG(N), ZK_VARG(V), &R))
QString TZK::GetCodeTemplate(const TZKScriptKey& K) const ZK_STR(I()->GetCodeTemplate(ZK_KEY(K), &R))
bool TZK::SetCodeTemplate(const TZKScriptKey& K, const QString& C) const ZK_BOOL(I()->SetCodeTemplate(ZK_KEY(K), ZK_ARG(C), &R))

bool TZK::AddCustomField(const QString& T, const QString& N, const QString& E) const
    ZK_BOOL(I()->AddCustomField(ZK_ARG(T), ZK_ARG(N), ZK_ARG(E), &R))
bool TZK::EditCustomField(const QString& T, const QString& F, const QString& E) const
    ZK_BOOL(I()->EditCustomField(ZK_ARG(T), ZK_ARG(F), ZK_ARG(E), &R))
bool TZK::DeleteCustomField(const QString& T, const QString& F) const ZK_BOOL(I()->DeleteCustomField(ZK_ARG(T), ZK_ARG(F), &R))

bool TZK::LoadTable(const QString& T) const ZK_BOOL(I()->LoadTable(ZK_ARG(T), &R))
void TZK::Reload() const { ZKCheck(I()->Reload()); }

// The starting point for every other wrapper. A TZK is returned only if the component could be
// created; otherwise ZKCheck throws, for instance when the class is not registered.
TZK CoTZK::Create() {
  // COM has to be initialised on the thread before it can create an object, so this precedes
  // CreateInstance. A repeated call on the same thread returns S_FALSE, which does not stop a
  // second Create.
  CoInitialize(nullptr);
  TComPtr<_TZK> Root;
  ZKCheck(Root.CreateInstance(CLSID_CoTZK));
  return TZK(Root);
}
