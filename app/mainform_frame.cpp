// Caption, status bar, page navigation, dock panels, shortcuts, timers and re-activation.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>

#include "app/fieldpredicates.h"
#include "app/mainform.h"
#include "platform/shell/shellroutines.h"
#include "platform/text/textroutines.h"
#include "ui/tfrmchecklist.h"

// Keeps the window's frame in step with the project: caption, status panels, visible pages, dock
// toggles, shortcuts and timers. Code that needs project data first checks that ProjectModel or
// Project is there, so the handlers also work with nothing open. Key presses go from eventFilter
// to FormShortCut, whose result says whether the key was used up. The settings commands go through
// ShowSettingsPage, which selects the outer page and then a tab inside it. Some slower work is
// left to timers that are restarted on each event, so quick repeats end in one timeout.
void TMainForm::UpdateCaption() {
  QString caption = ApplicationTitle();
  if (!ProjectName.isEmpty()) {
    caption += " - " + ProjectName;
    if (!ProjectFileName.isEmpty()) caption += " [" + QFileInfo(ProjectFileName).fileName() + "]";
  }
  setWindowTitle(caption);
}

// APanel must be a valid index; this form uses 0 to 3. The image is only recorded as a number, for
// StatusImage to return.
void TMainForm::SetStatusPanel(int APanel, const QString& AText, int AImage) {
  FStatusPanels[APanel].Label->setText(AText);
  FStatusPanels[APanel].Image = AImage;
}

QString TMainForm::StatusText(int APanel) const { return FStatusPanels[APanel].Label->text(); }
int TMainForm::StatusImage(int APanel) const { return FStatusPanels[APanel].Image; }

// Fills panel 0 with the database, 1 with the table and 2 with the field; panel 3 belongs to
// ShowPassingStatus. With AClear only the texts are emptied and the recorded images stay.
void TMainForm::UpdateStatusBar(bool AClear) {
  if (AClear) {
    for (int i = 0; i < 4; ++i) FStatusPanels[i].Label->clear();
    return;
  }
  if (!ProjectModel || ProjectModel->DatabaseCount() < 1) {
    SetStatusPanel(1, QString(), -1);
    SetStatusPanel(2, QString(), -1);
    return;
  }
  // The panel's own image is passed back, so only the text changes.
  SetStatusPanel(0, DatabaseName, FStatusPanels[0].Image);
  TPmDatabasePtr db = Project ? Project->Database() : nullptr;
  TPmTablesPtr tables = db ? db->Tables() : nullptr;
  if (!tables || tables->Count() < 1) {
    SetStatusPanel(1, QString(), -1);
    SetStatusPanel(2, QString(), -1);
    return;
  }
  TPmTablePtr table = GetCurrentTable();
  if (table) {
    int image = FStatusPanels[1].Image;
    int index = ObjectNames.IndexOf(table->TableName());
    // A name missing from ObjectNames counts as kind 1. A view that BrowseData added with kind 2
    // gets picture 27.
    int kind = index >= 0 ? ObjectNames.Kind(index) : 1;
    switch (kind) {
      case 1: image = 20; break;
      case 2: image = 27; break;
      case 3: image = 71; break;
      case 4: case 7: case 8: case 9: image = GetReportImageIndex(table); break;
      case 5: image = 120; break;
      case 6: image = 122; break;
      default: break;  // a report of another kind keeps the picture
    }
    SetStatusPanel(1, table->TableName(), image);
  } else {
    SetStatusPanel(1, QString(), 20);
  }
  TPmFieldsPtr fields = table ? table->Fields() : nullptr;
  // GetCurrentField is asked only when the table has fields.
  TPmFieldPtr field = (fields && fields->Count() > 0) ? GetCurrentField() : nullptr;
  if (field)
    SetStatusPanel(2, field->FieldName(), IsPrimaryKeyField(*field, nullptr) ? 38 : 8);
  else
    SetStatusPanel(2, QString(), -1);
}

void TMainForm::ShowPassingStatus(const QString& AText, quintptr AOwner) {
  SetStatusPanel(3, AText, FStatusPanels[3].Image);
  // While the timer runs for the same owner the text changes but the countdown goes on, so a
  // stream of messages cannot put off the timeout. Another owner takes the timer over with a full
  // interval.
  if (Timer1.isActive() && Timer1Tag == AOwner) return;
  Timer1Tag = AOwner;
  Timer1.start();
}

