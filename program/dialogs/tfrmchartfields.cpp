/*
 * Edits the series of a chart in a table with one row per series: field, summary, axis and drawing
 * style. ChartType has to be set before SetMode, which picks the visible columns and the styles
 * from it and empties the table. SetTableName then builds the rows and their editors, and only
 * after that can LoadSeries fill them. Cell and PutCell are the one way to the editors' contents,
 * and StoreSeries collects the cells back into the chart's list texts.
 */
#include "program/dialogs/tfrmchartfields.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "libs/platform/text/listroutines.h"
#include "libs/ui/tdialogservice.h"
#include "libs/ui/thandlerguard.h"
#include "program/core/approutines.h"
#include "program/core/tappstate.h"

namespace {
const QStringList kSummaries{"SUM", "AVG", "COUNT", "MIN", "MAX"};
// Decides which fields are offered as series values; a field of a type not listed here never
// appears in the field column.
bool IsNumericFieldType(int AType) {
  static const QList<int> numeric{2, 3, 4, 5, 6, 14, 16, 17, 18, 19, 20, 21, 131, 139};
  return numeric.contains(AType);
}
}  // namespace

TfrmChartFields::TfrmChartFields(TAppState& AState, QWidget* AParent) : QDialog(AParent), FState(AState) {
  tlFields = new QTableWidget(0, 6, this);
  tlFields->setObjectName("tlFields");
  tlFields->setHorizontalHeaderLabels({tr("Series"), tr("Field Name"), tr("Summary"), tr("Y Axis"), tr("Render As"), tr("ID")});
  tlFields->setColumnHidden(colId, true);
  tlFields->verticalHeader()->hide();
  tlFields->setSortingEnabled(false);
  tlFields->horizontalHeader()->setSectionsMovable(false);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::helpRequested, this, Guarded([this] { OpenHelpFile(FState.BaseFolder, HelpPage); }));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tlFields);
  layout->addWidget(buttons);
}

QString TfrmChartFields::ModeCaption() const {
  switch (FMode) {
    case ctCombination: return tr("Multi-Series Combination Chart");
    case ctCandlestick: return tr("Candlestick Chart");
    default: return tr("Multi-Series Chart");
  }
}

// Also removes all rows, so SetTableName must be called again after a change of mode.
void TfrmChartFields::SetMode(TChartType AMode) {
  FMode = AMode;
  setWindowTitle(ModeCaption());
  const bool combination = AMode == ctCombination;
  // In combination mode 4031 shows both the axis and the style column, while 4092 shows the axis
  // alone. In other modes both are hidden.
  tlFields->setColumnHidden(colYAxis, !(combination && QList<int>{4031, 4131, 4141, 4092}.contains(ChartType)));
  tlFields->setColumnHidden(colRenderAs, !(combination && ChartType != 4092));
  if (!tlFields->isColumnHidden(colRenderAs)) {
    // Filled before the rows are made, since SetTableName copies these entries into each style
    // box.
    FRenderItems = {"Column", "Line"};
    if (QList<int>{4001, 4101, 4031}.contains(ChartType)) FRenderItems << "Area";
  }
  tlFields->setRowCount(0);
}

void TfrmChartFields::SetTableName(const QString& AName) {
  FTableName = AName;
  const TZKDatabase db = FState.LoadedDatabase();
  // Without a loaded database or a matching table the count becomes 0 and the table ends up with
  // no rows.
  const TZKTable table = db ? db.Tables().Item(AName) : TZKTable();
  // The leading empty entry lets the user clear a row again; StoreSeries leaves such rows out.
  FFieldItems = {QString()};
  const TZKFields fields = table ? table.Fields() : TZKFields();
  const int count = fields ? fields.Count() : 0;
  for (int i = 1; i <= count; ++i) {
    const TZKField field = fields.ItemByIndex(i);
    if (IsNumericFieldType(field.FieldType())) FFieldItems << field.FieldName();
  }
  // Counts all fields, not just the numeric ones: a table with 10 fields, 3 of them numeric, gets
  // 10 rows. One field can thus serve several series.
  tlFields->setRowCount(count);
  for (int r = 0; r < count; ++r) {
    auto* series = new QTableWidgetItem(tr("Series %1").arg(r + 1));
    series->setFlags(series->flags() & ~Qt::ItemIsEditable);
    tlFields->setItem(r, colSeries, series);
    const auto combo = [&](int AColumn, const QStringList& AItems) {
      auto* box = new QComboBox(tlFields);
      box->addItems(AItems);
      // addItems makes the first entry current. Without this reset a new row would already read
      // SUM and the first style, and the checks for an empty cell would not work.
      box->setCurrentIndex(-1);
      tlFields->setCellWidget(r, AColumn, box);
      // Only a user's pick arrives here; setCurrentIndex in PutCell does not emit activated.
      // Capturing the row number works because sorting is off.
      connect(box, &QComboBox::activated, this, [this, r, AColumn] { tlFieldsEditValueChanged(r, AColumn); });
    };
    combo(colFieldName, FFieldItems);
    combo(colSummary, kSummaries);
    combo(colRenderAs, FRenderItems);
    auto* axis = new QSpinBox(tlFields);
    axis->setRange(1, 2);
    axis->setSpecialValueText(QString());
    tlFields->setCellWidget(r, colYAxis, axis);
    // The spin box can hold only 1 or 2, so "no axis chosen" is kept in this property, which Cell
    // turns into an empty text. It is set after setRange, which itself moves the value from 0 to
    // 1.
    axis->setProperty("empty", true);
    connect(axis, &QSpinBox::valueChanged, axis, [axis] { axis->setProperty("empty", false); });
  }
}

