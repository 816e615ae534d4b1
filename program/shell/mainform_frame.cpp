// Caption, status bar, page navigation, dock panels, shortcuts, timers and re-activation.
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>
#include "libs/platform/text/ecorvaneerror.h"
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>

#include "program/core/approutines.h"
#include "program/panels/html/thtmltab.h"
#include "program/shell/mainform.h"
#include "program/panels/table/ttabletab.h"
#include "libs/ui/tamcustomaboutdialog.h"
#include "program/panels/options/toptionstab.h"
#include "program/panels/database/tdatabasetab.h"
#include "program/core/objectkinds.h"
#include "program/core/tchartcheck.h"
#include "program/panels/database/tobjectcommands.h"
#include "program/panels/database/tobjecttreedock.h"
#include "program/panels/security/tsecuritytab.h"
#include "program/panels/generate/tgeneratetab.h"
#include "libs/platform/shell/shellroutines.h"
#include "program/core/tbackgroundread.h"
#include "libs/platform/text/textroutines.h"
#include "program/panels/grids/tgridpage.h"
#include "program/panels/tags/ttagdocks.h"
#include "libs/ui/tfrmchecklist.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"

// Keeps the caption, status bar, pages, dock panels and buttons in step with FState, and forwards
// other commands to the panels that do the work. The settings tabs are reached through
// ShowSettingsPage, which switches the main page first and the tab second. SetStatusPanel stores
// each panel's picture number, so that callers changing only the text can pass the number back.
// FFieldPanelsAway and FPuttingFieldPanelsAway let the window hide the four field panels without
// its close handlers taking that for the user's choice. F3 and F9 come in through eventFilter and
// are carried out by FormShortCut.
void TMainForm::UpdateCaption() {
  QString caption = ApplicationTitle();
  // Cleared first, so that a window without a project is recorded as unmarked. UpdateModifiedMark
  // compares the model with this flag.
  FCaptionModified = false;
  if (FState.HasProject()) {
    caption += " - " + FState.ProjectName();
    // A project Shop stored as /work/shop.vnx adds " - Shop [shop.vnx]" to the title, and with
    // unsaved changes the whole caption starts with *. A project without a file name gets no
    // brackets.
    if (!FState.ProjectFileName().isEmpty()) caption += " [" + QFileInfo(FState.ProjectFileName()).fileName() + "]";
    // Unsaved changes are marked as desktop programs mark them.
    FCaptionModified = FState.ProjectModel && FState.ProjectModel.Modified();
    if (FCaptionModified) caption.prepend('*');
  }
  setWindowTitle(caption);
}

// Suited to frequent calls: the caption is rebuilt only when the model's modified state differs
// from the one last shown. While ReadingAside() holds, the model is not asked at all.
void TMainForm::UpdateModifiedMark() {
  if (ReadingAside() || !FState.HasProject() || !FState.ProjectModel) return;
  if (FState.ProjectModel.Modified() != FCaptionModified) UpdateCaption();
}

// APanel is used as an index without a check, so it must be 0 to 3. A number without an icon
// empties the picture but is still stored as the panel's image.
void TMainForm::SetStatusPanel(int APanel, const QString& AText, int AImage) {
  TStatusPanel& panel = FStatusPanels[APanel];
  panel.Label->setText(AText);
  const QIcon icon = ProgramIcon(AImage);
  panel.Picture->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(16, 16));
  panel.Image = AImage;
}

QString TMainForm::StatusText(int APanel) const { return FStatusPanels[APanel].Label->text(); }
int TMainForm::StatusImage(int APanel) const { return FStatusPanels[APanel].Image; }

