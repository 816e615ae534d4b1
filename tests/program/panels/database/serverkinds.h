#pragma once
// The two test servers as the Database tab names their kinds, with their Qt drivers.
#include <vector>

#include "support/testsupport.h"

struct TServerKind {
  const char* Type;    // the database type the tab and the connection dialog offer
  const char* Driver;  // the Qt driver that reaches it
  testsupport::ServerFacts Facts;
};

inline std::vector<TServerKind> ServerKinds() {
  return {{"PostgreSQL", "QPSQL", testsupport::PostgreSQL()}, {"MySQL", "QMYSQL", testsupport::MariaDB()}};
}
