/*
 * Both lookups use one interface method: an integer in the TOleVariant is a position, a text is a
 * FileId.
 */
#include "projectmodel/wrappers/tzkfilelist.h"

#include "projectmodel/wrappers/tzkcalls.h"

int TZKFileList::Count() const ZK_LONG(I()->get_Count(&R))
TZKFileItem TZKFileList::Item(int P) const ZK_OBJ(TZKFileItem, _TZKFileItem, I()->Item(TOleVariant(P), &R))
TZKFileItem TZKFileList::Item(const QString& Id) const ZK_OBJ(TZKFileItem, _TZKFileItem, I()->Item(TOleVariant(Id), &R))
