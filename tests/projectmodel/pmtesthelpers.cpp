/*
 * Fills project models with recognisable non-default values, compares two models down to the first
 * difference, and sets up the files, SQLite databases and private message bus that tests use
 * around them. BuildFullProject fills property tables through FillAll, which takes its values from
 * NonDefault; ProjectDifference walks two models with Difference and ListDifference. FillAll and
 * Difference skip the same PmNoFile properties, so a change to that rule on one side must be made
 * on the other. The comparison functions and RunSqlite return text, where an empty string means
 * success.
 */
#include "pmtesthelpers.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <QFile>
#include <gtest/gtest.h>

namespace pmtest {

// The port is carried as decimal text, so 3306 becomes "3306". Members not assigned here keep what
// the default constructor gives them.
TZKConnectionValues ServerValues(const char* AType, const testsupport::ServerFacts& AFacts, const QString& ADb) {
  TZKConnectionValues V;
  V.DbName = ADb;
  V.DbType = QString::fromLatin1(AType);
  V.DbHost = AFacts.host;
  V.DbPort = QString::number(AFacts.port);
  V.DbUID = AFacts.user;
  V.DbPWD = AFacts.password;
  return V;
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller who cares
// must test for existence separately. Opening without the Text flag keeps line endings as stored.
QByteArray ReadAll(const QString& APath) {
  QFile F(APath);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function and returns from this one only. After a failed open the
// calling test is marked failed but carries on, unless it checks for the fatal failure itself.
void WriteAll(const QString& APath, const QByteArray& AData) {
  QFile F(APath);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  F.write(AData);
}

// Derives a value from the property's default and ASalt, so that objects filled with different
// salts can be told apart. With default 0 and salt 10, an integer property gets 0 + 7 + 10 = 17.
// The offsets assume salts that are not negative: a salt of -7 would give the integer default
// back.
QVariant NonDefault(const TModelPropTable& AProps, int AIndex, int ASalt) {
  const TModelPropDef& D = AProps.At(AIndex);
  const QVariant Def = AProps.DefaultValue(AIndex);
  switch (D.Type) {
    case PmText:
      // Line breaks, markup characters and letters beyond ASCII must all survive the file.
      return QStringLiteral("%1 #%2 <&\"'> \u00e9\u4e2d\r\nline two\ttab").arg(AProps.Name(AIndex)).arg(ASalt);
    // The salt plays no part here, so flags of two objects filled with different salts are equal
    // when their defaults are.
    case PmBool: return !Def.toBool();
    case PmInt: return Def.toInt() + 7 + ASalt;
    // The added amount does not fit in 32 bits, so a value cut to int on the way shows up as a
    // difference.
    case PmInt64: return Def.toLongLong() + Q_INT64_C(5000000000) + ASalt;
    // A quarter is exact in binary, so the fraction adds no rounding of its own to the later
    // equality test.
    case PmFloat: return Def.toDouble() + 0.25 + ASalt;
    case PmVariant: return QStringLiteral("variant %1").arg(ASalt);
  }
  // Reached only for a type the switch does not list; the result is an invalid QVariant.
  return {};
}

// AKeep returns true for properties to leave alone, typically the names and ids by which other
// objects refer to this one. Without a callback, only PmNoFile properties are passed over.
void FillAll(TModelObject& AObject, int ASalt, const std::function<bool(int)>& AKeep) {
  const TModelPropTable& P = AObject.Props();
  for (int I = 0; I < P.Count(); ++I) {
    if (AKeep && AKeep(I)) continue;
    if (P.At(I).Flags & PmNoFile) continue;
    AObject.Store(I, NonDefault(P, I, ASalt));
  }
}

// Reports the first unequal property as path, name and both values, for instance "project.Name: a
// != b". The property table comes from A and its indexes are used on B too, so both must be
// objects of the same kind.
QString Difference(const TModelObject& A, const TModelObject& B, const QString& APath) {
  const TModelPropTable& P = A.Props();
  for (int I = 0; I < P.Count(); ++I) {
    if (P.At(I).Flags & PmNoFile) continue;
    const QVariant VA = A.Value(I), VB = B.Value(I);
    // Types are compared first because QVariant can call numbers of different types equal: an int
    // 1 and a 64-bit 1 would otherwise pass as the same.
    if (VA.metaType() != VB.metaType() || VA != VB)
      return QStringLiteral("%1.%2: %3 != %4").arg(APath, P.Name(I), VA.toString(), VB.toString());
  }
  return {};
}

namespace {
// Compares items by position, so the same items in another order count as different. AMore, if
// given, compares what an item holds beyond its own properties, and runs only once those
// properties match.
template <class L>
QString ListDifference(const L& A, const L& B, const QString& APath,
                       const std::function<QString(const typename L::Ptr&, const typename L::Ptr&, const QString&)>& AMore = {}) {
  // Equal counts are what make it valid to index B with A's positions in the loop below.
  if (A.Count() != B.Count()) return QStringLiteral("%1: %2 items != %3").arg(APath).arg(A.Count()).arg(B.Count());
  for (int I = 0; I < A.Count(); ++I) {
    // The key comes from A's item and makes nested paths readable, such as
    // "table[Orders].field[Id]".
    const QString Path = APath + QLatin1Char('[') + A.At(I)->ListKey() + QLatin1Char(']');
    QString D = Difference(*A.At(I), *B.At(I), Path);
    if (D.isEmpty() && AMore) D = AMore(A.At(I), B.At(I), Path);
    if (!D.isEmpty()) return D;
  }
  return {};
}
}  // namespace

// Stops at the first difference, going from the project's own properties through the database,
// links, relationships, menus, files, extensions, scripts and settings to the captions. Later
// parts are not looked at once something differs, so one report does not mean there is just one
// difference.
QString ProjectDifference(const TModelProject& A, const TModelProject& B) {
  QString D = Difference(A, B, QStringLiteral("project"));
  if (!D.isEmpty()) return D;
  // After this test both databases are present or both absent, so the block below may dereference
  // both on A's word alone.
  if (bool(A.Database()) != bool(B.Database())) return QStringLiteral("database present differs");
  if (A.Database()) {
    const auto& DA = *A.Database();
    const auto& DB = *B.Database();
    if (!(D = Difference(DA, DB, QStringLiteral("database"))).isEmpty()) return D;
    if (DA.CurrentTableName() != DB.CurrentTableName()) return QStringLiteral("current table differs");
    D = ListDifference<TModelList<TModelTable>>(DA.Tables(), DB.Tables(), QStringLiteral("table"),
        [](const auto& TA, const auto& TB, const QString& P) -> QString {
          if (TA->CurrentFieldName() != TB->CurrentFieldName() || TA->CurrentChartName() != TB->CurrentChartName())
            return P + QStringLiteral(": current field or chart differs");
          QString E = ListDifference<TModelList<TModelField>>(TA->Fields(), TB->Fields(), P + QStringLiteral(".field"));
          if (E.isEmpty())
            E = ListDifference<TModelList<TModelChart>>(TA->Charts(), TB->Charts(), P + QStringLiteral(".chart"),
                [](const auto& CA, const auto& CB, const QString& CP) {
                  return ListDifference<TModelList<TModelFileItem>>(CA->FileList(), CB->FileList(), CP + QStringLiteral(".file"));
                });
          if (E.isEmpty()) E = ListDifference<TModelList<TModelFileItem>>(TA->FileList(), TB->FileList(), P + QStringLiteral(".file"));
          if (E.isEmpty() && TA->DashboardItems().size() != TB->DashboardItems().size()) E = P + QStringLiteral(": dashboard item count");
          // The E.isEmpty() condition does two jobs: it stops at the first unequal item, and it
          // keeps the loop from running when the counts differ, where TB's list could be indexed
          // past its end.
          for (size_t I = 0; E.isEmpty() && I < TA->DashboardItems().size(); ++I)
            E = Difference(*TA->DashboardItems()[I], *TB->DashboardItems()[I], P + QStringLiteral(".dashboard"));
          return E;
        });
    if (!D.isEmpty()) return D;
  }
  if (!(D = ListDifference<TModelList<TModelLinkDatabase>>(A.LinkDatabases(), B.LinkDatabases(), QStringLiteral("linkdb"))).isEmpty()) return D;
  D = ListDifference<TModelList<TModelRelationship>>(A.Relationships(), B.Relationships(), QStringLiteral("relationship"),
      [](const auto& RA, const auto& RB, const QString& P) {
        return RA->Pairs() == RB->Pairs() ? QString() : P + QStringLiteral(": field pairs differ");
      });
  if (!D.isEmpty()) return D;
  if (!(D = ListDifference<TModelList<TModelMenuItem>>(A.Menus(), B.Menus(), QStringLiteral("menu"))).isEmpty()) return D;
  if (!(D = ListDifference<TModelList<TModelFileItem>>(A.FileList(), B.FileList(), QStringLiteral("file"))).isEmpty()) return D;
  D = ListDifference<TModelList<TModelExtension>>(A.Extensions(), B.Extensions(), QStringLiteral("extension"),
      [](const auto& EA, const auto& EB, const QString& P) -> QString {
        // Equal key lists guarantee that each lookup of K below finds an entry on both sides.
        if (EA->Values().keys() != EB->Values().keys()) return P + QStringLiteral(": value keys differ");
        for (const QString& K : EA->Values().keys()) {
          const QVariant VA = EA->Values()[K].Value, VB = EB->Values()[K].Value;
          if (VA.metaType() != VB.metaType() || VA != VB) return P + QStringLiteral(": value ") + K;
        }
        return {};
      });
  if (!D.isEmpty()) return D;
  // With equal sizes and unique keys, finding each of A's keys in B is enough; B cannot hold an
  // extra script.
  if (A.Scripts().size() != B.Scripts().size()) return QStringLiteral("script count differs");
  for (const auto& [K, S] : A.Scripts()) {
    const auto It = B.Scripts().find(K);
    if (It == B.Scripts().end() || It->second->ScriptKey() != S->ScriptKey() || It->second->Code() != S->Code())
      return QStringLiteral("script ") + S->ScriptKey().join(QLatin1Char('/'));
  }
  if (A.Settings().keys() != B.Settings().keys()) return QStringLiteral("setting names differ");
  for (const QString& K : A.Settings().keys()) {
    const TModelSetting SA = A.Settings()[K], SB = B.Settings()[K];
    // The stored name is compared as well as the map key, so a name that changed under an equal
    // key is still reported.
    if (SA.Name != SB.Name || SA.Value.metaType() != SB.Value.metaType() || SA.Value != SB.Value)
      return QStringLiteral("setting ") + SA.Name;
  }
  if (A.Language().Entries().keys() != B.Language().Entries().keys()) return QStringLiteral("caption keys differ");
  for (const QString& K : A.Language().Entries().keys())
    if (A.Language().Entries()[K].Text != B.Language().Entries()[K].Text) return QStringLiteral("caption ") + K;
  return {};
}

// Runs the statements in order and returns the first error, or an empty string. Statements that
// succeeded before the error stay in effect unless the list itself opened a transaction. The
// connection name is fixed, so calls must not overlap.
QString RunSqlite(const QString& APath, const QStringList& AStatements) {
  QString Error;
  {
    QSqlDatabase Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pmtest-sqlite"));
    Db.setDatabaseName(APath);
    if (!Db.open()) Error = Db.lastError().text();
    for (const QString& S : AStatements) {
      QSqlQuery Q(Db);
      // Once Error is set, by the open or by an earlier statement, the remaining statements are
      // passed over.
      if (Error.isEmpty() && !Q.exec(S)) Error = Q.lastError().text() + " in " + S;
    }
    Db.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("pmtest-sqlite"));
  return Error;
}

// Replaces the model's project with one whose tables have fields F1 to Fn; a count of 2 gives F1
// and F2, and 0 gives tables without fields.
void BuildTables(TModel& AModel, const QStringList& ATables, int AFieldCount) {
  AModel.NewProject(QStringLiteral("demo"));
  const auto D = AModel.Project()->EnsureDatabase();
  for (const QString& T : ATables) {
    const auto Table = D->AddTable(T, QStringLiteral("TABLE"));
    for (int I = 1; I <= AFieldCount; ++I) Table->AddField(QStringLiteral("F%1").arg(I));
  }
}

// Builds a project that has at least one entry in each collection ProjectDifference compares. A
// collection added to the model needs an entry here and a comparison there, or its loss would go
// unnoticed.
void BuildFullProject(TModel& AModel) {
  AModel.NewProject(QStringLiteral("full"));
  TModelProject& P = *AModel.Project();
  FillAll(P, 0, [](int I) { return I == PrjP_ProjectId; });
  // The settings cover several value types, including a null and an empty text, since the
  // comparison checks type as well as value.
  P.SetSetting(QStringLiteral("GenAll"), true);
  P.SetSetting(QStringLiteral("NodePath"), QStringLiteral("/opt/node"));
  P.SetSetting(QStringLiteral("Count"), 42);
  P.SetSetting(QStringLiteral("Ratio"), 0.5);
  P.SetSetting(QStringLiteral("Nothing"), PmNull());
  P.SetSetting(QStringLiteral("EmptyText"), QString(""));

  const auto D = P.EnsureDatabase();
  FillAll(*D, 1);
  const QList<QPair<QString, QString>> Kinds = {
      {"TABLE", ""}, {"VIEW", ""}, {"CUSTOMVIEW", ""}, {"LINKTABLE", ""}, {"REPORT", "summary"},
      {"REPORT", "crosstab"}, {"REPORT", "dashboard"}, {"REPORT", "custom"}};
  // Runs from 10 to 17 over the eight kinds. Object names are built from kind and report type, as
  // in "Obj_REPORT_summary", and the literals further down must match them.
  int Salt = 10;
  for (const auto& [Type, Report] : Kinds) {
    const QString Name = QStringLiteral("Obj_%1_%2").arg(Type, Report);
    const auto T = D->AddTable(Name, Type);
    // Must come before the Store calls below: the display order is not kept back, so filling later
    // would overwrite it.
    FillAll(*T, Salt, [](int I) { return I == TblP_TableName || I == TblP_TableType || I == TblP_ReportType; });
    T->Store(TblP_ReportType, Report);
    // Gives 90 for the first object down to 83 for the last.
    T->Store(TblP_DisplayOrder, 100 - Salt);  // reverse the order of creation
    for (int F = 1; F <= 2; ++F) {
      const auto Fld = T->AddField(QStringLiteral("Field%1").arg(F));
      FillAll(*Fld, Salt + F, [](int I) { return I == FldP_FieldName || I == FldP_DisplayOrder; });
    }
    const auto C = T->AddChart(QStringLiteral("Chart1"));
    FillAll(*C, Salt, [](int I) { return I == ChtP_Name; });
    auto CF = std::make_shared<TModelFileItem>(P.State());
    FillAll(*CF, Salt);
    C->FileList().Append(CF);
    auto DI = std::make_shared<TModelDashboardItem>(P.State());
    FillAll(*DI, Salt);
    T->DashboardItems().push_back(DI);
    auto TF = std::make_shared<TModelFileItem>(P.State());
    FillAll(*TF, Salt + 1);
    T->FileList().Append(TF);
    // Selects the second field, so a selection that fell back to the first one would be noticed.
    T->SetCurrentField(QStringLiteral("Field2"));
    T->SetCurrentChart(QStringLiteral("Chart1"));
    ++Salt;
  }
  D->SetCurrent(QStringLiteral("Obj_VIEW_"));

  for (int I = 0; I < 2; ++I) {
    auto L = std::make_shared<TModelLinkDatabase>(P.State());
    // Salts 40 and 41 make the two entries unequal, so a swap or a duplicate is detected.
    FillAll(*L, 40 + I);
    P.LinkDatabases().Append(L);
  }
  const auto R = P.AddRelationship(QStringLiteral("Obj_TABLE_"), QStringLiteral("Obj_VIEW_"));
  // The two table names are kept because they tie the relationship to objects created above.
  FillAll(*R, 50, [](int I) { return I == RelP_MasterTable || I == RelP_DetailTable; });
  // Each pair joins fields with different names, so repeating one side in place of the other
  // changes the pairs.
  R->AddFieldPair(QStringLiteral("Field1"), QStringLiteral("Field2"));
  R->AddFieldPair(QStringLiteral("Field2"), QStringLiteral("Field1"));
  for (int I = 0; I < 2; ++I) {
    TModelMenuItemValues V;
    // The ids are 7 and 8, and the filler leaves them alone; the menu caption set below refers to
    // the first as "7".
    V.Id = 7 + I;
    const auto M = P.AddMenuItem(V);
    FillAll(*M, 60 + I, [](int J) { return J == MnuP_Id; });
  }
  auto PF = std::make_shared<TModelFileItem>(P.State());
  FillAll(*PF, 70);
  P.FileList().Append(PF);
  const auto E = P.AddExtension(QStringLiteral("Chartjs"), QStringLiteral("chart.js"), QStringLiteral("chartjs.xml"));
  FillAll(*E, 80, [](int I) { return I == ExtP_Name; });
  // Values are set at project, table, field and chart level, with names left empty where a level
  // does not use them.
  E->Set(QStringLiteral("project"), {}, {}, QStringLiteral("Theme"), QStringLiteral("dark"));
  E->Set(QStringLiteral("table"), QStringLiteral("Obj_TABLE_"), {}, QStringLiteral("Rows"), 5);
  E->Set(QStringLiteral("field"), QStringLiteral("Obj_TABLE_"), QStringLiteral("Field1"), QStringLiteral("On"), true);
  E->Set(QStringLiteral("chart"), QStringLiteral("Obj_TABLE_"), QStringLiteral("Chart1"), QStringLiteral("Alpha"), 0.75);
  E->Set(QStringLiteral("chart"), QStringLiteral("Obj_TABLE_"), QStringLiteral("Chart1"), QStringLiteral("None"), PmNull());
  const QStringList Key = {"Server", "Table", "Page_Load", "C#", "list", "Obj_TABLE_", ""};
  P.AddCustomScript(Key);
  // The script holds markup characters, quotes and CRLF line ends, so both escaping and newline
  // handling affect the exact comparison of Code().
  P.CustomScriptItem(Key)->Store(ScrP_Code, QStringLiteral("if (a < b && c) {\r\n  x = \"y\";\r\n}"));
  P.Language().SetTableCaption(QStringLiteral("en"), QStringLiteral("Obj_TABLE_"), QStringLiteral("TblCaption"), QStringLiteral("Orders"));
  P.Language().SetFieldCaption(QStringLiteral("fr"), QStringLiteral("Obj_TABLE_"), QStringLiteral("Field1"), QStringLiteral("FldCaption"), QStringLiteral("Num\u00e9ro"));
  P.Language().SetMenuCaption(QStringLiteral("de"), QStringLiteral("7"), QStringLiteral("MenuText"), QStringLiteral("Bestellungen"));
  P.Language().SetProjectCaption(QStringLiteral("en"), QStringLiteral("BodyTitle"), QStringLiteral("Shop"));
  P.Language().SetChartCaption(QStringLiteral("en"), QStringLiteral("Obj_TABLE_"), QStringLiteral("Chart1"), QStringLiteral("ChartCaption"), QStringLiteral("Sales"));
}

// Starts a dbus-daemon as the child process ABus and returns the address it prints, or an empty
// array on failure. AFolder must already exist, as the configuration and the socket both go there.
// The daemon keeps running after the return, so ABus must outlive its use, and the caller has to
// stop it.
QByteArray StartPrivateBus(QProcess& ABus, const QString& AFolder) {
  QFile Config(AFolder + QStringLiteral("/bus.conf"));
  if (!Config.open(QIODevice::WriteOnly)) return {};
  Config.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                   .arg(AFolder)
                   .toUtf8());
  // Closing flushes the buffered text to disk before the daemon reads it.
  Config.close();
  // Without --nofork the daemon could detach and ABus would no longer control it; --print-address
  // supplies the line read below.
  ABus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + Config.fileName(), QStringLiteral("--nofork"),
                                             QStringLiteral("--print-address")});
  // Each wait may take five seconds, so failure can take about ten. If only the second one times
  // out, the process may still be running although the result is empty.
  if (!ABus.waitForStarted(5000) || !ABus.waitForReadyRead(5000)) return {};
  return ABus.readLine().trimmed();
}

}  // namespace pmtest
