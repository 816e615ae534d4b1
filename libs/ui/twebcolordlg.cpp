/*
 * Lets the user pick a colour in a small pop-up: from a palette of swatches, by typing #RRGGBB, or
 * by taking a pixel from the screen. Colours travel as TColor, with red in the low byte, and
 * become HTML text in the edit box. Hovering a swatch and the eyedropper timer both set
 * CurrentColor and show it through ShowColor. A pick, a click outside, Enter or Escape ends in
 * done, which stops the timer, frees the mouse and stores the palette. Execute runs the form and
 * returns the edit's text, or the text it was given if the form was cancelled.
 */
#include "libs/ui/twebcolordlg.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTabBar>

#include "libs/platform/registry/tregistry.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertygrid.h"
#include <QTreeWidget>

namespace {

constexpr int kGrid = 11;       // swatch pitch
constexpr int kSwatch = 10;     // swatch size
constexpr int kPerRow = 18;
constexpr int kSampleHeight = 21;

QColor ToQColor(TColor AColor) { return QColor(AColor & 0xFF, (AColor >> 8) & 0xFF, (AColor >> 16) & 0xFF); }
TColor FromQColor(const QColor& AColor) {
  return TColor(AColor.red()) | (TColor(AColor.green()) << 8) | (TColor(AColor.blue()) << 16);
}

// The swatches, 18 to a row on an 11-pixel grid from (1, 1); the pointer over one shows it.
class TSwatchPanel : public QWidget {
 public:
  explicit TSwatchPanel(TWebColorForm* AForm) : QWidget(AForm), FForm(AForm) {
    setObjectName("Panel1");
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
  }
  // Gives the swatch under a point, or -1 on the border, in a gap or past the last swatch. For
  // (25, 13) the column is 24 / 11 = 2 and the row 12 / 11 = 1; the remainders 2 and 1 lie inside
  // the swatch, so the index is 1 * 18 + 2 = 20.
  int IndexAt(const QPoint& APos) const {
    if (APos.x() < 1 || APos.y() < 1) return -1;
    const int column = (APos.x() - 1) / kGrid, row = (APos.y() - 1) / kGrid;
    if (column >= kPerRow || (APos.x() - 1) % kGrid >= kSwatch || (APos.y() - 1) % kGrid >= kSwatch) return -1;
    const int index = row * kPerRow + column;
    return index < TWebColorForm::SwatchCount ? index : -1;
  }
  int Hovered = -1;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QList<TColor> colors = FForm->Colors();
    for (int i = 0; i < colors.size(); ++i) {
      const QRect r(1 + (i % kPerRow) * kGrid, 1 + (i / kPerRow) * kGrid, kSwatch, kSwatch);
      p.fillRect(r, ToQColor(colors[i]));
      if (i == Hovered) {
        p.setPen(Qt::white);
        p.drawRect(r.adjusted(0, 0, -1, -1));
      }
    }
  }
  void mouseMoveEvent(QMouseEvent* AEvent) override {
    const int index = IndexAt(AEvent->position().toPoint());
    if (index != Hovered) {
      Hovered = index;
      update();
    }
    if (index >= 0) RunHandler([&] { FForm->HoverSwatch(index); });
  }
  void leaveEvent(QEvent*) override {
    Hovered = -1;
    update();
  }
  void mouseReleaseEvent(QMouseEvent* AEvent) override {
    const int index = IndexAt(AEvent->position().toPoint());
    if (index >= 0) RunHandler([&] { FForm->PickSwatch(index); });
  }

 private:
  TWebColorForm* FForm;
};

}  // namespace

// 0x000080FF becomes #FF8000: the low byte comes first, and each byte is padded to two digits.
QString RgbToHtmlColor(TColor AColor) {
  return QStringLiteral("#%1%2%3")
      .arg(AColor & 0xFF, 2, 16, QChar('0'))
      .arg((AColor >> 8) & 0xFF, 2, 16, QChar('0'))
      .arg((AColor >> 16) & 0xFF, 2, 16, QChar('0'))
      .toUpper();
}

