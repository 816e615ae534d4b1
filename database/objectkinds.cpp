#include "database/objectkinds.h"

int GetReportImageIndex(const TZKTable&) {
  // The report kinds and their pictures come with the object kinds.
  return 0;
}
