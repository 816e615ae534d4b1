#pragma once
// The Security tab of the settings page; its settings come with the security issue.
#include <QWidget>

class TAppState;

class TSecurityTab : public QWidget {
  Q_OBJECT
 public:
  TSecurityTab(TAppState& AState, QWidget* AParent);
};
