/*
 * Keeps boxes and links in two vectors in insertion order, with FBoxAt and FLinkAt giving the
 * vector position of an id. An erase that shifts later elements must therefore be followed by
 * Reindex. Mutators bring the state up to date first and emit afterwards, because listeners read
 * the model back inside their slots. Changed follows additions, removals and new captions, while
 * moves, scrolling and selection send only their narrower signals. Geometry is computed on demand
 * from the position, the line count and the top line of a box.
 */
#include "libs/canvas/tcanvasmodel.h"

#include <algorithm>
#include <cmath>

TCanvasModel::TCanvasModel(QObject* AParent) : QObject(AParent) {}

// The pointer goes into the vector, so it holds only until a box is added or removed. An unknown
// id, 0 included, gives null.
TCanvasBox* TCanvasModel::MutableBox(int AId) {
  const auto It = FBoxAt.find(AId);
  return It == FBoxAt.end() ? nullptr : &FBoxes[It->second];
}

const TCanvasBox* TCanvasModel::Box(int AId) const {
  const auto It = FBoxAt.find(AId);
  return It == FBoxAt.end() ? nullptr : &FBoxes[It->second];
}

void TCanvasModel::Reindex() {
  FBoxAt.clear();
  FLinkAt.clear();
  for (size_t I = 0; I < FBoxes.size(); ++I) FBoxAt[FBoxes[I].Id] = I;
  for (size_t I = 0; I < FLinks.size(); ++I) FLinkAt[FLinks[I].Id] = I;
}

// A copy of the ids, so a caller may remove boxes while it goes through the list.
std::vector<int> TCanvasModel::BoxIds() const {
  std::vector<int> R;
  R.reserve(FBoxes.size());
  for (const TCanvasBox& B : FBoxes) R.push_back(B.Id);
  return R;
}

// Cells of a grid four boxes wide, each as tall as the tallest box can be.
QPointF TCanvasModel::FreeCell() const {
  // With the constants a cell is 180 + 40 = 220 wide and 24 + 12 * 18 + 40 = 280 high. Cell 5 is
  // column 1 of row 1 and starts at (20 + 220, 20 + 280) = (240, 300). The search needs no upper
  // limit, since a finite number of boxes cannot cover all cells.
  const double CellW = BoxWidth + Gap, CellH = HeaderHeight + MaxVisibleLines * LineHeight + Gap;
  for (int Cell = 0;; ++Cell) {
    const QPointF P(Gap / 2 + (Cell % 4) * CellW, Gap / 2 + (Cell / 4) * CellH);
    const QRectF R(P, QSizeF(BoxWidth, CellH - Gap));
    if (std::none_of(FBoxes.begin(), FBoxes.end(), [&](const TCanvasBox& B) { return BoxRect(B.Id).intersects(R); }))
      return P;
  }
}

int TCanvasModel::AddBox(const QString& ACaption, int AItemType, const QStringList& ALines, const QIcon& APicture,
                         const QVariant& AData) {
  TCanvasBox B;
  // Boxes and links draw on the same counter, so an id names one or the other, never both. It
  // starts at 1, which leaves 0 free to mean "none".
  B.Id = FNextId++;
  B.Caption = ACaption;
  B.ItemType = AItemType;
  B.Lines = ALines;
  B.Picture = APicture;
  B.Data = AData;
  // Asked before the box joins FBoxes, otherwise the box would take part in the search for its own
  // place.
  B.Position = FreeCell();
  FBoxes.push_back(std::move(B));
  const int Id = FBoxes.back().Id;
  FBoxAt[Id] = FBoxes.size() - 1;
  emit BoxAdded(Id);
  emit Changed();
  return Id;
}

void TCanvasModel::PlaceBox(int ABox, const QPointF& APosition) {
  TCanvasBox* B = MutableBox(ABox);
  // An unchanged position sends no signal, which spares the listeners work during a drag.
  if (!B || B->Position == APosition) return;
  B->Position = APosition;
  emit BoxChanged(ABox);
}

int TCanvasModel::FindBox(const QString& ACaption, int AItemType) const {
  for (const TCanvasBox& B : FBoxes)
    if (B.ItemType == AItemType && B.Caption == ACaption) return B.Id;
  return 0;
}

