/*
 * Builds and serves a grid in which row 0 is the header and the rows from 1 on pair a fixed name
 * with an editable combo box. Items are added before the dialog is shown, showing it refreshes the
 * choices from FOptions, and GetItem reads the values back from the editors, which keep them after
 * the dialog closes. Loops over items must start at row 1, because the header has no editor.
 */
#include "automation/utillib/tfrmmapping.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmMapping::TfrmMapping(QWidget* AParent) : QDialog(AParent) {
  setObjectName(QStringLiteral("frmMapping"));
  setWindowTitle(tr("Mapping"));
  setFont(QFont(QStringLiteral("MS Shell Dlg 2"), 8));
  resize(392, 366);
  auto* layout = new QVBoxLayout(this);

  splMapping = new QSplitter(Qt::Vertical, this);
  splMapping->setObjectName(QStringLiteral("splMapping"));
  tlMapping = new QTableWidget(1, 2, splMapping);
  tlMapping->setObjectName(QStringLiteral("tlMapping"));
  tlMapping->horizontalHeader()->hide();
  tlMapping->verticalHeader()->hide();
  tlMapping->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  tlMapping->verticalHeader()->setDefaultSectionSize(20);
  // The built-in headers are hidden, so these two bold cells take their place. Without the
  // editable and selectable flags the user cannot change them, and HeaderCaption relies on both
  // existing.
  for (int c = 0; c < 2; ++c) {
    auto* header = new QTableWidgetItem();
    header->setFlags(Qt::ItemIsEnabled);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    tlMapping->setItem(0, c, header);
  }
  sbTitle = new QScrollArea(splMapping);
  sbTitle->setObjectName(QStringLiteral("sbTitle"));
  lbTitle = new QLabel(sbTitle);
  lbTitle->setObjectName(QStringLiteral("lbTitle"));
  lbTitle->setWordWrap(true);
  lbTitle->move(4, 4);
  sbTitle->setWidget(lbTitle);
  // The splitter treats the sizes as proportions: 248 parts for the grid, 118 for the tip.
  splMapping->setSizes({248, 366 - 248});
  layout->addWidget(splMapping);

  DialogButtons = new QDialogButtonBox(this);
  DialogButtons->setObjectName(QStringLiteral("DialogButtons"));
  DialogButtons->addButton(QDialogButtonBox::Ok);
  // The reject role makes Skip close the dialog as rejected, just as the Cancel key does.
  DialogButtons->addButton(tr("Skip"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnSkip"));
  connect(DialogButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(DialogButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(DialogButtons);
  lbTitle->clear();
}

// The scroll area does not resize its widget, so the label gets its size here: the viewport width
// less 8, then the height the wrapped text needs. The lower limit of 1 covers a very narrow
// viewport and a label that reports no height.
void TfrmMapping::SetTitle(const QString& AText) {
  lbTitle->setText(AText);
  const int width = qMax(sbTitle->viewport()->width() - 8, 1);
  lbTitle->setFixedWidth(width);
  lbTitle->setFixedHeight(qMax(lbTitle->heightForWidth(width), 1));
}

QString TfrmMapping::HeaderCaption(int AColumn) const { return tlMapping->item(0, AColumn)->text(); }

void TfrmMapping::SetHeaderCaption(int AColumn, const QString& AText) { tlMapping->item(0, AColumn)->setText(AText); }

// The grid takes ownership of the cell and the combo box. The first item lands in row 1.
void TfrmMapping::AddItem(const QString& AName) {
  const int row = tlMapping->rowCount();
  tlMapping->insertRow(row);
  auto* name = new QTableWidgetItem(AName);
  name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);  // names cannot be edited
  tlMapping->setItem(row, 0, name);
  auto* value = new QComboBox(tlMapping);
  value->setEditable(true);
  value->addItems(FOptions);
  // Filling an empty combo box selects its first entry; this undoes it, so a new row starts
  // without a value.
  value->setCurrentIndex(-1);
  value->setEditText(QString());
  tlMapping->setCellWidget(row, 1, value);
}

// Gives null for row 0, which has no cell widget.
QComboBox* TfrmMapping::ValueEditor(int ARow) const { return qobject_cast<QComboBox*>(tlMapping->cellWidget(ARow, 1)); }

QString TfrmMapping::GetItem(const QString& AName) const {
  for (int row = 1; row < tlMapping->rowCount(); ++row) {
    // currentText is what stands in the edit field, so a typed value counts even if it is not
    // among the options.
    if (tlMapping->item(row, 0)->text() == AName) return ValueEditor(row)->currentText();
  }
  return QString();
}

void TfrmMapping::showEvent(QShowEvent* AEvent) {
  // The options as they stand now, keeping what each row holds.
  for (int row = 1; row < tlMapping->rowCount(); ++row) {
    QComboBox* editor = ValueEditor(row);
    // Read before clear(), which would empty the edit field too.
    const QString text = editor->currentText();
    editor->clear();
    editor->addItems(FOptions);
    editor->setCurrentIndex(-1);
    // Comes last, because refilling the list and resetting the index both change the text.
    editor->setEditText(text);
  }
  QDialog::showEvent(AEvent);
}
