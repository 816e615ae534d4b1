#include "libs/ui/tthemeicon.h"

#include "libs/platform/text/fileversioncache.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSet>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <private/qicon_p.h>
#include <private/qiconloader_p.h>

#include <optional>

namespace {

// The header of the cache file: a file of another format or Qt version is not read.
QByteArray CacheHeader() { return QByteArrayLiteral("corvane-themeicons 1 ") + qVersion(); }

// Entries beyond this many, none of them asked for in this process, are dropped at a save.
constexpr int MaxEntries = 2048;

struct TCache {
  bool Loaded = false;
  bool SaveDue = false;
  QHash<QByteArray, QImage> Images;
  QSet<QByteArray> Used;
};

TCache& Cache() {
  static TCache cache;
  return cache;
}

void WriteImage(QDataStream& AOut, const QImage& AImage) {
  AOut << qint32(AImage.width()) << qint32(AImage.height()) << qint32(AImage.format())
       << qint32(AImage.bytesPerLine())
       << QByteArray(reinterpret_cast<const char*>(AImage.constBits()), qsizetype(AImage.sizeInBytes()));
}

std::optional<QImage> ReadImage(QDataStream& AIn) {
  qint32 width = 0, height = 0, format = 0, stride = 0;
  QByteArray bits;
  AIn >> width >> height >> format >> stride >> bits;
  if (AIn.status() != QDataStream::Ok || width <= 0 || height <= 0 || format <= QImage::Format_Invalid ||
      format >= QImage::NImageFormats || stride <= 0 || qint64(stride) * height != bits.size())
    return std::nullopt;
  QImage image(width, height, QImage::Format(format));
  if (image.isNull() || image.bytesPerLine() != stride) return std::nullopt;
  memcpy(image.bits(), bits.constData(), size_t(bits.size()));
  return image;
}

void Load() {
  TCache& cache = Cache();
  if (cache.Loaded) return;
  cache.Loaded = true;
  QFile file(ThemeIconCacheFile());
  if (!file.open(QIODevice::ReadOnly)) return;
  QDataStream in(file.readAll());
  in.setVersion(QDataStream::Qt_6_0);
  QByteArray header;
  qint32 count = 0;
  in >> header >> count;
  if (in.status() != QDataStream::Ok || header != CacheHeader()) return;
  for (qint32 i = 0; i < count; ++i) {
    QByteArray key;
    in >> key;
    std::optional<QImage> image = ReadImage(in);
    if (!image) break;
    cache.Images.insert(key, *image);
  }
}

void ScheduleSave() {
  TCache& cache = Cache();
  if (cache.SaveDue) return;
  cache.SaveDue = true;
  // Once the pictures of this turn of the event loop are drawn, in one write.
  QTimer::singleShot(0, qApp, [] { SaveThemeIconCache(); });
}

// What the pixmaps of the modes the style derives from the normal one depend on besides the
// file: the style and the application's palette (worked out again when either changes).
QByteArray StyleKey() {
  static QByteArray key;
  static QString keyStyle;
  static qint64 keyPalette = -1;
  const QString style = QApplication::style() ? QApplication::style()->name() : QString();
  const QPalette palette = QGuiApplication::palette();
  if (style == keyStyle && palette.cacheKey() == keyPalette && !key.isEmpty()) return key;
  QByteArray colors;
  QDataStream out(&colors, QIODevice::WriteOnly);
  out << palette;
  key = style.toUtf8() + ':' + QCryptographicHash::hash(colors, QCryptographicHash::Sha1).toHex();
  keyStyle = style;
  keyPalette = palette.cacheKey();
  return key;
}

// Draws what QIcon::fromTheme(name) draws; pixmaps at scale 1 go through the cache.
class TThemeIconEngine : public QIconEngine {
 public:
  explicit TThemeIconEngine(const QIcon& ATheme) : FTheme(ATheme) {}

  QPixmap pixmap(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) override {
    QIconEngine* theme = Theme();
    if (!theme) return QPixmap();
    // Drawn once in the process by size, mode and state, as the theme's engine keeps its
    // pixmaps too; the modes the style derives from the normal one are drawn again after the
    // style or the palette changed.
    const bool loader = theme->key() == QLatin1String("QIconLoaderEngine");
    const quint64 drawn = (quint64(quint32(ASize.width())) << 32) |
                          (quint64(quint32(ASize.height()) & 0x1fffffff) << 3) | (quint64(AMode & 3) << 1) |
                          quint64(AState == QIcon::On);
    if (loader) {
      Reload();
      if (AMode != QIcon::Normal) Restyle();
      const auto it = FDrawn.constFind(drawn);
      if (it != FDrawn.constEnd()) return *it;
    }
    const QByteArray key = loader ? Key(ASize, AMode, AState) : QByteArray();
    if (key.isEmpty()) return theme->pixmap(ASize, AMode, AState);
    TCache& cache = Cache();
    Load();
    cache.Used.insert(key);
    QPixmap pixmap;
    if (const auto it = cache.Images.constFind(key); it != cache.Images.constEnd()) {
      pixmap = QPixmap::fromImage(*it);
    } else {
      pixmap = theme->pixmap(ASize, AMode, AState);
      if (pixmap.isNull() || pixmap.devicePixelRatio() != 1.0) return pixmap;
      cache.Images.insert(key, pixmap.toImage());
      ScheduleSave();
    }
    FDrawn.insert(drawn, pixmap);
    return pixmap;
  }

