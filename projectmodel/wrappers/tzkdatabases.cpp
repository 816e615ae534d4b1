/*
 * Reaches linked databases by position or id; the position is passed on unchanged, with no range
 * check at this level.
 */
#include "projectmodel/wrappers/tzkdatabases.h"

#include "projectmodel/wrappers/tzkcalls.h"

int TZKDatabases::Count() const ZK_LONG(I()->get_Count(&R))
TZKLinkDatabase TZKDatabases::Item(int P) const ZK_OBJ(TZKLinkDatabase, _TZKLinkDatabase, I()->Item(P, &R))
TZKLinkDatabase TZKDatabases::ItemById(const QString& Id) const ZK_OBJ(TZKLinkDatabase, _TZKLinkDatabase, I()->ItemById(ZK_ARG(Id), &R))
