#pragma once
// Whether a database server answers at all, asked before the component connects: a server
// that takes the connection but never replies would otherwise hold the window until the
// driver gives up. The wait runs the event loop, so the window keeps answering.
#include <QString>

// PostgreSQL and MySQL servers (AKind "PostgreSQL" or "MySQL") on a TCP host; empty when the
// server answered (or the kind or host is not probed: a socket path, another kind), else why
// not. APort 0 means the kind's default port.
QString ProbeServer(const QString& AKind, const QString& AHost, int APort, int ATimeoutMs);
