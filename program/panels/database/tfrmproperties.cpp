#include "program/panels/database/tfrmproperties.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "program/core/tappstate.h"
#include "libs/ui/tdialogservice.h"

TfrmProperties::TfrmProperties(TAppState& AState, QWidget* AParent)
    : QDialog(AParent ? AParent : DialogParent()),
      lblName(new QLabel(this)),
      lblType(new QLabel(this)),
      memSQL(new TCodeEditor(this)),
      memError(new QPlainTextEdit(this)),
      FState(AState) {
  setObjectName("frmProperties");
  setWindowTitle(tr("Object Properties"));
  lblName->setObjectName("lblName");
  lblType->setObjectName("lblType");
  memSQL->setObjectName("memSQL");
  memError->setObjectName("memError");
  memSQL->setReadOnly(true);
  memError->setReadOnly(true);
  auto* form = new QFormLayout;
  form->addRow(tr("Name:"), lblName);
  form->addRow(tr("Type:"), lblType);
  form->addRow(tr("SQL:"), memSQL);
  form->addRow(tr("Error:"), memError);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

int TfrmProperties::Execute() {
  if (const TZKTable table = FState.Current.GetCurrentTable()) {
    lblName->setText(table.TableName());
    lblType->setText(table.TableType());
  }
  memSQL->SetLanguage(FState.DbKind.IsMySQL() ? clMySQL : clSQL);
  memSQL->setPlainText(FSQL);
  memError->setPlainText(FError);
  return DialogService().ExecDialog(*this);
}
