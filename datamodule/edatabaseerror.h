#pragma once
// The error a database operation raises: its text names the database and the reason.
#include <QString>
#include <stdexcept>

class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const QString& Message);
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
};
