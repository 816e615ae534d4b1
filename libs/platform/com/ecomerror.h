#pragma once
// A failure inside a COM member that carries its own HRESULT (E_UNEXPECTED when none is
// given). The member's guard turns it into the returned code and the thread's error
// information.
#include <QString>
#include "libs/platform/com/comtypes.h"
#include "libs/platform/text/ecorvaneerror.h"

class EComError : public ECorvaneError {
public:
  explicit EComError(const QString& message, HRESULT code = E_UNEXPECTED, DWORD helpContext = 0)
      : ECorvaneError(message),
        FCode(code),
        FHelpContext(helpContext) {}

  HRESULT Code() const { return FCode; }
  DWORD HelpContext() const { return FHelpContext; }

private:
  HRESULT FCode;
  DWORD FHelpContext;
};

// Raises EComError for a failed HRESULT, with the thread's error description when there is
// one (as thin early-binding wrappers want); returns a success code unchanged.
HRESULT OleCheck(HRESULT hr);
