#pragma once
// The library's current data module. Each connection object creates one and makes it the
// current one; every object that talks to a database uses the current one, so a second
// connection object takes over the connection of the first. The module lives as long as the
// connection object that made it; the others only watch it.
#include <QSqlQuery>
#include <QString>
#include <memory>

#include "libs/datamodule/tdmunidac.h"

// A query component of the module: the statement its last binder gave it, and its open result.
struct TQzQueryComponent {
  QString Sql;
  std::unique_ptr<QSqlQuery> Query;
  bool Eof = true;
  void CloseResult() {
    Query.reset();
    Eof = true;
  }
};

struct TQzDataModule {
  TdmUniDac Dm;
  TQzQueryComponent UniQuery3;  // on "UniConnection1"
  TQzQueryComponent ADOQuery3;  // on "ADOConnection1"
  // Results go before the connections they read from.
  void CloseQueries() {
    UniQuery3.CloseResult();
    ADOQuery3.CloseResult();
  }
  void Close() {
    CloseQueries();
    Dm.Close();
  }
  ~TQzDataModule() { Close(); }
};

// A new module, now the current one.
std::shared_ptr<TQzDataModule> QzNewCurrentDataModule();
// The current module, or null after the connection object that made it was freed.
std::shared_ptr<TQzDataModule> QzCurrentDataModule();