// Panel 0 holds the database, 1 the current table and 2 the current field. Panel 3 carries
// messages and is touched here only when AClear is true. Clearing removes the texts but leaves the
// pictures and their stored numbers.
void TMainForm::UpdateStatusBar(bool AClear) {
  if (AClear) {
    for (int i = 0; i < 4; ++i) FStatusPanels[i].Label->clear();
    return;
  }
  // Without a loaded database only panels 1 and 2 are emptied; panel 0 keeps the text it had.
  TZKDatabase db = FState.LoadedDatabase();
  if (!db) {
    SetStatusPanel(1, QString(), picNone);
    SetStatusPanel(2, QString(), picNone);
    return;
  }
  SetStatusPanel(0, FState.DatabaseName, FStatusPanels[0].Image);
  TZKTables tables = db.Tables();
  if (!tables || tables.Count() < 1) {
    SetStatusPanel(1, QString(), picNone);
    SetStatusPanel(2, QString(), picNone);
    return;
  }
  TZKTable table = FState.Current.GetCurrentTable();
  if (table) {
    const QString name = table.TableName();
    // Starts from the picture now shown, which is what the default case below leaves in place.
    int image = FStatusPanels[1].Image;
    const int index = FState.ObjectNames.IndexOf(name);
    // A name that is not in the list has index -1 and is treated as kind 1, so it gets the table
    // picture.
    switch (index >= 0 ? FState.ObjectNames.Kind(index) : 1) {
      case 1: image = picTable; break;
      case 2: image = picView; break;
      case 3: image = picCustomView; break;
      case 4: case 7: case 8: case 9: image = GetReportImageIndex(table); break;
      case 5: image = picCustomFile; break;
      case 6: image = picLinkedTable; break;
      default: break;  // a report of another kind keeps the picture
    }
    SetStatusPanel(1, name, image);
  } else {
    SetStatusPanel(1, QString(), picTable);
  }
  TZKFields fields = table ? table.Fields() : TZKFields();
  // The current field is asked for only when the table has fields. In the other cases an empty
  // field leads to the blank panel below.
  TZKField field = (fields && fields.Count() > 0) ? FState.Current.GetCurrentField() : TZKField();
  if (field)
    SetStatusPanel(2, field.FieldName(), IsPrimaryKeyField(FieldFacts(field), nullptr) ? picKeyField : picField);
  else
    SetStatusPanel(2, QString(), picNone);
}

// Shows the text at once and lets Timer1 limit its stay. Further texts from the same owner do not
// prolong a running timer: if owner 7 writes twice, the time still counts from the first text. A
// text from owner 9 takes the timer over and starts the full interval again.
void TMainForm::ShowPassingStatus(const QString& AText, quintptr AOwner) {
  SetStatusPanel(3, AText, FStatusPanels[3].Image);
  if (Timer1.isActive() && Timer1Tag == AOwner) return;
  Timer1Tag = AOwner;
  Timer1.start();
}

void TMainForm::WMRestorePage(int APageIndex) { FGridPage->RestorePage(APageIndex); }

// Returns true when the key has been used up, and false to let it go on to the focused widget. F3
// counts only while the object tree or the table grid has the focus, F9 only with an open project.
bool TMainForm::FormShortCut(int AKey, Qt::KeyboardModifiers AModifiers) {
  if (AKey == Qt::Key_F3) {
    if (!FObjectTree->HasFocus() && !FGridPage->TableGridHasFocus()) return false;
    RunHandler([this] { ObjectProperties(); });
    return true;
  }
  if (AKey != Qt::Key_F9) return false;
  bool open = false;
  // If the question itself fails, open stays false and the key is passed on as if there were no
  // project.
  RunSilently("FormShortCut", [&] { open = FState.IsProjectOpen(); });
  if (!open) return false;
  // A run started by the key is not shown when it fails; the generation reports itself.
  RunSilently("FormShortCut", [&] {
    // Only Ctrl is tested, so Ctrl+F9 repeats the last generation, while F9 with Shift or Alt
    // generates everything like plain F9.
    if (AModifiers & Qt::ControlModifier)
      dxBarBtnGenerateLastClick();
    else
      dxBarBtnGenerateAllClick();
  });
  // The key is used up even when the run failed, so the focused widget does not act on it as well.
  return true;
}

void TMainForm::dxBarBtnGenerateAllClick() {
  ShowSettingsPage(FGenerateTab);
  FGenerateTab->GenerateAll();
}

void TMainForm::dxBarBtnGenerateLastClick() {
  ShowSettingsPage(FGenerateTab);
  FGenerateTab->GenerateLast();
}

// Qt hands an application-wide filter the same key press once for each object it is delivered to,
// such as the window and then the widget. Accepting it only for the focus widget makes the
// shortcut run once.
bool TMainForm::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AEvent->type() == QEvent::KeyPress && isActiveWindow()) {
    auto* key = static_cast<QKeyEvent*>(AEvent);
    // Auto-repeat is left out so that holding F9 down does not start one generation after another.
    if ((key->key() == Qt::Key_F3 || key->key() == Qt::Key_F9) && !key->isAutoRepeat() &&
        AWatched == QApplication::focusWidget())
      if (FormShortCut(key->key(), key->modifiers())) return true;
  }
  return QMainWindow::eventFilter(AWatched, AEvent);
}

// The leading :: picks the global function. Without it the method would call itself without end.
void TMainForm::ShellOpen(const QString& ATarget) { ::ShellOpen(ATarget); }

