// Charts and dashboards on the shared sites: the setup step and the tests.
#include "site/sitefixture.h"

namespace sitetest {

QStringList ChartsTables(const QString&) { return {}; }

void SetUpCharts(const QString&, TModel&) {}

}  // namespace sitetest
