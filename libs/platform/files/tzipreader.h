#pragma once
// Reading zip archives (libzip): the archive comment, the entries and their extraction.
//
// Every entry passes one rule before anything is written: a name, no absolute path, no ".."
// part, no link, device, pipe or socket, no name given twice (nor a file where a folder is),
// encrypted entries only where a password may be used, and the count and the declared sizes
// within the limits. The data read must then be what the archive declares.
//
// Extraction writes into a temporary folder beside the destination and moves the files into
// place only when every one was written, so a failure partway leaves the destination as it
// was. Files get 0666 (folders 0777) less the umask; a mode the archive records narrows that
// and may add execute bits, never more than the umask allows, never set-id bits.
#include <QString>
#include <QVector>
#include <QtGlobal>
#include <memory>

// Why an archive, or one of its entries, is refused or cannot be extracted.
struct TZipProblem {
  enum TKind {
    None,
    Missing,       // no such file
    Unreadable,    // not a zip, or its directory is damaged (Detail)
    Unnamed,       // an entry without a name
    AbsolutePath,  // "/x", "C:/x"
    LeavesFolder,  // a ".." part
    Link,          // a symbolic link
    Special,       // a device, pipe or socket
    Duplicate,     // a name given twice, or a file where a folder is
    Encrypted,     // an encrypted entry where no password may be used
    TooMany,       // more entries than the limit (Detail: the limit)
    TooLarge,      // the declared sizes pass the limit (Detail: the limit in MB)
    LinkInFolder,  // a part of the path already in the destination is a symbolic link (Path)
    Damaged,       // an entry's data cannot be read or is not what is declared (Detail)
    CannotWrite,   // a file or folder cannot be made or moved (Path, Detail: the system's reason)
  };
  TKind Kind = None;
  QString Entry;  // the entry's name as stored
  QString Path;
  QString Detail;

  explicit operator bool() const { return Kind != None; }
  // The kinds that refuse an archive before anything is written.
  bool Refused() const;
  // A plain clause: "the entry "../x" leads out of the folder", "Cannot extract "x": ...".
  QString Text() const;
};

struct TZipEntry {
  quint64 Index = 0;
  QString Name;          // as stored
  QString Path;          // "/" separated, "." parts dropped; empty for the folder itself
  bool IsFolder = false;
  quint64 Size = 0;      // as declared
  int Mode = -1;         // permission bits a Unix archiver recorded; -1: none
  bool ReadOnly = false; // the DOS read-only attribute
};

struct TZipLimits {
  // Enough for the template and its update archives; a setting may widen it.
  static constexpr quint64 kDefaultBytes = 256ull * 1024 * 1024;
  static constexpr quint64 kDefaultEntries = 65535;
  quint64 MaxBytes = kDefaultBytes;
  quint64 MaxEntries = kDefaultEntries;
  bool AllowEncrypted = false;
};

struct TZipExtractOptions {
  bool Flatten = false;    // every file into the folder itself, its folders left out
  bool Overwrite = true;   // existing files replaced; otherwise passed over
  bool KeepModes = true;   // the recorded modes, as above; otherwise 0666 less the umask
  bool Replace = false;    // the destination folder replaced whole (its old content goes)
  QString Only;            // only the entry whose path or file name this is
};

class TZipReader {
 public:
  TZipReader();
  ~TZipReader();
  TZipReader(const TZipReader&) = delete;
  TZipReader& operator=(const TZipReader&) = delete;

  // Opens the archive; false with Problem() (Missing, Unreadable, Duplicate).
  bool Open(const QString& AZip);
  void SetPassword(const QString& APassword);
  // The archive comment, trimmed; empty when it has none.
  QString Comment() const;
  // Reads and checks every entry; false with Problem().
  bool ReadEntries(const TZipLimits& ALimits = {});
  const QVector<TZipEntry>& Entries() const;
  // Extracts into the folder (created with its parents when missing); the number of files
  // written, -1 with Problem(). Reads the entries with the limits first when not done yet.
  int Extract(const QString& AFolder, const TZipExtractOptions& AOptions = {}, const TZipLimits& ALimits = {});

  const TZipProblem& Problem() const;

  // The comment of a zip file; empty when it has none or cannot be read.
  static QString CommentOf(const QString& AZip);

 private:
  struct TData;
  std::unique_ptr<TData> D;
};
