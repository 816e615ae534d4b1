/*
 * Takes a field's kinds from its owning object, PmAny without one.
 */
#include "projectmodel/core/tpmfield.h"

#include "projectmodel/core/tpmtable.h"

unsigned TPmField::KindMask() const {
  const std::shared_ptr<TPmTable> T = FTable.lock();
  return T ? T->KindMask() : unsigned(PmAny);
}
