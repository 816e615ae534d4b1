#pragma once
// A failure inside a COM member that carries its own HRESULT (E_UNEXPECTED when none is
// given). The member's guard turns it into the returned code and the thread's error
// information.
#include <QString>
#include <stdexcept>

#include "platform/com/comtypes.h"

class EComError : public std::runtime_error {
public:
  explicit EComError(const QString& message, HRESULT code = E_UNEXPECTED, DWORD helpContext = 0)
      : std::runtime_error(message.toStdString()),
        FMessage(message),
        FCode(code),
        FHelpContext(helpContext) {}

  const QString& Message() const { return FMessage; }
  HRESULT Code() const { return FCode; }
  DWORD HelpContext() const { return FHelpContext; }

private:
  QString FMessage;
  HRESULT FCode;
  DWORD FHelpContext;
};

// Raises EComError for a failed HRESULT, with the thread's error description when there is
// one (as thin early-binding wrappers want); returns a success code unchanged.
HRESULT OleCheck(HRESULT hr);
