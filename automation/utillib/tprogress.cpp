/*
 * Adapts the COM calls to the window routines: converts strings, makes sure an application object
 * exists before a window is created, and turns results into the types the client expects. The Show
 * members return a LONG, and the operations that follow take a LONG reference to a window. Errors
 * in operations without a result are dropped, so a client's work is not interrupted by its
 * progress display.
 */
#include "automation/utillib/tprogress.h"

#include "libs/ui/tdialogservice.h"
#include "libs/ui/tdllform.h"
#include "automation/utillib/dllfrm.h"
#include "automation/utillib/qzutilslibrary.h"
#include "automation/utillib/widgetapplication.h"

// The client's window handle cannot own one of our windows here (it names a receiver of
// window messages, not a window of this display), so the windows stand on their own.

using namespace qzutils;

TProgress::TProgress() : TComObject(QzUtilsLibrary().Class(CLSID_Progress)) {}

HRESULT TProgress::ShowProgress(ULONG, BSTR ACaption, LONG* Result) {
  return Guard([&] {
    CheckPointer(Result);
    // Needed in each member that may open the first window of the process; the operations on a
    // reference do without it.
    EnsureWidgetApplication();
    *Result = ShowProgressForm(BstrToQString(ACaption));
  });
}

HRESULT TProgress::ShowProgress2(ULONG, BSTR ACaption, LONG* Result) {
  return Guard([&] {
    CheckPointer(Result);
    EnsureWidgetApplication();
    *Result = ShowProgressForm2(BstrToQString(ACaption));
  });
}

HRESULT TProgress::ShowProgress3(BSTR ACaption, BSTR AMessage, BSTR Buttons, LONG* Result) {
  return Guard([&] {
    CheckPointer(Result);
    EnsureWidgetApplication();
    // The buttons' answers are renumbered for the client: mrYes becomes 0 and mrNo becomes 1,
    // while any other result passes unchanged.
    const int result = ShowMessageForm(BstrToQString(ACaption), BstrToQString(AMessage), BstrToQString(Buttons));
    *Result = result == mrYes ? 0 : result == mrNo ? 1 : result;
  });
}

HRESULT TProgress::ShowProgress4(ULONG, BSTR ACaption, LONG* Result) {
  return Guard([&] {
    CheckPointer(Result);
    EnsureWidgetApplication();
    *Result = ShowCancelProgress(BstrToQString(ACaption));
  });
}

// The operations on a reference ignore what names no window and report nothing.
HRESULT TProgress::CloseProgress(LONG AFormRef) {
  // The HRESULT of Guard is discarded on purpose: the client gets S_OK even if the routine raised.
  Guard([&] { CloseProgressForm(AFormRef); });
  return S_OK;
}

HRESULT TProgress::SetProgress(LONG AFormRef, LONG APercent) {
  Guard([&] { SetProgressPercent(AFormRef, APercent); });
  return S_OK;
}

HRESULT TProgress::SetInfo(LONG AFormRef, BSTR AInfo) {
  Guard([&] { SetProgressInfo(AFormRef, BstrToQString(AInfo)); });
  return S_OK;
}

// Unlike its neighbours this one returns the HRESULT of Guard, because the client depends on the
// value.
HRESULT TProgress::IsCancelled(LONG AFormRef, VARIANT_BOOL* Result) {
  return Guard([&] {
    CheckPointer(Result);
    *Result = IsProgressCancelled(AFormRef) ? VARIANT_TRUE : VARIANT_FALSE;
  });
}

HRESULT TProgress::BringToFront(LONG AFormRef) {
  Guard([&] { BringProgressToFront(AFormRef); });
  return S_OK;
}

HRESULT TProgress::ShowProgress5(BSTR ACaption, BSTR AMessage, LONG APeriod, LONG* Result) {
  return Guard([&] {
    CheckPointer(Result);
    EnsureWidgetApplication();
    *Result = ShowTimedMessage(BstrToQString(ACaption), BstrToQString(AMessage), APeriod);
  });
}

HRESULT TProgress::Prompt(BSTR ACaption, BSTR AMessage, BSTR ADefault, BSTR* Result) {
  return Guard([&] {
    CheckPointer(Result);
    EnsureWidgetApplication();
    const QString initial = BstrToQString(ADefault);
    QString value = initial;
    // Cancelling gives back the default, whatever was typed, so the client cannot tell it from
    // accepting the default.
    if (!DialogService().InputQuery(BstrToQString(ACaption), BstrToQString(AMessage), value)) value = initial;
    *Result = SysAllocQString(value);
  });
}
