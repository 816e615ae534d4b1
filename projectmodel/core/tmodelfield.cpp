#include "projectmodel/core/tmodelfield.h"

#include "projectmodel/core/tmodeltable.h"

unsigned TModelField::KindMask() const {
  const std::shared_ptr<TModelTable> T = FTable.lock();
  return T ? T->KindMask() : unsigned(PmAny);
}
