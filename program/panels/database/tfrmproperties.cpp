/*
 * Shows what the current object and its fields are called in code, with a statement and an error
 * text on pages of their own. The caller sets FSQL and FError and then calls Execute, which fills
 * the controls from FState's current table and runs the dialog. The constructor only builds the
 * controls. Execute sets each changing part anew, so one instance can be shown again for another
 * object.
 */
#include "program/panels/database/tfrmproperties.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "libs/ui/ticontable.h"
#include "program/core/objectkinds.h"
#include "program/core/tappstate.h"
#include "libs/ui/tdialogservice.h"

// Without a parent the dialog falls back on DialogParent. The controls are created with the dialog
// as their parent, which deletes them with it.
TfrmProperties::TfrmProperties(TAppState& AState, QWidget* AParent)
    : QDialog(AParent ? AParent : DialogParent()),
      lblName(new QLabel(this)),
      lblType(new QLabel(this)),
      pcProperties(new QTabWidget(this)),
      vgVariables(new QTreeWidget(this)),
      memSQL(new TCodeEditor(this)),
      memError(new QPlainTextEdit(this)),
      btnBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close, this)),
      FState(AState) {
  setObjectName("frmProperties");
  setWindowTitle(tr("Properties"));
  lblName->setObjectName("lblName");
  lblType->setObjectName("lblType");
  pcProperties->setObjectName("pcProperties");
  vgVariables->setObjectName("vgVariables");
  memSQL->setObjectName("memSQL");
  memError->setObjectName("memError");
  vgVariables->setColumnCount(2);
  vgVariables->setHeaderLabels({tr("Name"), tr("Variable")});
  vgVariables->setRootIsDecorated(false);
  vgVariables->setEditTriggers(QAbstractItemView::NoEditTriggers);
  memSQL->setReadOnly(true);
  memError->setReadOnly(true);
  pcProperties->addTab(vgVariables, tr("Variables"));
  pcProperties->addTab(memSQL, tr("SQL"));
  pcProperties->addTab(memError, tr("Error"));
  auto* form = new QFormLayout;
  form->addRow(tr("Name:"), lblName);
  form->addRow(tr("Type:"), lblType);
  connect(btnBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(btnBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(pcProperties, 1);
  layout->addWidget(btnBox);
}

namespace {

// The picture of the object's row: by its kind, a report's as its node shows it.
int VariablesPicture(const TZKTable& ATable) {
  // Kinds not listed fall through to the test for a report, whose picture depends on the report
  // itself; anything else gets picture 0.
  switch (ObjectKind(ATable)) {
    case okTable: return picTable;
    case okView: return picView;
    case okCustomView: return picCustomView;
    case okCustomFile: return picCustomFile;
    case okLinkTable: return picLinkedTable;
    default: break;
  }
  return ATable.TableType() == QLatin1String("REPORT") ? GetReportImageIndex(ATable) : 0;
}

QTreeWidgetItem* VariableRow(QTreeWidget* AGrid, const QString& AName, const QString& AVariable, int APicture) {
  auto* Row = new QTreeWidgetItem(AGrid, {AName, AVariable});
  Row->setIcon(0, ProgramIcon(APicture));
  // The number is kept beside the icon, because it cannot be read back from the icon.
  Row->setData(0, Qt::UserRole, APicture);
  return Row;
}

}  // namespace

int TfrmProperties::Execute() {
  // Rows of an earlier run would otherwise stay above the new ones.
  vgVariables->clear();
  bool report = false;
  // The object tree may hold no current table: then the dialog shows no object.
  if (const TZKTable table = FState.Current.GetCurrentTable()) {
    lblName->setText(table.TableName());
    lblType->setText(table.TableType());
    setWindowTitle(tr("Properties - %1").arg(table.TableName()));
    report = table.TableType().compare(QLatin1String("REPORT"), Qt::CaseInsensitive) == 0;
    VariableRow(vgVariables, table.TableName(), table.TableVar(), VariablesPicture(table));
    const TZKFields fields = table.Fields();
    // Fields are counted from 1, and a null list gives no field rows. A table with three fields
    // shows four rows, its own first.
    for (int i = 1; fields && i <= fields.Count(); ++i) {
      const TZKField field = fields.ItemByIndex(i);
      VariableRow(vgVariables, field.FieldName(), field.FieldVar(), picField);
    }
  } else {
    lblName->clear();
    lblType->clear();
    setWindowTitle(tr("Properties"));
  }
  memSQL->SetLanguage(FState.DbKind.IsMySQL() ? clMySQL : clSQL);
  memSQL->setPlainText(FSQL);
  memError->setPlainText(FError);
  // Pages are found by their widget, so their order may change without touching this. The
  // Variables page is not hidden, even with no rows.
  pcProperties->setTabVisible(pcProperties->indexOf(memSQL), !FSQL.isEmpty());
  pcProperties->setTabVisible(pcProperties->indexOf(memError), !FError.isEmpty());
  // A report is closed with OK only.
  btnBox->button(QDialogButtonBox::Close)->setVisible(!report);
  // An earlier run may have ended on another page, which could be hidden now.
  pcProperties->setCurrentWidget(vgVariables);
  // OK ends in accept and Close in reject, as connected in the constructor.
  return DialogService().ExecDialog(*this);
}
