/*
 * Forwards the members of the COM object to a dialog held for the whole process, not per object.
 * Each call reaches it through Form(), which creates it when needed or raises when it has been
 * freed. A client fills in captions, items and options, runs Execute, and then reads the values
 * with GetItem while its object is still alive.
 */
#include "automation/utillib/tmappingform.h"

#include <QCoreApplication>
#include <QLabel>
#include <memory>

#include "libs/ui/tdialogservice.h"
#include "automation/utillib/qzutilslibrary.h"
#include "automation/utillib/tfrmmapping.h"
#include "automation/utillib/widgetapplication.h"

namespace {
// The one dialog, made on the first member call after an object was created (a window needs
// the application object, which the class factory cannot report failing to make).
struct TMappingDialog {
  std::unique_ptr<TfrmMapping> Form;
  bool Due = false;  // an object exists that has not freed the dialog
  // Qt does not allow a widget to be destroyed without the application object, so in that case the
  // form is given up and left to the end of the process.
  ~TMappingDialog() {
    // At the end of the process the application object may be gone before us.
    if (!QCoreApplication::instance()) (void)Form.release();
  }
};
// Built on first use, so the state exists before any object needs it.
TMappingDialog& Dialog() {
  static TMappingDialog dialog;
  return dialog;
}
}  // namespace

// Drops whatever an earlier object has filled in, but builds nothing yet; Due merely permits
// Form() to do so.
TMappingForm::TMappingForm() : TComObject(QzUtilsLibrary().Class(CLSID_MappingForm)) {
  Dialog().Form.reset();
  Dialog().Due = true;
}

// Acts on the shared dialog even if a newer object has since taken it over.
TMappingForm::~TMappingForm() {
  Dialog().Form.reset();
  Dialog().Due = false;
}

TfrmMapping& TMappingForm::Form() {
  TMappingDialog& d = Dialog();
  if (!d.Due) throw EComError(QStringLiteral("The mapping dialog has been freed"));
  if (!d.Form) {
    // Must come before the form is made, because a QWidget cannot be constructed without an
    // application object.
    EnsureWidgetApplication();
    d.Form = std::make_unique<TfrmMapping>();
  }
  return *d.Form;
}

HRESULT TMappingForm::Execute(VARIANT_BOOL* Result) {
  return Guard([&] {
    // Checked first, so a null pointer is reported before the user sees the dialog.
    CheckPointer(Result);
    *Result = DialogService().ExecDialog(Form()) == QDialog::Accepted ? VARIANT_TRUE : VARIANT_FALSE;
  });
}

HRESULT TMappingForm::get_Caption(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(Form().windowTitle());
  });
}
HRESULT TMappingForm::put_Caption(BSTR Value) {
  return Guard([&] { Form().setWindowTitle(BstrToQString(Value)); });
}
HRESULT TMappingForm::get_Title(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(Form().lbTitle->text());
  });
}
HRESULT TMappingForm::put_Title(BSTR Value) {
  return Guard([&] { Form().SetTitle(BstrToQString(Value)); });
}
HRESULT TMappingForm::get_LeftColumnCaption(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(Form().HeaderCaption(0));
  });
}
HRESULT TMappingForm::put_LeftColumnCaption(BSTR Value) {
  return Guard([&] { Form().SetHeaderCaption(0, BstrToQString(Value)); });
}
HRESULT TMappingForm::get_RightColumnCaption(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(Form().HeaderCaption(1));
  });
}
HRESULT TMappingForm::put_RightColumnCaption(BSTR Value) {
  return Guard([&] { Form().SetHeaderCaption(1, BstrToQString(Value)); });
}
HRESULT TMappingForm::AddItem(BSTR AName) {
  return Guard([&] { Form().AddItem(BstrToQString(AName)); });
}
// A name that was not added gives an empty text, the same as a row left blank.
HRESULT TMappingForm::GetItem(BSTR AName, BSTR* Result) {
  return Guard([&] {
    CheckPointer(Result);
    *Result = SysAllocQString(Form().GetItem(BstrToQString(AName)));
  });
}
HRESULT TMappingForm::AddOption(BSTR AnOption) {
  // Only extends the list; existing rows take up the new option the next time the dialog is shown.
  return Guard([&] { Form().FOptions.append(BstrToQString(AnOption)); });
}
