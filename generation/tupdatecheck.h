#pragma once
// The check for a newer template and program at start-up.
#include <QObject>

class TUpdateCheck : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // ATag -1: also update the template; 0: only check.
  void Start(int ATag);
  bool Started() const { return FStarted; }
  int Tag() const { return FTag; }

 private:
  bool FStarted = false;
  int FTag = 0;
};
