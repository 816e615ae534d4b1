#include "libs/ui/tdllform.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "libs/platform/text/listroutines.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"

namespace {
constexpr int kButtonRowHeight = 40;
}

TDLLForm::TDLLForm(QWidget* AParent) : QDialog(AParent) {
  setObjectName("DLLForm");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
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
  RzProgressBar1->setGeometry(16, 254, 462, 18);
  RzProgressBar1->setValue(0);
  ButtonPanel = new QWidget(this);
  ButtonPanel->setObjectName("ButtonPanel");
  auto* row = new QHBoxLayout(ButtonPanel);
  row->addStretch();
  btn1 = new QPushButton(ButtonPanel);
  btn1->setObjectName("btn1");
  btn1->setDefault(true);
  btn2 = new QPushButton(ButtonPanel);
  btn2->setObjectName("btn2");
  btnCancel = new QPushButton(QStringLiteral("Cancel"), ButtonPanel);
  btnCancel->setObjectName("btnCancel");
  for (QPushButton* button : {btn1, btn2, btnCancel}) row->addWidget(button);
  row->addStretch();
  connect(btn1, &QPushButton::clicked, this, [this] { done(mrYes); });
  connect(btn2, &QPushButton::clicked, this, [this] { done(mrNo); });
  connect(btnCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));
  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, Guarded([this] { Timer1Timer(); }));
  // Created empty, the panel as wide as the progress bar.
  Label1->clear();
  Memo1->clear();
  Panel1->resize(RzProgressBar1->width(), Panel1->height());
  Period = 0;
}

void TDLLForm::SetMessageHeight(int AHeight) {
  setFixedSize(width(), std::max(AHeight + 36, 50) + kButtonRowHeight);
}

void TDLLForm::RemoveCancelButton() {
  delete btnCancel;
  btnCancel = nullptr;
}

void TDLLForm::resizeEvent(QResizeEvent* AEvent) {
  QDialog::resizeEvent(AEvent);
  ButtonPanel->setGeometry(0, height() - kButtonRowHeight, width(), kButtonRowHeight);
}

void TDLLForm::showEvent(QShowEvent* AEvent) {
  QDialog::showEvent(AEvent);
  RunHandler([this] { FormShow(); });
}

void TDLLForm::FormShow() {
  if (Period <= 0) return;
  OriginalCaption = windowTitle();
  FRemaining = Period;
  setWindowTitle(QStringLiteral("%1 (Closing in %2s)").arg(OriginalCaption).arg(FRemaining));
  Timer1.start();
}

void TDLLForm::Timer1Timer() {
  --FRemaining;
  if (FRemaining != 0)
    setWindowTitle(QStringLiteral("%1 (Closing in %2s)").arg(OriginalCaption).arg(FRemaining));
  else
    done(mrOK);
}

void TDLLForm::btnCancelClick() {
  btnCancelTag = 1;
  done(mrCancel);
}

void TDLLForm::reject() {
  // Esc answers Cancel, and only while the form has its Cancel button.
  if (btnCancel) done(mrCancel);
}

void TDLLForm::done(int AResult) {
  Timer1.stop();
  QDialog::done(AResult);
}

int ShowMessageForm(const QString& ACaption, const QString& AText, const QString& AButtons) {
  TDLLForm form(DialogParent());
  form.setWindowTitle(ACaption);
  form.Label1->setText(AText);
  form.Label1->setWordWrap(true);
  const int width = form.width() - 32;
  const int height = QFontMetrics(form.Label1->font())
                         .boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, AText)
                         .height();
  form.Label1->resize(width, height);
  form.Panel1->hide();
  form.RzProgressBar1->hide();
  const QStringList buttons = FromCommaText(AButtons);
  if (buttons.size() == 2) {
    form.RemoveCancelButton();
    form.btn1->setText(buttons[0]);
    form.btn2->setText(buttons[1]);
  } else if (buttons.size() == 3) {
    form.btn1->setText(buttons[0]);
    form.btn2->setText(buttons[1]);
    form.btnCancel->setText(buttons[2]);
  }
  form.SetMessageHeight(height);
  return DialogService().ExecDialog(form);
}