// Hands the report to the desktop's viewer and falls back to a dialog of the window. The fallback
// is passed along as a callback, so it can run after this method has returned.
void TMainForm::ViewSyncReport(const QString& AFile) {
  // The report is a text file: shown here when the desktop has no viewer that opens it.
  const auto showHere = [form = QPointer<TMainForm>(this), AFile](const QString& AWhy) {
    // The window may have been destroyed by the time the callback runs, and the QPointer is null
    // then.
    if (!form) return;
    // The exception thrown for an unreadable file is caught by RunHandler instead of leaving the
    // callback.
    RunHandler([&] {
      QFile file(AFile);
      if (!file.open(QIODevice::ReadOnly)) throw ECorvaneError("Cannot read " + AFile + ".");
      // The dialog is found again by its object name, so a later report reuses it and replaces its
      // text. It is a child of the window and is deleted with it.
      auto* viewer = form->findChild<QDialog*>("SyncReportViewer");
      if (!viewer) {
        viewer = new QDialog(form);
        viewer->setObjectName("SyncReportViewer");
        viewer->setWindowTitle("Synchronization Report");
        viewer->resize(640, 420);
        auto* layout = new QVBoxLayout(viewer);
        auto* why = new QLabel(viewer);
        why->setObjectName("Why");
        why->setWordWrap(true);
        auto* text = new QPlainTextEdit(viewer);
        text->setReadOnly(true);
        text->setLineWrapMode(QPlainTextEdit::NoWrap);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, viewer);
        // Closing only hides the dialog, which keeps it available for the next report.
        QObject::connect(buttons, &QDialogButtonBox::rejected, viewer, &QDialog::hide);
        layout->addWidget(why);
        layout->addWidget(text, 1);
        layout->addWidget(buttons);
      }
      viewer->findChild<QLabel*>("Why")->setText(AFile + " (no viewer of the desktop opened it: " + AWhy + ")");
      viewer->findChild<QPlainTextEdit*>()->setPlainText(QString::fromUtf8(file.readAll()).replace("\r\n", "\n"));
      viewer->show();
      viewer->raise();
    });
  };
  // A false result means the viewer did not start, so the fallback is run directly.
  if (!ShellOpenWatched(AFile, showHere)) showHere("xdg-open could not be started");
}

QWidget* TMainForm::CurrentSettingsTab() const { return pcSettings->currentWidget(); }
bool TMainForm::GridPageShown() const { return PageControl1->currentWidget() == FGridPage; }

void TMainForm::ShowSettingsPage(QWidget* ATab) {
  PageControl1->setCurrentWidget(tsSettings);
  if (ATab) pcSettings->setCurrentWidget(ATab);
}

// TabDatabaseShow is called outright because selecting a tab that is already current emits no
// change signal.
void TMainForm::ShowDatabaseTab() {
  ShowSettingsPage(FDatabaseTab);
  TabDatabaseShow();
}

void TMainForm::dxBarBtnDbsClick() { ShowDatabaseTab(); }
void TMainForm::dxBarBtnCodeClick() { ShowSettingsPage(FOptionsTab); }
void TMainForm::dxBarBtnHTMLClick() { ShowSettingsPage(FHtmlTab); }
void TMainForm::dxBarBtnSecuClick() { ShowSettingsPage(FSecurityTab); }
void TMainForm::dxBarBtnGenClick() { ShowSettingsPage(FGenerateTab); }

void TMainForm::dxBarBtnCodeGeneralClick() {
  // The settings tabs keep their current tab while the grid page covers them, so the tab alone
  // does not tell whether it can be seen. The grid page is therefore tested as well, here and in
  // the similar methods below.
  if (GridPageShown() || CurrentSettingsTab() != FOptionsTab) dxBarBtnCodeClick();
  FOptionsTab->ShowPage(TOptionsTab::opGeneral);
}
void TMainForm::dxBarBtnScriptListOptionClick() {
  if (GridPageShown() || CurrentSettingsTab() != FOptionsTab) dxBarBtnCodeClick();
  FOptionsTab->ShowPage(TOptionsTab::opPageOptions);
}
void TMainForm::dxBarBtnEmailSettingsClick() {
  if (GridPageShown() || CurrentSettingsTab() != FOptionsTab) dxBarBtnCodeClick();
  FOptionsTab->ShowPage(TOptionsTab::opEmail);
}
void TMainForm::dxBarBtnHTMLGeneralClick() {
  if (GridPageShown() || CurrentSettingsTab() != FHtmlTab) dxBarBtnHTMLClick();
  FHtmlTab->ShowPage(THtmlTab::hpGeneral);
}
void TMainForm::dxBarBtnStylesClick() {
  if (GridPageShown() || CurrentSettingsTab() != FHtmlTab) dxBarBtnHTMLClick();
  FHtmlTab->ShowPage(THtmlTab::hpStyles);
}
void TMainForm::dxBarBtnTblClick() {
  if (GridPageShown() || CurrentSettingsTab() != FHtmlTab) dxBarBtnHTMLClick();
  FHtmlTab->ShowPage(THtmlTab::hpTheme);
}

