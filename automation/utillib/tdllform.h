#pragma once
// The timed message and progress window: a label, a log memo in a panel, a progress bar and a
// row of up to three buttons, laid out by the routines that show it (dllfrm.h). With Period
// above 0 a shown window counts down in its caption and closes itself with the result 1.
#include <QDialog>
#include <QPointer>

class QLabel;
class QFrame;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

// In a namespace of its own, apart from any form of the same name in the widget layer.
namespace qzutils {

class TDLLForm : public QDialog {
  Q_OBJECT
 public:
  explicit TDLLForm(QWidget* AOwner = nullptr);

  QLabel* Label1;
  QFrame* Panel1;
  QPlainTextEdit* Memo1;
  QProgressBar* RzProgressBar1;
  QWidget* ButtonPanel;
  QPointer<QPushButton> btn1;
  QPointer<QPushButton> btn2;
  QPointer<QPushButton> btnCancel;
  QTimer* Timer1;

  QString OriginalCaption;
  int Period = 0;
  // The Cancel button's tag: 1 once it has been clicked.
  int CancelTag() const { return FCancelTag; }

  // Sets the size of the client area (the whole dialog here) and lays the rows out again.
  void SetClientSize(int AWidth, int AHeight);
  void RemoveButton(QPointer<QPushButton>& AButton);
  // The caption during a count-down: "<caption> (Closing in <n>s)".
  static QString CountdownCaption(const QString& ACaption, int ASeconds);

  void done(int AResult) override;
  void reject() override;  // the Cancel key: as a click on Cancel

 protected:
  void showEvent(QShowEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  void ButtonClicked(int AResult, bool ACancel);
  void Tick();
  void LayoutRows();

  int FCancelTag = 0;
};

}  // namespace qzutils
