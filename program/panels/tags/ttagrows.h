#pragma once
// What the tag panels share of their rows.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <bitset>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "libs/ui/tpropgridrow.h"

class TPropertyGrid;
class TZKField;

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

// The most rows a panel's table holds.
constexpr std::size_t kMaxTagRows = 96;
// Rows of a panel by their places in its row table: the rows a page shows.
using TTagRowSet = std::bitset<kMaxTagRows>;

// Adds the rows to the grid in their order, hidden; their captions are translated in AContext.
// Answers the rows made, in the order of the table.
QList<TPropertyRow*> AddTagRows(TPropertyGrid* AGrid, const TTagRowDef* ARows, std::size_t ACount, const char* AContext);
template <std::size_t N>
QList<TPropertyRow*> AddTagRows(TPropertyGrid* AGrid, const TTagRowDef (&ARows)[N], const char* AContext) {
  return AddTagRows(AGrid, ARows, N, AContext);
}

// The rows of a panel by their names and places: a page names its rows once, and each row it
// loads, field after field, is found by its place.
class TTagRowIndex {
 public:
  template <std::size_t N>
  explicit TTagRowIndex(const TTagRowDef (&ARows)[N]) {
    static_assert(N <= kMaxTagRows, "a panel's rows fit in a row set");
    for (const TTagRowDef& R : ARows) Add(R);
  }
  // The row of a name, or null.
  const TTagRowDef* Find(const QString& AName) const {
    const int I = Of(AName);
    return I < 0 ? nullptr : FDefs[std::size_t(I)];
  }
  // The row at a place of the table.
  const TTagRowDef& Def(int AIndex) const { return *FDefs[std::size_t(AIndex)]; }
  // The place of a row by its name, -1 for none.
  int Of(const QString& AName) const { return FByText.value(AName, -1); }
  int Of(std::string_view AName) const;
  // The rows of the names; each must be a row of the table.
  TTagRowSet Set(std::initializer_list<const char*> ANames) const;
  // The value the field holds for the row's property: through the field's own member where it
  // has one (no search of its properties by name), else by the property's name.
  QVariant Read(int AIndex, const TZKField& AField) const;

 private:
  using TReader = QVariant (*)(const TZKField&);
  void Add(const TTagRowDef& ADef);
  std::vector<const TTagRowDef*> FDefs;
  std::vector<QString> FProperties;
  std::vector<TReader> FReaders;
  QHash<QString, int> FByText;
  std::unordered_map<std::string_view, int> FByName;
};

// Shows a value the row does not show yet: a page reloaded for the next field leaves the rows
// that hold the same value alone.
inline void ShowValue(TPropertyRow* ARow, const QVariant& AValue) {
  if (ARow->IsNull() != (!AValue.isValid() || AValue.isNull()) || ARow->Value() != AValue) ARow->SetValue(AValue);
}

// Shows or hides a row that is not so yet (a hidden item makes its view lay out again).
inline void ShowRow(TPropertyRow* ARow, bool AVisible) {
  if (ARow->Visible() != AVisible) ARow->SetVisible(AVisible);
}

// Shows the rows of AShown, each loaded by ALoad(place, row), and hides the others (ARows: the
// grid's rows in the order of the panel's row table, kept by the panel: they never change after
// they are built). A row shown before and after is only loaded.
template <class TLoad>
void ShowTagRows(const QList<TPropertyRow*>& ARows, const TTagRowSet& AShown, TLoad&& ALoad) {
  for (qsizetype I = 0; I < ARows.size(); ++I) {
    const bool Shown = AShown.test(std::size_t(I));
    ShowRow(ARows[I], Shown);
    if (Shown) ALoad(int(I), ARows[I]);
  }
}

// The row a grid focuses once control is back in the event loop (FocusRowSoon), kept by its
// panel.
struct TFocusWanted {
  QString Row;
  bool Pending = false;
};

// Focuses the row once control is back in the event loop, where the grid lays out and paints
// its rows anyway: a page rebuilt for field after field then lays the grid out once, for the
// row the last page asked for (focusing at once would lay out every row for each page).
// AWanted: the panel's own, for this grid.
void FocusRowSoon(TPropertyGrid* AGrid, TPropertyRow* ARow, TFocusWanted& AWanted);
