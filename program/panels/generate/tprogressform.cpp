#include "program/panels/generate/tprogressform.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "libs/ui/thandlerguard.h"

namespace {

const QRegularExpression& PercentPattern() {
  static const QRegularExpression re(QStringLiteral("\\x1b\\[32m(\\d+)%\\x1b\\[0m"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& ColourPattern() {
  static const QRegularExpression re(QStringLiteral("\\x1B\\[\\d+m"), QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& WarningPattern() {
  static const QRegularExpression re(QStringLiteral("^Warning:\\s"), QRegularExpression::CaseInsensitiveOption);
  return re;
}

// Lines of node, of the generator and of the .NET build that report an error.
const QList<QRegularExpression>& ErrorPatterns() {
  static const QList<QRegularExpression> list = {
      QRegularExpression(QStringLiteral("^\\[?(Eval|Internal|Syntax|Range|Reference|Type|URI)Error")),
      QRegularExpression(QStringLiteral("^Error:\\s")),
      QRegularExpression(QStringLiteral("error\\sCS\\d{4}")),
      QRegularExpression(QStringLiteral("^MSBUILD\\s:\\serror")),
      QRegularExpression(QStringLiteral("\\.js:\\d+:\\d+\\)?$")),
      QRegularExpression(QStringLiteral("\\(<anonymous>\\)$")),
  };
  return list;
}

}  // namespace

TConsoleLine ParseConsoleLine(const QString& AText, TFontType AFontType) {
  TConsoleLine line;
  QString text = AText;
  // Percentages and colours come as escape codes: a line without one needs no pattern.
  const bool coded = text.contains(QChar(0x1b));
  const QRegularExpressionMatch match = coded ? PercentPattern().match(text) : QRegularExpressionMatch();
  if (coded && match.hasMatch()) {
    const QString whole = match.captured(0);
    text.replace(whole, QString());
    bool ok = false;
    const int percent = match.captured(1).toInt(&ok);
    // A number too long for an integer still means "past the end".
    line.Percent = ok ? percent : 100;
  }
  if (coded) text.remove(ColourPattern());
  qsizetype end = text.size();
  while (end > 0 && (text.at(end - 1).isSpace() || text.at(end - 1).category() == QChar::Other_Control)) --end;
  text.truncate(end);
  if (text.isEmpty()) return line;

  switch (AFontType) {
    case ftError:
      line.Text = QStringLiteral("Error: ") + text;
      line.Kind = ftError;
      line.IsError = true;
      return line;
    case ftSuccess:
      line.Text = text;
      line.Kind = ftSuccess;
      return line;
    default:
      break;
  }
  line.Text = text;
  if (AFontType == ftWarning ||
      (text.startsWith(QLatin1String("warning"), Qt::CaseInsensitive) && WarningPattern().match(text).hasMatch())) {
    line.Kind = ftWarning;
    return line;
  }
  // Every error pattern holds one of these words: most lines are told apart without a pattern.
  if (!text.contains(QLatin1String("rror")) && !text.contains(QLatin1String(".js:")) &&
      !text.endsWith(QLatin1String("(<anonymous>)"))) {
    line.Kind = ftNormal;
    return line;
  }
  for (const QRegularExpression& re : ErrorPatterns()) {
    if (re.match(text).hasMatch()) {
      line.Kind = ftError;
      line.IsError = true;
      return line;
    }
  }
  line.Kind = ftNormal;
  return line;
}

QColor ConsoleColor(TFontType AKind) {
  switch (AKind) {
    case ftError:
      return QColor(0xFF, 0x00, 0x00);
    case ftSuccess:
      return QColor(0x00, 0x80, 0x00);
    case ftWarning:
      return QColor(0x80, 0x80, 0x00);
    case ftNormal:
      break;
  }
  return QColor(0x00, 0x00, 0x00);
}

TProgressForm::TProgressForm(const TZK& AModel, QWidget* AParent)
    : QDialog(AParent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      FModel(AModel) {
  setObjectName(QStringLiteral("ProgressForm"));
  setMinimumSize(600, 450);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  FConsole = new QPlainTextEdit(this);
  FConsole->setObjectName(QStringLiteral("reConsole"));
  FConsole->setReadOnly(true);
  FConsole->setLineWrapMode(QPlainTextEdit::NoWrap);
  FConsole->setUndoRedoEnabled(false);
  FConsole->clear();
  FProgress = new QProgressBar(this);
  FProgress->setObjectName(QStringLiteral("ProgressBar"));
  FProgress->setRange(0, 100);
  FProgress->setValue(0);
  FCancel = new QPushButton(tr("Cancel"), this);
  FCancel->setObjectName(QStringLiteral("btnCancel"));
  layout->addWidget(FConsole, 1);
  layout->addWidget(FProgress);
  layout->addWidget(FCancel, 0, Qt::AlignHCenter);
  connect(FCancel, &QPushButton::clicked, this, Guarded([this] { btnCancelClick(); }));

  FMessageWindow.SetHandler([this](UINT AMsg, WPARAM, LPARAM ALParam) -> LRESULT {
    if (AMsg != WM_COPYDATA) return 0;
    QString text;
    bool isError = false;
    if (DecodeConsoleLine(ALParam, &text, &isError)) AddMessageToConsole(text, isError ? ftError : ftNormal);
    return 0;
  });
  FPlacement.Restore();
}

TProgressForm::~TProgressForm() {
  if (isVisible()) FPlacement.Save();
}

void TProgressForm::Append(const TConsoleLine& ALine) {
  QTextCursor cursor(FConsole->document());
  cursor.movePosition(QTextCursor::End);
  Insert(ALine.Text, ALine.Kind, 1, cursor);
  if (ALine.IsError) HasError = true;
}

void TProgressForm::Insert(const QString& AText, TFontType AKind, int ALines, QTextCursor& ACursor) {
  QTextCharFormat format;
  format.setForeground(ConsoleColor(AKind));
  if (FLineCount > 0) ACursor.insertBlock();
  ACursor.insertText(AText, format);
  FLineCount += ALines;
}

void TProgressForm::ScrollToEnd() {
  QScrollBar* bar = FConsole->verticalScrollBar();
  bar->setValue(bar->maximum());
}

void TProgressForm::AddMessageToConsole(const QString& AText, TFontType AFontType) {
  const TConsoleLine line = ParseConsoleLine(AText, AFontType);
  if (line.Percent >= 0) SetProgress(line.Percent);
  if (line.Text.isEmpty()) return;
  Append(line);
  ScrollToEnd();
  // Lets the console repaint, and adds a line message that arrived meanwhile after this one.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProgressForm::AddMessageToConsole() {
  if (ConsoleMessage.isEmpty()) return;
  const QString text = ConsoleMessage;
  ConsoleMessage.clear();
  AddMessageToConsole(text, ftNormal);
}

void TProgressForm::AddChildLines(const QStringList& ALines) {
  bool added = false;
  // One cursor at the end for the whole batch, one edit block: the document lays out once.
  // (Moved inside the edit block, the cursor does not lay out the last line to learn where it
  // stands.)
  QTextCursor edit(FConsole->document());
  // The view learns of the new lines when it scrolls to them below, not per batch: each size
  // change makes it lay out the lines at the bottom again to set its scroll bar.
  QAbstractTextDocumentLayout* layout = FConsole->document()->documentLayout();
  const bool signalsWereBlocked = layout->blockSignals(true);
  edit.beginEditBlock();
  edit.movePosition(QTextCursor::End);
  // Lines of one colour go in with one insertion: the document makes the blocks of their line
  // breaks as appending them one by one would (a parsed line never ends in a carriage return,
  // which would join the break after it).
  QString run;
  TFontType runKind = ftNormal;
  int runLines = 0;
  const auto flush = [&] {
    if (runLines == 0) return;
    Insert(run, runKind, runLines, edit);
    run.clear();
    runLines = 0;
  };
  // The bar takes the batch's last percentage once: each new value draws the window again.
  int percent = -1;
  bool done = false;
  for (const QString& text : ALines) {
    const TConsoleLine line = ParseConsoleLine(text, ftNormal);
    if (line.Percent >= 0) {
      percent = line.Percent;
      done = done || percent >= 100;
    }
    if (line.Text.isEmpty()) continue;
    added = true;
    if (line.IsError) HasError = true;
    if (runLines > 0 && line.Kind != runKind) flush();
    if (runLines > 0) run += QLatin1Char('\n');
    run += line.Text;
    runKind = line.Kind;
    ++runLines;
  }
  flush();
  edit.endEditBlock();
  layout->blockSignals(signalsWereBlocked);
  if (percent >= 0) ShowProgress(percent);
  if (done && OnNoProgress) OnNoProgress();
  // Scrolling follows a fast child a few times a second, not per batch.
  if (added && !FScrollPending) {
    FScrollPending = true;
    QTimer::singleShot(50, this, [this] {
      FScrollPending = false;
      QAbstractTextDocumentLayout* layout = FConsole->document()->documentLayout();
      emit layout->documentSizeChanged(layout->documentSize());
      FConsole->viewport()->update();
      ScrollToEnd();
    });
  }
}

void TProgressForm::ShowProgress(int APercent) {
  // A progress bar draws a new value at once, and with it every part of the window waiting to
  // be drawn (the console): it is drawn with the rest of the window instead.
  FProgress->setUpdatesEnabled(false);
  FProgress->setValue(std::clamp(APercent, 0, ProgressLimit));
  FProgress->setUpdatesEnabled(true);
}

void TProgressForm::SetProgress(int APercent) {
  ShowProgress(APercent);
  // The desktop offers no taskbar progress; only its reset at the end is passed on.
  if (APercent >= 100 && OnNoProgress) OnNoProgress();
}

void TProgressForm::btnCancelClick() {
  if (Aborted) {
    close();
    return;
  }
  FCancel->setEnabled(false);
  if (FModel) FModel.SetAborted(true);
  if (IsWorkerRunning && IsWorkerRunning()) {
    bool ended = false;
    try {
      ended = CancelWorker && CancelWorker();
    } catch (...) {
      FCancel->setText(tr("Close"));
      FCancel->setEnabled(true);
      throw;
    }
    AddMessageToConsole(ended ? QStringLiteral("Generation aborted by user.") : QStringLiteral("Failed to abort generation."),
                        ftError);
    FCancel->setText(tr("Close"));
    FCancel->setEnabled(true);
    Aborted = true;
    return;
  }
  close();
}

QList<QPair<QString, QColor>> TProgressForm::Lines() const {
  QList<QPair<QString, QColor>> lines;
  if (FLineCount == 0) return lines;
  for (QTextBlock block = FConsole->document()->begin(); block.isValid(); block = block.next()) {
    QColor colour = ConsoleColor(ftNormal);
    const auto formats = block.textFormats();
    if (!formats.isEmpty()) colour = formats.first().format.foreground().color();
    lines.append({block.text(), colour});
  }
  return lines;
}

void TProgressForm::closeEvent(QCloseEvent* AEvent) {
  FPlacement.Save();
  // (QDialog would go through reject(), which the console refuses.)
  QWidget::closeEvent(AEvent);
}

void TProgressForm::reject() {
  // Escape does not close the console: only its button does.
}
