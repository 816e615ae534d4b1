#pragma once
// The timed message form: a message with two or three buttons of free captions, a read-only
// text panel and a progress bar, that can close itself after a countdown shown in its
// caption. The desktop program uses it as a message box with custom buttons; the utility
// library builds its progress window on it.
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

  QLabel* Label1;
  QWidget* Panel1;
  QPlainTextEdit* Memo1;
  QProgressBar* RzProgressBar1;
  QWidget* ButtonPanel;
  QPushButton* btn1;
  QPushButton* btn2;
  QPushButton* btnCancel;  // nullptr once taken off the form
  QTimer Timer1;
  int btnCancelTag = 0;  // 1 once the Cancel button was clicked

  // The client height the form takes for a message area of that height.
  void SetMessageHeight(int AHeight);
  // Takes the Cancel button off the form (Esc then closes nothing).
  void RemoveCancelButton();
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
  int FRemaining = 0;
};

// Shows the message form modally with the caption, the word-wrapped text and the buttons
// (a comma text: two captions give Yes (6) and No (7), three also Cancel (2)); answers the
// modal result (1 when a countdown ran out).
int ShowMessageForm(const QString& ACaption, const QString& AText, const QString& AButtons);