// Takes the digit pairs in reverse to get the TColor order: #FF8000 gives 0080FF. The first
// character is skipped without a look, and anything past the seventh is ignored. Text that yields
// no hex number, the empty one included, throws ECorvaneError.
TColor HtmlColorToRgb(const QString& AText) {
  const QString digits = AText.mid(5, 2) + AText.mid(3, 2) + AText.mid(1, 2);
  bool ok = false;
  const uint value = digits.toUInt(&ok, 16);
  if (!ok || digits.contains('+') || digits.contains('-') || digits.contains(' '))
    throw ECorvaneError(QStringLiteral("'$00%1' is not a valid integer value").arg(digits));
  return TColor(value);
}

// Only space taken at the bottom of the primary screen counts: a bottom of 1079 against a free
// bottom of 1039 gives 40, while a task bar at the top or side gives 0.
int GetTaskBarHeight() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  const QRect all = screen->geometry(), free = screen->availableGeometry();
  return std::max(0, all.bottom() - free.bottom());
}

// Built once, on first use. The order of the list is the order of the swatches on the Named
// palette, and it decides which name ColorName finds for a repeated colour.
const QList<TNamedColor>& NamedColors() {
  static const QList<TNamedColor> list = {
      {"White", 0x00FFFFFF},
      {"Black", 0x00000000},
      {"Silver", 0x00C0C0C0},
      {"Gray", 0x00808080},
      {"Maroon", 0x00000080},
      {"Red", 0x000000FF},
      {"Green", 0x00008000},
      {"Lime", 0x0000FF00},
      {"Navy", 0x00800000},
      {"Blue", 0x00FF0000},
      {"Purple", 0x00800080},
      {"Magenta", 0x00FF00FF},
      {"Olive", 0x00008080},
      {"Yellow", 0x0000FFFF},
      {"Teal", 0x00808000},
      {"AliceBlue", 0x00FFF8F0},
      {"AntiqueWhite", 0x00D7EBFA},
      {"Aqua", 0x00FFFF00},
      {"Aquamarine", 0x00D4FF7F},
      {"Azure", 0x00FFFFF0},
      {"Beige", 0x00DCF5F5},
      {"Bisque", 0x00C4E4FF},
      {"BlanchedAlmond", 0x00CDEBFF},
      {"BlueViolet", 0x00E22B8A},
      {"Brown", 0x002A2AA5},
      {"BurlyWood", 0x0087B8DE},
      {"Cadetblue", 0x00A09E5F},
      {"Chartreuse", 0x0000FF7F},
      {"Chocolate", 0x001E69D2},
      {"Coral", 0x00507FFF},
      {"CornflowerBlue", 0x00ED9564},
      {"Cornsilk", 0x00DCF8FF},
      {"Crimson", 0x003C14DC},
      {"DarkBlue", 0x008B0000},
      {"DarkCyan", 0x008B8B00},
      {"DarkGoldenrod", 0x000B86B8},
      {"DarkGray", 0x00A9A9A9},
      {"DarkGreen", 0x00000064},
      {"Darkkhaki", 0x006BB7BD},
      {"DarkMagenta", 0x008B008B},
      {"DarkOliveGreen", 0x002F6B55},
      {"DarkOrange", 0x00008CFF},
      {"DarkOrchid", 0x00CC3299},
      {"DarkRed", 0x0000008B},
      {"DarkSalmon", 0x007A96E9},
      {"DarkSeaGreen", 0x008FBC8F},
      {"DarkSlateBlue", 0x008B3D48},
      {"DarkSlateGray", 0x004F4F2F},
      {"DarkTurquoise", 0x00D1CE00},
      {"DarkViolet", 0x00D30094},
      {"DeepPink", 0x009314FF},
      {"DeepSkyBlue", 0x00FFBF00},
      {"DimGray", 0x00696969},
      {"Dodgerblue", 0x00FF901E},
      {"FireBrick", 0x002222B2},
      {"FloralWhite", 0x00F0FAFF},
      {"ForestGreen", 0x00228B22},
      {"Fuchsia", 0x00FF00FF},
      {"Gainsboro", 0x00DCDCDC},
      {"GhostWhite", 0x00FFF8F8},
      {"Gold", 0x0000D7FF},
      {"Goldenrod", 0x0020A5DA},
      {"GreenYellow", 0x002FFFAD},
      {"Honeydew", 0x00F0FFF0},
      {"HotPink", 0x00B469FF},
      {"IndianRed", 0x005C5CCD},
      {"Indigo", 0x0082004B},
      {"Ivory", 0x00F0FFFF},
      {"Khaki", 0x008CE6F0},
      {"Lavender", 0x00FAE6E6},
      {"LavenderBlush", 0x00F5F0FF},
      {"LawnGreen", 0x0000FC7C},
      {"LemonChiffon", 0x00CDFAFF},
      {"LightBlue", 0x00E6D8AD},
      {"LightCoral", 0x008080F0},
      {"LightCyan", 0x00FFFFE0},
      {"LightGoldenrodYellow", 0x00D2FAFA},
      {"LightGreen", 0x0090EE90},
      {"LightGrey", 0x00D3D3D3},
      {"LightPink", 0x00C1B6FF},
      {"LightSalmon", 0x007AA0FF},
      {"LightSeaGreen", 0x00AAB220},
      {"LightSkyBlue", 0x00FACE87},
      {"LightSlateGray", 0x00998877},
      {"LightSteelBlue", 0x00DEC4B0},
      {"LightYellow", 0x00E0FFFF},
      {"LimeGreen", 0x0032CD32},
      {"Linen", 0x00FFF0FA},
      {"MediumAquamarine", 0x00AACD66},
      {"MediumBlue", 0x00CD0000},
      {"MediumOrchid", 0x00DE55BA},
      {"MediumPurple", 0x00DB7093},
      {"MediumSeaGreen", 0x0071B33C},
      {"MediumSlateBlue", 0x00EE687B},
      {"MediumSpringGreen", 0x009AFA00},
      {"MediumTurquoise", 0x00CCD148},
      {"MediumVioletRed", 0x008515C7},
      {"MidnightBlue", 0x00701919},
      {"MintCream", 0x00FAFFF5},
      {"MistyRose", 0x00E1E4FF},
      {"Moccasin", 0x00B5E4FF},
      {"NavajoWhite", 0x00ADDEFF},
      {"NavyBlue", 0x00DFAF9F},
      {"OldLace", 0x00E6F5FD},
      {"OliveDrab", 0x00238E6B},
      {"Orange", 0x0000A5FF},
      {"OrangeRed", 0x000045FF},
      {"Orchid", 0x00D670DA},
      {"PaleGoldenrod", 0x00AAE8EE},
      {"PaleGreen", 0x0098FB98},
      {"PaleTurquoise", 0x00EEEEAF},
      {"PaleVioletRed", 0x009370DB},
      {"PapayaWhip", 0x00D5EFFF},
      {"PeachPuff", 0x00B9DEFF},
      {"Peru", 0x003F85CD},
      {"Pink", 0x00CBC0FF},
      {"Plum", 0x00DDA0DD},
      {"PowderBlue", 0x00E6E0B0},
      {"RosyBrown", 0x008F8FBC},
      {"RoyalBlue", 0x00906941},
      {"SaddleBrown", 0x0013458B},
      {"Salmon", 0x007280FA},
      {"SandyBrown", 0x0060A4F4},
      {"SeaGreen", 0x00578B2E},
      {"SeaShell", 0x00EEF5FF},
      {"Sienna", 0x002D52A0},
      {"SkyBlue", 0x00EBCE87},
      {"SlateBlue", 0x00CD5A6A},
      {"SlateGray", 0x00908070},
      {"Snow", 0x00FAAFFF},
      {"SpringGreen", 0x007FFF00},
      {"SteelBlue", 0x00B48246},
      {"Tan", 0x008CB4D2},
      {"Thistle", 0x00D8BFD8},
      {"Tomato", 0x004763FF},
      {"Turquoise", 0x00D0E040},
      {"Violet", 0x00EE82EE},
      {"Wheat", 0x00B3DEF5},
      {"WhiteSmoke", 0x00F5F5F5},
      {"YellowGreen", 0x0032CD9A},
  };
  return list;
}

