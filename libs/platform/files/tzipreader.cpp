/*
 * Opens a zip archive with libzip, checks its entries and unpacks them by way of a temporary
 * folder. Open comes first; SetPassword has to come before ReadEntries, the one place that hands
 * the password to libzip. ReadEntries turns the raw directory into checked TZipEntry values, and
 * Extract plans from these, calling ReadEntries itself when that has not succeeded yet. Extract
 * then unpacks into a work folder and finally renames. The open archive, the entries and the last
 * problem live in TData, and Fail records each refusal there.
 */
#include "libs/platform/files/tzipreader.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TZipCloser {
  // The archive is only read, so the handle is discarded; zip_close would be the call that writes
  // changes back.
  void operator()(zip_t* AZip) const { zip_discard(AZip); }
};
struct TZipFileCloser {
  void operator()(zip_file_t* AFile) const { zip_fclose(AFile); }
};
using TZipPtr = std::unique_ptr<zip_t, TZipCloser>;

// A failed zip_open leaves no handle to ask, only a code, so the text comes from a temporary error
// object. It is copied into a QString before zip_error_fini frees that object.
QString CodeText(int ACode) {
  zip_error_t error;
  zip_error_init_with_code(&error, ACode);
  const QString text = QString::fromUtf8(zip_error_strerror(&error));
  zip_error_fini(&error);
  return text;
}

QString SystemText(int AErrno) { return QString::fromLocal8Bit(std::strerror(AErrno)); }

// The umask without changing it: Linux shows it in the process status; elsewhere it is set
// and set back.
mode_t CurrentUmask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith("Umask:")) continue;
      bool ok = false;
      // The value is octal: "Umask:\t0022" leaves "0022" after the cut and the trim, which is read
      // as 022.
      const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
      if (ok) return mode_t(mask & 0777);
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

}  // namespace

// EntriesRead is true only after a complete, successful ReadEntries; Entries alone may hold the
// part that was accepted before a refusal.
struct TZipReader::TData {
  TZipPtr Zip;
  QString Name;
  QByteArray Password;
  QVector<TZipEntry> Entries;
  bool EntriesRead = false;
  TZipProblem Problem;

  // Answers false so that a bool method can record the problem and leave in one statement; Extract
  // returns -1 itself.
  bool Fail(TZipProblem::TKind AKind, const QString& AEntry, const QString& APath = QString(),
            const QString& ADetail = QString()) {
    Problem = TZipProblem{AKind, AEntry, APath, ADetail};
    return false;
  }
};

bool TZipProblem::Refused() const {
  switch (Kind) {
    case Unnamed:
    case AbsolutePath:
    case LeavesFolder:
    case Link:
    case Special:
    case Duplicate:
    case Encrypted:
    case TooMany:
    case TooLarge:
    case LinkInFolder:
      return true;
    // None, Missing, Unreadable, Damaged and CannotWrite land here: they report a state or a
    // failure, not a broken rule.
    default:
      return false;
  }
}

QString TZipProblem::Text() const {
  switch (Kind) {
    case None: return QString();
    case Missing: return QStringLiteral("The archive \"%1\" does not exist").arg(Path);
    // Both values go into one arg call, which fills the places in a single pass, so a "%2" inside
    // a file name stays as it is.
    case Unreadable: return QStringLiteral("Cannot open the archive \"%1\": %2").arg(Path, Detail);
    case Unnamed: return QStringLiteral("an entry has no name");
    case AbsolutePath: return QStringLiteral("the entry \"%1\" has an absolute path").arg(Entry);
    case LeavesFolder: return QStringLiteral("the entry \"%1\" leads out of the folder").arg(Entry);
    case Link: return QStringLiteral("the entry \"%1\" is a symbolic link").arg(Entry);
    case Special: return QStringLiteral("the entry \"%1\" is a device, pipe or socket").arg(Entry);
    case Duplicate: return QStringLiteral("the entry \"%1\" has the name of another entry").arg(Entry);
    case Encrypted: return QStringLiteral("the entry \"%1\" is encrypted").arg(Entry);
    case TooMany: return QStringLiteral("it holds more than %1 entries").arg(Detail);
    case TooLarge: return QStringLiteral("it would write more than %1 MB").arg(Detail);
    case LinkInFolder: return QStringLiteral("\"%1\" is a symbolic link in the extraction folder").arg(Path);
    case Damaged: return QStringLiteral("Cannot extract \"%1\": %2").arg(Entry, Detail);
    case CannotWrite: return QStringLiteral("Cannot write \"%1\": %2").arg(Path, Detail);
  }
  return QString();
}

