/*
 * Forwards table lookups to the automation interface. Both Table overloads call the same interface
 * method and differ only in whether the TOleVariant carries a text or an integer; TableByIndex
 * passes a plain number.
 */
#include "projectmodel/wrappers/tzkdatabase.h"

#include "projectmodel/wrappers/tzkcalls.h"

TZKTables TZKDatabase::Tables() const ZK_OBJ(TZKTables, _TZKTables, I()->get_Tables(&R))
int TZKDatabase::TableCount() const ZK_LONG(I()->get_TableCount(&R))
TZKTable TZKDatabase::Table(const QString& N) const ZK_OBJ(TZKTable, _TZKTable, I()->Table(TOleVariant(N), &R))
TZKTable TZKDatabase::Table(int P) const ZK_OBJ(TZKTable, _TZKTable, I()->Table(TOleVariant(P), &R))
TZKTable TZKDatabase::TableByIndex(int P) const ZK_OBJ(TZKTable, _TZKTable, I()->TableByIndex(P, &R))
bool TZKDatabase::IsLoaded(const QString& N) const ZK_BOOL(I()->IsLoaded(ZK_ARG(N), &R))
