/*
 * Builds a message box from the instance's settings and runs it through the shared dialog service.
 * MessageDlg has BuildDialog create and lay out a new dialog for the call, hands it to ExecDialog
 * and answers the result; ShowMessage goes the same way with a lone OK button. BuildDialog works
 * from top to bottom: the message sets a first content size, the button row and check box enlarge
 * it, and only then are the buttons centred, the dialog sized and its position worked out. The
 * "Don't show again" state is written back to the instance and so outlives the dialog.
 */
#include "libs/ui/tqzmessageboxdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBrowser>

namespace {

// One possible button. Name becomes the widget's object name, so a button can be found whatever
// caption ButtonTitles gives it. Result is what the dialog is closed with; the mrNone of Help is
// not used for that, as Help leaves the box open.
struct TButtonDef {
  TMsgDlgBtn Button;
  const char* Name;
  const char* Caption;
  int Result;
};

// Buttons are created in this fixed order, each only when asked for.
const TButtonDef kButtonDefs[] = {
    {mbYes, "Yes", "&Yes", mrYes},           {mbNo, "No", "&No", mrNo},
    {mbOK, "OK", "OK", mrOK},                {mbCancel, "Cancel", "Cancel", mrCancel},
    {mbAbort, "Abort", "Abort", mrAbort},    {mbRetry, "Retry", "&Retry", mrRetry},
    {mbIgnore, "Ignore", "&Ignore", mrIgnore}, {mbAll, "All", "&All", mrAll},
    {mbHelp, "Help", "&Help", mrNone},
};

// Closing by the close box or Escape answers mrCancel, as the class library's boxes do.
class TqzMessageDialog : public QDialog {
 public:
  using QDialog::QDialog;
  // QDialog sends both Escape and the close box through reject(), so this one override covers the
  // two.
  void reject() override { done(mrCancel); }
};

// The pixmap answered for mtCustom only fills the return value; AHas has to be looked at first.
QStyle::StandardPixmap IconOf(TMsgDlgType AType, bool* AHas) {
  *AHas = true;
  switch (AType) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtInformation: return QStyle::SP_MessageBoxInformation;
    case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    case mtCustom: break;
  }
  *AHas = false;
  return QStyle::SP_MessageBoxInformation;
}

}  // namespace

TqzMessageBoxDlg::TqzMessageBoxDlg(QObject* AOwner) : QObject(AOwner) {
  // The fonts are copied here, so a later change of the application font does not reach an
  // existing instance.
  MessageFont = QApplication::font();
  CaptionFont = QApplication::font();
  ButtonFont = QApplication::font();
}

TqzMessageBoxDlg::~TqzMessageBoxDlg() = default;

int TqzMessageBoxDlg::ShowMessage(const QString& MessageTxt) {
  // mbOK is passed outright, so Buttons plays no part here. The modal result is dropped: OK and
  // the close box both end in 1.
  MessageDlg(MessageTxt, DlgType, mbOK);
  return 1;
}

int TqzMessageBoxDlg::MessageDlg(const QString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons,
                                 int HelpCtx, const QString& Caption) {
  // The dialog must stay alive until ExecDialog returns; it is destroyed with its child widgets
  // when this method ends.
  std::unique_ptr<QDialog> dlg = BuildDialog(Msg, AType, AButtons, Caption);
  return DialogService().ExecDialog(*dlg);
}

