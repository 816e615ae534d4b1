/*
 * Counts, fetches and removes menu items; Item takes a position but Remove takes an id, so the two
 * integers are not interchangeable.
 */
#include "projectmodel/wrappers/tzkmenus.h"

#include "projectmodel/wrappers/tzkcalls.h"

int TZKMenus::Count() const ZK_LONG(I()->get_Count(&R))
TZKMenuItem TZKMenus::Item(int P) const ZK_OBJ(TZKMenuItem, _TZKMenuItem, I()->Item(P, &R))
bool TZKMenus::Remove(int Id) const ZK_BOOL(I()->Remove(Id, &R))
int TZKMenus::RemoveImported(const QString& S) const ZK_LONG(I()->RemoveImported(ZK_ARG(S), &R))
