#pragma once
// The ImageResize class: image sizes (cached per file name and file size), proportional
// resizing with bicubic filtering, and cropping.
#include "libs/platform/com/tcomobject.h"
#include "automation/utillib/qzutilsinterfaces.h"

class TImageResize : public TComObject<IImageResize> {
 public:
  TImageResize();
  HRESULT STDMETHODCALLTYPE GetImageWidth(BSTR FileName, LONG* Result) override;
  HRESULT STDMETHODCALLTYPE GetImageHeight(BSTR FileName, LONG* Result) override;
  HRESULT STDMETHODCALLTYPE Resize(BSTR InputFileName, BSTR OutputFileName, LONG TargetWidth, LONG TargetHeight,
                                   VARIANT_BOOL* Result) override;
  HRESULT STDMETHODCALLTYPE Crop(BSTR InputFile, BSTR OutputFile, LONG x1, LONG y1, LONG x2, LONG y2) override;

  // The size Resize makes of a W x H image for the targets.
  static QSize TargetSize(int W, int H, int ATargetWidth, int ATargetHeight);

 private:
  bool IsImageInfoCached(const QString& AFileName) const;
  void LoadImageInfo(const QString& AFileName);

  QString FFileName;
  qint64 FFileSize = -1;
  LONG FWidth = -1;
  LONG FHeight = -1;
};