// The first match wins: 0x00FF00FF is listed as Magenta and as Fuchsia and reads as Magenta. A
// colour not in the list gives an empty string.
QString ColorName(TColor AColor) {
  for (const TNamedColor& named : NamedColors())
    if (named.Color == AColor) return QString::fromLatin1(named.Name);
  return QString();
}

TWebColorForm::TWebColorForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName("WebColorForm");
  setWindowFlags(Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setStyleSheet("TWebColorForm { border: 1px solid black; }");
  Shape1 = new QFrame(this);
  Shape1->setObjectName("Shape1");
  Shape1->setGeometry(4, 4, 50, kSampleHeight);
  Shape1->setAutoFillBackground(true);
  Shape1->setFrameShape(QFrame::Box);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(58, 4, 89, kSampleHeight);
  Panel1 = new TSwatchPanel(this);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  QFont small(QStringLiteral("Arial"));
  small.setPointSize(7);
  Label1->setFont(small);
  TabControl = new QTabBar(this);
  TabControl->setObjectName("TabControl");
  TabControl->addTab(tr("Browser"));
  TabControl->addTab(tr("Named"));
  TabControl->addTab(tr("Grayscale"));
  Timer1.setInterval(100);
  connect(&Timer1, &QTimer::timeout, this, Guarded([this] { EyedropperTick(QCursor::pos()); }));
  // textEdited fires only for the user's own typing, so the setText in ShowColor does not come
  // back into EditChange.
  connect(Edit1, &QLineEdit::textEdited, this, Guarded([this] { EditChange(); }));
  // The tab number is cast straight to PaletteType, so the tabs must be added in the order of that
  // enum.
  connect(TabControl, &QTabBar::currentChanged, this,
          Guarded([this] { SelectPalette(PaletteType(TabControl->currentIndex())); }));
  // Typing stops the eyedropper.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* ANow) {
    // Only showEvent starts the timer again, so the eyedropper stays off for the rest of this
    // showing.
    if (ANow == Edit1) Timer1.stop();
  });
}

