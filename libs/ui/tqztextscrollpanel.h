#pragma once
// A panel that shows formatted (simple HTML) text with a vertical scroll bar; the message box
// shows messages given as HTML in it. It takes no child controls of its own.
#include <QPoint>
#include <QTextDocument>
#include <QWidget>

class QScrollBar;

class TqzTextScrollPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TqzTextScrollPanel(QWidget* AOwner);

  // The text as HTML (IsHtml) or plain text; laid out again at once.
  void SetText(const QString& AText, bool AIsHtml = true);
  QString Text() const { return FText; }
  void SetWordWrap(bool AValue);
  bool WordWrap() const { return FWordWrap; }
  void SetBevelWidth(int AWidth);
  int BevelWidth() const { return FBevelWidth; }
  // Pixels per Up/Down (vertical) and per Left/Right (horizontal); default 2 each.
  QPoint ScrollStep = QPoint(2, 2);

  QScrollBar* VertScrollBar() const { return FVert; }
  QScrollBar* HorzScrollBar() const { return FHorz; }
  QPoint ScrollPosition() const;
  // The laid-out text's size, and the bars' ranges that follow from it.
  QSize TextSize() const;
  int VertRange() const;
  int HorzRange() const;

 protected:
  void resizeEvent(QResizeEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  void keyReleaseEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;

 private:
  void Relayout();
  QRect TextArea() const;
  QTextDocument FDocument;
  QString FText;
  bool FWordWrap = true;
  int FBevelWidth = 1;
  QScrollBar* FVert;
  QScrollBar* FHorz;
};
