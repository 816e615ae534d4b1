#pragma once
// A failure of the project-model component as the program sees it: the component's
// description and the failed status.
#include <QString>
#include <stdexcept>
#include "platform/com/comtypes.h"

class EZKError : public std::runtime_error {
 public:
  EZKError(const QString& AMessage, HRESULT ACode)
      : std::runtime_error(AMessage.toStdString()), FMessage(AMessage), FCode(ACode) {}
  const QString& Message() const { return FMessage; }
  HRESULT Code() const { return FCode; }

 private:
  QString FMessage;
  HRESULT FCode;
};
