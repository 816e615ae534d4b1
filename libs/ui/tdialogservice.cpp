/*
 * Turns the program's neutral dialog requests into Qt's own dialogs and their answers back into
 * modal results, paths or text. The free functions at the end and other callers reach the dialogs
 * through DialogService(), which picks the installed service or, while gService is null, the one
 * default object. Each dialog asks DialogParent() for its owner when it opens, and a message box
 * without a caption asks ApplicationTitle(), so later changes of window or title count from the
 * next dialog on. The service pointer, the title and the main window are globals that all callers
 * share.
 */
#include "libs/ui/tdialogservice.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

// Ties a button flag to Qt's button and to the modal result it answers. MessageDlg walks the rows
// once to build the box and once more to translate the click, so a flag without a row would show
// no button.
struct TButtonInfo {
  TMsgDlgBtn Button;
  QMessageBox::StandardButton Standard;
  int Result;
};

// The order in which buttons appear and what each answers.
const TButtonInfo kButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},          {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOK},             {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},    {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore}, {mbAll, QMessageBox::YesToAll, mrAll},
    {mbHelp, QMessageBox::Help, mrNone},
};

class TQtDialogService : public TDialogService {
 public:
  int MessageDlg(const QString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons,
                 const QString& Caption) override {
    QMessageBox box(DialogParent());
    box.setWindowTitle(Caption.isEmpty() ? ApplicationTitle() : Caption);
    box.setText(Msg);
    switch (AType) {
      case mtWarning: box.setIcon(QMessageBox::Warning); break;
      case mtError: box.setIcon(QMessageBox::Critical); break;
      case mtInformation: box.setIcon(QMessageBox::Information); break;
      case mtConfirmation: box.setIcon(QMessageBox::Question); break;
      case mtCustom: box.setIcon(QMessageBox::NoIcon); break;
    }
    // An empty set of flags becomes a single OK button, which answers mrOK.
    if (AButtons == TMsgDlgButtons()) AButtons = mbOK;
    QAbstractButton* first = nullptr;
    // The table sets the order, not the caller, and the first row found gives the default button:
    // mbCancel | mbNo makes No the default, because its row comes earlier.
    for (const TButtonInfo& b : kButtons) {
      if (!AButtons.testFlag(b.Button)) continue;
      QAbstractButton* button = box.addButton(b.Standard);
      if (!first) first = button;
    }
    if (auto* push = qobject_cast<QPushButton*>(first)) box.setDefaultButton(push);
    box.exec();
    // When no button was clicked this is NoButton, which no row holds, so the loop finds nothing
    // and the answer is mrCancel.
    QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const TButtonInfo& b : kButtons)
      if (b.Standard == pressed) return b.Result;
    return mrCancel;  // the close box
  }

  QStringList OpenFileDialog(const TFileDialogOptions& Options) override {
    QFileDialog dlg(DialogParent(), Options.Title, Options.InitialDir, ToQtFilter(Options.Filter));
    Prepare(dlg, Options);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // Multi-select wins over FileMustExist: ExistingFiles takes existing files only, whatever that
    // flag says.
    dlg.setFileMode(Options.AllowMultiSelect ? QFileDialog::ExistingFiles
                                             : (Options.FileMustExist ? QFileDialog::ExistingFile
                                                                      : QFileDialog::AnyFile));
    if (dlg.exec() != QDialog::Accepted) return {};
    return dlg.selectedFiles();
  }

  QString SaveFileDialog(const TFileDialogOptions& Options) override {
    QFileDialog dlg(DialogParent(), Options.Title, Options.InitialDir, ToQtFilter(Options.Filter));
    Prepare(dlg, Options);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
  }

  QString SelectDirectory(const QString& Title, const QString& InitialDir) override {
    return QFileDialog::getExistingDirectory(DialogParent(), Title, InitialDir);
  }

  bool InputQuery(const QString& Caption, const QString& Prompt, QString& Value) override {
    bool ok = false;
    QString answer = QInputDialog::getText(DialogParent(), Caption, Prompt, QLineEdit::Normal,
                                           Value, &ok);
    // A cancelled prompt leaves the caller's Value as it was.
    if (ok) Value = answer;
    return ok;
  }

  int ExecDialog(QDialog& Dlg) override { return Dlg.exec(); }

 private:
  static void Prepare(QFileDialog& dlg, const TFileDialogOptions& Options) {
    if (!Options.FileName.isEmpty()) dlg.selectFile(Options.FileName);
    if (!Options.DefaultExt.isEmpty()) dlg.setDefaultSuffix(Options.DefaultExt);
    QStringList filters = dlg.nameFilters();
    // FilterIndex counts from 1: with two filters, 2 selects filters.at(1), while 0 or 3 selects
    // nothing and keeps the dialog's own choice.
    if (Options.FilterIndex >= 1 && Options.FilterIndex <= filters.size())
      dlg.selectNameFilter(filters.at(Options.FilterIndex - 1));
  }
};

TQtDialogService& DefaultService() {
  static TQtDialogService service;
  return service;
}

// Borrowed, never deleted here: whoever installs a service must put the default back before
// destroying it.
TDialogService* gService = nullptr;
QString gTitle;
// A QPointer turns null when the window is destroyed, so DialogParent() cannot return a dead main
// window.
QPointer<QWidget> gMainWindow;

}  // namespace

TDialogService::~TDialogService() = default;

TDialogService& DialogService() { return gService ? *gService : DefaultService(); }

void SetDialogService(TDialogService* AService) { gService = AService; }

QString ApplicationTitle() {
  return gTitle.isEmpty() ? QCoreApplication::applicationName() : gTitle;
}

void SetApplicationTitle(const QString& ATitle) { gTitle = ATitle; }

// Preferring the active window makes a dialog opened from another dialog belong to that one. With
// neither window the answer is null and the dialog has no parent.
QWidget* DialogParent() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  return gMainWindow.data();
}

void SetMainWindow(QWidget* AWindow) { gMainWindow = AWindow; }

QString ToQtFilter(const QString& AFilter) {
  QStringList parts = AFilter.split('|');
  QStringList out;
  // Takes the parts in pairs of description and patterns. A last part without a partner is
  // dropped: "A|*.a|B" gives "A (*.a)", and an empty filter gives an empty string.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts.at(i);
    QStringList patterns;
    for (const QString& p : parts.at(i + 1).split(';', Qt::SkipEmptyParts)) {
      QString pattern = p.trimmed();
      patterns << pattern;
      // Only a pattern with capitals gets the twin, so "*.TXT;*.md" becomes "*.TXT *.txt *.md"
      // without a duplicate.
      if (pattern.toLower() != pattern) patterns << pattern.toLower();
    }
    out << desc + " (" + patterns.join(' ') + ")";
  }
  return out.join(";;");
}

int MessageDlg(const QString& Msg, TMsgDlgType AType, TMsgDlgButtons AButtons) {
  return DialogService().MessageDlg(Msg, AType, AButtons);
}

void ErrorBox(const QString& Msg) { DialogService().MessageDlg(Msg, mtError, mbOK); }
void InformationBox(const QString& Msg) { DialogService().MessageDlg(Msg, mtInformation, mbOK); }
void WarningBox(const QString& Msg) { DialogService().MessageDlg(Msg, mtWarning, mbOK); }