void TMainForm::dxBarBtnTablesClick() {
  FGridPage->ShowTableGrid();
}

// Sets the buttons to match the page now shown: the tag buttons work only on the grid page's
// Fields tab, and Table Specific only on its Table tab. Charts are loaded here when their tab is
// shown and there is a current table.
void TMainForm::PageControl1Change() {
  const bool grid = GridPageShown();
  const bool fields = grid && FGridPage->CurrentTab() == TGridPage::gtFields;
  Action(actViewTag)->setEnabled(fields);
  Action(actEditTag)->setEnabled(fields);
  Action(actTableSpecific)->setEnabled(grid && FGridPage->CurrentTab() == TGridPage::gtTable);
  UpdateFieldPanels();
  if (grid && FGridPage->CurrentTab() == TGridPage::gtCharts)
    if (TZKTable table = FState.Current.GetCurrentTable()) LoadCharts(table);
}

void TMainForm::PageControl2Change() {
  if (CurrentSettingsTab() == FHtmlTab) FHtmlTab->RefreshPreview();
}

void TMainForm::dxBarBtnShowTViewClick() { FObjectTree->setVisible(Action(actShowTView)->isChecked()); }

void TMainForm::dxBarBtnShowLoadedTablesOnlyClick() {
  // The button's state is the project's setting, which the View menu shows again.
  FObjectTree->dxBarBtnShowLoadedTablesOnlyClick(Action(actShowLoadedTablesOnly)->isChecked());
}

// Lifts both buttons so that they do not stay down for a tree that is no longer shown.
void TMainForm::dpDatabaseClose() {
  Action(actShowTView)->setChecked(false);
  Action(actDbs)->setChecked(false);
}

// The field panels are put away in one case only: the grid page is shown and its Fields tab is
// hidden. If the tab widget is not found, the panels count as wanted.
void TMainForm::UpdateFieldPanels() {
  const auto* tabs = FGridPage->findChild<QTabWidget*>(QStringLiteral("pcGrid"), Qt::FindDirectChildrenOnly);
  ShowFieldPanels(!GridPageShown() || !tabs || tabs->isTabVisible(TGridPage::gtFields));
}

void TMainForm::ShowFieldPanels(bool AShown) {
  // The two flags have opposite senses, so being unequal means nothing has to change. With AShown
  // true and FFieldPanelsAway false the panels are already up; with false and true they are
  // already away.
  if (AShown != FFieldPanelsAway) return;
  FFieldPanelsAway = !AShown;
  if (!AShown) {
    // Put away, not closed: the View menu keeps its buttons down.
    FPuttingFieldPanelsAway = true;
    // The guard resets the flag however the block is left. If it stayed set, both close handlers
    // would ignore the user from then on.
    auto done = qScopeGuard([this] { FPuttingFieldPanelsAway = false; });
    for (QDockWidget* dock : std::initializer_list<QDockWidget*>{FViewTag, FEditTag, FLookupTable, FUserValues})
      dock->hide();
    return;
  }
  // The buttons kept the user's choice while the panels were away, so the two tag panels are
  // restored from them. The other two are left to ShowTagOptionPanels.
  FViewTag->setVisible(Action(actViewTag)->isChecked());
  FEditTag->setVisible(Action(actEditTag)->isChecked());
  ShowTagOptionPanels();
}

// The field dock site holds the four field panels; it stays up only while a tag panel does.
void TMainForm::dpViewTagClose() {
  if (FPuttingFieldPanelsAway) return;
  Action(actViewTag)->setChecked(false);
  // While Edit Tag is still up the two option panels stay; with both tag panels gone they close
  // too.
  if (FEditTag->isHidden()) {
    FUserValues->close();
    FLookupTable->close();
  }
}

// Closes both option panels even when View Tag is still shown, so they depend on Edit Tag more
// strictly than on View Tag.
void TMainForm::dpEditTagClose() {
  if (FPuttingFieldPanelsAway) return;
  Action(actEditTag)->setChecked(false);
  FUserValues->close();
  FLookupTable->close();
}

