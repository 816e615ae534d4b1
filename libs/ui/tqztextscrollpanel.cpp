/*
 * Lays out a text document inside a bevel and paints the part the scroll bars select. Changes of
 * text, wrapping, bevel or size all go through Relayout, which sets the document's width and then
 * derives the bars' geometry and ranges from it. The bars' values are the only record of the
 * scroll position: keys change a value, the value's signal asks for a repaint, and paintEvent
 * shifts the document by it.
 */
#include "libs/ui/tqztextscrollpanel.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
constexpr int kVertBarWidth = 18;
constexpr int kHorzBarHeight = 0;  // the horizontal bar is never shown
}  // namespace

TqzTextScrollPanel::TqzTextScrollPanel(QWidget* AOwner) : QWidget(AOwner) {
  setObjectName("qzTextScrollPanel");
  setFocusPolicy(Qt::ClickFocus);
  FVert = new QScrollBar(Qt::Vertical, this);
  // The bars take no focus, so a click on one does not take the keys away from the panel.
  FVert->setFocusPolicy(Qt::NoFocus);
  FHorz = new QScrollBar(Qt::Horizontal, this);
  FHorz->setFocusPolicy(Qt::NoFocus);
  FHorz->setFixedHeight(kHorzBarHeight);
  FHorz->hide();
  FVert->setSingleStep(ScrollStep.y());
  connect(FVert, &QScrollBar::valueChanged, this, [this] { update(TextArea()); });
  connect(FHorz, &QScrollBar::valueChanged, this, [this] { update(TextArea()); });
}

void TqzTextScrollPanel::SetText(const QString& AText, bool AIsHtml) {
  FText = AText;
  if (AIsHtml)
    FDocument.setHtml(AText);
  else
    FDocument.setPlainText(AText);
  Relayout();
}

void TqzTextScrollPanel::SetWordWrap(bool AValue) {
  FWordWrap = AValue;
  Relayout();
}

void TqzTextScrollPanel::SetBevelWidth(int AWidth) {
  FBevelWidth = std::max(0, AWidth);
  Relayout();
}

QRect TqzTextScrollPanel::TextArea() const {
  return rect().adjusted(FBevelWidth, FBevelWidth, -FBevelWidth - kVertBarWidth, -FBevelWidth - kHorzBarHeight);
}

QSize TqzTextScrollPanel::TextSize() const {
  return QSize(int(std::ceil(FDocument.idealWidth())), int(std::ceil(FDocument.size().height())));
}

// How far the text exceeds the visible height. Text 500 high in a panel of 200 with a bevel of 1
// gives 500 + 2 - 200 = 302, at which the last line ends at the lower bevel.
int TqzTextScrollPanel::VertRange() const {
  return std::max(0, TextSize().height() + kHorzBarHeight + 2 * FBevelWidth - height());
}

int TqzTextScrollPanel::HorzRange() const { return std::max(0, TextSize().width() + kVertBarWidth - width()); }

QPoint TqzTextScrollPanel::ScrollPosition() const { return QPoint(FHorz->value(), FVert->value()); }

void TqzTextScrollPanel::Relayout() {
  // The width comes first, as the text's height and the ranges below depend on it. -1 means no
  // wrapping, so the width is kept at 1 or more: a very narrow panel would otherwise pass a
  // negative width and turn wrapping off.
  FDocument.setTextWidth(FWordWrap ? std::max(1, TextArea().width()) : -1);
  FVert->setGeometry(width() - FBevelWidth - kVertBarWidth, FBevelWidth, kVertBarWidth,
                     height() - kHorzBarHeight - 2 * FBevelWidth);
  FHorz->setGeometry(FBevelWidth, height() - FBevelWidth - kHorzBarHeight, width() - 2 * FBevelWidth, kHorzBarHeight);
  // A smaller range also pulls the current value back into it, so shorter text cannot stay
  // scrolled past its end.
  FVert->setRange(0, VertRange());
  FVert->setPageStep(height());
  FHorz->setRange(0, HorzRange());
  update();
}

void TqzTextScrollPanel::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  Relayout();
}

void TqzTextScrollPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = TextArea();
  painter.setClipRect(area);
  // Scrolled by 30 with a bevel of 1, the document's top is drawn at y = -29; the clip keeps the
  // lines above off the bevel.
  painter.translate(area.topLeft() - ScrollPosition());
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = palette();
  FDocument.documentLayout()->draw(&painter, context);
}

void TqzTextScrollPanel::keyReleaseEvent(QKeyEvent* AEvent) {
  // QScrollBar keeps every position within 0 and its range.
  switch (AEvent->key()) {
    case Qt::Key_Up:
      FVert->setValue(FVert->value() - ScrollStep.y());
      break;
    case Qt::Key_Down:
      FVert->setValue(FVert->value() + ScrollStep.y());
      break;
    case Qt::Key_PageUp:
      FVert->setValue(FVert->value() - height());
      break;
    case Qt::Key_PageDown:
      FVert->setValue(FVert->value() + height());
      break;
    default:
      QWidget::keyReleaseEvent(AEvent);
  }
}

void TqzTextScrollPanel::mousePressEvent(QMouseEvent* AEvent) {
  setFocus();
  QWidget::mousePressEvent(AEvent);
}