// An index that is out of range or points to a hidden tab falls back to the first visible tab;
// with none visible the current page stays.
void TMainForm::WMRestorePage(int APageIndex) {
  if (APageIndex >= 0 && APageIndex < pcGrid->count() && pcGrid->isTabVisible(APageIndex)) {
    pcGrid->setCurrentIndex(APageIndex);
    return;
  }
  for (int i = 0; i < pcGrid->count(); ++i) {
    if (pcGrid->isTabVisible(i)) {
      pcGrid->setCurrentIndex(i);
      return;
    }
  }
}

bool TMainForm::FormShortCut(int AKey, Qt::KeyboardModifiers AModifiers) {
  if (AKey == Qt::Key_F3) {
    QWidget* focus = QApplication::focusWidget();
    // Focus may sit in a child of the tree, such as its viewport or an editor, so descendants
    // count too.
    auto within = [focus](QWidget* w) { return focus && w && (focus == w || w->isAncestorOf(focus)); };
    if (within(tvDatabase) || within(tlTables)) {
      // This runs inside a Qt event handler, which an exception must not leave.
      try {
        ObjectProperties();
      } catch (const std::exception& e) {
        ErrorBox(QString::fromUtf8(e.what()));
      }
      return true;
    }
    return false;
  }
  if (AKey != Qt::Key_F9) return false;
  // A component that raises here counts as having no open project, and the key goes on to its
  // normal handling.
  bool open = false;
  try {
    open = ProjectModel && ProjectModel->IsProjectOpen();
  } catch (const std::exception&) {
  }
  if (!open) return false;
  // Ctrl+F9 generates with GenAll as it stands; F9 without Ctrl turns it on for this run.
  if (AModifiers & Qt::ControlModifier) {
    ShowSettingsPage(tabGenerate);
    try {
      BtnGenerateClick();
    } catch (...) {
    }
    return true;
  }
  try {
    ProjectModel->SetSetting("GenAll", true);
    ShowSettingsPage(tabGenerate);
    BtnGenerateClick();
  } catch (...) {
  }
  // Kept in its own try so that GenAll is switched off even after a generation that raised.
  try {
    ProjectModel->SetSetting("GenAll", false);
  } catch (...) {
  }
  return true;
}

bool TMainForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AEvent->type() == QEvent::KeyPress && isActiveWindow()) {
    auto* key = static_cast<QKeyEvent*>(AEvent);
    // Qt offers an unhandled key press to the parent widgets in turn, so one press can pass here
    // several times; only the focus widget's counts. Auto-repeat is skipped so that a held key
    // acts once.
    if ((key->key() == Qt::Key_F3 || key->key() == Qt::Key_F9) && !key->isAutoRepeat() &&
        AWatched == QApplication::focusWidget())
      if (FormShortCut(key->key(), key->modifiers())) return true;
  }
  return QMainWindow::eventFilter(AWatched, AEvent);
}

void TMainForm::ShellOpen(const QString& ATarget) {
  ::ShellOpen(ATarget);
}

// A null ATab leaves the current settings tab selected.
void TMainForm::ShowSettingsPage(QWidget* ATab) {
  PageControl1->setCurrentWidget(tsSettings);
  if (ATab) pcSettings->setCurrentWidget(ATab);
}

void TMainForm::dxBarBtnDbsClick() {
  ShowSettingsPage(tabDatabase);
  TabDatabaseShow();
}
void TMainForm::dxBarBtnCodeClick() { ShowSettingsPage(tabASP); }
void TMainForm::dxBarBtnHTMLClick() { ShowSettingsPage(tabHTML); }
void TMainForm::dxBarBtnSecuClick() { ShowSettingsPage(tabSecurity); }
void TMainForm::dxBarBtnGenClick() { ShowSettingsPage(tabGenerate); }

namespace {
bool Showing(QTabWidget* AMain, QWidget* APage, QTabWidget* ASub, QWidget* ATab) {
  return AMain->currentWidget() == APage && ASub->currentWidget() == ATab;
}
}  // namespace

