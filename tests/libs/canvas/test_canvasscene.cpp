// The scene over a canvas model, on the offscreen platform: its items follow the model, and
// the mouse and Del act on the model as the dialogs rely on.
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "libs/canvas/tcanvasscene.h"

namespace {

TEST(CanvasScene, ItemsFollowTheModelAndTheMouseDrawsALink) {
  TCanvasModel M;
  const int A = M.AddBox("a", 0, {"x", "y"});
  TCanvasScene S(&M);
  TCanvasView V(&S);
  V.resize(800, 600);
  V.show();
  const int B = M.AddBox("b", 0, {"z"});
  EXPECT_EQ(S.items().size(), 2);
  M.AcceptLink = [](int, int, int, int) { return true; };

  // Press on a's line "y", drag to b's line "z" and let go.
  const auto Mouse = [&](QEvent::Type T, const QPointF& P) {
    QGraphicsSceneMouseEvent E(T);
    E.setScenePos(P);
    E.setButton(Qt::LeftButton);
    E.setButtons(T == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    QCoreApplication::sendEvent(&S, &E);
  };
  const QPointF From = M.LineRect(A, 1).center(), To = M.LineRect(B, 0).center();
  Mouse(QEvent::GraphicsSceneMousePress, From);
  EXPECT_EQ(M.SelectedBox(), A);
  Mouse(QEvent::GraphicsSceneMouseMove, To);
  Mouse(QEvent::GraphicsSceneMouseRelease, To);
  ASSERT_EQ(M.LinkCount(), 1);
  const TCanvasLink* L = M.Link(M.LinkIds()[0]);
  EXPECT_EQ(L->BeginLine, 1);
  EXPECT_EQ(L->EndBox, B);
  EXPECT_EQ(S.items().size(), 3);

  // Dragging a box by its caption moves it; Del removes the selected box with its link.
  const QPointF Caption = M.BoxRect(B).topLeft() + QPointF(10, 5);
  Mouse(QEvent::GraphicsSceneMousePress, Caption);
  Mouse(QEvent::GraphicsSceneMouseMove, Caption + QPointF(50, 70));
  Mouse(QEvent::GraphicsSceneMouseRelease, Caption + QPointF(50, 70));
  EXPECT_EQ(M.BoxRect(B).topLeft(), Caption - QPointF(10, 5) + QPointF(50, 70));
  QKeyEvent Del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QCoreApplication::sendEvent(&S, &Del);
  EXPECT_EQ(M.BoxCount(), 1);
  EXPECT_EQ(M.LinkCount(), 0);
  EXPECT_EQ(S.items().size(), 1);
}

}  // namespace
