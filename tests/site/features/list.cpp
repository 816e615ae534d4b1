// The list pages on the shared sites: the setup step and the tests.
#include "site/sitefixture.h"

namespace sitetest {

QStringList ListsTables(const QString&) { return {}; }

void SetUpLists(const QString& kind, TModel& model) {
  if (kind != "sqlite") {
    SetObject(model, ServerTable(kind), TblP_RecPerPage, 5);
    return;
  }
  SetObject(model, "customers", TblP_RecPerPage, 15);
  SetObject(model, "orders", TblP_RecPerPage, 25);
  SetObject(model, "order_details", TblP_RecPerPage, 30);
}

}  // namespace sitetest
