// The canvas model without widgets: boxes, lines, links, selection, the accept callbacks of
// dropping and line-to-line dragging, and the geometry the scene draws by.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "libs/canvas/tcanvasmodel.h"

namespace {

// Exercises the canvas model directly, with no scene or view. Every test starts with a fresh model
// holding an "orders" and a "customers" box, adds boxes and links through it, and reads the result
// back by id or through Qt signals. Ids are non-zero, so 0 means "none" for a box or link, while
// -1 means "no line". M has to be declared before the two ids, because their initialisers run in
// declaration order and call it.
class CanvasModel : public ::testing::Test {
 protected:
  TCanvasModel M;
  int Orders = M.AddBox("orders", 0, {"order_id", "Customer_ID", "date"});
  int Customers = M.AddBox("customers", 0, {"customer_id", "name"});
};

TEST_F(CanvasModel, FindsBoxesByCaptionAndTypeAndLinesIgnoringCase) {
  // The caption may repeat as long as the type differs; caption and type together identify a box.
  const int Copy = M.AddBox("orders", 1, {"order_id"});
  EXPECT_EQ(M.FindBox("orders", 0), Orders);
  EXPECT_EQ(M.FindBox("orders", 1), Copy);
  EXPECT_EQ(M.FindBox("Orders", 0), 0) << "captions are exact";
  EXPECT_EQ(M.FindBox("customers", 1), 0);
  EXPECT_EQ(M.LineOf(Orders, "customer_id"), 1);
  EXPECT_EQ(M.LineOf(Orders, "DATE"), 2);
  EXPECT_EQ(M.LineOf(Orders, "name"), -1);
  // Placed side by side, never on one another.
  for (int A : M.BoxIds())
    for (int B : M.BoxIds())
      if (A != B) {
        EXPECT_FALSE(M.BoxRect(A).intersects(M.BoxRect(B))) << A << " " << B;
      }
}

TEST_F(CanvasModel, LinksKeepTheirOrderAndDataAndGoWithTheirBoxes) {
  const int Products = M.AddBox("products", 0, {"product_id"});
  const int L1 = M.AddLink(Customers, 0, Orders, 1, TLinkEnd::One, TLinkEnd::Many, 7);
  // No end kinds are passed here, so this link shows the defaults checked below.
  const int L2 = M.AddLink(Products, 0, Orders, 0);
  const int L3 = M.AddLink(Customers, 1, Orders, 2);
  EXPECT_EQ(M.AddLink(Customers, 5, Orders, 0), 0) << "no such line";
  EXPECT_EQ(M.LinkIds(), (std::vector<int>{L1, L2, L3}));
  EXPECT_EQ(M.LinksFrom(Customers, Orders), (std::vector<int>{L1, L3}));
  // Direction counts: both links begin at Customers, so asking from Orders finds none.
  EXPECT_TRUE(M.LinksFrom(Orders, Customers).empty());
  EXPECT_EQ(M.Link(L1)->Data.toInt(), 7);
  EXPECT_EQ(M.Link(L2)->EndEnd, TLinkEnd::Many);
  EXPECT_EQ(M.FindLink(Customers, 1, Orders, 2), L3);

  // L3 is selected so that removing its box must also clear the selection, not leave it at a
  // deleted link.
  M.SelectLink(L3);
  QSignalSpy Removed(&M, &TCanvasModel::LinkRemoved);
  ASSERT_TRUE(M.RemoveBox(Customers));
  ASSERT_EQ(Removed.size(), 2);
  EXPECT_EQ(Removed[0][0].toInt(), L3) << "from the last link to the first";
  EXPECT_EQ(Removed[1][0].toInt(), L1);
  EXPECT_EQ(M.LinkIds(), (std::vector<int>{L2}));
  EXPECT_EQ(M.SelectedLink(), 0);
  EXPECT_EQ(M.Box(Customers), nullptr);
}

TEST_F(CanvasModel, ALinkFollowsItsBoxesOnTheFacingSides) {
  M.PlaceBox(Customers, {0, 0});
  M.PlaceBox(Orders, {400, 100});
  const int L = M.AddLink(Customers, 1, Orders, 2);
  auto [From, To] = M.LinkEnds(L);
  EXPECT_EQ(From, QPointF(TCanvasModel::BoxWidth, TCanvasModel::HeaderHeight + 1.5 * TCanvasModel::LineHeight));
  EXPECT_EQ(To, QPointF(400, 100 + TCanvasModel::HeaderHeight + 2.5 * TCanvasModel::LineHeight));
  M.PlaceBox(Orders, {-400, 0});
  // The names from the structured binding cannot be declared again, so std::tie assigns the new
  // ends to them.
  std::tie(From, To) = M.LinkEnds(L);
  // Orders is now on the left, so both ends change sides: the left edge of Customers and the right
  // edge of Orders.
  EXPECT_EQ(From.x(), 0);
  EXPECT_EQ(To.x(), -400 + TCanvasModel::BoxWidth);
}

TEST_F(CanvasModel, ScrollsTheLinesOfALongBox) {
  QStringList Lines;
  for (int I = 0; I < 30; ++I) Lines << QString("f%1").arg(I);
  const int Long = M.AddBox("long", 0, Lines);
  M.PlaceBox(Long, {0, 0});
  EXPECT_EQ(M.BoxRect(Long).height(), TCanvasModel::HeaderHeight + TCanvasModel::MaxVisibleLines * TCanvasModel::LineHeight);
  M.ScrollBox(Long, 100);
  EXPECT_EQ(M.Box(Long)->TopLine, 30 - TCanvasModel::MaxVisibleLines) << "no further than the last line";
  EXPECT_TRUE(M.LineRect(Long, 0).isEmpty());
  const TCanvasHit Hit = M.HitTest({10, TCanvasModel::HeaderHeight + TCanvasModel::LineHeight / 2});
  EXPECT_EQ(Hit.Box, Long);
  EXPECT_EQ(Hit.Line, 30 - TCanvasModel::MaxVisibleLines);
  EXPECT_EQ(M.HitTest({10, 5}).Line, -1) << "the caption";
  // A link at a line out of view meets the box at its caption.
  M.PlaceBox(Orders, {400, 0});
  const int L = M.AddLink(Long, 0, Orders, 0);
  EXPECT_EQ(M.LinkEnds(L).first.y(), TCanvasModel::HeaderHeight / 2);
}

TEST_F(CanvasModel, OneSelectionThatDelAndClearRemove) {
  const int L = M.AddLink(Customers, 0, Orders, 1);
  QSignalSpy Selection(&M, &TCanvasModel::SelectionChanged);
  M.SelectBox(Orders, 1);
  EXPECT_EQ(M.SelectedBox(), Orders);
  EXPECT_EQ(M.Box(Orders)->SelectedLine, 1);
  M.SelectLink(L);
  EXPECT_EQ(M.SelectedBox(), 0);
  EXPECT_EQ(M.SelectedLink(), L);
  // Moving the selection from a box to a link is one signal, though it clears one and sets the
  // other: two calls, two signals.
  EXPECT_EQ(Selection.size(), 2);
  ASSERT_TRUE(M.DeleteSelected());
  EXPECT_EQ(M.LinkCount(), 0);
  EXPECT_EQ(M.BoxCount(), 2) << "a link's boxes stay";
  EXPECT_FALSE(M.DeleteSelected()) << "nothing selected";
  M.SelectBox(Customers);
  ASSERT_TRUE(M.DeleteSelected());
  EXPECT_EQ(M.BoxIds(), (std::vector<int>{Orders}));
  QSignalSpy Changed(&M, &TCanvasModel::Changed);
  M.Clear();
  EXPECT_EQ(M.BoxCount(), 0);
  EXPECT_FALSE(Changed.isEmpty());
}

TEST_F(CanvasModel, DropsAndDrawsLinksOnlyWhereTheCallbacksAccept) {
  // With no AcceptDrop set, a drop is refused.
  EXPECT_FALSE(M.Drop("products", {}));
  M.AcceptDrop = [](const QString& T) { return T != "orders"; };
  QString Dropped;
  M.OnDrop = [&](const QString& T, const QPointF&) { Dropped = T; };
  EXPECT_FALSE(M.Drop("orders", {}));
  EXPECT_TRUE(M.Drop("products", {10, 10}));
  EXPECT_EQ(Dropped, "products");

  // Dragging needs a selected line, then the callback's yes.
  M.SelectBox(Customers);
  M.AcceptLink = [&](int B, int BL, int E, int EL) { return B == Customers && BL == 0 && E == Orders && EL == 1; };
  EXPECT_FALSE(M.CanLinkTo(Orders, 1)) << "no line of the box selected";
  M.SelectBox(Customers, 0);
  EXPECT_FALSE(M.CanLinkTo(Orders, 2));
  // DropLink asks the callback itself, so a caller that skips CanLinkTo still gets 0 and no link.
  EXPECT_EQ(M.DropLink(Orders, 2), 0);
  QSignalSpy Drawn(&M, &TCanvasModel::LinkDrawn);
  const int L = M.DropLink(Orders, 1);
  ASSERT_NE(L, 0);
  EXPECT_EQ(Drawn.size(), 1);
  EXPECT_EQ(M.Link(L)->BeginBox, Customers);
  EXPECT_EQ(M.Link(L)->BeginEnd, TLinkEnd::One);
  EXPECT_EQ(M.Link(L)->EndEnd, TLinkEnd::Many);
}

TEST_F(CanvasModel, ScalesByZoomAndTheScreensDpi) {
  M.SetDpi(144);
  M.SetZoom(2);
  // 144 dpi is 1.5 times the usual 96, and with zoom 2 the scale is 1.5 * 2 = 3.
  EXPECT_DOUBLE_EQ(M.Scale(), 3);
  // Zoom is held between 0.25 and 4, so 10 becomes 4 and 0.01 becomes 0.25.
  M.SetZoom(10);
  EXPECT_DOUBLE_EQ(M.Zoom(), 4);
  M.SetZoom(0.01);
  EXPECT_DOUBLE_EQ(M.Zoom(), 0.25);
  M.SetDpi(0);
  // A dpi of 0 counts as 96: the scale is 0.25 * 1, where the earlier 144 would have given 0.375.
  EXPECT_DOUBLE_EQ(M.Scale(), 0.25);
}

}  // namespace
