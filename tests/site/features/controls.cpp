// The form controls on the shared sites: the setup step and the tests.
#include "site/sitefixture.h"

namespace sitetest {

QStringList ControlsTables(const QString&) { return {}; }

void SetUpControls(const QString& kind, TModel& model) {
  if (kind != "sqlite") Set(model, ServerTable(kind), "done", FldP_EditTag, "CHECKBOX");
}

}  // namespace sitetest