TWebColorForm::~TWebColorForm() {
  if (FCaptured) releaseMouse();
}

// Returns SwatchCount entries, black where the palette sets no colour. ARows, which may be null,
// receives the number of rows to show.
QList<TColor> TWebColorForm::CreateColor(PaletteType APalette, int* ARows) {
  QList<TColor> colors(SwatchCount, 0);
  int rows = 0;
  switch (APalette) {
    case pSafe:
      // Each channel runs from 0 to 255 in steps of 51: red from j, green from i, blue from k.
      // With i = 1, j = 2, k = 3 the index is 36 + 12 + 3 = 51 and the colour red 102, green 51,
      // blue 153. The 216 colours fill 12 rows of 18.
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
          for (int k = 0; k < 6; ++k)
            colors[i * 36 + j * 6 + k] = TColor(j * 51) | (TColor(i * 51) << 8) | (TColor(k * 51) << 16);
      rows = 12;
      break;
    case pNamed:
      // The 140 names fill seven rows and 14 places of the eighth; the last four places shown stay
      // black.
      for (int i = 0; i < NamedColors().size(); ++i) colors[i] = NamedColors()[i].Color;
      rows = 8;
      break;
    case pGray:
      for (int i = 0; i < 256; ++i) colors[i] = TColor(i) | (TColor(i) << 8) | (TColor(i) << 16);
      // 256 greys at 18 to a row take 14 full rows and 4 places more, so 15 rows.
      rows = 15;
      break;
  }
  if (ARows) *ARows = rows;
  return colors;
}

