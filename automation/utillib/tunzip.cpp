#include "automation/utillib/tunzip.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "automation/utillib/qzutilslibrary.h"
#include "automation/utillib/utilsettings.h"

namespace {

struct TZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct TZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

struct TEntry {
  zip_uint64_t Index = 0;
  QString Name;       // as stored
  QStringList Parts;  // the cleaned path parts
  bool IsDir = false;
  zip_uint64_t Size = 0;
  bool HasUnixMode = false;
  mode_t Mode = 0;
  bool ReadOnly = false;
};

[[noreturn]] void Refuse(const QString& AZip, const QString& AWhy) {
  throw EComError(QStringLiteral("The archive \"%1\" is refused: %2").arg(AZip, AWhy));
}

// The existing parts of the path below the folder may not be symbolic links: writing through
// one could land outside.
void CheckNoLinks(const QString& AZip, const QString& ADest, const QStringList& AParts) {
  QString path = ADest;
  for (const QString& part : AParts) {
    path += u'/' + part;
    const QFileInfo info(path);
    if (info.isSymLink()) Refuse(AZip, QStringLiteral("\"%1\" is a symbolic link in the extraction folder").arg(path));
    if (!info.exists()) return;
  }
}

}  // namespace

TUnzip::TUnzip() : TComObject(QzUtilsLibrary().Class(CLSID_Unzip)) {}

HRESULT TUnzip::get_DestDir(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(FDestDir);
  });
}
HRESULT TUnzip::put_DestDir(BSTR Value) {
  FDestDir = BstrToQString(Value);
  return S_OK;
}
HRESULT TUnzip::get_OverwriteMode(LONG* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = FOverwrite ? 1 : 0;
  });
}
HRESULT TUnzip::put_OverwriteMode(LONG Value) {
  FOverwrite = Value != 0;
  return S_OK;
}
HRESULT TUnzip::get_RecreateDirs(VARIANT_BOOL* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = FRecreateDirs ? VARIANT_TRUE : VARIANT_FALSE;
  });
}
HRESULT TUnzip::put_RecreateDirs(VARIANT_BOOL Value) {
  FRecreateDirs = Value != 0;
  return S_OK;
}
HRESULT TUnzip::get_RetainAttributes(VARIANT_BOOL* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = FRetainAttributes ? VARIANT_TRUE : VARIANT_FALSE;
  });
}
HRESULT TUnzip::put_RetainAttributes(VARIANT_BOOL Value) {
  FRetainAttributes = Value != 0;
  return S_OK;
}
HRESULT TUnzip::get_Password(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(FPassword);
  });
}
HRESULT TUnzip::put_Password(BSTR Value) {
  FPassword = BstrToQString(Value);
  return S_OK;
}
HRESULT TUnzip::get_ZipName(BSTR* Value) {
  return Guard([&] {
    CheckPointer(Value);
    *Value = SysAllocQString(FZipName);
  });
}
HRESULT TUnzip::put_ZipName(BSTR Value) {
  FZipName = BstrToQString(Value);
  return S_OK;
}

HRESULT TUnzip::Unzip(LONG* Result) {
  return Guard([&] {
    CheckPointer(Result);
    *Result = Extract(QString());
  });
}

HRESULT TUnzip::UnzipFile(BSTR AFilename, LONG* Result) {
  return Guard([&] {
    CheckPointer(Result);
    const QString name = BstrToQString(AFilename);
    if (name.isEmpty()) throw EComError(QStringLiteral("No entry name is given"));
    *Result = Extract(name);
  });
}

