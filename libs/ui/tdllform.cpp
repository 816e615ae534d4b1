/*
 * Builds a message form in code and runs it modally, with an optional countdown that closes it.
 * ShowMessageForm and ShowTimedMessage create the form, adjust its buttons, size it to the text
 * through PrepareMessage and hand it to the dialog service. Showing the form centres it and starts
 * the countdown if Period is set. Button clicks, Esc and the last timer tick all end in done(),
 * which stops the timer; with ButtonsClose false, clicks and Esc leave the form open.
 */
#include "libs/ui/tdllform.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "libs/platform/text/listroutines.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"

namespace {
// SetMessageHeight reserves this height and LayoutRows fills it, so both must use the same value.
constexpr int kButtonRowHeight = 40;

// A message form: the label only, sized to the text.
void PrepareMessage(TDLLForm& AForm, const QString& ACaption, const QString& AText) {
  AForm.setWindowTitle(ACaption);
  // Measured at the form's present width, which SetMessageHeight keeps, so the wrapping still fits
  // after the height changes.
  const int height = AForm.SetMessage(AText);
  AForm.Panel1->hide();
  AForm.RzProgressBar1->hide();
  AForm.SetMessageHeight(height);
}
}  // namespace

TDLLForm::TDLLForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName("DLLForm");
  // A dialog border without border icons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // A form not yet shown gets its resize event later, so LayoutRows does not run here, before the
  // bar and the button row exist.
  resize(494, 335);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Label1->move(16, 16);
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  Panel1->setGeometry(16, 34, 462, 200);
  Memo1 = new QPlainTextEdit(Panel1);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  (new QHBoxLayout(Panel1))->addWidget(Memo1);
  Panel1->layout()->setContentsMargins(0, 0, 0, 0);
  RzProgressBar1 = new QProgressBar(this);
  RzProgressBar1->setObjectName("RzProgressBar1");
  RzProgressBar1->setGeometry(16, 254, 462, 20);
  RzProgressBar1->setRange(0, 100);
  RzProgressBar1->setValue(0);
  ButtonPanel = new QWidget(this);
  ButtonPanel->setObjectName("ButtonPanel");
  auto* row = new QHBoxLayout(ButtonPanel);
  row->addStretch();
  btn1 = new QPushButton(QStringLiteral("Yes"), ButtonPanel);
  btn1->setObjectName("btn1");
  btn1->setDefault(true);
  btn2 = new QPushButton(QStringLiteral("No"), ButtonPanel);
  btn2->setObjectName("btn2");
  btnCancel = new QPushButton(QStringLiteral("Cancel"), ButtonPanel);
  btnCancel->setObjectName("btnCancel");
  for (QPushButton* button : {btn1, btn2, btnCancel}) row->addWidget(button);
  row->addStretch();
  connect(btn1, &QPushButton::clicked, this, [this] { ButtonClicked(mrYes); });
  connect(btn2, &QPushButton::clicked, this, [this] { ButtonClicked(mrNo); });
  // Cancel has its own handler because it also sets btnCancelTag; with ButtonsClose false the
  // other two buttons do nothing here.
  connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));
  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(); }));
  // Created empty, the panel as wide as the progress bar.
  Label1->clear();
  Memo1->clear();
  Panel1->resize(RzProgressBar1->width(), Panel1->height());
  Period = 0;
}

void TDLLForm::SetClientSize(int AWidth, int AHeight) {
  setFixedSize(AWidth, AHeight);
  // Before the form is shown no resize event arrives, so the rows are placed directly.
  LayoutRows();
}

// The label starts at 16, so the 36 leaves 20 below it. A text 16 high gives max(52, 50) + 40 =
// 92; one 10 high gives 50 + 40 = 90.
void TDLLForm::SetMessageHeight(int AHeight) { SetClientSize(width(), std::max(AHeight + 36, 50) + kButtonRowHeight); }