int TCanvasModel::LineOf(int ABox, const QString& AName) const {
  const TCanvasBox* B = Box(ABox);
  if (!B) return -1;
  for (int I = 0; I < B->Lines.size(); ++I)
    if (B->Lines[I].compare(AName, Qt::CaseInsensitive) == 0) return I;
  return -1;
}

// Returns false for an unknown id and then emits nothing.
bool TCanvasModel::RemoveBox(int ABox) {
  const auto It = std::find_if(FBoxes.begin(), FBoxes.end(), [&](const TCanvasBox& B) { return B.Id == ABox; });
  if (It == FBoxes.end()) return false;
  // Goes backwards because RemoveLink erases from the same vector: only links already looked at
  // shift down. A link from the box to itself meets the condition once and is removed once.
  for (int I = int(FLinks.size()) - 1; I >= 0; --I)
    if (FLinks[size_t(I)].BeginBox == ABox || FLinks[size_t(I)].EndBox == ABox) RemoveLink(FLinks[size_t(I)].Id);
  const bool WasSelected = FSelectedBox == ABox;
  // Searched again, since listeners have run for each removed link and the earlier iterator is not
  // relied on after that.
  FBoxes.erase(std::find_if(FBoxes.begin(), FBoxes.end(), [&](const TCanvasBox& B) { return B.Id == ABox; }));
  Reindex();
  // Reset before BoxRemoved, so that a listener does not find the id of a box that is gone as the
  // selection.
  if (WasSelected) FSelectedBox = 0;
  emit BoxRemoved(ABox);
  if (WasSelected) emit SelectionChanged();
  emit Changed();
  return true;
}

void TCanvasModel::ScrollBox(int ABox, int ATopLine) {
  TCanvasBox* B = MutableBox(ABox);
  if (!B) return;
  // The last page stays full: with 15 lines the top line is at most 15 - 12 = 3, and with 12 or
  // fewer it is 0.
  const int Top = std::clamp(ATopLine, 0, std::max(0, int(B->Lines.size()) - MaxVisibleLines));
  if (Top == B->TopLine) return;
  B->TopLine = Top;
  emit BoxChanged(ABox);
}

void TCanvasModel::SetBoxCaption(int ABox, const QString& ACaption, const QVariant& AData) {
  TCanvasBox* B = MutableBox(ABox);
  if (!B) return;
  B->Caption = ACaption;
  B->Data = AData;
  emit BoxChanged(ABox);
  emit Changed();
}

// Both lines must exist in their boxes, though they may be scrolled out of view; otherwise nothing
// is added and 0 comes back. Equal links are not refused, so a caller that wants one of a kind
// asks FindLink first.
int TCanvasModel::AddLink(int ABeginBox, int ABeginLine, int AEndBox, int AEndLine, TLinkEnd ABeginEnd, TLinkEnd AEndEnd,
                          const QVariant& AData) {
  const TCanvasBox* Begin = Box(ABeginBox);
  const TCanvasBox* End = Box(AEndBox);
  if (!Begin || !End || ABeginLine < 0 || ABeginLine >= Begin->Lines.size() || AEndLine < 0 ||
      AEndLine >= End->Lines.size())
    return 0;
  // The initialisers follow the order of the fields in TCanvasLink.
  TCanvasLink L{FNextId++, ABeginBox, ABeginLine, AEndBox, AEndLine, ABeginEnd, AEndEnd, AData};
  FLinks.push_back(L);
  FLinkAt[L.Id] = FLinks.size() - 1;
  emit LinkAdded(L.Id);
  emit Changed();
  return L.Id;
}

const TCanvasLink* TCanvasModel::Link(int AId) const {
  const auto It = FLinkAt.find(AId);
  return It == FLinkAt.end() ? nullptr : &FLinks[It->second];
}

std::vector<int> TCanvasModel::LinkIds() const {
  std::vector<int> R;
  R.reserve(FLinks.size());
  for (const TCanvasLink& L : FLinks) R.push_back(L.Id);
  return R;
}

std::vector<int> TCanvasModel::LinksFrom(int ABeginBox, int AEndBox) const {
  std::vector<int> R;
  for (const TCanvasLink& L : FLinks)
    if (L.BeginBox == ABeginBox && L.EndBox == AEndBox) R.push_back(L.Id);
  return R;
}

