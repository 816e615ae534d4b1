#pragma once
// A VARIANT that owns its value: cleared when it goes, deep-copied when copied. It is a
// VARIANT, so its address passes wherever a VARIANT* is asked for.
#include <QString>
#include <QVariant>

#include "libs/platform/com/comapi.h"

class TOleVariant : public VARIANT {
public:
  TOleVariant();
  TOleVariant(const TOleVariant& other);
  TOleVariant(TOleVariant&& other) noexcept;
  TOleVariant(const VARIANT& other);  // copies
  TOleVariant(int value);             // VT_I4
  TOleVariant(long value);            // VT_I8
  TOleVariant(long long value);       // VT_I8
  TOleVariant(double value);          // VT_R8
  TOleVariant(bool value);            // VT_BOOL
  TOleVariant(const QString& value);  // VT_BSTR
  TOleVariant(const char* utf8);      // VT_BSTR
  TOleVariant(const char16_t* text);  // VT_BSTR
  TOleVariant(IDispatch* value);      // VT_DISPATCH, adds a reference
  TOleVariant(IUnknown* value);       // VT_UNKNOWN, adds a reference
  ~TOleVariant();

  TOleVariant& operator=(const TOleVariant& other);
  TOleVariant& operator=(TOleVariant&& other) noexcept;
  TOleVariant& operator=(const VARIANT& other);

  static TOleVariant Null();
  // The value of an optional argument that is left out: VT_ERROR DISP_E_PARAMNOTFOUND.
  static TOleVariant Missing();
  static TOleVariant Error(SCODE code);
  static TOleVariant FromQVariant(const QVariant& value);
  // Takes over a variant's value; `from` is left empty.
  static TOleVariant Take(VARIANT* from);

  VARTYPE Type() const { return vt; }
  bool IsEmpty() const { return vt == VT_EMPTY; }
  bool IsNull() const { return vt == VT_NULL; }
  bool IsMissing() const { return vt == VT_ERROR && scode == DISP_E_PARAMNOTFOUND; }

  void Clear();
  // Clears and hands out the address for a function that fills it.
  VARIANT* Out();
  // Moves the value into `into` (which must hold nothing) and leaves this empty.
  void Detach(VARIANT* into);

  // Conversions through VariantChangeType; `hr` receives its result where given. ToString
  // writes Booleans as "True" and "False".
  HRESULT ChangeType(VARTYPE type, TOleVariant* out) const;
  QString ToString(HRESULT* hr = nullptr) const;
  LONG ToInt(HRESULT* hr = nullptr) const;
  LONGLONG ToInt64(HRESULT* hr = nullptr) const;
  double ToDouble(HRESULT* hr = nullptr) const;
  bool ToBool(HRESULT* hr = nullptr) const;
  // The object held (VT_DISPATCH, or VT_UNKNOWN that offers IDispatch), borrowed; or null.
  IDispatch* Dispatch() const;
  // Empty -> invalid QVariant, Null -> a null QVariant of no type, objects -> invalid.
  QVariant ToQVariant() const;
  // A short form for printing: the text, or "(Empty)", "(Null)", "(Object)", "(Error 0x...)".
  QString DisplayText() const;
};
