#pragma once
// Every prompt, message box and file dialog of the program goes through one service, so a
// test (or a script client) answers them instead of a person. The default service shows the
// real Qt dialogs; tests install their own with SetDialogService.
#include <QFlags>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

// Message kinds, buttons and modal results keep the class library's names and numbers,
// because callers compare results with them (mrYes 6, mrNo 7, ...).
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
  mbYes = 0x001,
  mbNo = 0x002,
  mbOK = 0x004,
  mbCancel = 0x008,
  mbAbort = 0x010,
  mbRetry = 0x020,
  mbIgnore = 0x040,
  mbAll = 0x080,
  mbHelp = 0x100,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

enum TModalResult {
  mrNone = 0,
  mrOK = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 12,
};

// What a file dialog is opened with. Filter is in the "Description|*.A;*.B|..." form.
struct TFileDialogOptions {
  QString Title;
  QString InitialDir;
  QString FileName;
  QString Filter;
  int FilterIndex = 1;       // 1-based, as the filters are counted
  QString DefaultExt;        // without the dot; empty for none
  bool FileMustExist = false;
  bool AllowMultiSelect = false;
};

class TDialogService {
 public:
  virtual ~TDialogService();

  // A standard message box; answers the modal result of the button pressed. An empty
  // caption means the application title.
  virtual int MessageDlg(const QString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons,
                         const QString& Caption = QString()) = 0;
  // File dialogs: the chosen path(s), empty when cancelled. The save dialog does not ask
  // about overwriting; callers ask themselves where they must.
  virtual QStringList OpenFileDialog(const TFileDialogOptions& Options) = 0;
  virtual QString SaveFileDialog(const TFileDialogOptions& Options) = 0;
  // A folder picker: the chosen folder, empty when cancelled.
  virtual QString SelectDirectory(const QString& Title, const QString& InitialDir) = 0;
  // A one-line text prompt; false when cancelled. Value is the start text and the answer.
  virtual bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) = 0;
  // Runs one of the program's own dialogs modally; answers its result code (QDialog::exec).
  virtual int ExecDialog(QDialog& Dlg) = 0;
};

// The service in use; the default one until SetDialogService installs another.
TDialogService& DialogService();
// Installs a service (not owned); nullptr puts the default back.
void SetDialogService(TDialogService* AService);

// The application title: caption of message boxes without one.
QString ApplicationTitle();
void SetApplicationTitle(const QString& ATitle);

// The parent for dialogs: the active window, else the main window registered here.
QWidget* DialogParent();
void SetMainWindow(QWidget* AWindow);

// "Desc|*.A;*.B|Desc2|*.C" -> "Desc (*.A *.a *.B *.b);;Desc2 (*.C *.c)". The patterns get a
// lower-case twin because file names here are case-sensitive.
QString ToQtFilter(const QString& AFilter);

// Shortcuts over DialogService().MessageDlg.
int MessageDlg(const QString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons);
void ErrorBox(const QString& Msg);        // mtError, OK
void InformationBox(const QString& Msg);  // mtInformation, OK
void WarningBox(const QString& Msg);      // mtWarning, OK
