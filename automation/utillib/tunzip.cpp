/*
 * Extracts a zip archive according to properties that the client sets beforehand. The setters only
 * store their values; Unzip and UnzipFile both end in Extract, which checks the names, passes the
 * settings to a new TZipReader and answers the number of files written. Problems of the reader go
 * through Raise, which turns them into an EComError with a readable text.
 */
#include "automation/utillib/tunzip.h"

#include "automation/utillib/qzutilslibrary.h"
#include "automation/utillib/utilsettings.h"
#include "libs/platform/files/tzipreader.h"

namespace {

// The zip reader's problem as the library's clients read it.
[[noreturn]] void Raise(const QString& AZip, const TZipProblem& AProblem) {
  // Only a refusal is wrapped in a sentence naming the archive; the text of any other problem is
  // passed on alone.
  if (!AProblem.Refused()) throw EComError(AProblem.Text());
  QString why = AProblem.Text();
  if (AProblem.Kind == TZipProblem::TooLarge) why += QStringLiteral(" (the limit in the settings)");
  throw EComError(QStringLiteral("The archive \"%1\" is refused: %2").arg(AZip, why));
}

}  // namespace

TUnzip::TUnzip() : TComObject(QzUtilsLibrary().Class(CLSID_Unzip)) {}

HRESULT TUnzip::get_DestDir(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(FDestDir);
  });
}
HRESULT TUnzip::put_DestDir(BSTR Value) {
  FDestDir = BstrToQString(Value);
  return S_OK;
}
HRESULT TUnzip::get_OverwriteMode(LONG* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = FOverwrite ? 1 : 0;
  });
}
HRESULT TUnzip::put_OverwriteMode(LONG Value) {
  // Any nonzero mode means overwrite, so a 2 put here reads back as 1.
  FOverwrite = Value != 0;
  return S_OK;
}
HRESULT TUnzip::get_RecreateDirs(VARIANT_BOOL* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = FRecreateDirs ? VARIANT_TRUE : VARIANT_FALSE;
  });
}
HRESULT TUnzip::put_RecreateDirs(VARIANT_BOOL Value) {
  FRecreateDirs = Value != 0;
  return S_OK;
}
HRESULT TUnzip::get_RetainAttributes(VARIANT_BOOL* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = FRetainAttributes ? VARIANT_TRUE : VARIANT_FALSE;
  });
}
HRESULT TUnzip::put_RetainAttributes(VARIANT_BOOL Value) {
  FRetainAttributes = Value != 0;
  return S_OK;
}
HRESULT TUnzip::get_Password(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(FPassword);
  });
}
HRESULT TUnzip::put_Password(BSTR Value) {
  FPassword = BstrToQString(Value);
  return S_OK;
}
HRESULT TUnzip::get_ZipName(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(FZipName);
  });
}
HRESULT TUnzip::put_ZipName(BSTR Value) {
  FZipName = BstrToQString(Value);
  return S_OK;
}

HRESULT TUnzip::Unzip(LONG* Result) {
  return Guard([&] {
    CheckPointer(Result);
    *Result = Extract(QString());
  });
}

HRESULT TUnzip::UnzipFile(BSTR AFilename, LONG* Result) {
  return Guard([&] {
    CheckPointer(Result);
    const QString name = BstrToQString(AFilename);
    // Extract takes an empty name to mean all entries, so letting one through would unpack the
    // whole archive.
    if (name.isEmpty()) throw EComError(QStringLiteral("No entry name is given"));
    *Result = Extract(name);
  });
}

LONG TUnzip::Extract(const QString& AOnly) const {
  // Checked here and not in the setters, so the properties can be set in any order.
  if (FZipName.isEmpty()) throw EComError(QStringLiteral("No archive is set"));
  if (FDestDir.isEmpty()) throw EComError(QStringLiteral("No extraction folder is set"));
  TZipReader zip;
  if (!zip.Open(FZipName)) Raise(FZipName, zip.Problem());
  zip.SetPassword(FPassword);
  TZipLimits limits;
  limits.MaxBytes = quint64(UtilUnzipLimitBytes());
  limits.AllowEncrypted = true;  // the class has a password
  TZipExtractOptions options;
  // The two flags are opposites: recreating the archive's folders means not flattening them.
  options.Flatten = !FRecreateDirs;
  options.Overwrite = FOverwrite;
  options.KeepModes = FRetainAttributes;
  options.Only = AOnly;
  const int written = zip.Extract(FDestDir, options, limits);
  // A negative count marks failure, whose reason the reader holds; 0 is a success that wrote no
  // file.
  if (written < 0) Raise(FZipName, zip.Problem());
  return written;
}
