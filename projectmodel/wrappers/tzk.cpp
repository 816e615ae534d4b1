/*
 * Forwards calls on the root object to the component's _TZK interface. Most bodies are a macro
 * from tzkcalls.h: it declares a result R, makes the call with &R as the last argument, lets
 * ZKCheck throw EZKError on a failed status and converts R to a Qt or wrapper type. Members
 * without a result call ZKCheck themselves. The methods are const because the wrapper itself does
 * not change; the component behind it may well do so, as in ClearProject.
 */
#include "projectmodel/wrappers/tzk.h"

#include "projectmodel/wrappers/tzkcalls.h"

// The macro supplies the whole body with its braces, which is why these lines end without a
// semicolon. The R in &R is the variable the macro declares, so a parameter of that name would not
// compile.
TZKProject TZK::Project() const ZK_OBJ(TZKProject, _TZKProject, I()->get_Project(&R))
TZKMenus TZK::Menus() const ZK_OBJ(TZKMenus, _TZKMenus, I()->get_Menus(&R))
int TZK::DatabaseCount() const ZK_LONG(I()->get_DatabaseCount(&R))
bool TZK::IsProjectOpen() const ZK_BOOL(I()->get_IsProjectOpen(&R))
bool TZK::Modified() const ZK_BOOL(I()->get_Modified(&R))
QString TZK::LastError() const ZK_STR(I()->get_LastError(&R))
bool TZK::Aborted() const ZK_BOOL(I()->get_Aborted(&R))
void TZK::SetAborted(bool V) const { ZKCheck(I()->put_Aborted(V ? VARIANT_TRUE : VARIANT_FALSE)); }
// The value crosses as a 32-bit integer in both directions, not as a pointer-sized handle, so a
// caller that holds a handle has to convert it first.
qint32 TZK::OwnerWindow() const ZK_LONG(I()->get_OwnerWindow(&R))
void TZK::SetOwnerWindow(qint32 H) const { ZKCheck(I()->put_OwnerWindow(H)); }
// These calls can fail in two ways: false is the component's own answer, while a failed status
// arrives as an EZKError, so a caller has to expect both. In Open, Sync is turned into
// VARIANT_TRUE, which is -1; a bool passed directly would arrive as 1.
bool TZK::NewProject(const QString& N) const ZK_BOOL(I()->NewProject(ZK_ARG(N), &R))
bool TZK::Open(const QString& F, bool Sync) const ZK_BOOL(I()->Open(ZK_ARG(F), Sync ? VARIANT_TRUE : VARIANT_FALSE, &R))
bool TZK::Save(const QString& F) const ZK_BOOL(I()->Save(ZK_ARG(F), &R))
void TZK::ClearProject() const { ZKCheck(I()->ClearProject()); }
// Settings cross as VARIANT both ways, through ZK_VAR and ZK_VARG. The extension properties below
// work alike, with the extension first and the property name after any table, field or chart name.
// ZK_CONN spreads a connection over 15 variants with UseServerMappath fifth; as they share one
// type, two swapped entries would still compile, so its order must stay that of the interface.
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
// The imports answer with a bool as well as by exception; Reload, just above, has no result, so
// only an exception tells of its failure.
bool TZK::ImportProject(const QString& F) const ZK_BOOL(I()->ImportProject(ZK_ARG(F), &R))
bool TZK::ImportRelatedMenu(const QString& F) const ZK_BOOL(I()->ImportRelatedMenu(ZK_ARG(F), &R))
