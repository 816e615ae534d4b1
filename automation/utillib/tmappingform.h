#pragma once
// The MappingForm class. The library keeps one mapping dialog for all MappingForm objects:
// a new object replaces the dialog, and releasing any object frees it, after which the
// others fail until another object is made.
#include "libs/platform/com/tcomobject.h"
#include "automation/utillib/qzutilsinterfaces.h"

class TfrmMapping;

class TMappingForm : public TComObject<IMappingForm> {
 public:
  TMappingForm();
  ~TMappingForm() override;
  HRESULT STDMETHODCALLTYPE Execute(VARIANT_BOOL* Result) override;
  HRESULT STDMETHODCALLTYPE get_Caption(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_Caption(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_Title(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_Title(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_LeftColumnCaption(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_LeftColumnCaption(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_RightColumnCaption(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_RightColumnCaption(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE AddItem(BSTR AName) override;
  HRESULT STDMETHODCALLTYPE GetItem(BSTR AName, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE AddOption(BSTR AnOption) override;

 private:
  // The library's dialog; raises when it has been freed.
  TfrmMapping& Form();
};
