/*
 * Stands in for the dialog service and answers each prompt from queues filled beforehand. Every
 * prompt is first recorded in FPrompts, then the oldest answer of its queue is taken; with the
 * queue empty the prompt is counted as unanswered and cancelled, except for a message box with
 * only OK. Message boxes asked through MessageDlg and dialogs run through ExecDialog have separate
 * queues, so a box built by TqzMessageBoxDlg needs a dialog handler and is not among MessageTexts.
 */
#include "libs/ui/tscripteddialogservice.h"

#include <QMetaObject>

TScriptedDialogService::TScriptedDialogService() {
  // Fetched before the replacement, or the destructor would put this object back instead of the
  // earlier service. Nested instances must go in the reverse order of their creation.
  FPrevious = &DialogService();
  SetDialogService(this);
}

TScriptedDialogService::~TScriptedDialogService() {
  SetDialogService(FPrevious);
}

void TScriptedDialogService::AnswerMessage(int AModalResult) { FMessageAnswers << AModalResult; }
void TScriptedDialogService::AnswerFile(const QString& APath) { FFileAnswers << APath; }
void TScriptedDialogService::AnswerDirectory(const QString& APath) { FDirectoryAnswers << APath; }
void TScriptedDialogService::AnswerInput(bool AOk, const QString& AValue) {
  FInputAnswers << qMakePair(AOk, AValue);
}
void TScriptedDialogService::AnswerDialog(TDialogHandler AHandler) {
  FDialogAnswers << std::move(AHandler);
}

QStringList TScriptedDialogService::MessageTexts() const {
  QStringList out;
  for (const TPrompt& p : FPrompts)
    if (p.Kind == dkMessage) out << p.Text;
  return out;
}

int TScriptedDialogService::Pending() const {
  return FMessageAnswers.size() + FFileAnswers.size() + FDirectoryAnswers.size() +
         FInputAnswers.size() + FDialogAnswers.size();
}

// Forgets prompts, answers and the count, but stays installed as the service.
void TScriptedDialogService::Clear() {
  FPrompts.clear();
  FMessageAnswers.clear();
  FFileAnswers.clear();
  FDirectoryAnswers.clear();
  FInputAnswers.clear();
  FDialogAnswers.clear();
  FUnanswered = 0;
}

int TScriptedDialogService::MessageDlg(const QString& Msg, TMsgDlgType AType,
                                       TMsgDlgButtons AButtons, const QString& Caption) {
  TPrompt p;
  p.Kind = dkMessage;
  p.Text = Msg;
  p.Caption = Caption.isEmpty() ? ApplicationTitle() : Caption;
  p.Type = AType;
  p.Buttons = AButtons;
  FPrompts << p;
  // A queued answer goes to the next box whatever its buttons, even one with only OK. With just
  // mrYes queued, an OK box followed by a Yes/No box uses mrYes on the first; the second gets
  // mrCancel and is counted.
  if (!FMessageAnswers.isEmpty()) return FMessageAnswers.takeFirst();
  // A box with only OK needs no script: it can only be acknowledged.
  if (AButtons == TMsgDlgButtons() || AButtons == TMsgDlgButtons(mbOK)) return mrOK;
  ++FUnanswered;
  return mrCancel;
}

QStringList TScriptedDialogService::OpenFileDialog(const TFileDialogOptions& Options) {
  TPrompt p;
  p.Kind = dkOpenFile;
  p.Caption = Options.Title;
  p.Options = Options;
  FPrompts << p;
  if (FFileAnswers.isEmpty()) {
    ++FUnanswered;
    return {};
  }
  QString answer = FFileAnswers.takeFirst();
  // A scripted empty path is a cancel that was expected: it gives an empty list and is not
  // counted.
  return answer.isEmpty() ? QStringList() : QStringList{answer};
}

QString TScriptedDialogService::SaveFileDialog(const TFileDialogOptions& Options) {
  TPrompt p;
  p.Kind = dkSaveFile;
  p.Caption = Options.Title;
  p.Options = Options;
  FPrompts << p;
  if (FFileAnswers.isEmpty()) {
    ++FUnanswered;
    return {};
  }
  // Open and save prompts share one queue, so their answers must be queued in the order the
  // prompts come.
  return FFileAnswers.takeFirst();
}

QString TScriptedDialogService::SelectDirectory(const QString& Title, const QString& InitialDir) {
  TPrompt p;
  p.Kind = dkDirectory;
  p.Caption = Title;
  p.Options.InitialDir = InitialDir;
  FPrompts << p;
  if (FDirectoryAnswers.isEmpty()) {
    ++FUnanswered;
    return {};
  }
  return FDirectoryAnswers.takeFirst();
}

bool TScriptedDialogService::InputQuery(const QString& Caption, const QString& Prompt,
                                        QString& Value) {
  TPrompt p;
  p.Kind = dkInput;
  p.Caption = Caption;
  p.Text = Prompt;
  FPrompts << p;
  if (FInputAnswers.isEmpty()) {
    ++FUnanswered;
    return false;
  }
  auto answer = FInputAnswers.takeFirst();
  // On cancel the caller's Value stays as it was, even if the script gave a text.
  if (answer.first) Value = answer.second;
  return answer.first;
}

int TScriptedDialogService::ExecDialog(QDialog& Dlg) {
  TPrompt p;
  p.Kind = dkDialog;
  p.Caption = Dlg.windowTitle();
  p.Text = Dlg.windowTitle();
  // The name comes from the meta-object, so a subclass without Q_OBJECT is recorded under its
  // nearest base that has one.
  p.DialogClass = QString::fromLatin1(Dlg.metaObject()->className());
  FPrompts << p;
  if (FDialogAnswers.isEmpty()) {
    ++FUnanswered;
    Dlg.setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  // Taken off the queue before it runs, so a dialog opened from within the handler gets the next
  // one. The dialog itself is not executed here; the handler's return value becomes its result.
  TDialogHandler handler = FDialogAnswers.takeFirst();
  int result = handler(Dlg);
  Dlg.setResult(result);
  return result;
}
