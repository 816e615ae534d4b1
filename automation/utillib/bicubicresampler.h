#pragma once
// Bicubic resampling (the Keys kernel with a = -0.5, widened when shrinking so every source
// pixel counts), separable, on premultiplied ARGB.
#include <QImage>

QImage ResizeBicubic(const QImage& ASource, const QSize& ASize);
