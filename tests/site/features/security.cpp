// Security on the shared sites: the setup step and the tests.
#include "site/sitefixture.h"

namespace sitetest {

QStringList SecurityTables(const QString&) { return {}; }

void SetUpSecurity(const QString&, TModel&) {}

}  // namespace sitetest
