// Code, extensions and scripts on the shared sites: the setup step and the tests.
#include "site/sitefixture.h"

namespace sitetest {

QStringList CodePointsTables(const QString&) { return {}; }

void SetUpCodePoints(const QString&, TModel&) {}

}  // namespace sitetest
