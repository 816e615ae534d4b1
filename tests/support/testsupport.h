#pragma once
// Facts and helpers every test executable shares.
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

// The source tree and the build tree of this build.
QString SourceDir();
QString BinaryDir();
// tests/fixtures/<name>
QString Fixture(const QString& name);

// Prepares the process for a test run: its own registry folder in a temporary directory
// (unless CORVANE_REGISTRY_DIR is already set) and the offscreen platform.
void PrepareProcess();

// True when the CI variable says this is a CI run: a test that needs a missing server
// must fail there instead of skipping.
bool InCI();

// Connection facts of the test servers started by scripts/test-servers.sh.
struct ServerFacts {
  bool available = false;
  QString host;
  int port = 0;
  QString user;
  QString password;
  QString database;  // a database the tests may create objects in
};
ServerFacts PostgreSQL();
ServerFacts MariaDB();
// The folder holding odbcinst.ini and odbc.ini for the test run, or empty.
QString OdbcSysIni();

}  // namespace testsupport

// Use at the top of a test that needs a server: skips locally, fails in CI.
#define REQUIRE_SERVER(facts, what)                                                          \
  do {                                                                                       \
    if (!(facts).available) {                                                                \
      if (testsupport::InCI()) FAIL() << what " server is not running (CI requires it)";     \
      GTEST_SKIP() << what " server is not running; start it with scripts/test-servers.sh"; \
    }                                                                                        \
  } while (0)
