#pragma once
// Errors of the descriptor bindings. Each carries the text the user (or the caller's log)
// sees; the folder scans catch them per file and go on.
#include <QString>
#include "libs/platform/text/ecorvaneerror.h"

class EXMLBindingError : public ECorvaneError {
 public:
  explicit EXMLBindingError(const QString& message);
  QString Message() const { return FMessage; }

 private:
  QString FMessage;
};

// A file that is missing, unreadable, not well-formed, or that carries a DTD.
class EDOMParseError : public EXMLBindingError {
 public:
  EDOMParseError(const QString& message, const QString& fileName, int line = 0, int column = 0);
  QString FileName() const { return FFileName; }
  int Line() const { return FLine; }
  int Column() const { return FColumn; }

 private:
  QString FFileName;
  int FLine;
  int FColumn;
};

// The document element is not the one the binding expects: "Interface not supported". A
// root function that opened a file names it in FileName (the message stays the same).
class EIntfCastError : public EXMLBindingError {
 public:
  explicit EIntfCastError(const QString& fileName = QString());
  QString FileName() const { return FFileName; }

 private:
  QString FFileName;
};

// A numeric item that is empty or not a number.
class EVariantTypeCastError : public EXMLBindingError {
 public:
  EVariantTypeCastError(const QString& fromText, const QString& toType);
};

// A text child that holds elements, or a node that cannot be created.
class EXMLDocError : public EXMLBindingError {
 public:
  using EXMLBindingError::EXMLBindingError;
};

// An item index outside 0 .. Count-1.
class EListError : public EXMLBindingError {
 public:
  explicit EListError(int index);
};
