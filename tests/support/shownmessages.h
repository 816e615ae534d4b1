#pragma once
// The texts of the messages a test causes: the standard boxes the scripted dialog service
// records, and the program's own message box (a dialog whose "Message" label is read and
// then closed, its "Don't show again" box left alone).
#include <QDialog>
#include <QLabel>
#include <QStringList>

#include "libs/ui/tscripteddialogservice.h"

class TShownMessages {
 public:
  explicit TShownMessages(TScriptedDialogService& ADialogs, int AMaxBoxes = 64) : FDialogs(ADialogs) {
    for (int i = 0; i < AMaxBoxes; ++i)
      ADialogs.AnswerDialog([this](QDialog& ADialog) {
        if (auto* label = ADialog.findChild<QLabel*>("Message")) FBoxTexts << label->text();
        return int(QDialog::Rejected);
      });
  }
  // Everything shown since the last Take, then forgotten.
  QStringList Take() {
    const QStringList all = FDialogs.MessageTexts();
    QStringList texts = all.mid(FSeen) + FBoxTexts;
    FSeen = int(all.size());
    FBoxTexts.clear();
    return texts;
  }

 private:
  TScriptedDialogService& FDialogs;
  QStringList FBoxTexts;
  int FSeen = 0;
};
