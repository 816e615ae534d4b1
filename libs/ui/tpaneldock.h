#pragma once
// A dock panel of the main window that tells when the user closes it (its close button, or
// hiding it while the window stays up), as opposed to the window hiding it on the way out.
#include <QDockWidget>

class TPanelDock : public QDockWidget {
  Q_OBJECT
 public:
  TPanelDock(const QString& AName, const QString& ACaption, QWidget* AParent);

 signals:
  void Closed();
};
