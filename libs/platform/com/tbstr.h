/*
 * Owns at most one BSTR: copying duplicates the string, while moving and Detach() leave null
 * behind, so no string is freed twice.
 */
#pragma once
// A BSTR that frees itself: pass Get() for an [in] BSTR, Out() for a BSTR* result.
#include <QString>
#include <utility>

#include "libs/platform/com/comapi.h"

class TBStr {
public:
  TBStr() = default;
  explicit TBStr(const QString& text) : FValue(SysAllocQString(text)) {}
  // Copying by stored length keeps embedded null characters, and a null source stays null.
  TBStr(const TBStr& other)
      : FValue(other.FValue ? SysAllocStringLen(other.FValue, SysStringLen(other.FValue)) : nullptr) {}
  TBStr(TBStr&& other) noexcept : FValue(std::exchange(other.FValue, nullptr)) {}
  ~TBStr() { SysFreeString(FValue); }
  TBStr& operator=(TBStr other) noexcept {
    std::swap(FValue, other.FValue);
    return *this;
  }

  BSTR Get() const { return FValue; }
  // Frees the old string first, since the callee overwrites the pointer without releasing it.
  BSTR* Out() {
    SysFreeString(std::exchange(FValue, nullptr));
    return &FValue;
  }
  BSTR Detach() { return std::exchange(FValue, nullptr); }
  UINT Length() const { return SysStringLen(FValue); }
  QString ToString() const { return BstrToQString(FValue); }

private:
  BSTR FValue = nullptr;
};
