#pragma once
// The error a database operation raises: its text names the database and the reason.
#include <QString>

#include "libs/platform/text/ecorvaneerror.h"

class EDatabaseError : public ECorvaneError {
 public:
  explicit EDatabaseError(const QString& Message);
};
