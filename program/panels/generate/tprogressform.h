#pragma once
// The console of a generation run: the child's lines, the component's line messages and the
// run's own messages, coloured by kind, with the child's percentage on a bar and a Cancel
// button that ends a running child with its whole process group.
#include <QColor>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "libs/platform/winmsg/tmessagewindow.h"
#include "projectmodel/api/tzk.h"
#include "libs/ui/tformplacement.h"

class QPlainTextEdit;
class TConsoleAppender;
class QProgressBar;
class QPushButton;


enum TFontType { ftError, ftSuccess, ftNormal, ftWarning };

// What one line becomes in the console: its text after the percentage and the colour codes
// are taken out, its kind, the percentage it carried (-1 none). Empty Text: nothing is added.
struct TConsoleLine {
  QString Text;
  TFontType Kind = ftNormal;
  bool IsError = false;
  int Percent = -1;
};
TConsoleLine ParseConsoleLine(const QString& AText, TFontType AFontType);
// The colour a kind of line is shown in.
QColor ConsoleColor(TFontType AKind);

class TProgressForm : public QDialog {
  Q_OBJECT
 public:
  // AModel: the component whose abort flag Cancel sets (may be a null wrapper).
  TProgressForm(const TZK& AModel, QWidget* AParent = nullptr);
  ~TProgressForm() override;

  void AddMessageToConsole(const QString& AText, TFontType AFontType);
  // The line left in ConsoleMessage, as a normal line.
  void AddMessageToConsole();
  // Lines of a child, each as a normal line, appended in one go and scrolled to once.
  void AddChildLines(const QStringList& ALines);
  void SetProgress(int APercent);
  void btnCancelClick();

  // The handle the component's line messages are sent to.
  HWND Handle() const { return FMessageWindow.Handle(); }

  QString ConsoleMessage;
  bool HasError = false;
  bool Aborted = false;
  // The highest percent the lines may show: a run with steps after the generator keeps
  // 100% for its own end.
  int ProgressLimit = 100;

  // Set by the run: whether a child runs now, and ending it (true when it was ended).
  std::function<bool()> IsWorkerRunning;
  std::function<bool()> CancelWorker;
  // Resets the taskbar progress (the main window's SetNoProgress).
  std::function<void()> OnNoProgress;

  // For the run and for tests.
  QPlainTextEdit* Console() const { return FConsole; }
  QProgressBar* ProgressBar() const { return FProgress; }
  QPushButton* CancelButton() const { return FCancel; }
  int LineCount() const { return FLineCount; }
  // The console's lines with the colour each was added in.
  QList<QPair<QString, QColor>> Lines() const;

 protected:
  void closeEvent(QCloseEvent* AEvent) override;
  void reject() override;

 private:
  // The value on the bar, drawn with the rest of the window, or else with the next scroll.
  void ShowProgress(int APercent, bool ADrawSoon);
  void Append(const TConsoleLine& ALine);
  // The line as the console's last, in the colour of its kind, counted, its error noted.
  void Insert(const TConsoleLine& ALine, TConsoleAppender& AAppender);
  void ScrollToEnd();

  TZK FModel;
  QPlainTextEdit* FConsole = nullptr;
  QProgressBar* FProgress = nullptr;
  QPushButton* FCancel = nullptr;
  TMessageWindow FMessageWindow;
  TFormPlacement FPlacement{this, QStringLiteral("ProgressForm")};
  int FLineCount = 0;
  bool FScrollPending = false;
  bool FBarPending = false;  // the bar holds a value it has not drawn yet
};
