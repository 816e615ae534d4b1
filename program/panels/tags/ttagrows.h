#pragma once
// What the tag panels share of their rows.
#include <QVariant>

#include "libs/ui/tpropgridrow.h"

// Shows a value the row does not show yet: a page reloaded for the next field leaves the rows
// that hold the same value alone.
inline void ShowValue(TPropertyRow* ARow, const QVariant& AValue) {
  if (ARow->IsNull() != (!AValue.isValid() || AValue.isNull()) || ARow->Value() != AValue) ARow->SetValue(AValue);
}
