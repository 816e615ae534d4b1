#include "database/tdatabasetab.h"

#include <QComboBox>
#include <QVBoxLayout>

#include "app/core/approutines.h"
#include "app/core/tappstate.h"

TDatabaseTab::TDatabaseTab(TAppState& AState, QWidget* AParent)
    : QWidget(AParent), FState(AState), cbDbType(new QComboBox(this)) {
  setObjectName("tabDatabase");
  cbDbType->setObjectName("cbDbType");
  (new QVBoxLayout(this))->addWidget(cbDbType, 0, Qt::AlignTop | Qt::AlignLeft);
  // The kind predicates read the chosen entry from the state, so they need no widget.
  connect(cbDbType, &QComboBox::currentTextChanged, this,
          [this](const QString& AText) { FState.DbTypeChoice = AText; });
}

void TDatabaseTab::FillDbTypes() {
  cbDbType->clear();
  if (HasSqlServerNativeClient(&FState.SqlServerProvider)) cbDbType->addItem("Microsoft SQL Server");
  cbDbType->addItem("MySQL");
  cbDbType->addItem("PostgreSQL");
  if (HasOracleHome()) cbDbType->addItem("Oracle");
  cbDbType->addItem("SQLite");
  cbDbType->addItem("ODBC");
  cbDbType->setCurrentIndex(0);
}

QStringList TDatabaseTab::DbTypes() const { return ComboItems(cbDbType); }

void TDatabaseTab::TabDatabaseShow() {
  // The connection fields the tab loads from the project come with the tab's own issue.
}

void TDatabaseTab::TakeFocus() {
  if (cbDbType->isEnabled() && cbDbType->isVisible()) cbDbType->setFocus();
}
