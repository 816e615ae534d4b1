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
