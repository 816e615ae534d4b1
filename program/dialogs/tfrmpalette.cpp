/*
 * Edits an ordered list of colours as rows of a property grid, with a toolbar to add, remove and
 * reorder them. SetColors splits the joined text into rows and GetColors joins the rows again, so
 * the grid is the sole store in between. Row captions are positions, which is why they are
 * renumbered after a load and after a toolbar click.
 */
#include "program/dialogs/tfrmpalette.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "libs/platform/text/colorroutines.h"
#include "libs/platform/text/listroutines.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "libs/ui/tpropertygrid.h"
#include "libs/ui/twebcolordlg.h"

TfrmPalette::TfrmPalette(QWidget* AParent) : QDialog(AParent) {
  setWindowTitle(tr("Color Palette"));
  plButton = new QToolBar(this);
  plButton->setObjectName("plButton");
  const QStringList hints{tr("Add"), tr("Remove"), tr("Move up"), tr("Move down")};
  for (int i = 0; i < hints.size(); ++i) {
    QAction* action = plButton->addAction(hints[i]);
    action->setToolTip(hints[i]);
    connect(action, &QAction::triggered, this, Guarded([this, i] { plButtonButtonClick(i); }));
  }
  inspPalette = new TPropertyGrid(this);
  inspPalette->setObjectName("inspPalette");
  connect(inspPalette, &TPropertyGrid::CustomColorRequested, this,
          [this](TPropertyRow* ARow) { RunHandler([&] { PickRowColor(*inspPalette, ARow); }); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(plButton);
  layout->addWidget(inspPalette);
  layout->addWidget(buttons);
}

void TfrmPalette::AddColorRow(const QString& AColor) {
  TPropertyRow* row = inspPalette->AddRow(QString(), QString(), ekColor);
  row->SetClearOnDelete(true);
  // A text that HtmlToColor answers with clNone leaves the row without a value, just like the
  // empty text passed by the Add button. GetColors skips such rows.
  if (!AColor.isEmpty()) {
    const TColor color = HtmlToColor(AColor);
    if (color != clNone) row->SetValue(ColorToHtml(color));
  }
}

void TfrmPalette::inspPaletteDrawRowHeader() {
  const QList<TPropertyRow*> rows = inspPalette->TopRows();
  for (int i = 0; i < rows.size(); ++i) rows[i]->SetCaption(QString::number(i + 1));
}

void TfrmPalette::SetColors(const QString& AValue) {
  inspPalette->BeginUpdate();
  inspPalette->Clear();
  // Empty pieces make no row: "#FF0000||#00FF00" gives two rows, captioned 1 and 2.
  for (const QString& item : FromDelimitedText(AValue, u'|'))
    if (!item.isEmpty()) AddColorRow(item);
  inspPaletteDrawRowHeader();
  inspPalette->EndUpdate();
}

QString TfrmPalette::GetColors() const {
  QStringList colors;
  for (TPropertyRow* row : inspPalette->TopRows()) {
    if (row->IsNull()) continue;
    const TColor color = HtmlToColor(row->Text());
    if (color != clNone) colors << ColorToHtml(color);
  }
  return colors.join(u'|');
}

void TfrmPalette::plButtonButtonClick(int AIndex) {
  // Ends a running cell edit before the focused row is read, since that row may be deleted or
  // moved below.
  inspPalette->CloseEditor();
  TPropertyRow* focused = inspPalette->FocusedRow();
  const int count = inspPalette->TopRows().size();
  switch (AIndex) {
    case pbAdd:
      AddColorRow(QString());
      inspPalette->SetFocusedRow(inspPalette->TopRows().last());
      break;
    case pbRemove:
      if (focused) inspPalette->DeleteRow(focused);
      break;
    case pbMoveUp:
      if (focused && focused->Index() > 0) focused->MoveTo(nullptr, focused->Index() - 1);
      break;
    case pbMoveDown:
      // The last row stays put: with 3 rows, index 2 fails 2 < 3 - 1. The index test for moving up
      // does the same for row 0.
      if (focused && focused->Index() < count - 1) focused->MoveTo(nullptr, focused->Index() + 1);
      break;
    default: break;
  }
  inspPaletteDrawRowHeader();
}

bool TfrmPalette::Execute() { return DialogService().ExecDialog(*this) == QDialog::Accepted; }
