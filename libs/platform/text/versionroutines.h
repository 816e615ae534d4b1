#pragma once
// Version texts a.b.c.d compared as one number a*1000000 + b*10000 + c*100 + d.
#include <QString>
#include <QtGlobal>

// The number of the version at the start of the text ("10.12.0-beta" reads as 10.12.0);
// 0 when the text does not start with a digit. The sum is taken in 32-bit signed
// arithmetic; a part too long for a 32-bit integer makes the text unreadable (0).
qint32 VersionToNumber(const QString& text);

// a*1000000 + b*10000 + c*100 + d in 32-bit signed arithmetic.
qint32 PackVersion(qint32 a, qint32 b, qint32 c, qint32 d);

// The version a program file carries: major, minor, release and build. Programs here carry
// no version resource; an executable holds the version it reports (node prints "v20.20.2")
// as a string of its own, "v" and three or four numbers of at most 65535 joined by dots,
// between non-printable bytes. The first such string counts; the file is read, never run.
// False, and the four outputs left as the caller set them, for a file without one. What a
// large file holds is kept for later starts of the program (fileversioncache.h).
bool GetFileVersion(const QString& fileName, int& major, int& minor, int& release, int& build);
