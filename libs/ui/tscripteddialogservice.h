#pragma once
// A dialog service that answers from a script instead of a person: tests queue the answers,
// run the code, then read what was asked. An unexpected prompt gets a "cancel" answer
// (mrCancel, no file, rejected) and is counted in Unanswered, so a test can fail on it.
#include <QDialog>
#include <QList>
#include <functional>

#include "libs/ui/tdialogservice.h"

class TScriptedDialogService : public TDialogService {
 public:
  enum TKind { dkMessage, dkOpenFile, dkSaveFile, dkDirectory, dkInput, dkDialog };

  // One prompt as it was asked.
  struct TPrompt {
    TKind Kind = dkMessage;
    QString Text;     // message, prompt, or the dialog's window title
    QString Caption;  // message caption, dialog title
    TMsgDlgType Type = mtCustom;
    TMsgDlgButtons Buttons;
    TFileDialogOptions Options;
    QString DialogClass;  // the QDialog subclass run by ExecDialog
  };

  using TDialogHandler = std::function<int(QDialog&)>;

  // Installs itself as the service; the destructor puts the previous one back.
  TScriptedDialogService();
  ~TScriptedDialogService() override;

  void AnswerMessage(int AModalResult);
  void AnswerFile(const QString& APath);        // open or save; empty means cancel
  void AnswerDirectory(const QString& APath);
  void AnswerInput(bool AOk, const QString& AValue = QString());
  // The handler gets the dialog, may change its controls, and answers its result code.
  void AnswerDialog(TDialogHandler AHandler);

  const QList<TPrompt>& Prompts() const { return FPrompts; }
  QStringList MessageTexts() const;
  int Unanswered() const { return FUnanswered; }
  // Answers still queued (a test that scripted more than was asked).
  int Pending() const;
  void Clear();

  int MessageDlg(const QString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons,
                 const QString& Caption = QString()) override;
  QStringList OpenFileDialog(const TFileDialogOptions& Options) override;
  QString SaveFileDialog(const TFileDialogOptions& Options) override;
  QString SelectDirectory(const QString& Title, const QString& InitialDir) override;
  bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override;
  int ExecDialog(QDialog& Dlg) override;

 private:
  TDialogService* FPrevious = nullptr;
  QList<TPrompt> FPrompts;
  QList<int> FMessageAnswers;
  QList<QString> FFileAnswers;
  QList<QString> FDirectoryAnswers;
  QList<QPair<bool, QString>> FInputAnswers;
  QList<TDialogHandler> FDialogAnswers;
  int FUnanswered = 0;
};
