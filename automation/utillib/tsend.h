#pragma once
// The Send class: console line messages, command runs and two text services. No state.
#include "libs/platform/com/tcomobject.h"
#include "automation/utillib/qzutilsinterfaces.h"

class TSend : public TComObject<ISend> {
 public:
  TSend();
  HRESULT STDMETHODCALLTYPE SendMessage(LONG AHandle, BSTR AMessage, VARIANT_BOOL IsError, LONG* Result) override;
  HRESULT STDMETHODCALLTYPE SaveUtf8File(BSTR APath, BSTR AStr, VARIANT_BOOL IsUnix) override;
  HRESULT STDMETHODCALLTYPE Execute(BSTR ACmd, BSTR ADir, BSTR* Result) override;
  HRESULT STDMETHODCALLTYPE ExecuteSend(BSTR ACmd, BSTR ADir, LONG AHandle) override;
  HRESULT STDMETHODCALLTYPE FormatXml(BSTR AStr, BSTR* Result) override;
};

// The services themselves, without COM.
namespace sendroutines {
// Every CR LF and lone CR becomes LF.
QString ToLf(const QString& AText);
// The text as SaveUtf8File writes it (line breaks, declaration).
QByteArray Utf8FileContent(const QString& AText, bool AIsUnix);
// The re-indented XML, or the text unchanged when it is not well-formed or holds a document
// type declaration.
QString FormatXml(const QString& AText);
}  // namespace sendroutines
