#pragma once
// A failure of the project-model component as the program sees it: the component's
// description and the failed status.
#include <QString>
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/platform/com/comtypes.h"

class EZKError : public ECorvaneError {
 public:
  EZKError(const QString& AMessage, HRESULT ACode)
      : ECorvaneError(AMessage), FMessage(AMessage), FCode(ACode) {}
  const QString& Message() const { return FMessage; }
  HRESULT Code() const { return FCode; }

 private:
  QString FMessage;
  HRESULT FCode;
};
