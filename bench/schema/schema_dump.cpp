// Writes every member of every field of a whole PostgreSQL or MariaDB schema read, one line per
// field, so that the reads of two builds of the engine can be compared with diff:
//   schema_dump [--mysql] DATABASE [SCHEMA] > read.txt
// SCHEMA is the engine's PostgreSQL schema filter ("public" when left out; "-" for every
// schema). Server facts come from the test environment (CORVANE_TEST_PG_* or
// CORVANE_TEST_MYSQL_*).
#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "libs/schemaengine/tschemaengine.h"

namespace {

QString Line(const TSchemaField& f) {
  return QStringList{f.Name, f.Caption, QString::number(f.Size), QString::number(f.Scale),
                     QString::number(f.Required), QString::number(f.Unique), QString::number(f.AutoIncrement),
                     QString::number(f.ADODataType), QString::number(f.ADOAttributes), QString::number(f.ReadOnly),
                     QString::number(f.NativeDataType),
                     f.DefaultValue.isValid() ? QString(f.DefaultValue.typeName()) + ":" + f.DefaultValue.toString()
                                              : "<empty>",
                     f.FieldTagValues, f.AllowedValues.join(','), QString::number(f.AllowsSeveral),
                     QString::number(f.Generated), QString::number(f.DbHasDefault), f.DbDefault, f.DataTypeName,
                     QString::number(f.IsPrimaryKey), QString::number(f.Zerofill), QString::number(f.AllowZeroLength)}
      .join(" | ");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const bool mysql = argc > 1 && QByteArray(argv[1]) == "--mysql";
  if (mysql) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: schema_dump [--mysql] DATABASE [SCHEMA|-]\n");
    return 2;
  }
  const QString schema = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("public");
  const char* const env = mysql ? "CORVANE_TEST_MYSQL_" : "CORVANE_TEST_PG_";
  const auto fact = [&](const char* name) { return qEnvironmentVariable((QByteArray(env) + name).constData()); };
  TSchemaEngine e;
  e.SetServerType(mysql ? "MySQL" : "PostgreSQL");
  if (!mysql) e.Schema = schema == "-" ? QString() : schema;
  e.LoadDb(fact("HOST"), QString::fromLocal8Bit(argv[1]), fact("USER"), fact("PASSWORD"), fact("PORT").toInt());
  if (!e.Error().isEmpty()) {
    std::fprintf(stderr, "%s\n", qPrintable(e.Error()));
    return 1;
  }
  const std::vector<TSchemaTable> tables = e.GetTable();
  for (const TSchemaTable& t : tables) {
    std::printf("%s\n", qPrintable(t.Schema + "." + t.Name + " " + t.TableType + " key " + t.PKField));
    for (const TSchemaField& f : t.Fields) std::printf("  %s\n", qPrintable(Line(f)));
  }
  std::printf("%d tables; error: %s\n", int(tables.size()), qPrintable(e.Error()));
  return 0;
}
