#pragma once
// The base of every error the program and its libraries raise: the text the user reads, also
// as what(). Handlers of the user's actions catch this one class. Header-only, so every layer
// (the registry store and the COM runtime too) derives from it without linking more.
#include <QString>
#include <stdexcept>

class ECorvaneError : public std::runtime_error {
 public:
  explicit ECorvaneError(const QString& AMessage)
      : std::runtime_error(AMessage.toStdString()), FMessage(AMessage) {}
  const QString& Message() const { return FMessage; }

 private:
  QString FMessage;
};
