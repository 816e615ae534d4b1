#pragma once
// The number of tables a benchmark builds its schema of: the first argument, else
// CORVANE_BENCH_TABLES, else the benchmark's own count; so that the figures at 100, 1,000 and
// 3,000 tables come from the same binary.
#include <QByteArray>
#include <cstdlib>

inline int BenchTables(int argc, char** argv, int Default) {
  const char* text = argc > 1 ? argv[1] : std::getenv("CORVANE_BENCH_TABLES");
  const int n = text ? QByteArray(text).toInt() : 0;
  return n > 0 ? n : Default;
}