void TMainForm::dxBarBtnViewTagClick() {
  FViewTag->setVisible(Action(actViewTag)->isChecked());
  // Hiding a dock sends no close event, so the follow-up work of closing is called here.
  if (FViewTag->isHidden()) dpViewTagClose();
}

void TMainForm::dxBarBtnEditTagClick() {
  FEditTag->setVisible(Action(actEditTag)->isChecked());
  ShowTagOptionPanels();
}

void TMainForm::dxBarBtnTableSpecificClick() { FTableTab->SetOptionsShown(Action(actTableSpecific)->isChecked()); }

// The button is set first because dxBarBtnEditTagClick reads its state. That handler is called by
// hand, since setChecked does not emit triggered.
void TMainForm::dxBarBtnReportFieldSettingsClick() {
  Action(actEditTag)->setChecked(true);
  dxBarBtnEditTagClick();
  FEditTag->raise();
  FEditTag->FocusReportFieldSettings();
}

// Returns false for the four named bars and true for other names. The comparison is
// case-sensitive.
bool TMainForm::dxBarManager1Docking(const QString& ABarName) const {
  static const QStringList fixed = {"EditTag", "ViewAs", "Value", "Main"};
  return !fixed.contains(ABarName);
}

void TMainForm::UpdateActions() {
  FCommands.UpdateStates({actSave, actSaveAs, actSaveCopy, actClose, actImport});
  QAction* loaded = Action(actShowLoadedTablesOnly);
  const bool open = FState.IsProjectOpen();
  loaded->setEnabled(open);
  // Without an open project the model is not asked for the setting, because && stops early; the
  // button is then disabled and up.
  loaded->setChecked(open && TextToBool(FState.ProjectModel.GetSetting("ShowLoadedTablesOnly").toString()));
}

void TMainForm::ViewMenuPopup() { UpdateActions(); }

void TMainForm::HelpContentsItemClick() { ::OpenHelpFile(FState.BaseFolder, QString()); }
void TMainForm::OpenHelpFile(const QString& APage) { ::OpenHelpFile(FState.BaseFolder, APage); }
void TMainForm::dxBarBtnHPageClick() { ShellOpen(FState.HomePageUrl); }

void TMainForm::HelpAbout() { AMCustomAboutDialog1->Execute(); }

void TMainForm::FileExit() { close(); }

// frmCheckList is null when there is no check list, and the command then does nothing.
void TMainForm::miSelectAllClick() {
  if (frmCheckList) frmCheckList->SetAllChecked(true);
}
void TMainForm::miUnselectAllClick() {
  if (frmCheckList) frmCheckList->SetAllChecked(false);
}

// Stopping and starting gives each activation the full interval again. Leaving the program before
// it has run out cancels the pending work in ApplicationDeactivate.
void TMainForm::ApplicationActivate() {
  Timer4.stop();
  Timer4.start();
}

void TMainForm::ApplicationDeactivate() { Timer4.stop(); }

// Handlers that start here and belong to a panel.
void TMainForm::TabDatabaseShow() { FDatabaseTab->TabDatabaseShow(); }
void TMainForm::TabASPShow() { FOptionsTab->TabASPShow(); }
void TMainForm::BrowseData() { FObjectTree->BrowseData(); }
void TMainForm::BtnGenerateClick() { FGenerateTab->BtnGenerateClick(); }
void TMainForm::ObjectProperties() { dxBarBtnPropertiesClick(); }
void TMainForm::LoadCharts(const TZKTable& ATable) { FGridPage->LoadCharts(ATable); }
// The global CheckCharts does the checking, and its result is turned into a message. An empty
// message means no chart lost a field, and no box appears.
void TMainForm::CheckCharts(const TZKTable& ATable) {
  const QString lost = LostChartFieldsMessage(::CheckCharts(ATable));
  if (!lost.isEmpty()) WarningBox(lost);
}
void TMainForm::dxBarBtnAddReportDClick() { FObjectCommands->dxBarBtnAddReportDClick(); }
void TMainForm::EditDashboardReport() { FObjectCommands->EditDashboardReport(); }
void TMainForm::ThemeChange() { FHtmlTab->ThemeChange(); }
void TMainForm::StartUpdateCheck(int ATag) { FUpdateCheck.Start(ATag); }
// The argument tells the requests apart: this command passes 1, while the program's start passes
// -1 or 0 depending on the UpdateTemplateOnStart setting.
void TMainForm::dxBarBtnUpdateTemplateClick() { FUpdateCheck.Start(1); }
void TMainForm::dxBarBtnDeleteTemplateCacheClick() { FUpdateCheck.DeleteTemplateCache(); }
