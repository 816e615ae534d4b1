#pragma once
// The Security tab: how users of the generated site log in (a hard-coded administrator, a user
// table of the database, or both) and "Remember me". Every control writes its project setting
// the moment it changes; the tab keeps no copy and reloads whenever it is shown.
#include <QWidget>
#include <functional>

#include "libs/ui/tmadeonuse.h"
#include "program/core/tfocustarget.h"

class QLabel;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TAppState;

class TSecurityTab : public TMadeOnUse<QWidget> {
  Q_OBJECT
 public:
  TSecurityTab(TAppState& AState, QWidget* AParent);

  // The controls below are made when the tab is first shown or reached through one of its
  // functions (TabSecurityShow first of all).

  void TabSecurityShow();
  void UpdateUserLevelButton();
  // The checks of the Advanced command, in order; false after the first one that fails.
  bool btnUserLevelClick();
  // The Advanced command: the checks, the Advanced Security dialog, and then, whatever its
  // outcome, the sender address the site's mail needs (its box shown and focused first).
  void AdvancedCommand();
  // Shows and focuses a box of another tab (set by the main window).
  std::function<void(TFocusTarget)> FocusControl;

  QCheckBox* chkSecuHardCode = nullptr;
  QLineEdit* EditSecuUserName = nullptr;
  QLineEdit* EditSecuPwd = nullptr;
  QCheckBox* chkSecuUseTbl = nullptr;
  QComboBox* cbSecuTbl = nullptr;
  QComboBox* cbSecuUserNameField = nullptr;
  QComboBox* cbSecuPasswordField = nullptr;
  QPushButton* btnUserLevel = nullptr;
  QCheckBox* chkAutoLogin = nullptr;
  QLabel* lbSecuTblNote = nullptr;  // the user table must exist in the database

 protected:
  void showEvent(QShowEvent* AEvent) override;

 private:
  void MakeContent() override;
  void SecurityBoxClick();
  void FillTables();
  void FillFields(QComboBox* ACombo);
  TAppState& FState;
  bool FLoading = false;
};