int TDLLForm::SetMessage(const QString& AText) {
  const int width = this->width() - 32;
  Label1->setWordWrap(true);
  Label1->setText(AText);
  const QFontMetrics metrics(Label1->font());
  // The tall rectangle lets the text wrap to as many lines as it needs; the font's height is the
  // minimum, so an empty text still takes one line.
  const int height =
      std::max(metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, AText).height(), metrics.height());
  Label1->setGeometry(16, 16, width, height);
  return height;
}

// Deleting the button also takes it out of the row's layout and drops its connections. The
// caller's pointer is cleared through the reference, which reject() relies on for btnCancel; a
// second call does nothing.
void TDLLForm::RemoveButton(QPushButton*& AButton) {
  delete AButton;
  AButton = nullptr;
}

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
  // Lines up the two centres: for an area of 1000 x 800 at 0,0 and a form of 494 x 92 it moves to
  // 499 - 246 = 253 and 399 - 45 = 354. Without a valid area the form stays where it is.
  if (area.isValid()) move(area.center() - rect().center());
  RunHandler([this] { FormShow(); });
}

void TDLLForm::FormShow() {
  // Period is read only here, so it must be set before the form is shown.
  if (Period <= 0) return;
  OriginalCaption = windowTitle();
  FRemaining = Period;
  setWindowTitle(QStringLiteral("%1 (Closing in %2s)").arg(OriginalCaption).arg(FRemaining));
  Timer1.start();
}

void TDLLForm::Timer1Timer() {
  // With Period 3 the caption starts at 3s, the first two ticks show 2s and 1s, and the third
  // closes the form with mrOK.
  --FRemaining;
  if (FRemaining > 0)
    setWindowTitle(QStringLiteral("%1 (Closing in %2s)").arg(OriginalCaption).arg(FRemaining));
  else
    done(mrOK);
}

void TDLLForm::ButtonClicked(int AResult) {
  if (ButtonsClose) done(AResult);
}

void TDLLForm::btnCancelClick() {
  btnCancelTag = 1;
  ButtonClicked(mrCancel);
}

// QDialog also sends the closing of the window through here, so without a Cancel button that is
// refused too.
void TDLLForm::reject() {
  // Esc answers Cancel, and only while the form has its Cancel button; on a progress window,
  // which stays, it asks to cancel as the button does.
  if (!btnCancel) return;
  // This way out skips btnCancelClick, so btnCancelTag stays 0 when Esc closes the form.
  if (ButtonsClose) done(mrCancel);
  else btnCancelClick();
}

void TDLLForm::done(int AResult) {
  // Stopped before the form closes, so no later tick can call done() again with mrOK over the
  // user's answer.
  Timer1.stop();
  QDialog::done(AResult);
}

int ShowMessageForm(const QString& ACaption, const QString& AText, const QString& AButtons) {
  TDLLForm form(DialogParent());
  const QStringList buttons = FromCommaText(AButtons);
  // Any other number of captions keeps all three buttons as Yes, No and Cancel. The results go by
  // position: "Save,Discard" answers 6 for Save and 7 for Discard.
  if (buttons.size() == 2) {
    form.RemoveCancelButton();
    form.btn1->setText(buttons[0]);
    form.btn2->setText(buttons[1]);
  } else if (buttons.size() == 3) {
    form.btn1->setText(buttons[0]);
    form.btn2->setText(buttons[1]);
    form.btnCancel->setText(buttons[2]);
  }
  PrepareMessage(form, ACaption, AText);
  return DialogService().ExecDialog(form);
}

int ShowTimedMessage(const QString& ACaption, const QString& AText, int APeriod) {
  TDLLForm form(DialogParent());
  // Only Cancel stays, so the form answers mrCancel, or mrOK when the countdown runs out.
  form.RemoveButton(form.btn1);
  form.RemoveButton(form.btn2);
  PrepareMessage(form, ACaption, AText);
  form.Period = APeriod;
  return DialogService().ExecDialog(form);
}