LONG TUnzip::Extract(const QString& AOnly) const {
  if (FZipName.isEmpty()) throw EComError(QStringLiteral("No archive is set"));
  if (FDestDir.isEmpty()) throw EComError(QStringLiteral("No extraction folder is set"));
  int code = 0;
  std::unique_ptr<zip_t, TZipCloser> zip(zip_open(QFile::encodeName(FZipName).constData(), ZIP_RDONLY, &code));
  if (!zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString why = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    throw EComError(QStringLiteral("Cannot open the archive \"%1\": %2").arg(FZipName, why));
  }
  if (!FPassword.isEmpty()) zip_set_default_password(zip.get(), FPassword.toUtf8().constData());

  // First every entry is checked; nothing is written unless all of them pass.
  const QString dest = QDir(FDestDir).absolutePath();
  const qint64 limit = UtilUnzipLimitBytes();
  quint64 total = 0;
  QList<TEntry> entries;
  const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      Refuse(FZipName, QStringLiteral("entry %1 cannot be read: %2").arg(i).arg(QString::fromUtf8(zip_strerror(zip.get()))));
    TEntry e;
    e.Index = zip_uint64_t(i);
    e.Name = QString::fromUtf8(st.name);
    QString name = e.Name;
    name.replace(u'\\', u'/');
    if (name.isEmpty()) Refuse(FZipName, QStringLiteral("an entry has no name"));
    if (name.startsWith(u'/') || (name.size() > 1 && name[1] == u':'))
      Refuse(FZipName, QStringLiteral("the entry \"%1\" has an absolute path").arg(e.Name));
    e.IsDir = name.endsWith(u'/');
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
      if (part == QLatin1String("..")) Refuse(FZipName, QStringLiteral("the entry \"%1\" leads out of the folder").arg(e.Name));
      if (part != QLatin1String(".")) e.Parts << part;
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip.get(), e.Index, 0, &system, &attributes) == 0) {
      if (system == ZIP_OPSYS_UNIX) {
        const mode_t mode = mode_t(attributes >> 16);
        if (S_ISLNK(mode)) Refuse(FZipName, QStringLiteral("the entry \"%1\" is a symbolic link").arg(e.Name));
        if (S_ISDIR(mode)) e.IsDir = true;
        e.HasUnixMode = (mode & 0777) != 0;
        e.Mode = mode & 0777;  // never set-user-id, set-group-id or sticky
      } else if (system == ZIP_OPSYS_DOS || system == ZIP_OPSYS_WINDOWS_NTFS) {
        e.ReadOnly = attributes & 1;
      }
    }
    if (e.Parts.isEmpty()) continue;
    e.Size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    total += e.Size;
    if (total > quint64(limit))
      Refuse(FZipName, QStringLiteral("it would write more than %1 MB (the limit in the settings)").arg(limit / (1024 * 1024)));
    if (!FRecreateDirs) {
      if (e.IsDir) continue;
      e.Parts = QStringList{e.Parts.last()};
    }
    if (!AOnly.isEmpty() && e.Parts.join(u'/') != AOnly && e.Parts.last() != AOnly) continue;
    CheckNoLinks(FZipName, dest, e.Parts);
    entries.append(e);
  }

  LONG written = 0;
  if (!QDir().mkpath(dest)) throw EComError(QStringLiteral("Cannot create the folder \"%1\"").arg(dest));
  for (const TEntry& e : entries) {
    const QString path = dest + u'/' + e.Parts.join(u'/');
    if (e.IsDir) {
      if (!QDir().mkpath(path)) throw EComError(QStringLiteral("Cannot create the folder \"%1\"").arg(path));
      continue;
    }
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) throw EComError(QStringLiteral("Cannot create the folder \"%1\"").arg(folder));
    if (QFileInfo::exists(path) && !FOverwrite) continue;
    std::unique_ptr<zip_file_t, TZipFileCloser> in(zip_fopen_index(zip.get(), e.Index, 0));
    if (!in) {
      throw EComError(QStringLiteral("Cannot extract \"%1\": %2").arg(e.Name, QString::fromUtf8(zip_strerror(zip.get()))));
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) throw EComError(QStringLiteral("Cannot write \"%1\": %2").arg(path, qt_error_string(errno)));
    quint64 done = 0;
    char buffer[65536];
    QString failure;
    for (;;) {
      const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
      if (n < 0) {
        failure = QStringLiteral("Cannot extract \"%1\": %2").arg(e.Name, QString::fromUtf8(zip_file_strerror(in.get())));
        break;
      }
      if (n == 0) break;
      done += quint64(n);
      if (done > e.Size) {
        // More data than the central directory declares: the sizes lie.
        failure = QStringLiteral("The entry \"%1\" holds more data than the archive declares").arg(e.Name);
        break;
      }
      if (::write(fd, buffer, size_t(n)) != n) {
        failure = QStringLiteral("Cannot write \"%1\": %2").arg(path, qt_error_string(errno));
        break;
      }
    }
    if (failure.isEmpty() && FRetainAttributes) {
      if (e.HasUnixMode) ::fchmod(fd, e.Mode);
      else if (e.ReadOnly) ::fchmod(fd, 0444);
    }
    ::close(fd);
    if (!failure.isEmpty()) {
      QFile::remove(path);
      throw EComError(failure);
    }
    ++written;
  }
  return written;
}
