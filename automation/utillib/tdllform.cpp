/*
 * Builds a fixed-size window from child widgets and runs its optional count-down. Showing the
 * window centres it and, with Period above 0, starts a one-second timer that rewrites the caption.
 * Buttons, the Cancel key and the timer all end in done(), but only when the window is modal;
 * otherwise a click on Cancel just leaves a mark that the owner of the window can read. Period
 * must therefore be set before the window is shown.
 */
#include "automation/utillib/tdllform.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace qzutils {

namespace {
const int kButtonRowHeight = 40;
}

TDLLForm::TDLLForm(QWidget* AOwner) : QDialog(AOwner) {
  setObjectName(QStringLiteral("DLLForm"));
  // A dialog border without border icons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFont(QFont(QStringLiteral("MS Shell Dlg 2"), 8));

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(16, 16);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(16, 34, 462, 200);
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  Memo1 = new QPlainTextEdit(Panel1);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  panelLayout->addWidget(Memo1);

  RzProgressBar1 = new QProgressBar(this);
  RzProgressBar1->setObjectName(QStringLiteral("RzProgressBar1"));
  RzProgressBar1->setGeometry(16, 254, 462, 20);
  RzProgressBar1->setRange(0, 100);
  RzProgressBar1->setValue(0);

  ButtonPanel = new QWidget(this);
  ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
  // The stretches at both ends keep the buttons centred, also after RemoveButton has taken some
  // away.
  auto* row = new QHBoxLayout(ButtonPanel);
  row->addStretch();
  btn1 = new QPushButton(tr("Yes"), ButtonPanel);
  btn1->setObjectName(QStringLiteral("btn1"));
  btn1->setDefault(true);
  btn2 = new QPushButton(tr("No"), ButtonPanel);
  btn2->setObjectName(QStringLiteral("btn2"));
  btnCancel = new QPushButton(tr("Cancel"), ButtonPanel);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  row->addWidget(btn1);
  row->addWidget(btn2);
  row->addWidget(btnCancel);
  row->addStretch();
  connect(btn1, &QPushButton::clicked, this, [this] { ButtonClicked(6, false); });
  connect(btn2, &QPushButton::clicked, this, [this] { ButtonClicked(7, false); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { ButtonClicked(2, true); });

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TDLLForm::Tick);

  // As created: an empty label and memo, the panel as wide as the bar.
  Label1->clear();
  Memo1->clear();
  Panel1->resize(RzProgressBar1->width(), Panel1->height());
  SetClientSize(494, 335);
}

QString TDLLForm::CountdownCaption(const QString& ACaption, int ASeconds) {
  return ACaption + QStringLiteral(" (Closing in ") + QString::number(ASeconds) + QStringLiteral("s)");
}

// A hidden widget gets its resize event only when it is shown, so the rows are laid out here at
// once and callers can rely on their positions.
void TDLLForm::SetClientSize(int AWidth, int AHeight) {
  setFixedSize(AWidth, AHeight);
  LayoutRows();
}

// Deletes immediately, which also takes the button out of its layout, so this must not be called
// from that button's own click handler. A button already removed is a null pointer and does no
// harm.
void TDLLForm::RemoveButton(QPointer<QPushButton>& AButton) {
  delete AButton.data();
  AButton = nullptr;
}

// The button row sticks to the bottom edge and the bar keeps 16 pixels free on each side: at 494 x
// 335 the row starts at y = 295 and the bar is 462 wide.
void TDLLForm::LayoutRows() {
  ButtonPanel->setGeometry(0, height() - kButtonRowHeight, width(), kButtonRowHeight);
  RzProgressBar1->resize(width() - 32, RzProgressBar1->height());
}

void TDLLForm::resizeEvent(QResizeEvent* AEvent) {
  QDialog::resizeEvent(AEvent);
  LayoutRows();
}

void TDLLForm::showEvent(QShowEvent* AEvent) {
  QDialog::showEvent(AEvent);
  // Centred on the owner form, else on the screen.
  const QRect area = parentWidget() ? parentWidget()->window()->geometry()
                                    : (screen() ? screen()->availableGeometry() : QRect());
  // For an owner of 800 x 600 at (100, 100), a 494 x 335 window goes to (499, 399) - (246, 167) =
  // (253, 232).
  if (area.isValid()) move(area.center() - rect().center());
  if (Period > 0) {
    // The plain caption is kept so that each tick builds its text from it instead of adding a
    // second suffix.
    OriginalCaption = windowTitle();
    setWindowTitle(CountdownCaption(OriginalCaption, Period));
    Timer1->start();
  }
}

// With Period 3 the caption shows 3s at once, then 2s and 1s, and the third tick ends the count. A
// window that is not modal stays open.
void TDLLForm::Tick() {
  --Period;
  if (Period <= 0) {
    Timer1->stop();
    if (isModal()) done(1);
    return;
  }
  setWindowTitle(CountdownCaption(OriginalCaption, Period));
}

void TDLLForm::ButtonClicked(int AResult, bool ACancel) {
  // Set before done(), so that code waiting for the dialog finds the mark already in place.
  if (ACancel) FCancelTag = 1;
  // A button's modal result closes only a modal window; the progress windows stay.
  if (isModal()) done(AResult);
}

// QDialog sends a request to close the window here as well. Once btnCancel has been removed,
// neither that nor the Cancel key has an effect.
void TDLLForm::reject() {
  if (btnCancel) ButtonClicked(2, true);
}

// Every way of closing by result passes here, so no tick can arrive after the window has closed.
void TDLLForm::done(int AResult) {
  Timer1->stop();
  QDialog::done(AResult);
}

}  // namespace qzutils
