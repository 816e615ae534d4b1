#pragma once
// The diagram both the relationship dialog and the custom view editor draw on: boxes (a caption,
// an item type, a picture and field lines that scroll), links from a line of one box to a line
// of another with a "one" or "many" end on each side, one selection, and the geometry a view
// draws and hit-tests by. Widget-free, so that tests drive it as the scene's mouse does.
#include <QIcon>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <unordered_map>
#include <vector>

enum class TLinkEnd { One, Many };

struct TCanvasBox {
  int Id = 0;
  QString Caption;
  int ItemType = 0;
  QIcon Picture;
  QStringList Lines;
  QPointF Position;
  int TopLine = 0;  // the first line shown: a box shows at most MaxVisibleLines
  int SelectedLine = -1;
  QVariant Data;
};

struct TCanvasLink {
  int Id = 0;
  int BeginBox = 0;
  int BeginLine = 0;
  int EndBox = 0;
  int EndLine = 0;
  TLinkEnd BeginEnd = TLinkEnd::One;
  TLinkEnd EndEnd = TLinkEnd::Many;
  QVariant Data;
};

// A point of the diagram over a box: the box (0 for none) and its line (-1 for the caption).
struct TCanvasHit {
  int Box = 0;
  int Line = -1;
};

class TCanvasModel : public QObject {
  Q_OBJECT
 public:
  // Geometry in unscaled diagram units; the view multiplies by Scale().
  static constexpr double BoxWidth = 180, HeaderHeight = 24, LineHeight = 18, Gap = 40;
  static constexpr int MaxVisibleLines = 12;

  explicit TCanvasModel(QObject* AParent = nullptr);

  // Boxes, in the order they were added. A box without a position is placed automatically in
  // the first free cell of a grid, row by row.
  int AddBox(const QString& ACaption, int AItemType, const QStringList& ALines, const QIcon& APicture = {},
             const QVariant& AData = {});
  void PlaceBox(int ABox, const QPointF& APosition);
  // The first box of that caption (exact) and item type, or 0.
  int FindBox(const QString& ACaption, int AItemType) const;
  const TCanvasBox* Box(int AId) const;
  std::vector<int> BoxIds() const;
  int BoxCount() const { return int(FBoxes.size()); }
  // A line of a box by name, ignoring case; -1 when it has none.
  int LineOf(int ABox, const QString& AName) const;
  // Removes the box and, first, every link that begins or ends at it (from the last to the first).
  bool RemoveBox(int ABox);
  void ScrollBox(int ABox, int ATopLine);
  // A new caption and data for a box (a source renamed by its alias, ...).
  void SetBoxCaption(int ABox, const QString& ACaption, const QVariant& AData);

  // Links, in insertion order.
  int AddLink(int ABeginBox, int ABeginLine, int AEndBox, int AEndLine, TLinkEnd ABeginEnd = TLinkEnd::One,
              TLinkEnd AEndEnd = TLinkEnd::Many, const QVariant& AData = {});
  const TCanvasLink* Link(int AId) const;
  std::vector<int> LinkIds() const;
  int LinkCount() const { return int(FLinks.size()); }
  // The links from one box to another, in insertion order.
  std::vector<int> LinksFrom(int ABeginBox, int AEndBox) const;
  int FindLink(int ABeginBox, int ABeginLine, int AEndBox, int AEndLine) const;
  bool RemoveLink(int ALink);
  void SetLinkData(int ALink, const QVariant& AData);

  // Everything gone.
  void Clear();

  // One selection: a box (with a line of it) or a link, never both.
  void SelectBox(int ABox, int ALine = -1);
  void SelectLink(int ALink);
  void ClearSelection();
  int SelectedBox() const { return FSelectedBox; }
  int SelectedLink() const { return FSelectedLink; }
  // Removes what is selected (the key Del, the menu's Delete); false when nothing is.
  bool DeleteSelected();

  // Dropping an item from a tree on the diagram: offered and done only when the accept callback
  // agrees (no callback: refused).
  std::function<bool(const QString& AText)> AcceptDrop;
  std::function<void(const QString& AText, const QPointF& APosition)> OnDrop;
  bool CanDrop(const QString& AText) const { return AcceptDrop && AcceptDrop(AText); }
  bool Drop(const QString& AText, const QPointF& APosition);

  // Dragging from the selected box's selected line to a line of another box: offered when the
  // accept callback agrees (it sees begin and end); dropping adds a link "one" to "many".
  std::function<bool(int ABeginBox, int ABeginLine, int AEndBox, int AEndLine)> AcceptLink;
  bool CanLinkTo(int AEndBox, int AEndLine) const;
  int DropLink(int AEndBox, int AEndLine);

  // Zoom (1 = 100 %, kept between 0.25 and 4) and the factor of the screen's DPI (96 = 1).
  void SetZoom(double AZoom);
  double Zoom() const { return FZoom; }
  void SetDpi(double ADpi);
  double Scale() const { return FZoom * FDpiScale; }

  // Geometry, unscaled.
  QRectF BoxRect(int ABox) const;
  // The rectangle of a line, empty when the line is scrolled out of view.
  QRectF LineRect(int ABox, int ALine) const;
  TCanvasHit HitTest(const QPointF& APoint) const;
  // Where a link leaves its begin box and enters its end box: on the facing sides, at the height
  // of its lines (at the caption when a line is scrolled out of view).
  QPair<QPointF, QPointF> LinkEnds(int ALink) const;
  QRectF Bounds() const;

 signals:
  void BoxAdded(int ABox);
  void BoxRemoved(int ABox);
  void BoxChanged(int ABox);
  void LinkAdded(int ALink);
  void LinkRemoved(int ALink);
  void LinkDrawn(int ALink);
  void SelectionChanged();
  void Changed();
  void ScaleChanged();

 private:
  TCanvasBox* MutableBox(int AId);
  void Reindex();
  QPointF FreeCell() const;
  QPointF LinePoint(int ABox, int ALine, bool ARight) const;

  std::vector<TCanvasBox> FBoxes;
  std::vector<TCanvasLink> FLinks;
  // Positions by id: a diagram of hundreds of boxes and links is looked up constantly.
  std::unordered_map<int, size_t> FBoxAt, FLinkAt;
  int FNextId = 1;
  int FSelectedBox = 0, FSelectedLink = 0;
  double FZoom = 1, FDpiScale = 1;
};
