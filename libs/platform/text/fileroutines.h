#pragma once
// Reading whole text files.
#include <QString>

#include "libs/platform/text/efopenerror.h"

// The file's text, decoded as UTF-8 (a leading byte-order mark stays in the text as one
// character), with every line break (CR, LF or CR LF) made CR LF. Raises EFOpenError when the
// file cannot be opened.
QString ReadUtf8File(const QString& fileName);

// The path with every component spelled as the file system stores it: a folder that ignores
// letter case answers a name in any case, and the name it keeps comes back. A path holding
// "*" or "?", or naming nothing that exists, comes back unchanged; so do the separators, ".",
// ".." and whether the path is relative. Links are not followed: each component keeps its
// own name.
QString LongPathName(const QString& path);
