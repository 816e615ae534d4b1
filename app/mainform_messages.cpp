// Show-again messages and the help file.
#include <QFileInfo>
#include <QUrl>

#include "app/mainform.h"
#include "ui/tqzmessageboxdlg.h"

void TMainForm::ShowAgainMessage(int AId, TMsgDlgType AType, const QString& AMessage) {
  if (AId < 1 || AId > 50 || !ShowAgainFlags[AId]) return;
  if (!MessageBoxDlg) return;
  MessageBoxDlg->ShowAgain = true;
  MessageBoxDlg->DlgType = AType;
  MessageBoxDlg->ShowMessage(AMessage);
  ShowAgainFlags[AId] = MessageBoxDlg->ShowAgain;
}

QString TMainForm::HelpFileArguments(const QString& APage) const {
  QString parameters = "-800 mk:@MSITStore:" + BaseFolder + "Corvane" + ".chm";
  if (!APage.isEmpty()) parameters += "::/" + APage;
  return parameters;
}

void TMainForm::OpenHelpFile(const QString& APage) {
  // The help viewer here is the desktop's: a page of the HTML help folder when it is there,
  // else the help file itself.
  QString page = APage.section('#', 0, 0);
  QString anchor = APage.contains('#') ? APage.section('#', 1) : QString();
  QString html = BaseFolder + "help/" + page;
  if (!page.isEmpty() && QFileInfo(html).isFile()) {
    QUrl url = QUrl::fromLocalFile(html);
    if (!anchor.isEmpty()) url.setFragment(anchor);
    ShellOpen(url.toString());
    return;
  }
  ShellOpen(BaseFolder + "Corvane.chm");
}