// The direction counts: a link from A to B is not found when asked for from B to A.
int TCanvasModel::FindLink(int ABeginBox, int ABeginLine, int AEndBox, int AEndLine) const {
  for (const TCanvasLink& L : FLinks)
    if (L.BeginBox == ABeginBox && L.BeginLine == ABeginLine && L.EndBox == AEndBox && L.EndLine == AEndLine) return L.Id;
  return 0;
}

bool TCanvasModel::RemoveLink(int ALink) {
  const auto It = std::find_if(FLinks.begin(), FLinks.end(), [&](const TCanvasLink& L) { return L.Id == ALink; });
  if (It == FLinks.end()) return false;
  // Taking the last link shifts no other, so erasing its own entry is enough. Clear removes from
  // the back and so stays on this short path for its links.
  if (size_t(It - FLinks.begin()) + 1 == FLinks.size()) {
    FLinks.pop_back();
    FLinkAt.erase(ALink);
  } else {
    FLinks.erase(It);
    Reindex();
  }
  const bool WasSelected = FSelectedLink == ALink;
  if (WasSelected) FSelectedLink = 0;
  emit LinkRemoved(ALink);
  if (WasSelected) emit SelectionChanged();
  emit Changed();
  return true;
}

// Emits no signal; an unknown id is ignored.
void TCanvasModel::SetLinkData(int ALink, const QVariant& AData) {
  if (const auto It = FLinkAt.find(ALink); It != FLinkAt.end()) FLinks[It->second].Data = AData;
}

void TCanvasModel::Clear() {
  if (FBoxes.empty() && FLinks.empty()) return;
  // Dropping the selection first gives one SelectionChanged at most from here, and the removals
  // below then find nothing selected.
  ClearSelection();
  while (!FLinks.empty()) RemoveLink(FLinks.back().Id);
  while (!FBoxes.empty()) RemoveBox(FBoxes.back().Id);
}

void TCanvasModel::SelectBox(int ABox, int ALine) {
  TCanvasBox* B = MutableBox(ABox);
  if (!B) return ClearSelection();
  // A line outside the box, such as -1 for the caption, selects the box without a line.
  const int Line = ALine >= 0 && ALine < B->Lines.size() ? ALine : -1;
  if (FSelectedBox == ABox && FSelectedLink == 0 && B->SelectedLine == Line) return;
  FSelectedLink = 0;
  FSelectedBox = ABox;
  // The box selected before keeps its SelectedLine, so that field counts only together with
  // FSelectedBox.
  B->SelectedLine = Line;
  emit BoxChanged(ABox);
  emit SelectionChanged();
}

void TCanvasModel::SelectLink(int ALink) {
  if (!Link(ALink)) return ClearSelection();
  if (FSelectedLink == ALink) return;
  FSelectedBox = 0;
  FSelectedLink = ALink;
  emit SelectionChanged();
}

void TCanvasModel::ClearSelection() {
  if (!FSelectedBox && !FSelectedLink) return;
  FSelectedBox = FSelectedLink = 0;
  emit SelectionChanged();
}

bool TCanvasModel::DeleteSelected() {
  // The id is passed by value, so it survives the reset of FSelectedLink inside RemoveLink.
  if (FSelectedLink) return RemoveLink(FSelectedLink);
  if (FSelectedBox) return RemoveBox(FSelectedBox);
  return false;
}

// True means that the text was accepted, even when no OnDrop is set to act on it.
bool TCanvasModel::Drop(const QString& AText, const QPointF& APosition) {
  if (!CanDrop(AText)) return false;
  if (OnDrop) OnDrop(AText, APosition);
  return true;
}

bool TCanvasModel::CanLinkTo(int AEndBox, int AEndLine) const {
  // Without a selected box this looks up id 0 and gets null, so the test below refuses the link.
  const TCanvasBox* Begin = Box(FSelectedBox);
  const TCanvasBox* End = Box(AEndBox);
  if (!Begin || !End || Begin->SelectedLine < 0 || AEndLine < 0 || AEndLine >= End->Lines.size()) return false;
  return AcceptLink && AcceptLink(Begin->Id, Begin->SelectedLine, AEndBox, AEndLine);
}

