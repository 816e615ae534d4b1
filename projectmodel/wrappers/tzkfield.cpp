/*
 * Reads and writes field properties by name; SetProperty returns the interface's own bool,
 * separate from a failed status.
 */
#include "projectmodel/wrappers/tzkfield.h"

#include "projectmodel/wrappers/tzkcalls.h"

QVariant TZKField::GetProperty(const QString& N) const ZK_VAR(I()->GetProperty(ZK_ARG(N), &R))
bool TZKField::SetProperty(const QString& N, const QVariant& V) const ZK_BOOL(I()->SetProperty(ZK_ARG(N), ZK_VARG(V), &R))
