#pragma once
// The timed message form: a message with up to three buttons of free captions, a read-only
// text panel and a progress bar, that can close itself after a countdown shown in its
// caption. The desktop program and the utility library show their messages with it, and the
// utility library builds its progress windows on it.
#include <QDialog>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TDLLForm : public QDialog {
  Q_OBJECT
 public:
  explicit TDLLForm(QWidget* AParent = nullptr);

  // Seconds until the form closes itself with OK; 0: no countdown.
  int Period = 0;
  QString OriginalCaption;
  // Whether a button closes the form with its result; a progress window's buttons only set
  // their tag, and the window stays until its owner closes it.
  bool ButtonsClose = true;

  QLabel* Label1;
  QWidget* Panel1;
  QPlainTextEdit* Memo1;
  QProgressBar* RzProgressBar1;
  QWidget* ButtonPanel;
  QPushButton* btn1;       // each nullptr once taken off the form
  QPushButton* btn2;
  QPushButton* btnCancel;
  QTimer Timer1;
  int btnCancelTag = 0;  // 1 once the Cancel button was clicked

  // Fixes the size of the form and lays the button row and the bar out again.
  void SetClientSize(int AWidth, int AHeight);
  // The client height the form takes for a message area of that height.
  void SetMessageHeight(int AHeight);
  // The label at the top, word-wrapped to the form's width less 32; answers its height (at
  // least one line).
  int SetMessage(const QString& AText);
  // Takes a button off the form (without Cancel, Esc closes nothing).
  void RemoveButton(QPushButton*& AButton);
  void RemoveCancelButton() { RemoveButton(btnCancel); }
  // The seconds the countdown still shows.
  int Remaining() const { return FRemaining; }

  void FormShow();
  void Timer1Timer();
  void btnCancelClick();

 public slots:
  void reject() override;
  void done(int AResult) override;

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  void ButtonClicked(int AResult);
  void LayoutRows();

  int FRemaining = 0;
};

// Shows the message form modally with the caption, the word-wrapped text and the buttons
// (a comma text: two captions give Yes (6) and No (7), three also Cancel (2)); answers the
// modal result (1 when a countdown ran out).
int ShowMessageForm(const QString& ACaption, const QString& AText, const QString& AButtons);
// The message with Cancel only; with APeriod above 0 it closes itself after that many
// seconds with OK (1). Answers the modal result.
int ShowTimedMessage(const QString& ACaption, const QString& AText, int APeriod);
