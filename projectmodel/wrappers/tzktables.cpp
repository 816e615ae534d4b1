/*
 * Forwards the object list's calls to its COM interface, looking objects up by name or by
 * position.
 */
#include "projectmodel/wrappers/tzktables.h"

#include "projectmodel/wrappers/tzkcalls.h"

int TZKTables::Count() const ZK_LONG(I()->get_Count(&R))
TZKTable TZKTables::Item(const QString& N) const ZK_OBJ(TZKTable, _TZKTable, I()->Item(ZK_ARG(N), &R))
TZKTable TZKTables::ItemByIndex(int P) const ZK_OBJ(TZKTable, _TZKTable, I()->ItemByIndex(P, &R))
QString TZKTables::CurrentTableName() const ZK_STR(I()->get_CurrentTableName(&R))
void TZKTables::SetCurrent(const QString& N) const { ZKCheck(I()->SetCurrent(ZK_ARG(N))); }
// Remove and Rename report their outcome as a bool, while SetCurrent returns nothing and leaves
// failure to ZKCheck.
bool TZKTables::Remove(const QString& N) const ZK_BOOL(I()->Remove(ZK_ARG(N), &R))
bool TZKTables::Rename(const QString& O, const QString& N) const ZK_BOOL(I()->Rename(ZK_ARG(O), ZK_ARG(N), &R))
