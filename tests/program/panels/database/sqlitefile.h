#pragma once
// Runs statements on a SQLite file behind the program's back, for the database tests.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>

// The first error, or the one-column answer rows.
inline QStringList RunSqlite(const QString& APath, const QStringList& AStatements) {
  const QString name = "sq" + QUuid::createUuid().toString();
  QStringList result;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(APath);
    if (!db.open()) result << "error: " + db.lastError().text();
    for (const QString& s : AStatements) {
      QSqlQuery q(db);
      if (!result.isEmpty() && result.first().startsWith("error")) break;
      if (!q.exec(s)) result = {"error: " + q.lastError().text()};
      while (q.next()) result << q.value(0).toString();
    }
  }
  QSqlDatabase::removeDatabase(name);
  return result;
}

// Runs the statements on the file (made when missing); the first error, or empty.
inline QString MakeSqlite(const QString& APath, const QStringList& AStatements) {
  const QStringList result = RunSqlite(APath, AStatements);
  return !result.isEmpty() && result.first().startsWith("error: ") ? result.first().mid(7) : QString();
}