void TWebColorForm::SelectPalette(PaletteType APalette) {
  FPalette = APalette;
  FColors = CreateColor(APalette, &FRows);
  const int panelTop = 4 + kSampleHeight + 4;
  Panel1->setGeometry(4, panelTop, 199, FRows * kGrid + 1);
  const int labelHeight = Label1->sizeHint().height();
  Label1->setGeometry(4, panelTop + Panel1->height() + 4, 199, labelHeight);
  // The label ends at FRows * 11 + 34 plus its own height, and the form at FRows * 11 + 60 plus
  // the same, which leaves 26 pixels at the bottom for the tabs.
  setFixedSize(WebColorFormWidth, FRows * kGrid + kSampleHeight + labelHeight + 39);
  TabControl->setGeometry(0, height() - TabControl->sizeHint().height(), width(), TabControl->sizeHint().height());
  Panel1->update();
  Place();
}

void TWebColorForm::Place() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
  int left = ScreenLeft, top = ScreenTop;
  if (left + width() > area.width()) left = area.width() - width();
  // A form that would reach into the task bar goes above the field instead. With a screen height
  // of 1080, a bar of 40, ScreenTop 900, a form height of 250 and OffsetY 20, 1150 passes 1040, so
  // top becomes 630 and the form ends at 880, the field's upper edge.
  if (top + height() > area.height() - GetTaskBarHeight()) top = ScreenTop - height() - OffsetY;
  move(left, top);
}

void TWebColorForm::showEvent(QShowEvent* AEvent) {
  QDialog::showEvent(AEvent);
  RunHandler([this] {
    Label1->clear();
    TRegistry registry(HKEY_CURRENT_USER);
    int palette = 0;
    if (!RegPath.isEmpty() && registry.OpenKeyReadOnly(RegPath) && registry.ValueExists("Palette"))
      palette = std::clamp(registry.ReadInteger("Palette"), 0, 2);
    // setCurrentIndex would signal a change of tab but stay quiet if the tab is already the
    // current one. With signals off and SelectPalette called by hand, the layout runs exactly once
    // either way.
    TabControl->blockSignals(true);
    TabControl->setCurrentIndex(palette);
    TabControl->blockSignals(false);
    SelectPalette(PaletteType(palette));
    ShowColor(CurrentColor);
    Timer1.start();
  });
}

void TWebColorForm::done(int AResult) {
  // The timer stops first: a later tick with the pointer outside would grab the mouse again.
  Timer1.stop();
  if (FCaptured) {
    releaseMouse();
    FCaptured = false;
  }
  RunSilently("WebColorForm close", [this] {
    TRegistry registry(HKEY_CURRENT_USER);
    if (!RegPath.isEmpty() && registry.OpenKey(RegPath, true)) registry.WriteInteger("palette", int(FPalette));
  });
  QDialog::done(AResult);
}

void TWebColorForm::ShowColor(TColor AColor) {
  QPalette palette = Shape1->palette();
  palette.setColor(QPalette::Window, ToQColor(AColor));
  Shape1->setPalette(palette);
  Edit1->setText(RgbToHtmlColor(AColor));
}

// A new colour under the pointer replaces the edit's text, typed or not. A swatch of the colour
// already current changes nothing, so the name label stays as it was too.
void TWebColorForm::HoverSwatch(int AIndex) {
  const TColor color = FColors.value(AIndex);
  if (color == CurrentColor) return;
  CurrentColor = color;
  ShowColor(color);
  Label1->setText(ColorName(color));
  Panel1->setFocus();
}

void TWebColorForm::PickSwatch(int AIndex) {
  CurrentColor = FColors.value(AIndex);
  ShowColor(CurrentColor);
  done(mrOK);
}

