#include "program/panels/generate/tprogressform.h"

#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <private/qtextdocument_p.h>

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

// Every error pattern holds "rror" or ".js:" or ends in "(<anonymous>)": most lines are told
// apart in one look at their characters.
bool MayReportError(QStringView AText) {
  const char16_t* c = AText.utf16();
  for (qsizetype i = 0, last = AText.size() - 4; i <= last; ++i) {
    if (c[i] == u'r' ? c[i + 1] == u'r' && c[i + 2] == u'o' && c[i + 3] == u'r'
                     : c[i] == u'.' && c[i + 1] == u'j' && c[i + 2] == u's' && c[i + 3] == u':')
      return true;
  }
  return !AText.isEmpty() && AText.back() == u')' && AText.endsWith(u"(<anonymous>)");
}

// The characters a cursor's insertText starts a new block at.
bool HasBlockBreak(const QString& AText) {
  for (const QChar c : AText) {
    const char16_t u = c.unicode();
    // (One comparison leaves out every character between the control codes and U+2029.)
    if ((u <= u'\r' || u >= QChar::ParagraphSeparator) &&
        (u == u'\n' || u == u'\r' || u == QChar::ParagraphSeparator || u == QTextBeginningOfFrame ||
         u == QTextEndOfFrame))
      return true;
  }
  return false;
}

}  // namespace

// Lines at the end of a document, each a block of its own in one colour, in one edit of the
// document: the blocks and formats a cursor's insertText makes of each line, without the cursor
// looking the line's formats up again and comparing them for every line. No cursor stands at
// the end meanwhile: the document moves every cursor it has on each insertion.
class TConsoleAppender {
 public:
  TConsoleAppender(QTextDocument* ADocument, bool AEmpty)
      : FText(ADocument), FDocument(QTextDocumentPrivate::get(ADocument)), FEmpty(AEmpty) {
    FDocument->beginEditBlock();
    // (Inside the edit block the cursor does not lay out the last line to learn where it stands.)
    QTextCursor end(ADocument);
    end.movePosition(QTextCursor::End);
    FPosition = end.position();
    FBlockFormat = FDocument->formatCollection()->indexForFormat(end.blockFormat());
  }
  ~TConsoleAppender() { FDocument->endEditBlock(); }

  void Add(const QString& AText, const QColor& AColour) {
    if (FFormat < 0 || AColour != FColour) {
      FColour = AColour;
      FCharFormat = QTextCharFormat();
      FCharFormat.setForeground(AColour);
      FFormat = FDocument->formatCollection()->indexForFormat(FCharFormat);
    }
    if (HasBlockBreak(AText)) {
      // A line with a break in it gets the blocks the cursor makes of it.
      QTextCursor cursor = AtEnd();
      if (!FEmpty) cursor.insertBlock();
      cursor.insertText(AText, FCharFormat);
      FPosition = cursor.position();
      FBreakFormat = -1;
    } else {
      // The break before the line takes the format of the character before it, as the cursor's
      // insertBlock gives it.
      if (FBreakFormat < 0) FBreakFormat = FDocument->formatCollection()->indexForFormat(AtEnd().charFormat());
      if (!FEmpty) FDocument->insertBlock(FPosition++, FBlockFormat, FBreakFormat);
      FDocument->insert(FPosition, AText, FFormat);
      FPosition += AText.size();
      FBreakFormat = FFormat;
    }
    FEmpty = false;
  }

 private:
  QTextCursor AtEnd() const {
    QTextCursor cursor(FText);
    cursor.setPosition(FPosition);
    return cursor;
  }

  QTextDocument* FText;
  QTextDocumentPrivate* FDocument;
  bool FEmpty;
  int FPosition = 0;  // the end of the document, where the next line goes
  int FBlockFormat = -1;
  int FBreakFormat = -1;  // the format of the last character (-1: to be asked of a cursor)
  QColor FColour;
  QTextCharFormat FCharFormat;
  int FFormat = -1;
};

