/*
 * Shows a TCanvasModel as graphics items and turns mouse, wheel, key and drop events into calls on
 * it. Control runs in a circle: a handler changes the model, the model emits, and the slots here
 * bring the box and link items up to date. Items keep just an id and look their data up when they
 * paint or update. FDrag carries the state of a gesture from press to release, and FRubber is the
 * temporary line of a link being drawn. The view alone applies the scale, so items and scene
 * positions stay in the model's unscaled units.
 */
#include "libs/canvas/tcanvasscene.h"

#include <QGraphicsItem>
#include <QGraphicsLineItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QScreen>
#include <QWindow>
#include <cmath>

// A box drawn from the model: caption with its picture, then the lines it shows.
class TCanvasBoxItem : public QGraphicsItem {
 public:
  // Boxes lie above the links, which keep the default z of 0. Among themselves they stack in the
  // order they were added, which agrees with HitTest taking the last one first.
  TCanvasBoxItem(const TCanvasModel* AModel, int ABox) : FModel(AModel), FBox(ABox) { setZValue(1); }
  // The margin of 2 leaves room for the thicker pen of a selected box, half of which falls outside
  // the rectangle.
  QRectF boundingRect() const override { return QRectF(QPointF(), FModel->BoxRect(FBox).size()).adjusted(-2, -2, 2, 2); }
  void paint(QPainter* APainter, const QStyleOptionGraphicsItem*, QWidget*) override {
    const TCanvasBox* B = FModel->Box(FBox);
    if (!B) return;
    const QRectF R(QPointF(), FModel->BoxRect(FBox).size());
    const QPalette P;
    const bool Selected = FModel->SelectedBox() == FBox;
    APainter->setPen(QPen(Selected ? P.color(QPalette::Highlight) : P.color(QPalette::Mid), Selected ? 2 : 1));
    APainter->setBrush(P.color(QPalette::Base));
    APainter->drawRect(R);
    const QRectF Head(0, 0, R.width(), TCanvasModel::HeaderHeight);
    APainter->fillRect(Head.adjusted(1, 1, 0, 0), P.color(QPalette::Button));
    double X = 4;
    if (!B->Picture.isNull()) {
      B->Picture.paint(APainter, QRect(4, 4, 16, 16));
      // Past the picture, which ends at 4 + 16 = 20, plus a gap of 4.
      X = 24;
    }
    APainter->setPen(P.color(QPalette::ButtonText));
    APainter->drawText(Head.adjusted(X, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, B->Caption);
    for (int I = B->TopLine; I < B->Lines.size() && I < B->TopLine + TCanvasModel::MaxVisibleLines; ++I) {
      // The model answers in diagram coordinates, while the item paints from its own top left
      // corner, hence the shift by the position.
      const QRectF L = FModel->LineRect(FBox, I).translated(-B->Position);
      // Both conditions are needed: a box keeps its SelectedLine after the selection has moved to
      // another box.
      if (I == B->SelectedLine && Selected) {
        APainter->fillRect(L.adjusted(1, 0, -1, 0), P.color(QPalette::Highlight));
        APainter->setPen(P.color(QPalette::HighlightedText));
      } else
        APainter->setPen(P.color(QPalette::Text));
      APainter->drawText(L.adjusted(6, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, B->Lines[I]);
    }
  }
  int Box() const { return FBox; }
  // Its lines or size changed.
  void Reshape() { prepareGeometryChange(); }

 private:
  const TCanvasModel* FModel;
  int FBox;
};

// A link: a line between its ends with a bar for "one" and a fork for "many".
class TCanvasLinkItem : public QGraphicsPathItem {
 public:
  // Update asks the model for the link at once, so the link must be in the model before its item
  // is made.
  TCanvasLinkItem(const TCanvasModel* AModel, int ALink) : FModel(AModel), FLink(ALink) { Update(); }
  // Rebuilds the whole path and the pen, both when an end has moved and when the selection has
  // changed. The item itself stays at the origin, so its path is in scene coordinates.
  void Update() {
    const TCanvasLink* L = FModel->Link(FLink);
    if (!L) return;
    const auto [A, B] = FModel->LinkEnds(FLink);
    QPainterPath Path;
    // The line first runs 14 units straight away from the box. An end on the right side, at or
    // beyond the box's right edge, goes out by +14, an end on the left by -14.
    const double OutA = A.x() >= FModel->BoxRect(L->BeginBox).right() ? 14 : -14;
    const double OutB = B.x() >= FModel->BoxRect(L->EndBox).right() ? 14 : -14;
    Path.moveTo(A);
    Path.lineTo(A + QPointF(OutA, 0));
    Path.lineTo(B + QPointF(OutB, 0));
    Path.lineTo(B);
    End(Path, A, OutA, L->BeginEnd);
    End(Path, B, OutB, L->EndEnd);
    setPath(Path);
    const QPalette P;
    setPen(QPen(FModel->SelectedLink() == FLink ? P.color(QPalette::Highlight) : P.color(QPalette::WindowText),
                FModel->SelectedLink() == FLink ? 2 : 1));
  }
  int Link() const { return FLink; }

 private:
  static void End(QPainterPath& APath, const QPointF& AAt, double AOut, TLinkEnd AEnd) {
    // Only the direction is taken from the offset; the marks have sizes of their own.
    const double D = AOut > 0 ? 1 : -1;
    // The bar stands 7 units outside the box and is 10 high. The fork opens at the box edge, 5 up
    // and 5 down, and closes 8 units out.
    if (AEnd == TLinkEnd::One) {
      APath.moveTo(AAt + QPointF(D * 7, -5));
      APath.lineTo(AAt + QPointF(D * 7, 5));
    } else {
      APath.moveTo(AAt + QPointF(0, -5));
      APath.lineTo(AAt + QPointF(D * 8, 0));
      APath.lineTo(AAt + QPointF(0, 5));
    }
  }
  const TCanvasModel* FModel;
  int FLink;
};

// Drag sources have to offer their text under this name, in UTF-8, for DroppedText to prefer it
// over plain text.
QString TCanvasScene::MimeType() { return QStringLiteral("application/x-corvane-canvas-item"); }

TCanvasScene::TCanvasScene(TCanvasModel* AModel, QObject* AParent) : QGraphicsScene(AParent), FModel(AModel) {
  // The model may already hold a diagram, and nothing is emitted for what was added before the
  // connections below.
  for (int B : FModel->BoxIds()) AddBoxItem(B);
  for (int L : FModel->LinkIds()) AddLinkItem(L);
  connect(FModel, &TCanvasModel::BoxAdded, this, &TCanvasScene::AddBoxItem);
  connect(FModel, &TCanvasModel::LinkAdded, this, &TCanvasScene::AddLinkItem);
  connect(FModel, &TCanvasModel::BoxRemoved, this, [this](int B) {
    FBoxLinks.remove(B);
    // Deleting a graphics item also takes it out of its scene.
    delete FBoxItems.take(B);
  });
  connect(FModel, &TCanvasModel::LinkRemoved, this, [this](int L) {
    // The id leaves the lists of both boxes together with its item, because UpdateBox uses the
    // item of each listed link without a null check.
    for (QList<int>& Links : FBoxLinks) Links.removeOne(L);
    delete FLinkItems.take(L);
  });
  connect(FModel, &TCanvasModel::BoxChanged, this, &TCanvasScene::UpdateBox);
  connect(FModel, &TCanvasModel::SelectionChanged, this, [this] {
    for (TCanvasBoxItem* I : std::as_const(FBoxItems)) I->update();
    // Links need the full Update since their pen is set there, while boxes read the selection when
    // they paint.
    for (TCanvasLinkItem* I : std::as_const(FLinkItems)) I->Update();
  });
}

void TCanvasScene::AddBoxItem(int ABox) {
  auto* I = new TCanvasBoxItem(FModel, ABox);
  // The box is looked up without a null check; that holds because the model stores a box before it
  // emits BoxAdded.
  I->setPos(FModel->Box(ABox)->Position);
  addItem(I);
  FBoxItems.insert(ABox, I);
}

void TCanvasScene::AddLinkItem(int ALink) {
  auto* I = new TCanvasLinkItem(FModel, ALink);
  addItem(I);
  FLinkItems.insert(ALink, I);
  const TCanvasLink* L = FModel->Link(ALink);
  FBoxLinks[L->BeginBox].append(ALink);
  // A link from a box to itself is listed once, so that it is not updated twice for each move.
  if (L->EndBox != L->BeginBox) FBoxLinks[L->EndBox].append(ALink);
}

// A box moved, scrolled or selected: it and the links at it follow.
void TCanvasScene::UpdateBox(int ABox) {
  if (TCanvasBoxItem* I = FBoxItems.value(ABox)) {
    I->Reshape();
    I->setPos(FModel->Box(ABox)->Position);
    I->update();
  }
  for (int L : FBoxLinks.value(ABox)) FLinkItems.value(L)->Update();
}

int TCanvasScene::LinkAt(const QPointF& APoint) const {
  // A square of 6 by 6 units around the point, so a thin line need not be hit exactly.
  const QRectF Near(APoint - QPointF(3, 3), QSizeF(6, 6));
  for (TCanvasLinkItem* I : FLinkItems)
    if (I->path().intersects(Near)) return I->Link();
  return 0;
}

// Boxes are tried before links because they are drawn above them. Any button selects, which lets a
// context menu act on what was pressed, but only the left one starts a drag.
void TCanvasScene::mousePressEvent(QGraphicsSceneMouseEvent* AEvent) {
  const TCanvasHit Hit = FModel->HitTest(AEvent->scenePos());
  if (Hit.Box) {
    FModel->SelectBox(Hit.Box, Hit.Line);
    if (AEvent->button() == Qt::LeftButton) {
      FDrag = Hit.Line < 0 ? TDrag::Move : TDrag::Link;
      // Keeps the grabbed spot under the pointer: a box at (20, 20) grabbed at (50, 30) gives (30,
      // 10), which each move subtracts again.
      FDragOffset = AEvent->scenePos() - FModel->Box(Hit.Box)->Position;
    }
  } else if (const int L = LinkAt(AEvent->scenePos()))
    FModel->SelectLink(L);
  else
    FModel->ClearSelection();
  AEvent->accept();
}

void TCanvasScene::mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent) {
  if (FDrag == TDrag::Move && FModel->SelectedBox()) {
    FModel->PlaceBox(FModel->SelectedBox(), AEvent->scenePos() - FDragOffset);
  } else if (FDrag == TDrag::Link && FModel->SelectedBox()) {
    const TCanvasBox* B = FModel->Box(FModel->SelectedBox());
    const QPointF From = FModel->LineRect(B->Id, B->SelectedLine).center();
    // Made on the first move, so a plain click on a line leaves no rubber line behind.
    if (!FRubber) FRubber = addLine(QLineF(From, AEvent->scenePos()), QPen(Qt::DashLine));
    FRubber->setLine(QLineF(From, AEvent->scenePos()));
    const TCanvasHit Hit = FModel->HitTest(AEvent->scenePos());
    const bool Offered = Hit.Box && FModel->CanLinkTo(Hit.Box, Hit.Line);
    for (QGraphicsView* V : views()) V->viewport()->setCursor(Offered ? Qt::DragLinkCursor : Qt::ForbiddenCursor);
  }
  AEvent->accept();
}

void TCanvasScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent) {
  if (FDrag == TDrag::Link) {
    delete FRubber;
    FRubber = nullptr;
    for (QGraphicsView* V : views()) V->viewport()->unsetCursor();
    const TCanvasHit Hit = FModel->HitTest(AEvent->scenePos());
    // Letting go on the box where the drag began is a click and draws nothing. DropLink asks for
    // acceptance once more, and a caption, line -1, is refused there.
    if (Hit.Box && Hit.Box != FModel->SelectedBox()) FModel->DropLink(Hit.Box, Hit.Line);
  }
  FDrag = TDrag::None;
  AEvent->accept();
}

