// Search on the shared sites: the setup step and the tests.
#include "site/sitefixture.h"

namespace sitetest {

QStringList SearchTables(const QString&) { return {}; }

void SetUpSearch(const QString& kind, TModel& model) {
  if (kind != "sqlite") Set(model, ServerTable(kind), QString::fromUtf8("größe"), FldP_QuickSearch, true);
}

}  // namespace sitetest