TConsoleLine ParseConsoleLine(const QString& AText, TFontType AFontType) {
  TConsoleLine line;
  QString text = AText;
  // Percentages and colours come as escape codes: a line without one needs no pattern.
  if (text.contains(QChar(0x1b))) {
    const QRegularExpressionMatch match = PercentPattern().match(text);
    if (match.hasMatch()) {
      const QString whole = match.captured(0);
      text.replace(whole, QString());
      bool ok = false;
      const int percent = match.captured(1).toInt(&ok);
      // A number too long for an integer still means "past the end".
      line.Percent = ok ? percent : 100;
    }
    text.remove(ColourPattern());
  }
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
      ((text.front() == u'w' || text.front() == u'W') && text.startsWith(QLatin1String("warning"), Qt::CaseInsensitive) &&
       WarningPattern().match(text).hasMatch())) {
    line.Kind = ftWarning;
    return line;
  }
  if (!MayReportError(text)) {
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
  // The console's font; where the desktop has no such family, its fallback shows.
  FConsole->setFont(QFont(QStringLiteral("MS Shell Dlg 2"), 8));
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

  FMessageWindow.SetWindowObject(this);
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
  TConsoleAppender appender(FConsole->document(), FLineCount == 0);
  Insert(ALine, appender);
}

void TProgressForm::Insert(const TConsoleLine& ALine, TConsoleAppender& AAppender) {
  AAppender.Add(ALine.Text, ConsoleColor(ALine.Kind));
  ++FLineCount;
  if (ALine.IsError) HasError = true;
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
  // The view learns of the new lines when it scrolls to them below, not per batch: each size
  // change makes it lay out the lines at the bottom again to set its scroll bar.
  QAbstractTextDocumentLayout* layout = FConsole->document()->documentLayout();
  const bool signalsWereBlocked = layout->blockSignals(true);
  // The bar takes the batch's last percentage once: each new value draws the window again.
  int percent = -1;
  bool done = false;
  {
    // One edit of the document for the whole batch: it lays out once.
    TConsoleAppender appender(FConsole->document(), FLineCount == 0);
    for (const QString& text : ALines) {
      const TConsoleLine line = ParseConsoleLine(text, ftNormal);
      if (line.Percent >= 0) {
        percent = line.Percent;
        done = done || percent >= 100;
      }
      if (line.Text.isEmpty()) continue;
      added = true;
      Insert(line, appender);
    }
  }
  layout->blockSignals(signalsWereBlocked);
  // The bar takes the value now and is drawn with the next scroll: a fast child moves it on far
  // more often than the window is worth drawing.
  if (percent >= 0) ShowProgress(percent, false);
  if (done && OnNoProgress) OnNoProgress();
  // Scrolling follows a fast child a few times a second, not per batch.
  if ((added || FBarPending) && !FScrollPending) {
    FScrollPending = true;
    QTimer::singleShot(50, this, [this] {
      FScrollPending = false;
      if (FBarPending) {
        FBarPending = false;
        FProgress->setUpdatesEnabled(true);
      }
      QAbstractTextDocumentLayout* layout = FConsole->document()->documentLayout();
      emit layout->documentSizeChanged(layout->documentSize());
      FConsole->viewport()->update();
      ScrollToEnd();
    });
  }
}

void TProgressForm::ShowProgress(int APercent, bool ADrawSoon) {
  // A progress bar draws a new value at once, and with it every part of the window waiting to
  // be drawn (the console): it is drawn with the rest of the window instead.
  FProgress->setUpdatesEnabled(false);
  FProgress->setValue(std::clamp(APercent, 0, ProgressLimit));
  if (ADrawSoon)
    FProgress->setUpdatesEnabled(true);
  else
    FBarPending = true;
}

void TProgressForm::SetProgress(int APercent) {
  ShowProgress(APercent, true);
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
