#pragma once
// Reading and writing image files by their extension: what QImage reads and writes, and
// JPEG 2000 (".jp2", ".j2k", ".j2c", ".jpc") through OpenJPEG. Failures raise EComError with
// a clear text; an image larger than the limit is refused before it is decoded.
#include <QImage>
#include <QString>

// Whether the extension names a format we read.
bool IsSupportedImageFile(const QString& APath);
// The pixel size, from the file's header where the format tells it.
QSize ImageFileSize(const QString& APath);
QImage LoadImageFile(const QString& APath);
void SaveImageFile(const QImage& AImage, const QString& APath);

// The most pixels an image may have (about 268 million: 16384 x 16384).
inline constexpr qint64 kMaxImagePixels = qint64(16384) * 16384;
