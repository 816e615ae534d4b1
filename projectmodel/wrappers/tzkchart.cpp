/*
 * Reaches a chart's file list and its properties by name; values cross as VARIANT and come back as
 * QVariant.
 */
#include "projectmodel/wrappers/tzkchart.h"

#include "projectmodel/wrappers/tzkcalls.h"

TZKFileList TZKChart::FileList() const ZK_OBJ(TZKFileList, _TZKFileList, I()->get_FileList(&R))
QVariant TZKChart::GetProperty(const QString& N) const ZK_VAR(I()->GetProperty(ZK_ARG(N), &R))
bool TZKChart::SetProperty(const QString& N, const QVariant& V) const ZK_BOOL(I()->SetProperty(ZK_ARG(N), ZK_VARG(V), &R))
