/*
 * Forwards the chart collection's calls to _TZKCharts through the macros of tzkcalls.h; Remove and
 * Rename come with and without a table name.
 */
#include "projectmodel/wrappers/tzkcharts.h"

#include "projectmodel/wrappers/tzkcalls.h"

int TZKCharts::Count() const ZK_LONG(I()->get_Count(&R))
TZKChart TZKCharts::Item(const QString& N) const ZK_OBJ(TZKChart, _TZKChart, I()->Item(ZK_ARG(N), &R))
TZKChart TZKCharts::ItemByIndex(int P) const ZK_OBJ(TZKChart, _TZKChart, I()->ItemByIndex(P, &R))
QString TZKCharts::CurrentChartName() const ZK_STR(I()->get_CurrentChartName(&R))
bool TZKCharts::Exists(const QString& N) const ZK_BOOL(I()->Exists(ZK_ARG(N), &R))
bool TZKCharts::Remove(const QString& N) const { return Remove(QString(), N); }
// The three-name overload expects the table first, so the empty name has to precede the old and
// new ones.
bool TZKCharts::Rename(const QString& O, const QString& N) const { return Rename(QString(), O, N); }
bool TZKCharts::Remove(const QString& T, const QString& N) const ZK_BOOL(I()->Remove(ZK_ARG(T), ZK_ARG(N), &R))
bool TZKCharts::Rename(const QString& T, const QString& O, const QString& N) const
    ZK_BOOL(I()->Rename(ZK_ARG(T), ZK_ARG(O), ZK_ARG(N), &R))