// Colours the sample only, since ShowColor would rewrite the text while the user types.
// CurrentColor keeps its earlier value; it is the typed text that Execute returns.
void TWebColorForm::EditChange() {
  try {
    const TColor color = HtmlColorToRgb(Edit1->text());
    QPalette palette = Shape1->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    Shape1->setPalette(palette);
  } catch (const ECorvaneError&) {
    ErrorBox('"' + Edit1->text() + "\" is not a valid color.");
  }
}

// Outside the form this samples the pixel under the pointer and grabs the mouse, so that a click
// out there reaches mousePressEvent. Back inside it lets go, so that the swatches, edit and tabs
// get their own events again. FCaptured keeps grab and release in pairs.
void TWebColorForm::EyedropperTick(const QPoint& APos) {
  if (!frameGeometry().contains(APos)) {
    if (QScreen* screen = QGuiApplication::screenAt(APos)) {
      // grabWindow counts from the corner of its screen, the pointer from the whole desktop: x
      // 2000 on a second screen that starts at 1920 becomes 80.
      const QImage pixel = screen->grabWindow(0, APos.x() - screen->geometry().x(), APos.y() - screen->geometry().y(), 1, 1).toImage();
      if (!pixel.isNull()) {
        CurrentColor = FromQColor(pixel.pixelColor(0, 0));
        ShowColor(CurrentColor);
      }
    }
    if (!FCaptured) {
      grabMouse(Qt::CrossCursor);
      FCaptured = true;
    }
  } else if (FCaptured) {
    releaseMouse();
    FCaptured = false;
  }
}

void TWebColorForm::mousePressEvent(QMouseEvent* AEvent) {
  // A click outside (while the form holds the mouse) or on its own background picks there.
  RunHandler([&] {
    const QPoint global = AEvent->globalPosition().toPoint();
    // Samples again at the press itself, since the last tick may be 100 ms old. On the form's own
    // background this takes no pixel, and the text already in the edit is accepted.
    EyedropperTick(global);
    done(mrOK);
  });
}

void TWebColorForm::keyPressEvent(QKeyEvent* AEvent) {
  if (AEvent->key() == Qt::Key_Escape) {
    done(mrCancel);
  } else if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
    done(mrOK);
  } else {
    QDialog::keyPressEvent(AEvent);
  }
}

QString TWebColorForm::Text() const { return Edit1->text(); }
QString TWebColorForm::NameText() const { return Label1->text(); }
QColor TWebColorForm::SampleColor() const { return Shape1->palette().color(QPalette::Window); }

// A text that HtmlColorToRgb can't read throws before the form opens; an empty one leaves the
// form's starting colour. Any result but mrOK gives AHTMLColor back unchanged.
QString TWebColordlg::Execute(const QString& AHTMLColor) {
  TWebColorForm form(DialogParent());
  form.ScreenLeft = ScreenLeft;
  form.ScreenTop = ScreenTop;
  form.OffsetY = OffsetY;
  form.RegPath = RegPath;
  if (!AHTMLColor.isEmpty()) form.CurrentColor = HtmlColorToRgb(AHTMLColor);
  const int result = DialogService().ExecDialog(form);
  return result == mrOK ? form.Text() : AHTMLColor;
}

// Hands Place the bottom edge and height of the tree's current row, so the picker opens below that
// row or, without room there, above it. The position comes from the current item but the text from
// ARow, so the caller must pass the current row.
void PickRowColor(TPropertyGrid& AGrid, TPropertyRow* ARow) {
  QTreeWidget* tree = AGrid.Tree();
  const QRect rect = tree->visualItemRect(tree->currentItem());
  const QPoint at = tree->viewport()->mapToGlobal(rect.bottomLeft());
  TWebColordlg dialog;
  dialog.ScreenLeft = at.x();
  dialog.ScreenTop = at.y();
  dialog.OffsetY = rect.height();
  const QString picked = dialog.Execute(ARow->Text());
  // A cancelled dialog returns the row's own text, which goes through the same test. Text that
  // reads as clNone is not posted.
  if (HtmlToColor(picked) != clNone) AGrid.PostValue(ARow, ColorToHtml(HtmlToColor(picked)));
}
