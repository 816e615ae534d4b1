#pragma once
// A SQLite file for the database tests, made through Qt's own driver (not the program's).
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

// Runs the statements on the file (made when missing); the first error, or empty.
inline QString MakeSqlite(const QString& APath, const QStringList& AStatements) {
  const QString name = "mk" + QUuid::createUuid().toString();
  QString error;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(APath);
    if (!db.open()) error = db.lastError().text();
    for (const QString& s : AStatements) {
      QSqlQuery q(db);
      if (error.isEmpty() && !q.exec(s)) error = q.lastError().text();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return error;
}
