/*
 * Builds three tabbed property grids the first time they are needed and loads them from the open
 * project. Functions such as ShowPage and TabASPShow call Made() first, because pcOptions and
 * FGrids stay null until MakeContent has run. Button clicks in the general grid come back by
 * signal to AuditTrailButton or dxBarBtnLangClick. TPage values index both the tabs and FGrids, so
 * those orders must agree.
 */
#include "program/panels/options/toptionstab.h"

#include <QMouseEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "program/core/tappstate.h"
#include "program/panels/options/taudittrail.h"
#include "program/dialogs/tlanguages.h"
#include "program/panels/options/toptionrows.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/ticontable.h"
#include "libs/ui/tmadeonuse.h"
#include "libs/ui/tpropertygrid.h"

TOptionsTab::TOptionsTab(TAppState& AState, QWidget* AParent) : TMadeOnUse(AParent), FState(AState) {
  setObjectName("tabASP");
  new QVBoxLayout(this);
}

void TOptionsTab::MakeContent() {
  pcOptions = new QTabWidget(this);
  pcOptions->setObjectName("pcOptions");
  layout()->addWidget(pcOptions);
  // The order here must follow TPage: entry 0 becomes tab 0 and FGrids[0], which is opGeneral. A
  // fourth page also needs a larger FGrids, since i is not checked against its size.
  const struct {
    const char* Name;
    const char* Caption;
    int Picture;
  } pages[] = {{"tabGeneralOptions", "General Options", picOptions},
               {"tabPageOptions", "Page Options (Global)", picPageOptions},
               {"tabEmailSettings", "Email Settings", picEmail}};
  int i = 0;
  for (const auto& page : pages) {
    auto* w = new QWidget(pcOptions);
    w->setObjectName(QLatin1String(page.Name));
    auto* grid = new TPropertyGrid(w);
    grid->setObjectName(QLatin1String(page.Name) + "Grid");
    (new QVBoxLayout(w))->addWidget(grid);
    FGrids[i++] = grid;
    pcOptions->addTab(w, ProgramIcon(page.Picture), tr(page.Caption));
  }
  pcOptions->setCurrentIndex(opGeneral);
  TPropertyGrid* general = FGrids[opGeneral];
  connect(general, &TPropertyGrid::ButtonClicked, this, [this](TPropertyRow* ARow, int AButton) {
    if (!ARow) return;
    if (ARow->Name() == QLatin1String("cbAuditTrailTable")) RunHandler([&] { AuditTrailButton(AButton); });
    if (ARow->Name() == QLatin1String("cbDefLang")) RunHandler([this] { dxBarBtnLangClick(); });
  });
  // The default-language list is made anew each time it opens.
  general->OnEditing = [general](TPropertyRow* ARow) {
    if (ARow->Name() == QLatin1String("cbDefLang")) RunHandler([general] { DefaultLanguageDropDown(*general); });
    return true;
  };
  // Without tracking, Qt sends mouse moves only while a button is held, and the hints in
  // eventFilter would not appear on plain hovering.
  general->Tree()->setMouseTracking(true);
  general->Tree()->viewport()->installEventFilter(this);
  ShowMadeContent(this, {pcOptions});
}

bool TOptionsTab::FocusTarget(TFocusTarget ATarget) {
  if (ATarget != TFocusTarget::UploadFolder && ATarget != TFocusTarget::FromEmail) return false;
  Made();
  const TPage page = ATarget == TFocusTarget::FromEmail ? opEmail : opGeneral;
  ShowPage(page);
  TPropertyGrid* grid = FGrids[page];
  TPropertyRow* row = grid->RowByName(ATarget == TFocusTarget::FromEmail ? QStringLiteral("edFromEmail") : QStringLiteral("edUploadPath"));
  // True here means the page is in front, even if the row is missing, disabled or hidden and so
  // gets no focus.
  if (!row || !row->Enabled() || !row->Visible()) return true;
  if (TPropertyRow* sheet = row->Parent()) sheet->SetExpanded(true);
  // With the focus in the grid, the row's editor takes it.
  grid->Tree()->setFocus();
  grid->SetFocusedRow(row);
  return true;
}

void TOptionsTab::dxBarBtnLangClick() {
  TLanguages languages(FState);
  languages.RefreshDefaultLanguage = [this] {
    // isVisible() is tested first, so a hidden tab does not get its pages made by CurrentPage()
    // just to be asked.
    if (isVisible() && CurrentPage() == opGeneral) SelectDefaultLanguage(*FGrids[opGeneral]);
  };
  languages.dxBarBtnLangClick(window());
}

bool TOptionsTab::eventFilter(QObject* AWatched, QEvent* AEvent) {
  TPropertyGrid* general = FGrids[opGeneral];
  if (general && AEvent->type() == QEvent::MouseMove && AWatched == general->Tree()->viewport()) {
    const QTreeWidgetItem* item = general->Tree()->itemAt(static_cast<QMouseEvent*>(AEvent)->position().toPoint());
    // The tree item is matched to its row by the caption in column 0, so the text shown there must
    // stay the row's caption.
    TPropertyRow* row = item ? general->RowByCaption(item->text(0)) : nullptr;
    if (row && (row->Name() == QLatin1String("edUploadPath") || row->Name() == QLatin1String("edAuditTrailFolder")))
      FState.ShowPassingStatus(row->Hint(), quintptr(row));
  }
  return QWidget::eventFilter(AWatched, AEvent);
}

void TOptionsTab::AuditTrailButton(int AButton) {
  Made();
  TPropertyGrid* grid = FGrids[opGeneral];
  TPropertyRow* row = grid->RowByName(QStringLiteral("cbAuditTrailTable"));
  if (!row || !FState.Project) return;
  TAuditTrail audit(FState);
  if (Synchronize) audit.Synchronize = Synchronize;
  // Button 0 edits the field names of the table named in the row; any other button goes on to
  // create a table.
  if (AButton == 0) {
    if (!audit.EditFieldNames(row->Value().toString(), this)) grid->setFocus();
    return;
  }
  const QString name = audit.CreateTable(this);
  // An empty name means no table came back, so the project and the row keep their present value.
  if (name.isEmpty()) return;
  FState.Project.SetAuditTrailTable(name);
  row->SetValue(name);
}

void TOptionsTab::ShowPage(TPage APage) {
  Made();
  pcOptions->setCurrentIndex(APage);
}
TOptionsTab::TPage TOptionsTab::CurrentPage() const {
  Made();
  return TPage(pcOptions->currentIndex());
}

void TOptionsTab::TabASPShow() {
  Made();
  // Clearing comes before the project check, so closing a project leaves no rows of the old one
  // behind.
  for (TPropertyGrid* grid : FGrids) grid->Clear();
  if (!FState.IsProjectOpen() || !FState.Project) return;
  FillGeneralOptions(FState, *FGrids[opGeneral]);
  FillPageOptions(FState, *FGrids[opPageOptions]);
  FillEmailSettings(FState, *FGrids[opEmail]);
}
