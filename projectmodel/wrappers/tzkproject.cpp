/*
 * Forwards the project wrapper's calls to the COM project interface and turns the answers into Qt
 * values or further wrappers. A method body is a ZK_ macro around one interface call; the macro
 * supplies the local R that the call fills, and its name tells the kind of result: text, number,
 * flag or object. Objects come back as wrappers of their own, so a caller walks from the project
 * to its database, relationships or menu items. ZK_MENU spreads a TZKMenuItemValues over the long
 * argument list that AddMenuItem and UpdateMenuItem share, so its order must match both interface
 * members.
 */
#include "projectmodel/wrappers/tzkproject.h"

#include "projectmodel/wrappers/tzkcalls.h"

// The macro forms the whole function body, which is why there are no braces; the out argument must
// be written as &R.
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
// Gives the upper end of the 1-based positions MenuItem takes; HasMenuItem asks by item id
// instead.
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
