#pragma once
// The Unzip class: extracts a zip archive with the zip reader, whose rule refuses an archive
// whole before anything is written (an entry leaving the folder, a link, a name given twice,
// sizes past "UnzipLimitMB"), and whose extraction leaves the folder as it was when it fails.
#include "libs/platform/com/tcomobject.h"
#include "automation/utillib/qzutilsinterfaces.h"

class TUnzip : public TComObject<IUnzip> {
 public:
  TUnzip();
  HRESULT STDMETHODCALLTYPE get_DestDir(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_DestDir(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE get_OverwriteMode(LONG* Value) override;
  HRESULT STDMETHODCALLTYPE put_OverwriteMode(LONG Value) override;
  HRESULT STDMETHODCALLTYPE get_RecreateDirs(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_RecreateDirs(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_RetainAttributes(VARIANT_BOOL* Value) override;
  HRESULT STDMETHODCALLTYPE put_RetainAttributes(VARIANT_BOOL Value) override;
  HRESULT STDMETHODCALLTYPE get_Password(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_Password(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE Unzip(LONG* Result) override;
  HRESULT STDMETHODCALLTYPE get_ZipName(BSTR* Value) override;
  HRESULT STDMETHODCALLTYPE put_ZipName(BSTR Value) override;
  HRESULT STDMETHODCALLTYPE UnzipFile(BSTR AFilename, LONG* Result) override;

 private:
  // Extracts the entries (all when AOnly is empty, else those whose name or file name equals
  // it) and answers the number of files written.
  LONG Extract(const QString& AOnly) const;

  QString FDestDir;
  bool FOverwrite = true;
  bool FRecreateDirs = true;
  bool FRetainAttributes = true;
  QString FPassword;
  QString FZipName;
};
