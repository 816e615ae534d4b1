/*
 * Writes levels and their permissions into two database tables inside one transaction. Run goes
 * through the levels and objects and hands each row to Upsert, which builds the SQL with quoted
 * names and sends the values through Exec as bound parameters. A failing statement leaves Exec as
 * an exception, and Run's catch block rolls back and passes it on. A level's id is its index in
 * the level list, so the order of that list decides which id a permission is stored under.
 */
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
    // With "[" and "]" the name a]b becomes [a]]b]. An empty closing quote is skipped, because
    // replacing an empty string would insert text between all the characters.
    if (!FEnd.isEmpty()) Inner.replace(FEnd, FEnd + FEnd);
    return FStart + Inner + FEnd;
  }

  // Prepares, binds in list order and runs one statement. The values must therefore come in the
  // order of the question marks in ASql.
  QSqlQuery Exec(const QString& ASql, const QVariantList& AValues) {
    QSqlQuery Query(FDb);
    Query.setForwardOnly(true);
    if (!Query.prepare(ASql)) Fail(Query);
    for (const QVariant& V : AValues) Query.addBindValue(V);
    if (!Query.exec()) Fail(Query);
    return Query;
  }

  // Edits the rows of a key, or adds one. The row is looked for first: an UPDATE's count of
  // affected rows is no answer (MySQL counts only the rows it changed), and the table may
  // have no key that would refuse a second row.
  void Upsert(const QString& ATable, const QStringList& AKey, const QVariantList& AKeyValues, const QStringList& AOther,
              const QVariantList& AOtherValues) {
    QStringList Where, Set;
    for (const QString& K : AKey) Where << Q(K) + " = ?";
    for (const QString& O : AOther) Set << Q(O) + " = ?";
    const QString Condition = Where.join(" AND ");
    QSqlQuery Found = Exec("SELECT COUNT(*) FROM " + Q(ATable) + " WHERE " + Condition, AKeyValues);
    const bool Exists = Found.next() && Found.value(0).toLongLong() > 0;
    // Ends the SELECT before the next statement runs on the same connection; some drivers refuse a
    // second one while a result is still open.
    Found.finish();
    if (Exists) {
      // The SET marks stand before the WHERE marks, so the other values are bound first and the
      // key values last. The INSERT below lists its key columns first and binds the other way
      // round.
      Exec("UPDATE " + Q(ATable) + " SET " + Set.join(", ") + " WHERE " + Condition, AOtherValues + AKeyValues);
      return;
    }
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
  const QStringList Levels = ALevels.Levels();
  const QStringList Objects = ALevels.Objects();
  // Leaves before a transaction is opened, so without objects not even the level names are
  // written.
  if (Objects.isEmpty()) return {};
  TRun R(ADb, AQuoteStart, AQuoteEnd);
  if (!ADb.transaction()) throw ECorvaneError(ADb.lastError().text());
  try {
    const auto Level = [&](int AId, const QString& AName) {
      R.Upsert(N.LevelTable, {N.LevelIdField}, {AId}, {N.LevelNameField}, {AName});
    };
    const auto Permission = [&](int AId, const QString& AObject, int APermit) {
      R.Upsert(N.PermissionTable, {N.LevelField, N.TableNameField}, {AId, AProjectId + AObject}, {N.PermissionField}, {APermit});
    };
    // Anonymous gets a level row and one permission per object. Administrator gets a level row
    // only; no permission is written for id -1.
    Level(-2, kAnonymousLevel);
    for (const QString& O : Objects) Permission(-2, O, ALevels.Anonymous(O));
    Level(-1, kAdministratorLevel);
    for (int Id = 0; Id < Levels.size(); ++Id) Level(Id, Levels[Id]);
    // Two objects and three levels make six rows here, with ids 0 to 2 for each object.
    for (const QString& O : Objects)
      for (int Id = 0; Id < Levels.size(); ++Id) Permission(Id, O, ALevels.Permit(O, Levels[Id]));
    if (!ADb.commit()) throw ECorvaneError(ADb.lastError().text());
    return QStringLiteral("User Level permissions have been migrated successfully.");
  } catch (...) {
    // Reached after a failed commit as well as after a failed statement. The bare throw keeps the
    // original exception.
    ADb.rollback();
    throw;
  }
}
