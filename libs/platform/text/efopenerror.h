#pragma once
#include <QString>

#include "libs/platform/text/ecorvaneerror.h"

// Raised when a file cannot be opened.
class EFOpenError : public ECorvaneError {
 public:
  EFOpenError(const QString& fileName, const QString& reason);
  QString FileName() const { return FFileName; }

 private:
  QString FFileName;
};
