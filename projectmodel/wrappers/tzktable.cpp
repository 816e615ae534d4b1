/*
 * Forwards the calls on one project object to its COM interface. Child collections come back as
 * wrappers of their own, while dashboard items are reached by position. GetProperty and
 * SetProperty reach a property by its name at run time and carry the value as a QVariant, so one
 * pair serves values of different types.
 */
#include "projectmodel/wrappers/tzktable.h"

#include "projectmodel/wrappers/tzkcalls.h"

TZKFields TZKTable::Fields() const ZK_OBJ(TZKFields, _TZKFields, I()->get_Fields(&R))
TZKCharts TZKTable::Charts() const ZK_OBJ(TZKCharts, _TZKCharts, I()->get_Charts(&R))
TZKFileList TZKTable::FileList() const ZK_OBJ(TZKFileList, _TZKFileList, I()->get_FileList(&R))
int TZKTable::DashboardItemCount() const ZK_LONG(I()->get_DashboardItemCount(&R))
TZKDashboardItem TZKTable::DashboardItem(int P) const ZK_OBJ(TZKDashboardItem, _TZKDashboardItem, I()->DashboardItem(P, &R))
bool TZKTable::AddDashboardItem(const QString& N, const QString& K, const QString& T, const QString& C, int W, int H) const
    ZK_BOOL(I()->AddDashboardItem(ZK_ARG(N), ZK_ARG(K), ZK_ARG(T), ZK_ARG(C), W, H, &R))
bool TZKTable::DeleteDashboardItem(int P) const ZK_BOOL(I()->DeleteDashboardItem(P, &R))
QVariant TZKTable::GetProperty(const QString& N) const ZK_VAR(I()->GetProperty(ZK_ARG(N), &R))
bool TZKTable::SetProperty(const QString& N, const QVariant& V) const ZK_BOOL(I()->SetProperty(ZK_ARG(N), ZK_VARG(V), &R))
