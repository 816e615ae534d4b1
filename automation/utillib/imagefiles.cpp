/*
 * Reads, measures and writes image files, choosing the route by the file's extension: four JPEG
 * 2000 extensions go through OpenJPEG, the rest through Qt's reader and writer. Both loading
 * routes compare the size in the header with the pixel limit before decoding, as far as the header
 * tells it. On the JPEG 2000 side OpenJpeg2000 does the common first part, up to the header, for
 * both measuring and loading. Errors leave as EComError, with the library's own message where
 * there is one.
 */
#include "automation/utillib/imagefiles.h"

#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <vector>
#include <memory>
#include <openjpeg.h>

#include "libs/platform/com/ecomerror.h"

namespace {

bool IsJpeg2000(const QString& APath) {
  static const QStringList suffixes = {"jp2", "j2k", "j2c", "jpc"};
  return suffixes.contains(QFileInfo(APath).suffix().toLower());
}

// The limit itself is allowed: 16384 x 16384 passes, 16385 x 16384 throws. The arguments are
// 64-bit so that the product of two ordinary int sizes cannot overflow.
void CheckPixels(const QString& APath, qint64 AWidth, qint64 AHeight) {
  if (AWidth <= 0 || AHeight <= 0 || AWidth * AHeight > kMaxImagePixels) {
    throw EComError(QStringLiteral("The image \"%1\" is too large or has no size (%2 x %3)").arg(APath).arg(AWidth).arg(AHeight));
  }
}

// ---- JPEG 2000 through OpenJPEG
void CollectMessage(const char* AMessage, void* AData) {
  QString* text = static_cast<QString*>(AData);
  // Keeps the first message and ignores later ones, so the text reported is the earliest error.
  if (text->isEmpty()) *text = QString::fromUtf8(AMessage).trimmed();
}

// Owns the three OpenJPEG objects, so a throw at any point of opening or decoding still releases
// those made so far. The error handler writes into Error, which outlives the codec because the
// destructor body runs before members are destroyed.
struct TJ2kReader {
  opj_stream_t* Stream = nullptr;
  opj_codec_t* Codec = nullptr;
  opj_image_t* Image = nullptr;
  QString Error;
  ~TJ2kReader() {
    if (Image) opj_image_destroy(Image);
    if (Codec) opj_destroy_codec(Codec);
    if (Stream) opj_stream_destroy(Stream);
  }
};

// Opens the file and reads its header; AImage's size is then known.
void OpenJpeg2000(const QString& APath, TJ2kReader& AReader) {
  QFile f(APath);
  if (!f.open(QIODevice::ReadOnly)) throw EComError(QStringLiteral("Cannot read the image \"%1\": %2").arg(APath, f.errorString()));
  const QByteArray magic = f.read(12);
  f.close();
  // The content picks the codec, not the extension: a bare codestream named .jp2 still opens. The
  // explicit length is needed because the text begins with zero bytes, which would otherwise end
  // it.
  const bool jp2 = magic.startsWith(QByteArray("\x00\x00\x00\x0cjP  ", 8));
  const bool j2k = magic.startsWith(QByteArray("\xff\x4f\xff\x51", 4));
  if (!jp2 && !j2k) throw EComError(QStringLiteral("The image \"%1\" is no JPEG 2000 file").arg(APath));
  AReader.Stream = opj_stream_create_default_file_stream(QFile::encodeName(APath).constData(), OPJ_TRUE);
  if (!AReader.Stream) throw EComError(QStringLiteral("Cannot read the image \"%1\"").arg(APath));
  AReader.Codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_set_error_handler(AReader.Codec, CollectMessage, &AReader.Error);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(AReader.Codec, &parameters) || !opj_read_header(AReader.Stream, AReader.Codec, &AReader.Image)) {
    throw EComError(QStringLiteral("Cannot read the image \"%1\": %2").arg(APath, AReader.Error));
  }
}