TZipReader::TZipReader() : D(std::make_unique<TData>()) {}
// Defined here because unique_ptr can delete TData only where the type is complete.
TZipReader::~TZipReader() = default;

const TZipProblem& TZipReader::Problem() const { return D->Problem; }
const QVector<TZipEntry>& TZipReader::Entries() const { return D->Entries; }
void TZipReader::SetPassword(const QString& APassword) { D->Password = APassword.toUtf8(); }

// Drops everything from an earlier archive first, so a failed Open leaves no old entries behind.
// The password is kept and may therefore be set before or after this call.
bool TZipReader::Open(const QString& AZip) {
  D->Zip.reset();
  D->Entries.clear();
  D->EntriesRead = false;
  D->Problem = {};
  D->Name = AZip;
  // A folder of that name also counts as missing.
  if (!QFileInfo(AZip).isFile()) return D->Fail(TZipProblem::Missing, QString(), AZip);
  const QByteArray path = QFile::encodeName(AZip);
  int code = 0;
  // The consistency check compares each local header with the central directory, so that no
  // entry reads differently here than in another tool.
  D->Zip.reset(zip_open(path.constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
  if (D->Zip) return true;
  if (code == ZIP_ER_EXISTS) {
    // That check also refuses a name given twice: find which, for the message.
    TZipPtr loose(zip_open(path.constData(), ZIP_RDONLY, &code));
    QSet<QString> seen;
    const zip_int64_t count = loose ? zip_get_num_entries(loose.get(), 0) : 0;
    for (zip_int64_t i = 0; i < count; ++i) {
      const char* name = zip_get_name(loose.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
      const QString text = name ? QString::fromUtf8(name) : QString();
      if (seen.contains(text)) return D->Fail(TZipProblem::Duplicate, text);
      seen.insert(text);
    }
  }
  return D->Fail(TZipProblem::Unreadable, QString(), AZip, CodeText(code));
}

QString TZipReader::Comment() const {
  if (!D->Zip) return QString();
  int length = 0;
  const char* comment = zip_get_archive_comment(D->Zip.get(), &length, ZIP_FL_ENC_GUESS);
  return comment ? QString::fromUtf8(comment, length).trimmed() : QString();
}

QString TZipReader::CommentOf(const QString& AZip) {
  TZipReader reader;
  return reader.Open(AZip) ? reader.Comment() : QString();
}

// Checks entries in archive order and stops at the first refusal. EntriesRead is set only at the
// very end, so Extract never plans from a partly checked list.
bool TZipReader::ReadEntries(const TZipLimits& ALimits) {
  D->Entries.clear();
  D->EntriesRead = false;
  if (!D->Zip) return false;
  zip_t* zip = D->Zip.get();
  if (!D->Password.isEmpty()) zip_set_default_password(zip, D->Password.constData());
  const zip_int64_t count = zip_get_num_entries(zip, 0);
  if (count < 0 || quint64(count) > ALimits.MaxEntries)
    return D->Fail(TZipProblem::TooMany, QString(), D->Name, QString::number(ALimits.MaxEntries));
  quint64 total = 0;
  QSet<QString> files, folders, givenFolders;
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // Without a readable name the entry is reported by its position, counted from 0, such as "#3".
    if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
      return D->Fail(TZipProblem::Damaged, QStringLiteral("#%1").arg(i), D->Name, QString::fromUtf8(zip_strerror(zip)));
    TZipEntry e;
    e.Index = zip_uint64_t(i);
    const char* stored = zip_get_name(zip, e.Index, ZIP_FL_ENC_GUESS);
    e.Name = QString::fromUtf8(stored ? stored : st.name);
    // The checks run on a copy, so messages still show the name as stored. With backslashes turned
    // into slashes, "a\..\b" meets the same rules as "a/../b".
    QString name = e.Name;
    name.replace(u'\\', u'/');
    if (name.isEmpty()) return D->Fail(TZipProblem::Unnamed, e.Name);
    // The colon test catches drive letters such as "C:/x", and also refuses any other name with a
    // colon in second place.
    if (name.startsWith(u'/') || (name.size() > 1 && name[1] == u':')) return D->Fail(TZipProblem::AbsolutePath, e.Name);
    e.IsFolder = name.endsWith(u'/');
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
      // Refused wherever it stands: even "a/../b", which would stay inside the folder, is not
      // resolved.
      if (part == QLatin1String("..")) return D->Fail(TZipProblem::LeavesFolder, e.Name);
      if (part != QLatin1String(".")) parts << part;
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, e.Index, 0, &system, &attributes) == 0) {
      if (system == ZIP_OPSYS_UNIX) {
        // Unix archivers keep the file mode in the upper 16 bits. A mode of 0100755 is a regular
        // file, and 0755 of it is kept; the mask drops set-id and sticky bits.
        const mode_t mode = mode_t(attributes >> 16);
        if (S_ISLNK(mode)) return D->Fail(TZipProblem::Link, e.Name);
        if (S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode)) return D->Fail(TZipProblem::Special, e.Name);
        if (S_ISDIR(mode)) e.IsFolder = true;
        // A mode without any permission bit leaves -1, so the file keeps the mode it is created
        // with.
        if (mode & 0777) e.Mode = int(mode & 0777);
      } else if (system == ZIP_OPSYS_DOS || system == ZIP_OPSYS_WINDOWS_NTFS) {
        e.ReadOnly = attributes & 1;
      }
    }
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE && !ALimits.AllowEncrypted)
      return D->Fail(TZipProblem::Encrypted, e.Name);
    if (parts.isEmpty()) continue;  // the folder itself
    e.Path = parts.join(u'/');
    // An undeclared size counts as 0, and Extract then reports the first byte of data as damage.
    e.Size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
    total += e.Size;
    if (total > ALimits.MaxBytes)
      return D->Fail(TZipProblem::TooLarge, e.Name, D->Name, QString::number(ALimits.MaxBytes / (1024 * 1024)));
    // One name, one thing: a file may not come twice, nor stand where a folder is.
    if (e.IsFolder) {
      // Only a folder listed twice is refused. After "a/b.txt" the entry "a/" is still welcome,
      // because "a" is so far known only as a parent.
      if (files.contains(e.Path) || givenFolders.contains(e.Path)) return D->Fail(TZipProblem::Duplicate, e.Name);
      givenFolders.insert(e.Path);
    } else {
      if (files.contains(e.Path) || folders.contains(e.Path) || givenFolders.contains(e.Path))
        return D->Fail(TZipProblem::Duplicate, e.Name);
      files.insert(e.Path);
    }
    // Records every parent, and for a folder the folder itself: "a/b/c.txt" adds "a" and "a/b",
    // while "a/b/" adds the same two. If "a" came earlier as a file, the entry is refused here.
    for (qsizetype n = 1; n < parts.size() + (e.IsFolder ? 1 : 0); ++n) {
      const QString folder = QStringList(parts.mid(0, n)).join(u'/');
      if (files.contains(folder)) return D->Fail(TZipProblem::Duplicate, e.Name);
      folders.insert(folder);
    }
    D->Entries.append(e);
  }
  D->EntriesRead = true;
  return true;
}

