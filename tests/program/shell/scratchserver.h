#pragma once
// Scratch databases of the test servers (and an SQLite file) for the window's tests that
// create tables in the project's database.
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include "program/core/tappstate.h"
#include "projectmodel/api/tzkconnectionvalues.h"
#include "support/testsupport.h"

// A database of its own on a test server (or an SQLite file), with one table "orders",
// dropped at the end.
class TScratch {
 public:
  TScratch(const QString& AKind, const testsupport::ServerFacts& AFacts, const QString& AFolder)
      : FKind(AKind), FFacts(AFacts) {
    FName = QString("corv_audit_%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(1000000));
    if (AKind == "SQLite") {
      FPath = AFolder + "/" + FName + ".db";
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", FName);
      db.setDatabaseName(FPath);
      if (!db.open() || !QSqlQuery(db).exec("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer TEXT)"))
        FError = db.lastError().text();
      db.close();
      return;
    }
    const QString driver = AKind == "PostgreSQL" ? "QPSQL" : "QMYSQL";
    QSqlDatabase admin = QSqlDatabase::addDatabase(driver, "admin_" + FName);
    admin.setHostName(AFacts.host);
    admin.setPort(AFacts.port);
    admin.setUserName(AFacts.user);
    admin.setPassword(AFacts.password);
    admin.setDatabaseName(AFacts.database);
    if (!admin.open() || !QSqlQuery(admin).exec("CREATE DATABASE " + FName)) {
      FError = admin.lastError().text();
      return;
    }
    FCreated = true;
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, FName);
    db.setHostName(AFacts.host);
    db.setPort(AFacts.port);
    db.setUserName(AFacts.user);
    db.setPassword(AFacts.password);
    db.setDatabaseName(FName);
    if (!db.open() || !QSqlQuery(db).exec("CREATE TABLE orders (id INTEGER PRIMARY KEY, customer VARCHAR(50))"))
      FError = db.lastError().text();
  }
  ~TScratch() {
    if (QSqlDatabase::contains(FName)) {
      QSqlDatabase::database(FName).close();
      QSqlDatabase::removeDatabase(FName);
    }
    const QString admin = "admin_" + FName;
    if (QSqlDatabase::contains(admin)) {
      {
        QSqlDatabase db = QSqlDatabase::database(admin);
        if (FCreated)
          QSqlQuery(db).exec(FKind == "PostgreSQL" ? "DROP DATABASE IF EXISTS " + FName + " WITH (FORCE)"
                                                   : "DROP DATABASE IF EXISTS " + FName);
        db.close();
      }
      QSqlDatabase::removeDatabase(admin);
    }
  }
  QString Error() const { return FError; }
  TZKConnectionValues Values() const {
    TZKConnectionValues v;
    if (FKind == "SQLite") {
      v.DbType = "SQLITE";
      v.DbName = FName + ".db";
      v.DbPhyPath = FPath;
      return v;
    }
    v.DbType = FKind == "PostgreSQL" ? "PostgreSQL" : "MySQL";
    v.DbName = FName;
    v.DbHost = FFacts.host;
    v.DbPort = QString::number(FFacts.port);
    v.DbUID = FFacts.user;
    v.DbPWD = FFacts.password;
    return v;
  }
  // The rows of a query, each its values joined by "|".
  QStringList Rows(const QString& ASql) const {
    QSqlDatabase db = QSqlDatabase::database(FName);
    QSqlQuery q(db);
    QStringList rows;
    if (!q.exec(ASql)) return {"error: " + q.lastError().text()};
    while (q.next()) {
      QStringList values;
      for (int i = 0; i < q.record().count(); ++i) values << q.value(i).toString();
      rows << values.join('|');
    }
    return rows;
  }
  // The table names of the database, as the server lists them.
  QStringList Tables() const {
    if (FKind == "SQLite") {
      QSqlDatabase db = QSqlDatabase::database(FName);
      db.open();
      const QStringList tables = db.tables();
      db.close();
      return tables;
    }
    return QSqlDatabase::database(FName).tables();
  }

 private:
  QString FKind, FName, FPath, FError;
  testsupport::ServerFacts FFacts;
  bool FCreated = false;
};


// A new project named AName that loads its schemas on demand, on the scratch database, with the
// custom view "picked" on its orders; empty, or the error that stopped it.
inline QString NewOnDemandProject(TAppState& AState, const TScratch& AScratch, const QString& AName) {
  if (!AScratch.Error().isEmpty()) return AScratch.Error();
  if (!AState.Model().NewProject(AName)) return "NewProject: " + AState.Project.LastError();
  AState.FetchProject();
  AState.Project.SetDynamicLoad(true);
  if (!AState.Model().Connect(AScratch.Values())) return "Connect: " + AState.Project.LastError();
  AState.FetchProject();
  if (!AState.Model().AddCustomView("picked", "SELECT id FROM orders", false)) return "AddCustomView: " + AState.Project.LastError();
  return QString();
}

struct TServerCase {
  QString Kind;
  testsupport::ServerFacts Facts;
  bool Lower;  // the kind keeps unquoted names in lower case
};

inline QList<TServerCase> ServerCases() {
  testsupport::ServerFacts file;
  file.available = true;
  QList<TServerCase> cases{{"SQLite", file, false}};
  for (const auto& [kind, facts] : {std::pair{QString("PostgreSQL"), testsupport::PostgreSQL()},
                                    std::pair{QString("MySQL"), testsupport::MariaDB()}}) {
    if (facts.available)
      cases.append({kind, facts, true});
    else if (testsupport::InCI())
      ADD_FAILURE() << kind.toStdString() << " server is not running (CI requires it)";
  }
  return cases;
}

