// Lookups and user values on the shared sites: the setup step and the tests.
#include "site/sitefixture.h"

namespace sitetest {

QStringList LookupsTables(const QString&) { return {}; }

void SetUpLookups(const QString& kind, TModel& model) {
  if (kind != "sqlite") return;
  // Labels with a comma (written as the entity), quotes and a non-ASCII letter.
  Set(model, "customers", "country", FldP_UserValues,
      QString::fromUtf8(R"("Norway","Norge"|"France","France"|"Austria","Österreich&#44; AT"|"Italy","Italia"|)"
                        R"("Portugal","Portugal ""PT""")"));
}

}  // namespace sitetest
