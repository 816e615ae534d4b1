#pragma once
// The about box: a component the main window holds, and the form it shows.
#include <QDialog>
#include <QIcon>
#include <QObject>
#include <functional>

class QLabel;

class TfrmAboutDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAboutDlg(QWidget* AParent = nullptr);
  // The running system's name and version.
  static QString GetWindowsVersionStr();

  QLabel* lblApplicationName;
  QLabel* lblTargetOS;
  QLabel* lblCopyright;
  QLabel* lblExtraInformation;
  QLabel* lblPhysicalMemory;
  QLabel* lblPhMem;
  QLabel* ImgIcon;
};

class TAMCustomAboutDialog : public QObject {
  Q_OBJECT
 public:
  explicit TAMCustomAboutDialog(QObject* AParent = nullptr);

  QString AppName;
  QString Caption;
  QString Copyright;
  QString ExtraInfo;
  QIcon Icon;
  QString PhysicalMem = QStringLiteral("Physical memory:");
  std::function<void()> OnExecute, OnExecuted;

  // Shows the box; true when it was closed with OK.
  bool Execute();
  // The machine's physical memory in bytes; 0 when unknown.
  static qint64 TotalPhysicalMemory();
  // The memory as the box shows it: kilobytes with the locale's thousands separators + " KB".
  static QString MemoryText(qint64 ABytes);
};
