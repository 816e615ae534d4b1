#include "program/core/tuserlevelmigration.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "libs/platform/text/ecorvaneerror.h"
#include "program/core/tadvancedsecurity.h"

namespace {

class TRun {
 public:
  TRun(QSqlDatabase ADb, QString AStart, QString AEnd) : FDb(std::move(ADb)), FStart(std::move(AStart)), FEnd(std::move(AEnd)) {}

  // A name between the database's quotes, a closing quote inside it doubled.
  QString Q(const QString& AName) const {
    QString Inner = AName;
    if (!FEnd.isEmpty()) Inner.replace(FEnd, FEnd + FEnd);
    return FStart + Inner + FEnd;
  }

  int Exec(const QString& ASql, const QVariantList& AValues) {
    QSqlQuery Query(FDb);
    if (!Query.prepare(ASql)) Fail(Query);
    for (const QVariant& V : AValues) Query.addBindValue(V);
    if (!Query.exec()) Fail(Query);
    return Query.numRowsAffected();
  }

  // Edits the row of a key, or adds it.
  void Upsert(const QString& ATable, const QStringList& AKey, const QVariantList& AKeyValues, const QStringList& AOther,
              const QVariantList& AOtherValues) {
    QStringList Where, Set;
    for (const QString& K : AKey) Where << Q(K) + " = ?";
    for (const QString& O : AOther) Set << Q(O) + " = ?";
    const QString Condition = Where.join(" AND ");
    if (Exec("UPDATE " + Q(ATable) + " SET " + Set.join(", ") + " WHERE " + Condition, AOtherValues + AKeyValues) > 0) return;
    QStringList Columns;
    for (const QString& C : AKey + AOther) Columns << Q(C);
    Exec("INSERT INTO " + Q(ATable) + " (" + Columns.join(", ") + ") VALUES (" + QStringList(Columns.size(), "?").join(", ") + ")",
         AKeyValues + AOtherValues);
  }

 private:
  [[noreturn]] static void Fail(const QSqlQuery& AQuery) {
    const QSqlError E = AQuery.lastError();
    throw ECorvaneError(E.databaseText().isEmpty() ? E.text() : E.databaseText());
  }
  QSqlDatabase FDb;
  QString FStart, FEnd;
};

}  // namespace

QString TUserLevelMigration::Run(QSqlDatabase ADb, const TUserLevelTables& N, const TAdvancedSecurity& ALevels, const QString& AProjectId,
                                 const QString& AQuoteStart, const QString& AQuoteEnd) {
  TRun R(ADb, AQuoteStart, AQuoteEnd);
  if (!ADb.transaction()) throw ECorvaneError(ADb.lastError().text());
  try {
    const QStringList Levels = ALevels.Levels();
    const QStringList Objects = ALevels.Objects();
    const auto Level = [&](int AId, const QString& AName) {
      R.Upsert(N.LevelTable, {N.LevelIdField}, {AId}, {N.LevelNameField}, {AName});
    };
    const auto Permission = [&](int AId, const QString& AObject, int APermit) {
      R.Upsert(N.PermissionTable, {N.LevelField, N.TableNameField}, {AId, AProjectId + AObject}, {N.PermissionField}, {APermit});
    };
    Level(-2, kAnonymousLevel);
    Level(-1, kAdministratorLevel);
    for (int Id = 0; Id < Levels.size(); ++Id) Level(Id, Levels[Id]);
    int Permissions = 0;
    for (const QString& O : Objects) {
      Permission(-2, O, ALevels.Anonymous(O));
      for (int Id = 0; Id < Levels.size(); ++Id) Permission(Id, O, ALevels.Permit(O, Levels[Id]));
      Permissions += int(Levels.size()) + 1;
    }
    // The rows of levels that are gone: their ids are those past the last level.
    int Stale = R.Exec("DELETE FROM " + R.Q(N.LevelTable) + " WHERE " + R.Q(N.LevelIdField) + " >= ?", {int(Levels.size())});
    for (const QString& O : Objects)
      Stale += R.Exec("DELETE FROM " + R.Q(N.PermissionTable) + " WHERE " + R.Q(N.TableNameField) + " = ? AND " + R.Q(N.LevelField) + " >= ?",
                      {AProjectId + O, int(Levels.size())});
    if (!ADb.commit()) throw ECorvaneError(ADb.lastError().text());
    return QStringLiteral("User Level permissions have been migrated successfully: %1 levels, %2 permissions, %3 rows of removed levels deleted.")
        .arg(Levels.size() + 2)
        .arg(Permissions)
        .arg(Stale);
  } catch (...) {
    ADb.rollback();
    throw;
  }
}
