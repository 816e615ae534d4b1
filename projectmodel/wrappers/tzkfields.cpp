/*
 * Finds fields by name or position and selects the current one by name. Both Item overloads share
 * one interface method, so the type held by the TOleVariant is what separates a name from a
 * position.
 */
#include "projectmodel/wrappers/tzkfields.h"

#include "projectmodel/wrappers/tzkcalls.h"

int TZKFields::Count() const ZK_LONG(I()->get_Count(&R))
TZKField TZKFields::Item(const QString& N) const ZK_OBJ(TZKField, _TZKField, I()->Item(TOleVariant(N), &R))
TZKField TZKFields::Item(int P) const ZK_OBJ(TZKField, _TZKField, I()->Item(TOleVariant(P), &R))
TZKField TZKFields::ItemByIndex(int P) const ZK_OBJ(TZKField, _TZKField, I()->ItemByIndex(P, &R))
QString TZKFields::CurrentFieldName() const ZK_STR(I()->get_CurrentFieldName(&R))
void TZKFields::SetCurrent(const QString& N) const { ZKCheck(I()->SetCurrent(ZK_ARG(N))); }
bool TZKFields::Exists(const QString& N) const ZK_BOOL(I()->Exists(ZK_ARG(N), &R))