QImage LoadJpeg2000(const QString& APath) {
  TJ2kReader r;
  OpenJpeg2000(APath, r);
  // Checked between header and decoding, since opj_decode allocates the sample arrays.
  CheckPixels(APath, qint64(r.Image->x1) - r.Image->x0, qint64(r.Image->y1) - r.Image->y0);
  if (!opj_decode(r.Codec, r.Stream, r.Image) || !opj_end_decompress(r.Codec, r.Stream))
    throw EComError(QStringLiteral("Cannot decode the image \"%1\": %2").arg(APath, r.Error));
  const opj_image_t* img = r.Image;
  const int n = int(img->numcomps);
  if (n < 1 || n > 4) throw EComError(QStringLiteral("The image \"%1\" has %2 components").arg(APath).arg(n));
  const int w = int(img->comps[0].w), h = int(img->comps[0].h);
  for (int c = 0; c < n; ++c) {
    // One index addresses all components below, so they must share one size; files with subsampled
    // colour are refused. The bound of 31 bits keeps the shifts in sample within an int.
    if (int(img->comps[c].w) != w || int(img->comps[c].h) != h || !img->comps[c].data || img->comps[c].prec < 1 ||
        img->comps[c].prec > 31)
      throw EComError(QStringLiteral("The image \"%1\" uses a component layout that is not supported").arg(APath));
  }
  // Component sizes can differ from the image area when the sampling step is not 1, so the size
  // really allocated is checked as well.
  CheckPixels(APath, w, h);
  // One component is grey, two are grey with alpha, three are RGB and four are RGB with alpha.
  QImage out(w, h, n == 2 || n == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  auto sample = [&](int c, int i) -> int {
    const opj_image_comp_t& comp = img->comps[c];
    int v = comp.data[i];
    // Signed samples are moved up to start at 0: with 8 bits, -128..127 becomes 0..255.
    if (comp.sgnd) v += 1 << (comp.prec - 1);
    // Brings the depth to 8 bits. A 12-bit 4095 shifted right by 4 gives 255; shallower samples
    // are stretched instead, so a 4-bit 7 gives 7 * 255 / 15 = 119 and 15 gives 255.
    if (comp.prec > 8) v >>= (comp.prec - 8);
    else if (comp.prec < 8) v = v * 255 / ((1 << comp.prec) - 1);
    return qBound(0, v, 255);
  };
  for (int y = 0; y < h; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      if (n <= 2) {
        const int g = sample(0, i);
        line[x] = qRgba(g, g, g, n == 2 ? sample(1, i) : 255);
      } else {
        line[x] = qRgba(sample(0, i), sample(1, i), sample(2, i), n == 4 ? sample(3, i) : 255);
      }
    }
  }
  return out;
}

