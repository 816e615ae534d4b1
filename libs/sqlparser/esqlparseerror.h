#pragma once
// A statement the SELECT parser cannot take apart: the message says what and where
// ("line 2, column 7: ...").
#include "libs/platform/text/ecorvaneerror.h"

class ESqlParseError : public ECorvaneError {
 public:
  ESqlParseError(const QString& AMessage, int ALine, int AColumn)
      : ECorvaneError(QStringLiteral("line %1, column %2: %3").arg(ALine).arg(AColumn).arg(AMessage)),
        FLine(ALine),
        FColumn(AColumn) {}
  int Line() const { return FLine; }
  int Column() const { return FColumn; }

 private:
  int FLine;
  int FColumn;
};