// This and the next two commands differ only in the pcOptions index, 0 to 2, so the order of those
// pages must not change.
void TMainForm::dxBarBtnCodeGeneralClick() {
  if (!Showing(PageControl1, tsSettings, pcSettings, tabASP)) dxBarBtnCodeClick();
  pcOptions->setCurrentIndex(0);
}
void TMainForm::dxBarBtnScriptListOptionClick() {
  if (!Showing(PageControl1, tsSettings, pcSettings, tabASP)) dxBarBtnCodeClick();
  pcOptions->setCurrentIndex(1);
}
void TMainForm::dxBarBtnEmailSettingsClick() {
  if (!Showing(PageControl1, tsSettings, pcSettings, tabASP)) dxBarBtnCodeClick();
  pcOptions->setCurrentIndex(2);
}
void TMainForm::dxBarBtnHTMLGeneralClick() {
  if (!Showing(PageControl1, tsSettings, pcSettings, tabHTML)) dxBarBtnHTMLClick();
  pcHTML->setCurrentIndex(0);
}
void TMainForm::dxBarBtnStylesClick() {
  if (!Showing(PageControl1, tsSettings, pcSettings, tabHTML)) dxBarBtnHTMLClick();
  pcHTML->setCurrentIndex(1);
}

void TMainForm::dxBarBtnTablesClick() {
  if (tlTables->topLevelItemCount() == 0) return;
  PageControl1->setCurrentWidget(tsGrid);
  // Tabs are hidden, not removed, so the page indexes WMRestorePage receives keep their meaning.
  for (QWidget* tab : {tabUnsupported, tabFields, tabTable, tabCharts, tabCode})
    pcGrid->setTabVisible(pcGrid->indexOf(tab), false);
  pcGrid->setTabVisible(pcGrid->indexOf(tabTables), true);
  pcGrid->setCurrentWidget(tabTables);
}

void TMainForm::PageControl1Change() {
  bool fields = PageControl1->currentWidget() == tsGrid && pcGrid->currentWidget() == tabFields;
  Action("dxBarBtnViewTag")->setEnabled(fields);
  Action("dxBarBtnEditTag")->setEnabled(fields);
  // Charts are loaded on arriving at their page, and only when a table is current.
  if (PageControl1->currentWidget() == tsGrid && pcGrid->currentWidget() == tabCharts) {
    try {
      if (TPmTablePtr table = GetCurrentTable()) LoadCharts(table);
    } catch (const std::exception& e) {
      ErrorBox(QString::fromUtf8(e.what()));
    }
  }
}

void TMainForm::PageControl2Change() {
  if (pcSettings->currentWidget() == tabHTML) {
    Timer5.stop();
    Timer5.start();
  }
}

void TMainForm::dxBarBtnShowTViewClick() {
  dpDatabase->setVisible(Action("dxBarBtnShowTView")->isChecked());
}

void TMainForm::dpDatabaseClose() {
  Action("dxBarBtnShowTView")->setChecked(false);
  Action("dxBarBtnDbs")->setChecked(false);
}

void TMainForm::dpViewTagClose() {
  Action("dxBarBtnViewTag")->setChecked(false);
}

// The user values and lookup panels close along with the tag editor.
void TMainForm::dpEditTagClose() {
  Action("dxBarBtnEditTag")->setChecked(false);
  dpUserValues->close();
  dpLookupTable->close();
}

bool TMainForm::dxBarManager1Docking(const QString& ABarName) const {
  static const QStringList fixed = {"EditTag", "ViewAs", "Value", "Main"};
  return !fixed.contains(ABarName);
}

void TMainForm::ViewMenuPopup() {
  QAction* loaded = Action("dxBarBtnShowLoadedTablesOnly");
  bool open = ProjectModel && ProjectModel->IsProjectOpen();
  loaded->setEnabled(open);
  // The setting is read only with a project open; otherwise the item is shown unchecked as well as
  // disabled.
  loaded->setChecked(open && TextToBool(ProjectModel->GetSetting("ShowLoadedTablesOnly").toString()));
}

void TMainForm::HelpContentsItemClick() { ShellOpen(BaseFolder + "Corvane.chm"); }
void TMainForm::dxBarBtnHPageClick() { ShellOpen(HomePageUrl); }

void TMainForm::HelpAbout() {
  InformationBox(QStringLiteral("Corvane v") + VersionText);
}

void TMainForm::FileExit() { close(); }

void TMainForm::miSelectAllClick() {
  // The pointer may be null: dxBarBtnHistoryClick, for one, sets it just while its dialog runs.
  if (frmCheckList) frmCheckList->SetAllChecked(true);
}
void TMainForm::miUnselectAllClick() {
  if (frmCheckList) frmCheckList->SetAllChecked(false);
}

// Leaving the application before the timeout stops the timer, so a brief visit triggers nothing.
void TMainForm::ApplicationActivate() {
  Timer4.stop();
  Timer4.start();
}

void TMainForm::ApplicationDeactivate() { Timer4.stop(); }
