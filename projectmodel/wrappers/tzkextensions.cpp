/*
 * Looks extensions up by name; Exists answers with a bool, so a test needs no TZKExtension
 * wrapper.
 */
#include "projectmodel/wrappers/tzkextensions.h"

#include "projectmodel/wrappers/tzkcalls.h"

int TZKExtensions::Count() const ZK_LONG(I()->get_Count(&R))
TZKExtension TZKExtensions::Item(const QString& N) const ZK_OBJ(TZKExtension, _TZKExtension, I()->Item(ZK_ARG(N), &R))
bool TZKExtensions::Exists(const QString& N) const ZK_BOOL(I()->Exists(ZK_ARG(N), &R))
