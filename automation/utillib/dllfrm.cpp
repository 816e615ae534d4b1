/*
 * Keeps a table of progress windows and hands out positive 32-bit numbers for them, so that
 * clients never hold a pointer. The three Show functions lay out the same form differently and
 * pass it to Register, which numbers it, locks the library and shows it. The other calls look the
 * number up again through ProgressForm and do nothing when it finds no visible window.
 */
#include "automation/utillib/dllfrm.h"

#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "libs/ui/tdllform.h"
#include "automation/utillib/qzutilslibrary.h"

namespace qzutils {

namespace {

// QPointer turns null when a form is deleted elsewhere, so a stale entry yields no window instead
// of a dangling pointer. Last is the number handed out most recently.
struct TProgressWindows {
  QHash<std::int32_t, QPointer<TDLLForm>> Forms;
  std::int32_t Last = 0;
};
TProgressWindows& Windows() {
  static TProgressWindows windows;
  return windows;
}

std::int32_t Register(TDLLForm* AForm) {
  TProgressWindows& w = Windows();
  do {
    // After INT32_MAX the count restarts at 1, because ProgressForm rejects 0 and below; numbers
    // still in the table are skipped.
    w.Last = w.Last == INT32_MAX ? 1 : w.Last + 1;
  } while (w.Forms.contains(w.Last));
  w.Forms.insert(w.Last, AForm);
  // The window's code lives in this library: it stays loaded while the window exists.
  QzUtilsLibrary().Lock();
  // Tied to the form's destruction, so the lock is released whichever way the form is deleted.
  QObject::connect(AForm, &QObject::destroyed, [] { QzUtilsLibrary().Unlock(); });
  AForm->show();
  return w.Last;
}

TDLLForm* NewProgressForm(const QString& ACaption) {
  // Owned by no window: it lives until the client closes it.
  auto* form = new TDLLForm(nullptr);
  form->setWindowTitle(ACaption.trimmed());
  form->ButtonsClose = false;
  return form;
}

}  // namespace

TDLLForm* ProgressForm(std::int32_t AFormRef) {
  if (AFormRef <= 0) return nullptr;
  TDLLForm* form = Windows().Forms.value(AFormRef).data();
  // A hidden window counts as closed, even while its entry is still in the table.
  return form && form->isVisible() ? form : nullptr;
}

std::int32_t ShowProgressForm(const QString& ACaption) {
  TDLLForm* form = NewProgressForm(ACaption);
  const int labelHeight = form->SetMessage(QString());
  form->Panel1->hide();
  form->ButtonPanel->hide();
  // Puts the bar 12 pixels under the label: a label 20 high gives y = 48.
  form->RzProgressBar1->move(16, 16 + labelHeight + 12);
  // QRect's bottom() is the last row inside the rectangle, so 1 is added to get the edge below it.
  const int barBottom = form->RzProgressBar1->geometry().bottom() + 1;
  form->SetClientSize(form->width(), qMax(90, barBottom + 16));
  return Register(form);
}

std::int32_t ShowProgressForm2(const QString& ACaption) {
  TDLLForm* form = NewProgressForm(ACaption);
  form->SetClientSize(400, form->height());
  const int labelHeight = form->SetMessage(QString());
  form->Panel1->hide();
  form->ButtonPanel->hide();
  form->RzProgressBar1->move(16, form->Panel1->geometry().bottom() + 1 + 12);
  form->SetClientSize(400, qMax(90, labelHeight + 24));
  return Register(form);
}

std::int32_t ShowCancelProgress(const QString& ACaption) {
  TDLLForm* form = NewProgressForm(ACaption);
  form->Label1->hide();
  form->Panel1->move(16, 16);
  form->RzProgressBar1->move(16, form->Panel1->geometry().bottom() + 1 + 12);
  form->RemoveButton(form->btn1);
  form->RemoveButton(form->btn2);
  const int barBottom = form->RzProgressBar1->geometry().bottom() + 1;
  form->SetClientSize(form->width(), barBottom + 12 + form->ButtonPanel->height() + 16);
  return Register(form);
}

void CloseProgressForm(std::int32_t AFormRef) {
  TDLLForm* form = ProgressForm(AFormRef);
  if (!form) return;
  // The number stops resolving before the form is closed and deleted.
  Windows().Forms.remove(AFormRef);
  form->close();
  delete form;
}

void SetProgressPercent(std::int32_t AFormRef, int APercent) {
  if (TDLLForm* form = ProgressForm(AFormRef)) form->RzProgressBar1->setValue(qBound(0, APercent, 100));
}

void SetProgressInfo(std::int32_t AFormRef, const QString& AInfo) {
  TDLLForm* form = ProgressForm(AFormRef);
  if (!form) return;
  // The parts hidden at creation tell the kinds apart: a label has its text replaced, while the
  // log gets a further line.
  if (!form->Label1->isHidden()) {
    form->Label1->setText(AInfo);
  } else if (!form->Panel1->isHidden()) {
    form->Memo1->appendPlainText(AInfo);
  }
}

bool IsProgressCancelled(std::int32_t AFormRef) {
  TDLLForm* form = ProgressForm(AFormRef);
  return form && form->btnCancelTag == 1;
}

void BringProgressToFront(std::int32_t AFormRef) {
  if (TDLLForm* form = ProgressForm(AFormRef)) {
    form->raise();
    form->activateWindow();
  }
}

}  // namespace qzutils
