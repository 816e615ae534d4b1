#pragma once
// Limits of the utility library that its interfaces leave no room for, read from the
// program's settings ("Settings\Utilities") on every use.
#include <QtGlobal>

// How long a command run may take before its process group is ended: "CommandTimeout" in
// seconds, 3600 by default, 0 for no limit. Answers milliseconds, -1 for none.
int UtilCommandTimeoutMs();
// The most bytes one extraction may write: "UnzipLimitMB", by default the zip
// reader's own limit (256).
qint64 UtilUnzipLimitBytes();
