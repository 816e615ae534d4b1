#pragma once
#include <QString>
#include <stdexcept>

// Raised when a file cannot be opened.
class EFOpenError : public std::runtime_error {
 public:
  EFOpenError(const QString& fileName, const QString& reason);
  QString Message() const { return FMessage; }
  QString FileName() const { return FFileName; }

 private:
  QString FFileName;
  QString FMessage;
};
