/*
 * Resizes an image in two one-dimensional passes, which costs far fewer multiplications than
 * weighing a square of source pixels per target pixel. Taps works out, for one axis, which source
 * positions feed a target position and how strongly, using Keys as the weight curve. ResizeBicubic
 * builds one such table for columns and one for rows, runs the columns into a float buffer of
 * target width and source height, then runs the rows over that buffer. Rounding to bytes waits
 * until the second pass, so the first adds no rounding error.
 */
#include "automation/utillib/bicubicresampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The weight at distance x: 1 at 0, 0.5625 at 0.5, 0 at 1, -0.0625 at 1.5 and 0 from 2 on. The
// negative stretch between 1 and 2 keeps edges sharp but lets results leave the 0..255 range.
double Keys(double x) {
  const double a = -0.5;
  x = std::fabs(x);
  if (x < 1) return ((a + 2) * x - (a + 3)) * x * x + 1;
  if (x < 2) return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
  return 0;
}

struct TTaps {
  int First = 0;
  std::vector<float> Weights;
};

// For each target position: the first source index and the normalised weights.
std::vector<TTaps> Taps(int ASource, int ATarget) {
  std::vector<TTaps> taps(static_cast<size_t>(ATarget));
  const double scale = double(ASource) / ATarget;
  const double widen = std::max(1.0, scale);
  const double support = 2 * widen;
  for (int t = 0; t < ATarget; ++t) {
    // Pixel centres lie at half positions, hence the two halves. Shrinking 4 to 2 gives scale 2
    // and, for t = 0, centre 0.5 with support 4: first is -3 and last is 4, of which 0..3 exist.
    const double center = (t + 0.5) * scale - 0.5;
    const int first = int(std::floor(center - support)) + 1;
    const int last = int(std::floor(center + support));
    TTaps& tap = taps[size_t(t)];
    tap.First = std::max(first, 0);
    double sum = 0;
    std::vector<double> w;
    for (int s = tap.First; s <= std::min(last, ASource - 1); ++s) {
      const double weight = Keys((s - center) / widen);
      w.push_back(weight);
      sum += weight;
    }
    // Taps beyond the edges fold onto the edge pixels.
    for (int s = first; s < tap.First; ++s) {
      const double weight = Keys((s - center) / widen);
      if (!w.empty()) w.front() += weight;
      sum += weight;
    }
    for (int s = ASource; s <= last; ++s) {
      const double weight = Keys((s - center) / widen);
      if (!w.empty()) w.back() += weight;
      sum += weight;
    }
    if (w.empty()) {
      tap.First = std::clamp(int(std::lround(center)), 0, ASource - 1);
      w.push_back(1);
      sum = 1;
    }
    // Dividing by the sum makes the weights add up to 1, so an area of one colour keeps its value.
    for (double x : w) tap.Weights.push_back(float(x / (sum == 0 ? 1 : sum)));
  }
  return taps;
}

// Clamping comes before the rounding half: 255 becomes 255.5 and is cut to 255, where a larger
// value would not fit a byte.
inline unsigned char Clamp8(float v) { return (unsigned char)(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

}  // namespace

QImage ResizeBicubic(const QImage& ASource, const QSize& ASize) {
  if (ASource.isNull() || ASize.isEmpty()) return QImage();
  const QImage src = ASource.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int sw = src.width(), sh = src.height(), tw = ASize.width(), th = ASize.height();
  const std::vector<TTaps> hx = Taps(sw, tw), vy = Taps(sh, th);
  // Horizontal pass into floats (4 channels), then vertical into the target.
  std::vector<float> mid(size_t(tw) * size_t(sh) * 4);
  for (int y = 0; y < sh; ++y) {
    const uchar* row = src.constScanLine(y);
    float* out = &mid[size_t(y) * size_t(tw) * 4];
    for (int x = 0; x < tw; ++x) {
      const TTaps& t = hx[size_t(x)];
      float acc[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < t.Weights.size(); ++k) {
        const uchar* p = row + size_t(t.First + int(k)) * 4;
        for (int c = 0; c < 4; ++c) acc[c] += t.Weights[k] * p[c];
      }
      for (int c = 0; c < 4; ++c) out[x * 4 + c] = acc[c];
    }
  }
  QImage target(tw, th, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < th; ++y) {
    const TTaps& t = vy[size_t(y)];
    uchar* out = target.scanLine(y);
    for (int x = 0; x < tw; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < t.Weights.size(); ++k) {
        const float* p = &mid[(size_t(t.First + int(k)) * size_t(tw) + size_t(x)) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += t.Weights[k] * p[c];
      }
      // Premultiplied: no colour channel may exceed alpha (byte order B, G, R, A).
      const unsigned char alpha = Clamp8(acc[3]);
      for (int c = 0; c < 3; ++c) out[x * 4 + c] = std::min(Clamp8(acc[c]), alpha);
      out[x * 4 + 3] = alpha;
    }
  }
  // Leaves the premultiplied form again; a source without alpha comes back as opaque RGB32.
  return target.convertToFormat(ASource.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}
