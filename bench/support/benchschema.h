#pragma once
// The column types the generated benchmark schemas cycle through, one per column number.
inline const char* BenchColumnType(int i) {
  switch (i % 6) {
    case 0: return "varchar(60)";
    case 1: return "decimal(10,2)";
    case 2: return "integer NOT NULL DEFAULT 0";
    case 3: return "text";
    case 4: return "datetime";
    default: return "boolean";
  }
}