std::unique_ptr<QDialog> TqzMessageBoxDlg::BuildDialog(const QString& Msg, TMsgDlgType AType,
                                                       TMsgDlgButtons AButtons,
                                                       const QString& Caption) {
  // If Buttons is empty as well, the box gets no buttons and is left by the close box or Escape.
  if (AButtons == TMsgDlgButtons()) AButtons = Buttons;

  auto dlg = std::make_unique<TqzMessageDialog>(DialogParent());
  dlg->setObjectName("qzMessageBox");
  QString caption = !Caption.isEmpty() ? Caption : (!CaptionTitle.isEmpty() ? CaptionTitle
                                                                            : ApplicationTitle());
  dlg->setWindowTitle(caption);
  dlg->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                      Qt::WindowCloseButtonHint);
  if (Color.isValid()) {
    QPalette pal = dlg->palette();
    pal.setColor(QPalette::Window, Color);
    dlg->setPalette(pal);
    dlg->setAutoFillBackground(true);
  }

  auto* content = new QWidget(dlg.get());
  content->setObjectName("Content");
  int contentWidth = 0;
  int contentHeight = 0;

  if (HTMLViewer) {
    auto* viewer = new QTextBrowser(content);
    viewer->setObjectName("Message");
    viewer->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    viewer->setLineWrapMode(QTextEdit::WidgetWidth);
    viewer->setHtml(Msg);
    // The viewer has a fixed size and is not measured against the text; longer messages scroll
    // inside it.
    viewer->setGeometry(0, 0, 450, 150);
    contentWidth = 456;
    contentHeight = 159;
  } else {
    int x = 0;
    int glyphHeight = 0;
    bool hasIcon = false;
    QStyle::StandardPixmap sp = IconOf(AType, &hasIcon);
    if (hasIcon) {
      int size = dlg->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dlg.get());
      auto* glyph = new QLabel(content);
      glyph->setObjectName("Glyph");
      glyph->setPixmap(dlg->style()->standardIcon(sp, nullptr, dlg.get()).pixmap(size, size));
      glyph->setGeometry(0, 0, size, size);
      x = size + GlyphSpacing;
      glyphHeight = size;
    }
    auto* label = new QLabel(content);
    label->setObjectName("Message");
    label->setFont(MessageFont);
    // Plain text keeps Qt from taking a message with tags in it for HTML; such a message shows as
    // it was written.
    label->setTextFormat(Qt::PlainText);
    label->setText(Msg);
    if (ShowHints && !Hints.isEmpty()) label->setToolTip(Hints.at(0));
    // The size hint depends on font, format and text, so it is read after all three are set.
    QSize textSize = label->sizeHint();
    label->setGeometry(x, 0, textSize.width(), textSize.height());
    int labelWidth = x + textSize.width();
    int labelHeight = qMax(glyphHeight, textSize.height());
    contentWidth = labelWidth + 10;
    contentHeight = labelHeight + 10;
  }

  QList<QPushButton*> buttons;
  QCheckBox* showAgain = nullptr;
  QWidget* row = nullptr;
  // Kept before contentHeight grows: the row starts here and its final height is the difference
  // between the two.
  const int rowTop = contentHeight;
  // The row is the parent of both the buttons and the check box, so either one is enough to create
  // it. The 40 pixels are the band for the buttons; the check box is placed below it even when
  // there are none.
  if (AButtons != TMsgDlgButtons() || ShowAgainBox) {
    row = new QWidget(content);
    row->setObjectName("ButtonRow");
    row->setAttribute(Qt::WA_TranslucentBackground);
    contentHeight += 40;
  }
  if (AButtons != TMsgDlgButtons()) {
    int index = 0;
    QDialog* d = dlg.get();
    for (const TButtonDef& def : kButtonDefs) {
      if (!AButtons.testFlag(def.Button)) continue;
      // The index counts the buttons shown, not the rows of the table. With Yes and Cancel asked
      // for, titles "Keep" and "" give "Keep" and "Cancel", and the hints used are 1 and 2.
      QString text = index < ButtonTitles.size() && !ButtonTitles.at(index).isEmpty()
                         ? ButtonTitles.at(index)
                         : QString::fromLatin1(def.Caption);
      auto* button = new QPushButton(text, row);
      button->setObjectName(QString::fromLatin1(def.Name));
      button->setFont(ButtonFont);
      // An auto-default button would become the default on getting the focus; without it Enter
      // stays with the button chosen as default below.
      button->setAutoDefault(false);
      if (ShowHints && index + 1 < Hints.size()) button->setToolTip(Hints.at(index + 1));
      if (def.Button == mbHelp) {
        // OnHelpClick is looked at when the button is clicked, so it may still be set after the
        // dialog is built. This instance must outlive the dialog.
        QObject::connect(button, &QPushButton::clicked, d, [this] {
          if (OnHelpClick) OnHelpClick();
        });
      } else {
        int result = def.Result;
        // The plain pointer stays valid when the unique_ptr is handed to the caller, and the
        // connection ends with the dialog.
        QObject::connect(button, &QPushButton::clicked, d, [d, result] { d->done(result); });
      }
      buttons << button;
      ++index;
    }
  }
  if (ShowAgainBox) {
    showAgain = new QCheckBox(QStringLiteral("Don't show again"), row);
    showAgain->setObjectName("ShowAgainBox");
    showAgain->setFont(MessageFont);
    showAgain->setChecked(!ShowAgain);
    // Stored at each click, not at closing, so the choice holds even when the box is then
    // cancelled. ShowAgain does not keep MessageDlg from showing a box; that decision lies with
    // the caller.
    QObject::connect(showAgain, &QCheckBox::clicked, this,
                     [this, showAgain] { ShowAgain = !showAgain->isChecked(); });
    QSize boxSize = showAgain->sizeHint();
    showAgain->setGeometry(0, 40, boxSize.width(), boxSize.height());
    if (contentWidth < boxSize.width() + 3) contentWidth = boxSize.width() + 3;
    contentHeight += boxSize.height() - 3;
  }

  const int count = int(buttons.size());
  // Widens the content when the buttons need more than the message. Three buttons need 3 * 80 + 10
  // = 250; with a 242 wide message the content becomes 250, left is (250 - 240) / 2 = 5, and the
  // buttons start at 5, 85 and 165.
  contentWidth = qMax(contentWidth, kButtonStep * count + 10);
  if (row) {
    row->setGeometry(0, rowTop, contentWidth, contentHeight - rowTop);
    int left = (contentWidth - kButtonStep * count) / 2;
    for (int i = 0; i < count; ++i) {
      int height = qMax(25, buttons.at(i)->sizeHint().height());
      buttons.at(i)->setGeometry(left + i * kButtonStep, 10, kButtonWidth, height);
    }
  }
  if (!buttons.isEmpty()) {
    // The first button in table order gets Enter and the focus: for No and Cancel that is No.
    buttons.first()->setDefault(true);
    buttons.first()->setFocus();
    dlg->setFocusProxy(buttons.first());
  }

  content->setGeometry(kBorder, kBorder, contentWidth, contentHeight);
  // A BoxWidth or BoxHeight of 0 fits the dialog to its content: 250 by 82 gives 270 by 102. A set
  // size changes the dialog only; the content keeps its own geometry.
  int width = BoxWidth > 0 ? BoxWidth + 4 : contentWidth + 2 * kBorder;
  int height = BoxHeight > 0 ? BoxHeight + 20 : contentHeight + 2 * kBorder;
  dlg->setFixedSize(width, height);

  // Placement within the reference area.
  QRect area;
  QScreen* screen = QGuiApplication::primaryScreen();
  QWidget* ref = nullptr;
  // Without a parent or an active window ref stays null, and the whole primary screen is used
  // instead.
  if (RelatePos == brMainForm) ref = DialogParent() ? DialogParent()->window() : nullptr;
  if (RelatePos == brActiveWindow) ref = QApplication::activeWindow();
  if (ref)
    area = ref->frameGeometry();
  else if (screen)
    area = RelatePos == brScreenWorkArea ? screen->availableGeometry() : screen->geometry();
  if (area.isValid()) {
    int px = area.left(), py = area.top();
    // The room left over in the area: half of it centres the box, all of it moves the box to the
    // right or bottom edge. A 270 wide box on a 1920 wide screen leaves 1650 and is centred at
    // 825.
    int dx = area.width() - width, dy = area.height() - height;
    switch (Position) {
      case bpCustom: px += BoxLeft; py += BoxTop; break;
      case bpTopLeft: break;
      case bpTopCenter: px += dx / 2; break;
      case bpTopRight: px += dx; break;
      case bpCenterLeft: py += dy / 2; break;
      case bpCenter: px += dx / 2; py += dy / 2; break;
      case bpCenterRight: px += dx; py += dy / 2; break;
      case bpBottomLeft: py += dy; break;
      case bpBottomCenter: px += dx / 2; py += dy; break;
      case bpBottomRight: px += dx; py += dy; break;
    }
    dlg->move(px, py);
  }
  return dlg;
}