// Writes three or four 8-bit components without loss. The image, codec and stream sit in
// unique_ptr, so the throws below release them.
void SaveJpeg2000(const QImage& AImage, const QString& APath) {
  const bool alpha = AImage.hasAlphaChannel();
  const int n = alpha ? 4 : 3;
  const QImage src = AImage.convertToFormat(QImage::Format_ARGB32);
  std::vector<opj_image_cmptparm_t> params(static_cast<size_t>(n));
  for (opj_image_cmptparm_t& p : params) {
    std::memset(&p, 0, sizeof p);
    // A step of 1 in both directions means no subsampling: one sample per pixel in each component.
    p.dx = p.dy = 1;
    p.w = OPJ_UINT32(src.width());
    p.h = OPJ_UINT32(src.height());
    p.prec = 8;
    p.sgnd = 0;
  }
  std::unique_ptr<opj_image_t, void (*)(opj_image_t*)> image(opj_image_create(OPJ_UINT32(n), params.data(), OPJ_CLRSPC_SRGB),
                                                             opj_image_destroy);
  if (!image) throw EComError(QStringLiteral("Cannot write the image \"%1\"").arg(APath));
  // opj_image_create sets up the components but not the image area, which the encoder needs.
  image->x1 = OPJ_UINT32(src.width());
  image->y1 = OPJ_UINT32(src.height());
  // Marks the fourth component as opacity, so that it is not taken for another colour.
  if (alpha) image->comps[3].alpha = 1;
  for (int y = 0; y < src.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    for (int x = 0; x < src.width(); ++x) {
      const int i = y * src.width() + x;
      image->comps[0].data[i] = qRed(line[x]);
      image->comps[1].data[i] = qGreen(line[x]);
      image->comps[2].data[i] = qBlue(line[x]);
      if (alpha) image->comps[3].data[i] = qAlpha(line[x]);
    }
  }
  // Only .jp2 gets the file format with its header boxes; the other three extensions get the bare
  // codestream.
  const bool jp2 = QFileInfo(APath).suffix().toLower() == QLatin1String("jp2");
  std::unique_ptr<opj_codec_t, void (*)(opj_codec_t*)> codec(opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K),
                                                             opj_destroy_codec);
  QString error;
  opj_set_error_handler(codec.get(), CollectMessage, &error);
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 0;  // lossless
  parameters.cp_disto_alloc = 1;
  // Each resolution level halves the image: small images get fewer levels.
  int levels = 1;
  while (levels < 6 && (std::min(src.width(), src.height()) >> levels) >= 1) ++levels;
  // The loop stops at 6 or when the shorter side would shrink to nothing: 16 pixels give 5 levels,
  // 40 give 6 and 1 gives 1.
  parameters.numresolution = levels;
  if (!opj_setup_encoder(codec.get(), &parameters, image.get()))
    throw EComError(QStringLiteral("Cannot write the image \"%1\": %2").arg(APath, error));
  std::unique_ptr<opj_stream_t, void (*)(opj_stream_t*)> stream(
      opj_stream_create_default_file_stream(QFile::encodeName(APath).constData(), OPJ_FALSE), opj_stream_destroy);
  // The order is fixed by OpenJPEG: start, encode, end. The chain stops at the first failure, and
  // a missing stream is caught before it is used.
  if (!stream || !opj_start_compress(codec.get(), image.get(), stream.get()) || !opj_encode(codec.get(), stream.get()) ||
      !opj_end_compress(codec.get(), stream.get()))
    throw EComError(QStringLiteral("Cannot write the image \"%1\": %2").arg(APath, error.isEmpty() ? QStringLiteral("write error") : error));
}

}  // namespace

// Judges by the extension alone, in any letter case; the file is not opened and need not exist.
bool IsSupportedImageFile(const QString& APath) {
  if (IsJpeg2000(APath)) return true;
  const QByteArray suffix = QFileInfo(APath).suffix().toLower().toLatin1();
  return !suffix.isEmpty() && QImageReader::supportedImageFormats().contains(suffix);
}

QSize ImageFileSize(const QString& APath) {
  if (IsJpeg2000(APath)) {
    TJ2kReader r;
    OpenJpeg2000(APath, r);
    return QSize(int(r.Image->x1 - r.Image->x0), int(r.Image->y1 - r.Image->y0));
  }
  QImageReader reader(APath);
  const QSize size = reader.size();
  if (size.isValid()) return size;
  // Without a size in the header the whole image is decoded to measure it, which is slow and can
  // throw.
  return LoadImageFile(APath).size();
}

QImage LoadImageFile(const QString& APath) {
  if (IsJpeg2000(APath)) return LoadJpeg2000(APath);
  QImageReader reader(APath);
  // The limit is in megabytes at 4 bytes a pixel: 268435456 * 4 / 1048576 = 1024, plus 1 for
  // headroom. It also covers images whose header gives no size, for which the check below is
  // skipped.
  reader.setAllocationLimit(int(kMaxImagePixels * 4 / (1024 * 1024)) + 1);
  const QSize size = reader.size();
  if (size.isValid()) CheckPixels(APath, size.width(), size.height());
  QImage image = reader.read();
  if (image.isNull()) throw EComError(QStringLiteral("Cannot read the image \"%1\": %2").arg(APath, reader.errorString()));
  return image;
}

void SaveImageFile(const QImage& AImage, const QString& APath) {
  if (IsJpeg2000(APath)) {
    SaveJpeg2000(AImage, APath);
    return;
  }
  const QByteArray suffix = QFileInfo(APath).suffix().toLower().toLatin1();
  // The format is passed explicitly, so an extension Qt cannot write fails in canWrite.
  QImageWriter writer(APath, suffix);
  if (!writer.canWrite() || !writer.write(AImage))
    throw EComError(QStringLiteral("Cannot write the image \"%1\": %2").arg(APath, writer.errorString()));
}
