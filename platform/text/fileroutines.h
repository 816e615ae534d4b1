#pragma once
// Reading whole text files.
#include <QString>

#include "platform/text/efopenerror.h"

// The file's text, decoded as UTF-8 (a leading byte-order mark stays in the text as one
// character), with every line break (CR, LF or CR LF) made CR LF. Raises EFOpenError when the
// file cannot be opened.
QString ReadUtf8File(const QString& fileName);
