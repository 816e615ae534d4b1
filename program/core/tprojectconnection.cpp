/*
 * Opens the project's database through a data module, runs statements on it and closes it again,
 * and keeps on-demand schema loading off while the schema changes. Both classes do their undoing
 * in the destructor, so an exception between start and end is covered too.
 */
#include "program/core/tprojectconnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "libs/datamodule/tdmunidac.h"
#include "libs/platform/text/ecorvaneerror.h"
#include "libs/ui/thandlerguard.h"
#include "program/core/tappstate.h"

TProjectConnection::TProjectConnection(TAppState& AState) : FDm(AState.dmUniDac.get()) {
  if (!FDm) {
    FOwn = std::make_unique<TdmUniDac>();
    FDm = FOwn.get();
  }
  FDb = Open(AState, *FDm);
}

QSqlDatabase TProjectConnection::Open(TAppState& AState, TdmUniDac& ADm) {
  const TZKDatabase db = AState.LoadedDatabase();
  if (!db) throw EDatabaseError(QStringLiteral("The project has no database."));
  const TdbType type = AState.DbKind.GetDbType();
  switch (type) {
    case dbMySQL:
    case dbPostgreSQL:
    case dbOracle:
    case dbSQLite: {
      const QString provider = type == dbMySQL        ? QStringLiteral("MySQL")
                               : type == dbPostgreSQL ? QStringLiteral("PostgreSQL")
                               : type == dbOracle     ? QStringLiteral("Oracle")
                                                      : QStringLiteral("SQLite");
      // SQLite is opened by its file path, passed where the other kinds pass the database name.
      ADm.Open(provider, db.DbHost(), db.DbPort(), db.DbUID(), db.DbPWD(), type == dbSQLite ? db.DbPhyPath() : db.DbName(),
               db.DbSchema());
      return ADm.UniConnection1();
    }
    case dbMSSQL: {
      ADm.Open(QStringLiteral("SQL Server"), db.DbHost(), db.DbPort(), db.DbUID(), db.DbPWD(), db.DbName());
      QSqlDatabase Connection = ADm.UniConnection1();
      AState.DbKind.ADOConnectionAfterConnect(Connection);
      return Connection;
    }
    default: {
      ADm.OpenAdo(db.DbConnStr());
      QSqlDatabase Connection = ADm.ADOConnection1();
      AState.DbKind.ADOConnectionAfterConnect(Connection);
      return Connection;
    }
  }
}

TProjectConnection::~TProjectConnection() {
  // The handle is released before the module closes, as Qt expects no copies in use when a
  // connection is removed. An own module is still alive here, because members are destroyed after
  // this body.
  FDb = QSqlDatabase();
  FDm->Close();
}

void TProjectConnection::Run(const QStringList& AStatements) const {
  // No transaction is begun here, so the loop does not undo statements that ran before a failing
  // one.
  for (const QString& statement : AStatements) {
    QSqlQuery query(FDb);
    if (!query.exec(statement)) {
      const QSqlError error = query.lastError();
      throw ECorvaneError(error.databaseText().isEmpty() ? error.text() : error.databaseText());
    }
  }
}

// The old value is read before it is switched off. Nested objects work: the inner one saves and
// restores false, the outer one the original value.
TSchemaChange::TSchemaChange(const TZKProject& AProject) : FProject(AProject), FValue(AProject.DynamicLoad()) {
  FProject.SetDynamicLoad(false);
}

TSchemaChange::~TSchemaChange() {
  RunSilently("schema change: DynamicLoad", [this] { FProject.SetDynamicLoad(FValue); });
}
