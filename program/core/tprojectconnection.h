#pragma once
// A connection to the project's database for the program's own statements (tables it creates,
// rows it writes), opened by the database's kind through the program's data module (or one of
// its own when there is none) and closed when it goes. Raises EDatabaseError when it cannot
// connect.
#include <QSqlDatabase>
#include <memory>

#include "projectmodel/api/tzkproject.h"

class TAppState;
class TdmUniDac;

class TProjectConnection {
 public:
  explicit TProjectConnection(TAppState& AState);
  ~TProjectConnection();
  TProjectConnection(const TProjectConnection&) = delete;
  TProjectConnection& operator=(const TProjectConnection&) = delete;

  QSqlDatabase Db() const { return FDb; }
  // Opens the project's database on a data module by the database's kind (host, port, user,
  // password, file or name and schema of the project) and answers its connection, which stays
  // open with the module; raises EDatabaseError when it cannot connect.
  static QSqlDatabase Open(TAppState& AState, TdmUniDac& ADm);
  // Runs each statement; raises ECorvaneError with the database's message at the first failure.
  void Run(const QStringList& AStatements) const;

 private:
  std::unique_ptr<TdmUniDac> FOwn;
  TdmUniDac* FDm;
  QSqlDatabase FDb;
};

// The project reads no schema on demand while the program changes the database's (its
// DynamicLoad off), and gets its setting back on every way out.
class TSchemaChange {
 public:
  explicit TSchemaChange(const TZKProject& AProject);
  ~TSchemaChange();
  TSchemaChange(const TSchemaChange&) = delete;
  TSchemaChange& operator=(const TSchemaChange&) = delete;

 private:
  TZKProject FProject;
  bool FValue;
};
