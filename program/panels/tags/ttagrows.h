#pragma once
// What the tag panels share of their rows.
#include <QVariant>

#include "libs/ui/tpropgridrow.h"

// Shows a value the row does not show yet: a page reloaded for the next field leaves the rows
// that hold the same value alone.
inline void ShowValue(TPropertyRow* ARow, const QVariant& AValue) {
  if (ARow->IsNull() != (!AValue.isValid() || AValue.isNull()) || ARow->Value() != AValue) ARow->SetValue(AValue);
}

// Shows or hides a row that is not so yet (a hidden item makes its view lay out again).
inline void ShowRow(TPropertyRow* ARow, bool AVisible) {
  if (ARow->Visible() != AVisible) ARow->SetVisible(AVisible);
}