QString TfrmChartFields::Cell(int ARow, int AColumn) const {
  QWidget* w = tlFields->cellWidget(ARow, AColumn);
  if (auto* box = qobject_cast<QComboBox*>(w)) return box->currentText();
  if (auto* spin = qobject_cast<QSpinBox*>(w)) return spin->property("empty").toBool() ? QString() : spin->text();
  return tlFields->item(ARow, AColumn) ? tlFields->item(ARow, AColumn)->text() : QString();
}

void TfrmChartFields::PutCell(int ARow, int AColumn, const QString& AText) {
  QWidget* w = tlFields->cellWidget(ARow, AColumn);
  if (auto* box = qobject_cast<QComboBox*>(w)) {
    // A text that is not in the box gives index -1 and so an empty cell. A stored field that is no
    // longer offered therefore shows as blank.
    box->setCurrentIndex(box->findText(AText));
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    spin->setValue(AText.toInt());
    // Must follow setValue, whose signal may have set the property to false. For an empty text the
    // value is forced to 1 and the cell still counts as empty; for "1" on a fresh row no signal
    // comes, and this line alone marks it as filled.
    spin->setProperty("empty", AText.isEmpty());
  }
}

// Acts like a user's edit, defaults included, whereas PutCell only changes the one cell.
void TfrmChartFields::SetCell(int ARow, int AColumn, const QString& AText) {
  PutCell(ARow, AColumn, AText);
  tlFieldsEditValueChanged(ARow, AColumn);
}

// Choosing a field fills in SUM and, in combination mode, axis 1, but only where the cell is still
// empty, so earlier choices stay.
void TfrmChartFields::tlFieldsEditValueChanged(int ARow, int AColumn) {
  if (AColumn != colFieldName) return;
  if (Cell(ARow, colSummary).isEmpty()) PutCell(ARow, colSummary, "SUM");
  if (FMode == ctCombination && Cell(ARow, colYAxis).isEmpty()) PutCell(ARow, colYAxis, "1");
}

// Uses PutCell so that loading does not set off the defaults of an edit. Names beyond the last row
// are not loaded.
void TfrmChartFields::LoadSeries(const TZKChart& AChart) {
  const QStringList names = AChart.YFieldName().split(u'|');
  const QStringList summaries = FromCommaText(AChart.SummaryFunction());
  const QStringList axes = FromCommaText(AChart.SeriesYAxis());
  const QStringList styles = FromCommaText(AChart.SeriesRenderAs());
  for (int i = 0; i < names.size() && i < tlFields->rowCount(); ++i) {
    PutCell(i, colFieldName, names[i]);
    // The lists may be shorter than the names: with fields A|B and the summary list AVG, B gets
    // SUM. A missing axis becomes 1, and a missing style stays blank.
    PutCell(i, colSummary, summaries.value(i, "SUM"));
    if (!tlFields->isColumnHidden(colYAxis)) PutCell(i, colYAxis, axes.value(i, "1"));
    if (!tlFields->isColumnHidden(colRenderAs)) PutCell(i, colRenderAs, styles.value(i));
  }
}

QString TfrmChartFields::StoreSeries(const TZKChart& AChart) const {
  QStringList names, summaries, axes, styles;
  for (int r = 0; r < tlFields->rowCount(); ++r) {
    const QString name = Cell(r, colFieldName);
    // A blank row is skipped in every list at once, which keeps the lists in step. Rows A, blank,
    // C are stored as A|C and load into the first two rows next time.
    if (name.isEmpty()) continue;
    names << name;
    summaries << Cell(r, colSummary);
    // The same visibility test as in LoadSeries. A hidden column leaves its list empty, so the
    // setter below clears what the chart had stored.
    if (!tlFields->isColumnHidden(colYAxis)) axes << Cell(r, colYAxis);
    if (!tlFields->isColumnHidden(colRenderAs)) styles << Cell(r, colRenderAs);
  }
  AChart.SetYFieldName(names.join(u'|'));
  AChart.SetSummaryFunction(CommaText(summaries));
  AChart.SetSeriesYAxis(CommaText(axes));
  AChart.SetSeriesRenderAs(CommaText(styles));
  // The chart keeps the names joined by "|", but the caller gets them as comma text.
  return CommaText(names);
}

void TfrmChartFields::showEvent(QShowEvent* AEvent) {
  // SetMode writes the title without the report's name, so it is built again on showing, when
  // ReportName is known.
  setWindowTitle(ReportName.isEmpty() ? ModeCaption() : ModeCaption() + QStringLiteral(" - ") + ReportName);
  QDialog::showEvent(AEvent);
}

bool TfrmChartFields::Execute() {
  setWindowTitle(ReportName.isEmpty() ? ModeCaption() : ModeCaption() + QStringLiteral(" - ") + ReportName);
  return DialogService().ExecDialog(*this) == QDialog::Accepted;
}
