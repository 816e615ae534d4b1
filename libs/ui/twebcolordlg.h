#pragma once
// The web colour picker: a borderless pop-up palette opened beside a grid row that answers
// a colour as "#RRGGBB". Three palettes (browser-safe, named, greys), a hover preview with
// the colour's name, a text box for typing a colour, and an eyedropper for any pixel of the
// screen.
#include <QDialog>
#include <QObject>
#include <QTimer>

#include "libs/platform/text/colorroutines.h"

class QFrame;
class QLabel;
class QLineEdit;
class QTabBar;

enum PaletteType { pSafe, pNamed, pGray };

// "#" and the red, green and blue bytes as two upper-case hex digits each.
QString RgbToHtmlColor(TColor AColor);
// Characters 6-7, 4-5 and 2-3 after "$00", read as a colour number; raises on text that does
// not read.
TColor HtmlColorToRgb(const QString& AText);
// The height of the desktop's panel at the bottom of the screen; 0 without one.
int GetTaskBarHeight();

// A named colour of the picker's list.
struct TNamedColor {
  const char* Name;
  TColor Color;
};
const QList<TNamedColor>& NamedColors();
// The name of the first named colour of that value; empty when none.
QString ColorName(TColor AColor);

class TWebColorForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int WebColorFormWidth = 207;
  static constexpr int SwatchCount = 270;
  explicit TWebColorForm(QWidget* AParent = nullptr);
  ~TWebColorForm() override;

  int ScreenLeft = 0, ScreenTop = 0, OffsetY = 0;
  QString RegPath;
  TColor CurrentColor = 0;

  // Fills the colours of a palette (270, the unused ones black) and its visible rows.
  static QList<TColor> CreateColor(PaletteType APalette, int* ARows = nullptr);
  void SelectPalette(PaletteType APalette);
  PaletteType Palette() const { return FPalette; }
  QList<TColor> Colors() const { return FColors; }
  int Rows() const { return FRows; }
  // The mouse over a swatch, and released over it.
  void HoverSwatch(int AIndex);
  void PickSwatch(int AIndex);
  // A typed text: the sample takes it, or the error box says it is no colour.
  void EditChange();
  // One eyedropper tick with the pointer at that screen position.
  void EyedropperTick(const QPoint& APos);
  QString Text() const;
  QString NameText() const;
  QColor SampleColor() const;

  QLineEdit* Edit1;
  QFrame* Shape1;
  QLabel* Label1;
  QTabBar* TabControl;
  QWidget* Panel1;
  QTimer Timer1;

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void done(int AResult) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;

 private:
  void ShowColor(TColor AColor);
  void Place();
  QList<TColor> FColors;
  PaletteType FPalette = pSafe;
  int FRows = 0;
  bool FCaptured = false;
};

class TPropertyGrid;
class TPropertyRow;

// A colour grid's custom colour: the picker opens under the row and a colour chosen there
// is posted to it.
void PickRowColor(TPropertyGrid& AGrid, TPropertyRow* ARow);

class TWebColordlg : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  int ScreenLeft = 0, ScreenTop = 0, OffsetY = 0;
  QString RegPath;
  // Shows the picker starting at the colour (black when empty; an unreadable text raises);
  // answers the chosen text on OK, the start text otherwise.
  QString Execute(const QString& AHTMLColor);
};