  QPixmap scaledPixmap(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState, qreal AScale) override {
    if (AScale == 1.0) return pixmap(ASize, AMode, AState);
    QIconEngine* theme = Theme();
    return theme ? theme->scaledPixmap(ASize, AMode, AState, AScale) : QPixmap();
  }

  void paint(QPainter* APainter, const QRect& ARect, QIcon::Mode AMode, QIcon::State AState) override {
    QIconEngine* theme = Theme();
    if (!theme) return;
    // The theme's engine draws the pixmap of the rectangle's size at the device's scale.
    if (APainter->device()->devicePixelRatio() != 1.0) {
      theme->paint(APainter, ARect, AMode, AState);
      return;
    }
    APainter->drawPixmap(ARect, pixmap(ARect.size(), AMode, AState));
  }

  QSize actualSize(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) override {
    QIconEngine* theme = Theme();
    return theme ? theme->actualSize(ASize, AMode, AState) : QSize();
  }
  QList<QSize> availableSizes(QIcon::Mode AMode, QIcon::State AState) override {
    QIconEngine* theme = Theme();
    return theme ? theme->availableSizes(AMode, AState) : QList<QSize>();
  }
  QString iconName() override {
    QIconEngine* theme = Theme();
    return theme ? theme->iconName() : QString();
  }
  bool isNull() override {
    QIconEngine* theme = Theme();
    return !theme || theme->isNull();
  }
  QString key() const override {
    const QIconEngine* theme = Theme();
    return theme ? theme->key() : QString();
  }
  QIconEngine* clone() const override { return new TThemeIconEngine(FTheme); }
  bool read(QDataStream&) override { return false; }
  bool write(QDataStream& AOut) const override {
    const QIconEngine* theme = Theme();
    return theme && theme->write(AOut);
  }

 private:
  QIconEngine* Theme() const { return FTheme.data_ptr() ? FTheme.data_ptr()->engine : nullptr; }

  // Another theme (or search path) looks the name up again.
  void Reload() {
    QIconLoader* loader = QIconLoader::instance();
    if (FInfo && FThemeKey == loader->themeKey()) return;
    FInfo.emplace(loader->loadIcon(Theme()->iconName()));
    FThemeKey = loader->themeKey();
    FDrawn.clear();
  }

  // The derived modes' pixmaps go when the style or the palette is another.
  void Restyle() {
    const QStyle* style = QApplication::style();
    const qint64 palette = QGuiApplication::palette().cacheKey();
    if (style == FStyle && palette == FPalette) return;
    FStyle = style;
    FPalette = palette;
    for (auto it = FDrawn.begin(); it != FDrawn.end();)
      it = ((it.key() >> 1) & 3) != quint64(QIcon::Normal) ? FDrawn.erase(it) : std::next(it);
  }

  // The cache key of the pixmap the theme loader's engine draws (the caller has made sure it is
  // that engine, its entry loaded): only where its entry for the size is a file.
  QByteArray Key(const QSize& ASize, QIcon::Mode AMode, QIcon::State AState) {
    const QIconLoaderEngineEntry* entry = QIconLoaderEngine::entryForSize(*FInfo, ASize, 1);
    if (!entry) return {};
    const QByteArray identity = FileIdentity(entry->filename);
    if (identity.isEmpty()) return {};
    QByteArray key = entry->filename.toUtf8() + '\t' + identity + '\t' + QByteArray::number(ASize.width()) + 'x' +
                     QByteArray::number(ASize.height()) + '\t' + QByteArray::number(int(AMode)) + '\t' +
                     QByteArray::number(int(AState));
    if (AMode != QIcon::Normal) key += '\t' + StyleKey();
    return key;
  }

  // Not changed through its data pointer: only its engine is asked.
  mutable QIcon FTheme;
  std::optional<QThemeIconInfo> FInfo;
  uint FThemeKey = 0;
  // Pixmaps drawn, by size, mode and state; the style and palette the derived modes' are of.
  QHash<quint64, QPixmap> FDrawn;
  const QStyle* FStyle = nullptr;
  qint64 FPalette = -1;
};

QHash<QString, QIcon>& Icons() {
  // Kept to the end of the process, as the theme's own icons are.
  static auto* icons = new QHash<QString, QIcon>;
  return *icons;
}

}  // namespace

QIcon CachedThemeIcon(const QString& AName) {
  const auto it = Icons().constFind(AName);
  if (it != Icons().constEnd()) return *it;
  const QIcon icon(new TThemeIconEngine(QIcon::fromTheme(AName)));
  Icons().insert(AName, icon);
  return icon;
}

QString ThemeIconCacheFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Corvane/themeicons");
}

void SaveThemeIconCache() {
  TCache& cache = Cache();
  cache.SaveDue = false;
  Load();
  if (cache.Images.size() > MaxEntries)
    cache.Images.removeIf([&](const auto& AEntry) { return !cache.Used.contains(AEntry.key()); });
  QByteArray data;
  {
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << CacheHeader() << qint32(cache.Images.size());
    for (auto it = cache.Images.constBegin(); it != cache.Images.constEnd(); ++it) {
      out << it.key();
      WriteImage(out, it.value());
    }
  }
  ReplaceCacheFile(ThemeIconCacheFile(), data);
}

void ForgetThemeIconCache() {
  Cache() = TCache();
  Icons().clear();
}
