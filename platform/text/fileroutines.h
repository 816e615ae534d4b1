#pragma once
// Reading whole text files.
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

// The file's text, decoded as UTF-8 (a leading byte-order mark stays in the text as one
// character), with every line break (CR, LF or CR LF) made CR LF. Raises EFOpenError when the
// file cannot be opened.
QString ReadUtf8File(const QString& fileName);
