/*
 * Answers size queries and writes resized or cropped copies of image files. The two size queries
 * share a one-entry cache, so asking for width and then height of one file reads it once. Resize
 * and Crop bypass that cache: they check the input, load the image, compute the new size or
 * rectangle and save the result to the output path.
 */
#include "automation/utillib/timageresize.h"

#include <QFileInfo>
#include <cmath>

#include "automation/utillib/bicubicresampler.h"
#include "automation/utillib/imagefiles.h"
#include "automation/utillib/qzutilslibrary.h"

namespace {
// A missing file or a directory gives -1, which no real file can have, so the cache notices when
// the file appears.
qint64 CurrentFileSize(const QString& APath) {
  const QFileInfo info(APath);
  return info.isFile() ? info.size() : -1;
}
// Rounded to the nearest integer, halves to even.
int RoundEven(double v) { return int(std::nearbyint(v)); }

bool Usable(const QString& APath) { return QFileInfo(APath).isFile() && IsSupportedImageFile(APath); }
}  // namespace

TImageResize::TImageResize() : TComObject(QzUtilsLibrary().Class(CLSID_ImageResize)) {}

// The empty-name test keeps a fresh object, whose FFileSize is also -1, from taking an empty name
// as a hit.
bool TImageResize::IsImageInfoCached(const QString& AFileName) const {
  return !FFileName.isEmpty() && FFileName == AFileName && CurrentFileSize(AFileName) == FFileSize;
}

// A missing or unsupported file is stored with width and height -1, and the queries return that.
// If reading raises, the previous entry stays whole.
void TImageResize::LoadImageInfo(const QString& AFileName) {
  const qint64 size = CurrentFileSize(AFileName);
  QSize pixels(-1, -1);
  if (size >= 0 && IsSupportedImageFile(AFileName)) pixels = ImageFileSize(AFileName);
  // Stored only once the file has been read: a file that failed is read again next time.
  FFileName = AFileName;
  FFileSize = size;
  FWidth = pixels.width();
  FHeight = pixels.height();
}

HRESULT TImageResize::GetImageWidth(BSTR FileName, LONG* Result) {
  return Guard([&] {
    CheckPointer(Result);
    const QString name = BstrToQString(FileName);
    if (!IsImageInfoCached(name)) LoadImageInfo(name);
    *Result = FWidth;
  });
}

HRESULT TImageResize::GetImageHeight(BSTR FileName, LONG* Result) {
  return Guard([&] {
    CheckPointer(Result);
    const QString name = BstrToQString(FileName);
    if (!IsImageInfoCached(name)) LoadImageInfo(name);
    *Result = FHeight;
  });
}

QSize TImageResize::TargetSize(int W, int H, int ATargetWidth, int ATargetHeight) {
  // An image that fits both targets is not enlarged. With a single target the other is 0 or less
  // and this test fails, so 400 x 300 with target width 800 becomes 800 x 600.
  if (W <= 0 || H <= 0 || (W <= ATargetWidth && H <= ATargetHeight)) return QSize(W, H);
  int w = ATargetWidth, h = ATargetHeight;
  if (ATargetWidth > 0 && ATargetHeight <= 0) {
    h = RoundEven(double(H) * ATargetWidth / W);
  } else if (ATargetHeight > 0 && ATargetWidth <= 0) {
    w = RoundEven(double(W) * ATargetHeight / H);
  } else if (ATargetWidth > 0 && ATargetHeight > 0) {
    // Fits the width first and checks the height this gives. For 4000 x 3000 into 800 x 500, b is
    // 600, which is too high, so the height rules and the result is 667 x 500; into 800 x 700 it
    // is 800 x 600.
    const int b = RoundEven(double(H) * ATargetWidth / W);
    if (ATargetHeight < b) {
      w = RoundEven(double(W) * ATargetHeight / H);
    } else {
      h = b;
    }
  } else {
    return QSize(W, H);  // no target at all: the image stays as it is
  }
  // A very narrow image keeps at least one pixel across.
  return QSize(qMax(w, 1), qMax(h, 1));
}

HRESULT TImageResize::Resize(BSTR InputFileName, BSTR OutputFileName, LONG TargetWidth, LONG TargetHeight,
                             VARIANT_BOOL* Result) {
  return Guard([&] {
    CheckPointer(Result);
    *Result = VARIANT_FALSE;
    const QString input = BstrToQString(InputFileName), output = BstrToQString(OutputFileName);
    // Leaves the result at VARIANT_FALSE without raising an error.
    if (!Usable(input)) return;
    QImage image = LoadImageFile(input);
    const QSize size = TargetSize(image.width(), image.height(), TargetWidth, TargetHeight);
    // An image that keeps its size skips the resampling but is still saved to the output.
    if (size != image.size()) image = ResizeBicubic(image, size);
    SaveImageFile(image, output);
    *Result = QFileInfo::exists(output) ? VARIANT_TRUE : VARIANT_FALSE;
  });
}

HRESULT TImageResize::Crop(BSTR InputFile, BSTR OutputFile, LONG x1, LONG y1, LONG x2, LONG y2) {
  return Guard([&] {
    const QString input = BstrToQString(InputFile), output = BstrToQString(OutputFile);
    // Crop has no result value, so an unusable input simply leaves the output unwritten.
    if (!Usable(input)) return;
    const QImage image = LoadImageFile(input);
    // The right and bottom edges lie outside the result: x2 - x1 columns, y2 - y1 rows.
    const QRect wanted = QRect(QPoint(qMin(x1, x2), qMin(y1, y2)), QPoint(qMax(x1, x2) - 1, qMax(y1, y2) - 1));
    // The corners may come in any order, and parts outside are cut off: (150, 50) - (300, 200) on
    // a 200 x 100 image leaves 50 x 50.
    const QRect rect = wanted.intersected(image.rect());
    // Also reached when the corners share an x or a y, since such a rectangle has no area.
    if (rect.isEmpty()) {
      throw EComError(QStringLiteral("The crop rectangle (%1, %2) - (%3, %4) lies outside the %5 x %6 image")
                          .arg(x1).arg(y1).arg(x2).arg(y2).arg(image.width()).arg(image.height()));
    }
    SaveImageFile(image.copy(rect), output);
  });
}