void TCanvasScene::wheelEvent(QGraphicsSceneWheelEvent* AEvent) {
  const TCanvasHit Hit = FModel->HitTest(AEvent->scenePos());
  const TCanvasBox* B = FModel->Box(Hit.Box);
  // Only a box with more lines than it can show takes the wheel; elsewhere the event goes to the
  // base class. One event moves one line whatever its delta, and ScrollBox stops at both ends.
  if (B && B->Lines.size() > TCanvasModel::MaxVisibleLines) {
    FModel->ScrollBox(B->Id, B->TopLine + (AEvent->delta() < 0 ? 1 : -1));
    AEvent->accept();
    return;
  }
  QGraphicsScene::wheelEvent(AEvent);
}

void TCanvasScene::keyPressEvent(QKeyEvent* AEvent) {
  if (AEvent->key() == Qt::Key_Delete) {
    FModel->DeleteSelected();
    AEvent->accept();
    return;
  }
  QGraphicsScene::keyPressEvent(AEvent);
}

void TCanvasScene::contextMenuEvent(QGraphicsSceneContextMenuEvent* AEvent) {
  // After a mouse press the selection is already set, so a listener can go by the model's
  // selection and needs only the place for the menu.
  emit ContextMenuRequested(AEvent->screenPos());
  AEvent->accept();
}