// Works in three steps: choose the entries and check the destination, unpack all of them into a
// work folder, then move them into place. Folders, and files passed over, are not in the number
// returned.
int TZipReader::Extract(const QString& AFolder, const TZipExtractOptions& AOptions, const TZipLimits& ALimits) {
  if (!D->Zip) return -1;
  if (!D->EntriesRead && !ReadEntries(ALimits)) return -1;
  zip_t* zip = D->Zip.get();
  // The cleaned absolute path has no trailing slash, so "/srv/site/" splits into the parent "/srv"
  // and the name "site" further down.
  const QString dest = QDir::cleanPath(QDir(AFolder).absolutePath());
  const bool merge = !AOptions.Replace && QFileInfo::exists(dest);

  struct TPlanned {
    // Points into D->Entries, which must not change while the plan is in use.
    const TZipEntry* Entry;
    QString Path;
  };
  QVector<TPlanned> plan;
  QSet<QString> targets;
  for (const TZipEntry& e : D->Entries) {
    if (AOptions.Flatten && e.IsFolder) continue;
    const QString path = AOptions.Flatten ? e.Path.section(u'/', -1) : e.Path;
    // For "docs/a.txt" both "docs/a.txt" and "a.txt" match.
    if (!AOptions.Only.isEmpty() && path != AOptions.Only && path.section(u'/', -1) != AOptions.Only) continue;
    // Without Flatten the paths are already unique through ReadEntries. The test follows the Only
    // filter, so entries that are not wanted cannot clash.
    if (AOptions.Flatten) {
      // Two files of one name from different folders would overwrite each other.
      if (targets.contains(path)) {
        D->Fail(TZipProblem::Duplicate, e.Name);
        return -1;
      }
      targets.insert(path);
    }
    if (merge) {
      // Writing through a link already in the folder could land outside it.
      QString existing = dest;
      for (const QString& part : path.split(u'/')) {
        existing += u'/' + part;
        const QFileInfo info(existing);
        // Asked before exists(), which follows links and answers false for one whose target is
        // gone.
        if (info.isSymLink()) {
          D->Fail(TZipProblem::LinkInFolder, e.Name, existing);
          return -1;
        }
        if (!info.exists()) break;
      }
      const QFileInfo there(dest + u'/' + path);
      // Found now, while the destination is untouched; otherwise the rename would fail in the
      // middle of the merge.
      if (!e.IsFolder && there.isDir()) {
        D->Fail(TZipProblem::CannotWrite, e.Name, there.filePath(), QStringLiteral("a folder of that name is there"));
        return -1;
      }
      if (!e.IsFolder && !AOptions.Overwrite && there.exists()) continue;
    }
    plan.append({&e, path});
  }

  // Beside the destination, so that the moves into place stay on one file system.
  const QString parent = QFileInfo(dest).path();
  if (!QDir().mkpath(parent)) {
    D->Fail(TZipProblem::CannotWrite, QString(), parent, SystemText(errno));
    return -1;
  }
  // Every early return below relies on this object to delete the partly filled folder.
  QTemporaryDir work(parent + QStringLiteral("/.") + QFileInfo(dest).fileName() + QStringLiteral("-XXXXXX"));
  if (!work.isValid()) {
    D->Fail(TZipProblem::CannotWrite, QString(), parent, work.errorString());
    return -1;
  }
  // The modes set by chmod and fchmod bypass the umask, so it is taken off by hand: with 022, 0777
  // becomes 0755.
  const mode_t mask = CurrentUmask();
  // A new destination is this folder renamed: it gets the mode any new folder gets.
  ::chmod(QFile::encodeName(work.path()).constData(), 0777 & ~mask);

  int written = 0;
  QByteArray buffer(64 * 1024, Qt::Uninitialized);
  for (const TPlanned& p : plan) {
    const TZipEntry& e = *p.Entry;
    const QString target = work.path() + u'/' + p.Path;
    // An archive need not list its folders, so the parent of each file is made as well.
    const QString folder = e.IsFolder ? target : QFileInfo(target).path();
    if (!QDir().mkpath(folder)) {
      D->Fail(TZipProblem::CannotWrite, e.Name, folder, SystemText(errno));
      return -1;
    }
    if (e.IsFolder) continue;
    std::unique_ptr<zip_file_t, TZipFileCloser> in(zip_fopen_index(zip, e.Index, 0));
    if (!in) {
      D->Fail(TZipProblem::Damaged, e.Name, QString(), QString::fromUtf8(zip_strerror(zip)));
      return -1;
    }
    // O_EXCL makes a clash an error instead of an overwrite, for instance when "A" and "a" are one
    // name to the file system.
    const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      D->Fail(TZipProblem::CannotWrite, e.Name, target, SystemText(errno));
      return -1;
    }
    quint64 done = 0;
    // Errors in the loop are kept here instead of returned, so that the descriptor is closed in
    // one place on every path.
    QString damage, failure;
    for (;;) {
      const zip_int64_t n = zip_fread(in.get(), buffer.data(), zip_uint64_t(buffer.size()));
      if (n < 0) {
        damage = QString::fromUtf8(zip_file_strerror(in.get()));
        break;
      }
      if (n == 0) break;
      done += quint64(n);
      // More data than the directory declares: the sizes the limit was checked on lie.
      if (done > e.Size) {
        damage = QStringLiteral("it holds more data than the archive declares");
        break;
      }
      if (::write(fd, buffer.constData(), size_t(n)) != n) {
        failure = SystemText(errno);
        break;
      }
    }
    if (damage.isEmpty() && failure.isEmpty() && done < e.Size) damage = QStringLiteral("it is cut short");
    if (damage.isEmpty() && failure.isEmpty() && AOptions.KeepModes) {
      // With a umask of 022 a recorded 0775 becomes 0755. The descriptor is already open, so a
      // read-only mode does not disturb it.
      if (e.Mode >= 0) ::fchmod(fd, mode_t(e.Mode) & ~mask);
      else if (e.ReadOnly) ::fchmod(fd, 0444 & ~mask);
    }
    // Some file systems report a failed write only on close; an earlier failure keeps its own
    // text.
    if (::close(fd) != 0 && failure.isEmpty()) failure = SystemText(errno);
    if (!damage.isEmpty()) {
      D->Fail(TZipProblem::Damaged, e.Name, QString(), damage);
      return -1;
    }
    if (!failure.isEmpty()) {
      D->Fail(TZipProblem::CannotWrite, e.Name, target, failure);
      return -1;
    }
    ++written;
  }

  // Into place.
  const QByteArray destName = QFile::encodeName(dest);
  if (!merge) {
    QString old;
    // A link whose target is gone does not "exist", yet it still occupies the name, so it is asked
    // for separately.
    if (QFileInfo::exists(dest) || QFileInfo(dest).isSymLink()) {
      // The old folder steps aside first and comes back when the new one cannot take its place.
      old = work.path() + QStringLiteral(".old");
      if (::rename(destName.constData(), QFile::encodeName(old).constData()) != 0) {
        D->Fail(TZipProblem::CannotWrite, QString(), dest, SystemText(errno));
        return -1;
      }
    }
    if (::rename(QFile::encodeName(work.path()).constData(), destName.constData()) != 0) {
      // Saved because the rename that brings the old folder back may change errno.
      const int error = errno;
      if (!old.isEmpty()) ::rename(QFile::encodeName(old).constData(), destName.constData());
      D->Fail(TZipProblem::CannotWrite, QString(), dest, SystemText(error));
      return -1;
    }
    // The work folder now is the destination, so nothing is left for the temporary object to
    // delete.
    work.setAutoRemove(false);
    if (!old.isEmpty()) {
      // An old folder that was a link goes as a link: what it points to is not ours.
      if (QFileInfo(old).isSymLink()) QFile::remove(old);
      else QDir(old).removeRecursively();
    }
    return written;
  }
  // Merged file by file: the checks above leave only what the system itself may refuse.
  for (const TPlanned& p : plan) {
    const QString target = dest + u'/' + p.Path;
    if (p.Entry->IsFolder) {
      if (!QDir().mkpath(target)) {
        D->Fail(TZipProblem::CannotWrite, p.Entry->Name, target, SystemText(errno));
        return -1;
      }
      continue;
    }
    const QString folder = QFileInfo(target).path();
    if (!QDir().mkpath(folder)) {
      D->Fail(TZipProblem::CannotWrite, p.Entry->Name, folder, SystemText(errno));
      return -1;
    }
    // The rename replaces an existing file in one step; folders left empty in the work folder go
    // with it on return.
    if (::rename(QFile::encodeName(work.path() + u'/' + p.Path).constData(), QFile::encodeName(target).constData()) != 0) {
      D->Fail(TZipProblem::CannotWrite, p.Entry->Name, target, SystemText(errno));
      return -1;
    }
  }
  return written;
}
