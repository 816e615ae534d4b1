/*
 * Gives COM clients calls that open windows and calls that then update, query, raise or close one.
 * The object keeps no window itself: these later calls name theirs by the LONG AFormRef passed in
 * each time, so the client has to hold that number between calls.
 */
#pragma once
// The Progress class: the progress windows, messages and the input box of dllfrm.h for COM
// clients. No state of its own.
#include "libs/platform/com/tcomobject.h"
#include "automation/utillib/qzutilsinterfaces.h"

class TProgress : public TComObject<IProgress> {
 public:
  TProgress();
  HRESULT STDMETHODCALLTYPE ShowProgress(ULONG AHandle, BSTR ACaption, LONG* Result) override;
  HRESULT STDMETHODCALLTYPE ShowProgress2(ULONG AHandle, BSTR ACaption, LONG* Result) override;
  HRESULT STDMETHODCALLTYPE ShowProgress3(BSTR ACaption, BSTR AMessage, BSTR Buttons, LONG* Result) override;
  HRESULT STDMETHODCALLTYPE ShowProgress4(ULONG AHandle, BSTR ACaption, LONG* Result) override;
  HRESULT STDMETHODCALLTYPE CloseProgress(LONG AFormRef) override;
  HRESULT STDMETHODCALLTYPE SetProgress(LONG AFormRef, LONG APercent) override;
  HRESULT STDMETHODCALLTYPE SetInfo(LONG AFormRef, BSTR AInfo) override;
  // The class has no event for a cancel, so a client learns of it by asking here between its
  // steps.
  HRESULT STDMETHODCALLTYPE IsCancelled(LONG AFormRef, VARIANT_BOOL* Result) override;
  HRESULT STDMETHODCALLTYPE BringToFront(LONG AFormRef) override;
  HRESULT STDMETHODCALLTYPE ShowProgress5(BSTR ACaption, BSTR AMessage, LONG APeriod, LONG* Result) override;
  HRESULT STDMETHODCALLTYPE Prompt(BSTR ACaption, BSTR AMessage, BSTR ADefault, BSTR* Result) override;
};