namespace {
// The canvas's own format wins over plain text; with neither, the empty text still goes to the
// accept callback.
QString DroppedText(const QMimeData* AData) {
  if (AData->hasFormat(TCanvasScene::MimeType())) return QString::fromUtf8(AData->data(TCanvasScene::MimeType()));
  return AData->hasText() ? AData->text() : QString();
}
}  // namespace

void TCanvasScene::dragEnterEvent(QGraphicsSceneDragDropEvent* AEvent) {
  AEvent->setAccepted(FModel->CanDrop(DroppedText(AEvent->mimeData())));
}

// Answered here because the base class would look for an item that accepts drops, and the items do
// not.
void TCanvasScene::dragMoveEvent(QGraphicsSceneDragDropEvent* AEvent) {
  AEvent->setAccepted(FModel->CanDrop(DroppedText(AEvent->mimeData())));
}

void TCanvasScene::dropEvent(QGraphicsSceneDragDropEvent* AEvent) {
  // Drop asks the accept callback again, and the position it passes on is in diagram units
  // whatever the zoom.
  AEvent->setAccepted(FModel->Drop(DroppedText(AEvent->mimeData()), AEvent->scenePos()));
}

TCanvasView::TCanvasView(TCanvasScene* AScene, QWidget* AParent) : QGraphicsView(AScene, AParent) {
  setAcceptDrops(true);
  setRenderHint(QPainter::Antialiasing);
  // A diagram smaller than the view then sits in the top left corner and not in the middle.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  connect(AScene->Model(), &TCanvasModel::ScaleChanged, this, &TCanvasView::ApplyScale);
}

void TCanvasView::showEvent(QShowEvent* AEvent) {
  if (const QScreen* S = screen()) static_cast<TCanvasScene*>(scene())->Model()->SetDpi(S->logicalDotsPerInch());
  // Needed besides the signal: SetDpi stays silent when its factor does not change, as at 96 DPI,
  // yet a zoom may have been set before this view was connected.
  ApplyScale();
  QGraphicsView::showEvent(AEvent);
}

void TCanvasView::ApplyScale() {
  const double S = static_cast<TCanvasScene*>(scene())->Model()->Scale();
  // Replaces the transform and does not multiply it, so repeated calls do not add up. Zoom 2 at
  // 144 DPI gives 3.
  setTransform(QTransform::fromScale(S, S));
}
