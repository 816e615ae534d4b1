// Reports on the shared sites: the setup step and the tests.
#include "site/sitefixture.h"

namespace sitetest {

QStringList ReportsTables(const QString&) { return {}; }

void SetUpReports(const QString& kind, TModel& model) {
  if (kind != "sqlite") return;
  // A report: the template has no pages for it yet, so the site must do without.
  ASSERT_TRUE(model.AddReport("Sales by customer", "customers")) << model.LastError().toStdString();
}

}  // namespace sitetest
