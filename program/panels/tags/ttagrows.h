#pragma once
// What the tag panels share of their rows.
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <functional>

#include "libs/ui/tpropgridrow.h"

class TPropertyGrid;

// How a row edits its value: a numeric row is a text row whose value must be a whole number;
// a spin row counts from 0; a button row opens an editor of its own.
enum TTagRowKind { rkCategory, rkText, rkNumeric, rkCheck, rkCheck3, rkList, rkSpin, rkButton };

// A row of a tag panel's grid: its name, caption, kind and the field property it holds.
struct TTagRowDef {
  const char* Name;
  const char* Caption;
  TTagRowKind Kind;
  const char* Property;
};

// Adds the rows to the grid in their order, hidden; their captions are translated in AContext.
void AddTagRows(TPropertyGrid* AGrid, const TTagRowDef* ARows, std::size_t ACount, const char* AContext);
template <std::size_t N>
void AddTagRows(TPropertyGrid* AGrid, const TTagRowDef (&ARows)[N], const char* AContext) {
  AddTagRows(AGrid, ARows, N, AContext);
}

// The rows of a panel by their names: a row's definition is looked up for every row a page
// loads, field after field.
class TTagRowIndex {
 public:
  template <std::size_t N>
  explicit TTagRowIndex(const TTagRowDef (&ARows)[N]) {
    for (const TTagRowDef& R : ARows) FByName.insert(QString::fromLatin1(R.Name), &R);
  }
  // The row of a name, or null.
  const TTagRowDef* Find(const QString& AName) const { return FByName.value(AName, nullptr); }

 private:
  QHash<QString, const TTagRowDef*> FByName;
};

// Shows a value the row does not show yet: a page reloaded for the next field leaves the rows
// that hold the same value alone.
inline void ShowValue(TPropertyRow* ARow, const QVariant& AValue) {
  if (ARow->IsNull() != (!AValue.isValid() || AValue.isNull()) || ARow->Value() != AValue) ARow->SetValue(AValue);
}

// Shows the named rows, each loaded by ALoad, and hides the others (ARows: the grid's rows,
// kept by the panel: they never change after they are built).
void ShowTagRows(const QList<TPropertyRow*>& ARows, const QStringList& ANames, const std::function<void(TPropertyRow*)>& ALoad);

// Focuses the row once control is back in the event loop, where the grid lays out and paints
// its rows anyway: a page rebuilt for field after field then lays the grid out once, for the
// row the last page asked for (focusing at once would lay out every row for each page).
void FocusRowSoon(TPropertyGrid* AGrid, TPropertyRow* ARow);

// Shows or hides a row that is not so yet (a hidden item makes its view lay out again).
inline void ShowRow(TPropertyRow* ARow, bool AVisible) {
  if (ARow->Visible() != AVisible) ARow->SetVisible(AVisible);
}
