// Master/detail pages on the shared sites: the setup step and the tests.
#include "site/sitefixture.h"

namespace sitetest {

QStringList MasterDetailTables(const QString&) { return {}; }

void SetUpMasterDetail(const QString&, TModel&) {}

}  // namespace sitetest
