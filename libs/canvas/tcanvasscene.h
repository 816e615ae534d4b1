#pragma once
// The view of a canvas model: a graphics scene with one item per box and per link, kept in step
// with the model's signals, and the mouse and keys the model's operations answer to (select,
// move, scroll a box's lines, drag a line to another box's line, drop from a tree, Del, the
// context menu). TCanvasView shows it at the model's zoom and DPI scale.
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>

#include "libs/canvas/tcanvasmodel.h"

class QGraphicsLineItem;
class TCanvasBoxItem;
class TCanvasLinkItem;

class TCanvasScene : public QGraphicsScene {
  Q_OBJECT
 public:
  explicit TCanvasScene(TCanvasModel* AModel, QObject* AParent = nullptr);
  TCanvasModel* Model() const { return FModel; }
  // The mime type a tree's drag carries the dropped item's text in (plain text is taken too).
  static QString MimeType();

 signals:
  void ContextMenuRequested(const QPoint& AScreenPos);

 protected:
  void mousePressEvent(QGraphicsSceneMouseEvent* AEvent) override;
  void mouseMoveEvent(QGraphicsSceneMouseEvent* AEvent) override;
  void mouseReleaseEvent(QGraphicsSceneMouseEvent* AEvent) override;
  void wheelEvent(QGraphicsSceneWheelEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void contextMenuEvent(QGraphicsSceneContextMenuEvent* AEvent) override;
  void dragEnterEvent(QGraphicsSceneDragDropEvent* AEvent) override;
  void dragMoveEvent(QGraphicsSceneDragDropEvent* AEvent) override;
  void dropEvent(QGraphicsSceneDragDropEvent* AEvent) override;

 private:
  void AddBoxItem(int ABox);
  void AddLinkItem(int ALink);
  void UpdateBox(int ABox);
  int LinkAt(const QPointF& APoint) const;

  TCanvasModel* FModel;
  QHash<int, TCanvasBoxItem*> FBoxItems;
  QHash<int, TCanvasLinkItem*> FLinkItems;
  QHash<int, QList<int>> FBoxLinks;  // the links at each box
  enum class TDrag { None, Move, Link } FDrag = TDrag::None;
  QPointF FDragOffset;
  QGraphicsLineItem* FRubber = nullptr;
};

class TCanvasView : public QGraphicsView {
  Q_OBJECT
 public:
  explicit TCanvasView(TCanvasScene* AScene, QWidget* AParent = nullptr);

 protected:
  void showEvent(QShowEvent* AEvent) override;

 private:
  void ApplyScale();
};
