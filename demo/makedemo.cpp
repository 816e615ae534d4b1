// Builds the demo: runs the SQL script into a fresh SQLite database, then writes a project
// on it whose tables and fields are read from the database's own schema.
//   corv_makedemo <script.sql> <out.db> <out.vnx>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <cstdio>

#include "projectmodel/core/tmodeldatabase.h"
#include "projectmodel/core/tmodelfield.h"
#include "projectmodel/core/tmodel.h"

namespace {

struct TColumn {
  QString Name, DeclType;
  bool NotNull = false;
  bool PrimaryKey = false;
  int KeyPosition = 0;  // 1-based place in the primary key
};

// ADO type code and size of an SQLite declared type.
void AdoType(const QString& ADecl, int& AType, int& ASize) {
  const QString d = ADecl.toUpper();
  ASize = 0;
  QRegularExpressionMatch m = QRegularExpression(R"(\((\d+))").match(d);
  if (d.contains("BIGINT")) AType = 20;
  else if (d.contains("INT")) AType = 3;
  else if (d.contains("BOOL")) AType = 11;
  else if (d.contains("CHAR")) {
    AType = 202;
    if (m.hasMatch()) ASize = m.captured(1).toInt();
  } else if (d.contains("TEXT") || d.contains("CLOB")) AType = 203;
  else if (d.contains("DATETIME") || d.contains("TIMESTAMP")) AType = 135;
  else if (d.contains("DATE")) AType = 133;
  else if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB")) AType = 5;
  else if (d.contains("NUMERIC") || d.contains("DECIMAL")) AType = 131;
  else if (d.contains("BLOB")) AType = 205;
  else AType = 202;  // a view column without a declared type
}

bool Exec(sqlite3* ADb, const QByteArray& ASql) {
  char* error = nullptr;
  if (sqlite3_exec(ADb, ASql.constData(), nullptr, nullptr, &error) == SQLITE_OK) return true;
  std::fprintf(stderr, "corv_makedemo: %s\n", error ? error : "error");
  sqlite3_free(error);
  return false;
}

QList<QPair<QString, QString>> Objects(sqlite3* ADb) {
  QList<QPair<QString, QString>> out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(ADb,
                     "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') "
                     "AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
                     -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW)
    out.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))});
  sqlite3_finalize(st);
  return out;
}

QList<TColumn> Columns(sqlite3* ADb, const QString& ATable) {
  QList<TColumn> out;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(ADb, "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)", -1, &st,
                     nullptr);
  QByteArray name = ATable.toUtf8();
  sqlite3_bind_text(st, 1, name.constData(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(st) == SQLITE_ROW) {
    TColumn c;
    c.Name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    c.DeclType = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    c.NotNull = sqlite3_column_int(st, 2) != 0;
    c.KeyPosition = sqlite3_column_int(st, 3);
    c.PrimaryKey = c.KeyPosition > 0;
    out << c;
  }
  sqlite3_finalize(st);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: corv_makedemo <script.sql> <out.db> <out.vnx>\n");
    return 2;
  }
  const QString script = QString::fromLocal8Bit(argv[1]);
  const QString dbFile = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
  const QString vnxFile = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();

  QFile sql(script);
  if (!sql.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "corv_makedemo: cannot read %s\n", argv[1]);
    return 1;
  }
  QFile::remove(dbFile);
  sqlite3* db = nullptr;
  if (sqlite3_open(dbFile.toUtf8().constData(), &db) != SQLITE_OK) return 1;
  bool ok = Exec(db, sql.readAll());

  TModel model;
  model.NewProject("demo");
  auto project = model.Project();
  auto database = project->EnsureDatabase();
  database->Load(DbP_Name, "demo");
  database->Load(DbP_DbType, "SQLITE");
  database->Load(DbP_ServerType, "SQLite");
  database->Load(DbP_ServerVersion, QString::fromLatin1(sqlite3_libversion()));
  database->Load(DbP_DbName, QFileInfo(dbFile).fileName());
  database->Load(DbP_DbPath, dbFile);
  database->Load(DbP_QuoteStart, "\"");
  database->Load(DbP_QuoteEnd, "\"");
  for (const auto& [name, type] : Objects(db)) {
    const bool view = type == "view";
    auto table = database->AddTable(name, view ? "VIEW" : "TABLE");
    if (!table) {
      std::fprintf(stderr, "corv_makedemo: %s\n", qPrintable(model.LastError()));
      ok = false;
      continue;
    }
    QMap<int, QString> keys;
    for (const TColumn& c : Columns(db, name)) {
      auto field = table->AddField(c.Name);
      int adoType = 0, size = 0;
      AdoType(c.DeclType, adoType, size);
      // Updatable (4), or unknown whether updatable (8) in a view; nullable (0x20 | 0x40).
      int flags = (view ? 8 : 4) | (c.NotNull ? 0 : 0x60);
      field->Load(FldP_FieldType, adoType);
      field->Load(FldP_Size, size);
      field->Load(FldP_Flags, flags);
      field->Load(FldP_PrimaryKey, c.PrimaryKey);
      // The site demands what the database demands.
      field->Load(FldP_NotNull, c.NotNull);
      if (c.PrimaryKey) keys.insert(c.KeyPosition, c.Name);
    }
    table->Load(TblP_KeyFields, QStringList(keys.values()).join(','));
  }
  sqlite3_close(db);
  if (!ok) return 1;

  QFile::remove(vnxFile);
  if (!model.Save(vnxFile)) {
    std::fprintf(stderr, "corv_makedemo: %s\n", qPrintable(model.LastError()));
    return 1;
  }
  return 0;
}