int TCanvasModel::DropLink(int AEndBox, int AEndLine) {
  if (!CanLinkTo(AEndBox, AEndLine)) return 0;
  const int Id = AddLink(FSelectedBox, Box(FSelectedBox)->SelectedLine, AEndBox, AEndLine);
  // Comes after LinkAdded and Changed and only on this path, so listeners can tell a link drawn by
  // hand from one added by code.
  if (Id) emit LinkDrawn(Id);
  return Id;
}

void TCanvasModel::SetZoom(double AZoom) {
  const double Z = std::clamp(AZoom, 0.25, 4.0);
  if (Z == FZoom) return;
  FZoom = Z;
  emit ScaleChanged();
}

void TCanvasModel::SetDpi(double ADpi) {
  // A screen of 144 DPI gives 1.5; zero or a negative figure falls back to 1.
  const double S = ADpi > 0 ? ADpi / 96.0 : 1.0;
  if (S == FDpiScale) return;
  FDpiScale = S;
  emit ScaleChanged();
}

QRectF TCanvasModel::BoxRect(int ABox) const {
  const TCanvasBox* B = Box(ABox);
  if (!B) return {};
  const int Shown = std::min(int(B->Lines.size()), MaxVisibleLines);
  // Three lines give 24 + 3 * 18 = 78; from twelve lines on the height stays at 240.
  return QRectF(B->Position, QSizeF(BoxWidth, HeaderHeight + Shown * LineHeight));
}

QRectF TCanvasModel::LineRect(int ABox, int ALine) const {
  const TCanvasBox* B = Box(ABox);
  if (!B || ALine < B->TopLine || ALine >= B->Lines.size() || ALine >= B->TopLine + MaxVisibleLines) return {};
  return QRectF(B->Position.x(), B->Position.y() + HeaderHeight + (ALine - B->TopLine) * LineHeight, BoxWidth, LineHeight);
}

TCanvasHit TCanvasModel::HitTest(const QPointF& APoint) const {
  // The box drawn last lies on top.
  for (auto It = FBoxes.rbegin(); It != FBoxes.rend(); ++It) {
    const QRectF R = BoxRect(It->Id);
    if (!R.contains(APoint)) continue;
    const double Y = APoint.y() - R.top() - HeaderHeight;
    return {It->Id, Y < 0 ? -1 : It->TopLine + int(Y / LineHeight)};
  }
  return {};
}

QPointF TCanvasModel::LinePoint(int ABox, int ALine, bool ARight) const {
  const QRectF Box = BoxRect(ABox);
  const QRectF Line = LineRect(ABox, ALine);
  // A line out of view has an empty rectangle; the link then ends at half the height of the
  // caption.
  const double Y = Line.isEmpty() ? Box.top() + HeaderHeight / 2 : Line.center().y();
  return QPointF(ARight ? Box.right() : Box.left(), Y);
}

QPair<QPointF, QPointF> TCanvasModel::LinkEnds(int ALink) const {
  const TCanvasLink* L = Link(ALink);
  if (!L) return {};
  // With the begin box spanning x 20 to 200 and the end box starting at 240, the link leaves at
  // 200 and enters at 240.
  const QRectF B = BoxRect(L->BeginBox), E = BoxRect(L->EndBox);
  // Facing sides; boxes above one another (or a box linked to itself) both on the right.
  if (L->BeginBox != L->EndBox && E.left() >= B.right())
    return {LinePoint(L->BeginBox, L->BeginLine, true), LinePoint(L->EndBox, L->EndLine, false)};
  if (L->BeginBox != L->EndBox && E.right() <= B.left())
    return {LinePoint(L->BeginBox, L->BeginLine, false), LinePoint(L->EndBox, L->EndLine, true)};
  return {LinePoint(L->BeginBox, L->BeginLine, true), LinePoint(L->EndBox, L->EndLine, true)};
}

QRectF TCanvasModel::Bounds() const {
  QRectF R;
  // Uniting with a null rectangle gives the other one, so the first box sets the start; without
  // boxes the result stays null.
  for (const TCanvasBox& B : FBoxes) R = R.united(BoxRect(B.Id));
  return R;
}
