#pragma once
#include <QString>

// How a child process ended.
struct TProcessResult {
  bool Started = false;    // false: ErrorText says why
  bool TimedOut = false;   // ended by us because it ran too long
  bool Cancelled = false;  // ended by us (also after a time-out)
  bool Crashed = false;    // ended by a signal
  int ExitCode = -1;
  QString Output;     // merged standard output and error, decoded, line breaks as written
  QString ErrorText;  // why the program did not start
};
