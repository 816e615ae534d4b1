/*
 * Forwards the field-pair calls to the COM relationship interface; the ZK_ macros supply R and
 * turn it into the Qt return value.
 */
#include "projectmodel/wrappers/tzkrelationship.h"

#include "projectmodel/wrappers/tzkcalls.h"

int TZKRelationship::FieldCount() const ZK_LONG(I()->get_FieldCount(&R))
QString TZKRelationship::MasterField(int P) const ZK_STR(I()->get_MasterField(P, &R))
QString TZKRelationship::DetailField(int P) const ZK_STR(I()->get_DetailField(P, &R))
bool TZKRelationship::AddFieldPair(const QString& M, const QString& D) const ZK_BOOL(I()->AddFieldPair(ZK_ARG(M), ZK_ARG(D), &R))
