/*
 * Holds each registry root as a tree of keys in memory and as a text file on disk. Every access
 * goes through Read() or Write(), which take the process-wide mutex and call Refresh(); this
 * parses the file again only when its stamp differs from the one last seen. Write() also holds a
 * lock file against other processes from before the refresh until the new text is stored. A
 * corrupt file is renamed and replaced by an empty tree, and the caller is told by an exception.
 */
#include "libs/platform/registry/tregistryhive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QThread>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "libs/platform/files/tatomicfile.h"
#include "libs/platform/files/tprivatefile.h"

namespace {

// ParseHive() asks for exactly this text as the first line that is neither blank nor a comment,
// and Format() writes it.
const char* const kHeader = "Windows Registry Editor Version 5.00";
constexpr int kLockTimeoutMs = 20000;

// One lock for every hive of the process: hive operations are short, and one lock keeps the
// merged HKEY_CLASSES_ROOT view simple.
QMutex& HiveMutex() {
  static QMutex mutex;
  return mutex;
}

// Line counts from 1; 0 means that the fault belongs to no line, as with a file that is too large.
struct TParseError {
  int Line = 0;
  QString Text;
};

// A quoted text with the two escapes of the format, \\ and \"; p starts at the opening quote
// and ends after the closing one.
bool ReadQuoted(const QString& text, int& p, QString& out) {
  ++p;
  while (p < text.size()) {
    const QChar c = text[p];
    if (c == '\\') {
      // Any other escape, or a backslash at the very end, makes the text invalid.
      if (p + 1 >= text.size() || (text[p + 1] != '\\' && text[p + 1] != '"')) return false;
      out += text[p + 1];
      p += 2;
    } else if (c == '"') {
      ++p;
      return true;
    } else {
      out += c;
      ++p;
    }
  }
  return false;
}

QByteArray Quote(const QString& text) {
  QString q = text;
  // Backslashes first: done after the quotes, this would double the backslashes put in front of
  // them. The text a"b\c becomes "a\"b\\c".
  q.replace('\\', QStringLiteral("\\\\"));
  q.replace('"', QStringLiteral("\\\""));
  return '"' + q.toUtf8() + '"';
}

// True for an empty text as well, so callers test the length themselves. They check here before
// toUInt(), whose failure would look like a 0.
bool IsHexText(const QString& text) {
  for (QChar c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// Fills root as it goes and stops at the first fault, so after false the tree is half filled and
// must be thrown away. The first loop turns the bytes into lines, the second reads headers, keys
// and values; i already points to the next line while one is handled, which lets a hex value take
// in the lines that follow it.
bool ParseHive(const QByteArray& bytes, const QString& rootName, TRegKey& root, TParseError& err) {
  QList<QByteArray> raw = bytes.split('\n');
  QStringList lines;
  lines.reserve(raw.size());
  for (int i = 0; i < raw.size(); ++i) {
    QByteArray line = raw[i];
    if (i == 0 && line.startsWith("\xEF\xBB\xBF")) line.remove(0, 3);
    if (line.endsWith('\r')) line.chop(1);
    // Each line has a decoder of its own, so a bad byte is reported with its line and cannot
    // affect the next one.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(line);
    if (decoder.hasError()) {
      err = {i + 1, QStringLiteral("the text is not UTF-8")};
      return false;
    }
    lines << text;
  }

  auto fail = [&err](int line, const QString& text) {
    err = {line, text};
    return false;
  };
  bool header = false;
  TRegKey* key = nullptr;
  int i = 0;
  while (i < lines.size()) {
    const int lineNo = i + 1;
    const QString t = lines[i++].trimmed();
    if (t.isEmpty() || t.startsWith(';')) continue;
    if (!header) {
      if (t != QLatin1String(kHeader)) return fail(lineNo, QStringLiteral("the first line is not \"%1\"").arg(kHeader));
      header = true;
      continue;
    }
    if (t.startsWith('[')) {
      if (!t.endsWith(']')) return fail(lineNo, QStringLiteral("a key line must end with \"]\""));
      // Only the outer brackets go, so a key name may itself hold "]".
      const QString path = t.mid(1, t.size() - 2);
      if (path.startsWith('-')) return fail(lineNo, QStringLiteral("a key deletion has no place in a hive"));
      // [HKEY_CURRENT_USER\A\B] leaves A and B once the root's name is removed;
      // [HKEY_CURRENT_USER] leaves nothing, and Ensure() then returns the root itself.
      QStringList segments = path.split('\\');
      if (segments.first().compare(rootName, Qt::CaseInsensitive) != 0)
        return fail(lineNo, QStringLiteral("the key is not under %1").arg(rootName));
      segments.removeFirst();
      for (const QString& s : segments) {
        if (s.isEmpty()) return fail(lineNo, QStringLiteral("a key name is empty"));
      }
      if (segments.size() > kRegMaxKeyDepth)
        return fail(lineNo, QStringLiteral("the key is deeper than %1 levels").arg(kRegMaxKeyDepth));
      // A key line that comes twice goes on with the same key. The pointer stays good while other
      // keys are added, since each key is an object of its own on the heap.
      key = root.Ensure(segments);
      continue;
    }
    if (!key) return fail(lineNo, QStringLiteral("a value comes before the first key"));

    int p = 0;
    QString name;
    // "@" stands for the default value, whose name stays empty.
    if (t[0] == '@') {
      p = 1;
    } else if (t[0] == '"') {
      if (!ReadQuoted(t, p, name)) return fail(lineNo, QStringLiteral("the value name is not a closed quoted text"));
    } else {
      return fail(lineNo, QStringLiteral("expected a value name or a key"));
    }
    if (p >= t.size() || t[p] != '=') return fail(lineNo, QStringLiteral("expected \"=\" after the value name"));
    // Not trimmed, so a blank after "=" is refused further down.
    const QString data = t.mid(p + 1);
    quint32 kind = rkNone;
    QByteArray value;
    if (data.startsWith('"')) {
      int q = 0;
      QString text;
      // The closing quote must be the last character; anything behind it is an error.
      if (!ReadQuoted(data, q, text) || q != data.size())
        return fail(lineNo, QStringLiteral("the string is not a closed quoted text"));
      kind = rkString;
      value = RegSzData(text);
    } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
      const QString hex = data.mid(6);
      if (hex.isEmpty() || hex.size() > 8 || !IsHexText(hex)) return fail(lineNo, QStringLiteral("a dword needs 1 to 8 hex digits"));
      // Leading zeros may be missing: "dword:a" and "dword:0000000a" both give the bytes 0a 00 00
      // 00.
      const quint32 v = hex.toUInt(nullptr, 16);
      value = QByteArray(reinterpret_cast<const char*>(&v), 4);  // little-endian hosts only
      kind = rkDword;
    } else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
      QString rest;
      if (data.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
        kind = rkBinary;
        rest = data.mid(4);
      } else {
        const qsizetype close = data.indexOf(QLatin1String("):"));
        // In "hex(7):00" the "):" is at 5, so the number is the one character from 4 and the bytes
        // start at 7. "hex():" has it at 4 and is refused.
        const QString number = close > 4 && data[3] == '(' ? data.mid(4, close - 4) : QString();
        if (number.isEmpty() || number.size() > 8 || !IsHexText(number))
          return fail(lineNo, QStringLiteral("expected hex: or hex(type):"));
        kind = number.toUInt(nullptr, 16);
        rest = data.mid(close + 2);
      }
      // A backslash at the end joins the next line: "01,02,\" and "  03" become "01,02,03". The
      // joined part may end in a backslash again.
      while (rest.endsWith('\\')) {
        rest.chop(1);
        const QString next = i < lines.size() ? lines[i].trimmed() : QString();
        if (next.isEmpty()) return fail(lineNo, QStringLiteral("the continued value stops at a blank line or the end of the file"));
        rest += next;
        ++i;
      }
      // "hex:" with nothing behind it is a valid, empty value.
      if (!rest.isEmpty()) {
        const QStringList parts = rest.split(',');
        value.reserve(parts.size());
        for (const QString& part : parts) {
          const QString b = part.trimmed();
          // Exactly two digits, so a doubled comma or one at the end is an error too.
          if (b.size() != 2 || !IsHexText(b)) return fail(lineNo, QStringLiteral("\"%1\" is not a hex byte").arg(b));
          value.append(char(b.toUInt(nullptr, 16)));
        }
      }
    } else if (data == QLatin1String("-")) {
      return fail(lineNo, QStringLiteral("a value deletion has no place in a hive"));
    } else {
      return fail(lineNo, QStringLiteral("the value data is neither a string, a dword nor hex bytes"));
    }
    // A name that comes twice in a key keeps its first place and spelling but takes the later
    // data.
    key->SetValue(name, kind, value);
  }
  return true;
}

// Line comes in holding the name and the type. An indented line is broken after 25 bytes, 2 + 25 *
// 3 = 77 being the first length above 76. No break follows the last byte, because ParseHive()
// refuses a continuation with nothing after it. Empty data leaves the bare prefix.
void FormatHex(QByteArray& out, QByteArray line, const QByteArray& data) {
  for (int k = 0; k < data.size(); ++k) {
    // Without the cast, a byte from 80 hex up could count as negative and print more than two
    // digits.
    line += QByteArray::number(uchar(data[k]), 16).rightJustified(2, '0');
    if (k + 1 < data.size()) {
      line += ',';
      if (line.size() > 76) {
        out += line + "\\\n";
        line = "  ";
      }
    }
  }
  out += line + '\n';
}

void FormatValues(QByteArray& out, const TRegKey& key, const QString& path) {
  out += "\n[" + path.toUtf8() + "]\n";
  for (const TRegValue& v : key.Values) {
    const QByteArray name = (v.Name.isEmpty() ? QByteArray("@") : Quote(v.Name)) + '=';
    if (v.Kind == rkString) {
      const QString text = RegSzText(v.Data);
      // Quoted only if reading it back gives the same bytes. Data without a closing NUL, with more
      // behind the first NUL or with a line break falls through to the hex form below, which keeps
      // it exactly.
      if (RegFitsLine(text) && RegSzData(text) == v.Data) {
        out += name + Quote(text) + '\n';
        continue;
      }
    }
    // A dword of another size cannot be written as one number and goes out as hex bytes with its
    // kind.
    if (v.Kind == rkDword && v.Data.size() == 4) {
      quint32 d;
      memcpy(&d, v.Data.constData(), 4);
      out += name + "dword:" + QByteArray::number(d, 16).rightJustified(8, '0') + '\n';
    } else if (v.Kind == rkBinary) {
      FormatHex(out, name + "hex:", v.Data);
    } else {
      FormatHex(out, name + "hex(" + QByteArray::number(v.Kind, 16) + "):", v.Data);
    }
  }
}

// Depth first, each key before its sub-keys in name order; a stack of its own instead of
// recursion, so that no key depth can exhaust the thread's stack.
void FormatTree(QByteArray& out, const TRegKey& root, const QString& rootName) {
  // The root gets a block only for values of its own; every other key gets one even when empty, or
  // it would be lost on reading.
  if (!root.Values.isEmpty()) FormatValues(out, root, rootName);
  std::vector<std::pair<const TRegKey*, QString>> pending;
  const auto push = [&pending](const TRegKey& key, const QString& path) {
    // Pushed in reverse, so that the first name is on top and comes out next: with A and B under
    // the root, A and all below it are written before B.
    for (auto it = key.Keys.rbegin(); it != key.Keys.rend(); ++it)
      pending.emplace_back(it->second.get(), path + '\\' + it->second->Name);
  };
  push(root, rootName);
  while (!pending.empty()) {
    // Taken out before pop_back() destroys the entry.
    const auto [key, path] = std::move(pending.back());
    pending.pop_back();
    FormatValues(out, *key, path);
    push(*key, path);
  }
}

// Whole seconds would miss two changes within the same second.
qint64 Nanoseconds(const timespec& t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

// UTF-16 in the host's byte order with a closing NUL: "A" gives 41 00 00 00 on a little-endian
// host, an empty text two zero bytes.
QByteArray RegSzData(const QString& text) {
  QByteArray data(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  data.append(2, '\0');
  return data;
}

// NULs are kept, as ReadMultiString() splits at them; an odd last byte is dropped.
QString RegUtf16Text(const QByteArray& data) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData()), data.size() / 2);
}

// Ends at the first NUL, or takes the whole text when there is none.
QString RegSzText(const QByteArray& data) {
  QString text = RegUtf16Text(data);
  const qsizetype nul = text.indexOf(QChar(0));
  if (nul >= 0) text.truncate(nul);
  return text;
}

// Tells whether a text survives being written to one line of the UTF-8 file and read back. Control
// characters would break the line, and half a surrogate pair would return as another character.
bool RegFitsLine(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  }
  return QString::fromUtf8(text.toUtf8()) == text;
}

// ---- TRegKey ---------------------------------------------------------------------------------

TRegKey::~TRegKey() {
  // Left to the nested pointers, destruction would recurse once per level. Here the children are
  // moved to a list first, so each key that dies has no sub-keys left and its own destructor ends
  // at once.
  std::vector<std::unique_ptr<TRegKey>> doomed;
  const auto take = [&doomed](TRegKey& key) {
    for (auto& [folded, child] : key.Keys) doomed.push_back(std::move(child));
    key.Keys.clear();
  };
  take(*this);
  while (!doomed.empty()) {
    std::unique_ptr<TRegKey> key = std::move(doomed.back());
    doomed.pop_back();
    take(*key);
  }
}

const TRegKey* TRegKey::Child(const QString& name) const {
  const auto it = Keys.find(Fold(name));
  return it == Keys.end() ? nullptr : it->second.get();
}

// An empty path returns this key itself.
const TRegKey* TRegKey::Find(const QStringList& path) const {
  const TRegKey* key = this;
  for (const QString& s : path) {
    key = key->Child(s);
    if (!key) return nullptr;
  }
  return key;
}

TRegKey* TRegKey::Find(const QStringList& path) {
  return const_cast<TRegKey*>(static_cast<const TRegKey*>(this)->Find(path));
}

// Makes the missing keys along the path. Existing ones keep their spelling: "software" finds
// "Software" and does not rename it.
TRegKey* TRegKey::Ensure(const QStringList& path) {
  TRegKey* key = this;
  for (const QString& s : path) {
    auto& slot = key->Keys[Fold(s)];
    if (!slot) {
      slot = std::make_unique<TRegKey>();
      slot->Name = s;
    }
    key = slot.get();
  }
  return key;
}

// The pointer goes into Values, so it holds only until values are added or removed.
const TRegValue* TRegKey::Value(const QString& name) const {
  for (const TRegValue& v : Values) {
    if (v.Name.compare(name, Qt::CaseInsensitive) == 0) return &v;
  }
  return nullptr;
}

void TRegKey::SetValue(const QString& name, quint32 kind, const QByteArray& data) {
  for (TRegValue& v : Values) {
    if (v.Name.compare(name, Qt::CaseInsensitive) == 0) {
      // The name keeps the spelling it was created with, as on Windows.
      v.Kind = kind;
      v.Data = data;
      return;
    }
  }
  Values.append({name, kind, data});
}

bool TRegKey::RemoveValue(const QString& name) {
  for (qsizetype i = 0; i < Values.size(); ++i) {
    if (Values[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
      Values.removeAt(i);
      return true;
    }
  }
  return false;
}

bool TRegKey::RemoveKey(const QStringList& path) {
  if (path.isEmpty()) return false;
  // For a path of one name the parent's path is empty, and Find() returns this key.
  TRegKey* parent = Find(path.mid(0, path.size() - 1));
  // Erasing the entry destroys the key with everything below it.
  return parent && parent->Keys.erase(Fold(path.last())) > 0;
}

// ---- TRegistryHive ---------------------------------------------------------------------------

TRegistryHive::TRegistryHive(const QString& fileName, const QString& rootName, TPrivateFile::TOwner owner)
    : FFileName(fileName), FRootName(rootName), FOwner(owner), FRoot(std::make_unique<TRegKey>()) {}

int TRegistryHive::FolderMode() const {
  // The user's settings are the user's alone; every user reads the machine's.
  return FOwner == TPrivateFile::OwnerUser ? 0700 : 0755;
}

QString TRegistryHive::UserFileName() {
  const QString dir = qEnvironmentVariable("CORVANE_REGISTRY_DIR");
  if (!dir.isEmpty()) return QDir(dir).absoluteFilePath(QStringLiteral("user.reg"));
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is passed over, or the file would depend on the current folder.
  if (config.isEmpty() || QDir::isRelativePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/corvane/user.reg");
}

QString TRegistryHive::MachineFileName() {
  const QString dir = qEnvironmentVariable("CORVANE_REGISTRY_DIR");
  if (!dir.isEmpty()) return QDir(dir).absoluteFilePath(QStringLiteral("machine.reg"));
  return QStringLiteral("/etc/corvane/machine.reg");
}

// All users of a file share one hive object, which is never removed, so the pointer stays good for
// the rest of the run. HKEY_CLASSES_ROOT has no file and gives null like any unknown root; the
// registry class builds it from the other two.
TRegistryHive* TRegistryHive::ForRoot(HKEY root) {
  QString fileName, rootName;
  if (root == HKEY_CURRENT_USER) {
    fileName = UserFileName();
    rootName = QStringLiteral("HKEY_CURRENT_USER");
  } else if (root == HKEY_LOCAL_MACHINE) {
    fileName = MachineFileName();
    rootName = QStringLiteral("HKEY_LOCAL_MACHINE");
  } else {
    return nullptr;
  }
  static std::map<QString, std::unique_ptr<TRegistryHive>> hives;
  QMutexLocker guard(&HiveMutex());
  auto& hive = hives[fileName];
  if (!hive)
    hive.reset(new TRegistryHive(fileName, rootName,
                                 root == HKEY_CURRENT_USER ? TPrivateFile::OwnerUser : TPrivateFile::OwnerUserOrRoot));
  return hive.get();
}

TRegistryHive::TStamp TRegistryHive::Stat(const QString& fileName) {
  TStamp stamp;
  struct stat st;
  // The entry itself: a link in the hive's place is there (and refused when read), not the file
  // it names.
  if (::lstat(QFile::encodeName(fileName).constData(), &st) != 0) return stamp;
  stamp.Exists = true;
  stamp.Dev = st.st_dev;
  // Device and inode show a file put in place of the old one; size and times show a change within
  // the same file.
  stamp.Ino = st.st_ino;
  stamp.Size = st.st_size;
  stamp.MTime = Nanoseconds(st.st_mtim);
  stamp.CTime = Nanoseconds(st.st_ctim);
  return stamp;
}

// Needs the lock file held. Moves the file only while it is still the one found corrupt, so a good
// one written since stays in place. Tries .bad, then .bad1 up to .bad999, and returns the new
// name, or an empty text if nothing was moved.
QString TRegistryHive::SetAside(const TStamp& stamp) {
  if (!(Stat(FFileName) == stamp)) return {};
  for (int n = 0; n < 1000; ++n) {
    const QString target = FFileName + QStringLiteral(".bad") + (n ? QString::number(n) : QString());
    if (QFileInfo::exists(target)) continue;
    return QFile::rename(FFileName, target) ? target : QString();
  }
  return {};
}

// Brings FRoot in line with the file. Locked says that the caller already holds the lock file;
// taking it here again would then fail. The loop starts over, at most five times, when the file
// changes under its hands.
void TRegistryHive::Refresh(bool locked) {
  for (int attempt = 0;; ++attempt) {
    const TStamp now = Stat(FFileName);
    // The usual way out: an unchanged file costs one lstat() and no parsing.
    if (FLoaded && now == FStamp) return;
    // No file is a valid state and means an empty hive.
    if (!now.Exists) {
      FRoot = std::make_unique<TRegKey>();
      FStamp = now;
      FLoaded = true;
      FCorruptKept = false;
      return;
    }
    struct stat st;
    bool exists = false;
    QString refused;
    const int fd = TPrivateFile::Open(FFileName, FOwner, st, exists, refused);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      // Once open() has succeeded the QFile closes the descriptor; before that it is still ours.
      if (fd >= 0) ::close(fd);
      if (!exists && attempt < 5) continue;  // replaced just now
      throw ERegistryException(QStringLiteral("Cannot read the registry file \"%1\": %2")
                                   .arg(FFileName, refused.isEmpty() ? file.errorString() : refused));
    }
    // The stamp of the very file that was opened, whatever replaces it meanwhile.
    const TStamp opened = {true, st.st_dev, st.st_ino, st.st_size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
    TParseError err;
    auto root = std::make_unique<TRegKey>();
    bool parsed = false;
    // Larger than any hive written: not read at all, so it cannot exhaust memory.
    if (opened.Size > kRegMaxHiveBytes) {
      err.Text = QStringLiteral("it is larger than the %1 MiB a registry file may hold").arg(kRegMaxHiveBytes >> 20);
    } else {
      const QByteArray bytes = file.readAll();
      if (file.error() != QFileDevice::NoError)
        throw ERegistryException(QStringLiteral("Cannot read the registry file \"%1\": %2").arg(FFileName, file.errorString()));
      parsed = ParseHive(bytes, FRootName, *root, err);
    }
    file.close();
    if (parsed) {
      // The old tree is replaced only after a full parse. A file that cannot be read raises
      // further up and leaves tree and stamp alone, so the next access tries again.
      FRoot = std::move(root);
      FStamp = opened;
      FLoaded = true;
      FCorruptKept = false;
      return;
    }

    // Corrupt: keep the file for the user to look at, and go on with an empty hive.
    QString aside;
    if (locked) {
      aside = SetAside(opened);
    } else {
      QLockFile lock(FFileName + QStringLiteral(".lock"));
      // A reader waits two seconds at most; without the lock the file stays where it is.
      if (lock.tryLock(2000)) aside = SetAside(opened);
    }
    if (aside.isEmpty() && !(Stat(FFileName) == opened) && attempt < 5) continue;  // rewritten meanwhile
    const QString where = err.Line > 0 ? QStringLiteral("The registry file \"%1\" is corrupt at line %2: %3.")
                                             .arg(FFileName)
                                             .arg(err.Line)
                                             .arg(err.Text)
                                       : QStringLiteral("The registry file \"%1\" is corrupt: %2.").arg(FFileName, err.Text);
    FRoot = std::make_unique<TRegKey>();
    // Set before the throw, so that the corrupt file is reported once: the next access finds the
    // stamp unchanged and works with the empty tree.
    FLoaded = true;
    if (!aside.isEmpty()) {
      FStamp = Stat(FFileName);
      FCorruptKept = false;
      throw ERegistryException(where + QStringLiteral(" It was kept as \"%1\"; the settings start empty.").arg(aside));
    }
    FStamp = opened;
    // Tells Write() that the corrupt file is still in place and must be moved before anything is
    // stored over it.
    FCorruptKept = true;
    throw ERegistryException(where + QStringLiteral(" It could not be moved aside."));
  }
}

// Never returns, so the code after a call to it runs only when the step went well.
void TRegistryHive::WriteFailed(const QString& reason) {
  throw ERegistryException(QStringLiteral("Cannot write the registry file \"%1\": %2.").arg(FFileName, reason));
}

// The tree may be used only inside f. The mutex is not recursive, so f must not call back into a
// hive, ForRoot() included.
void TRegistryHive::Read(const std::function<void(const TRegKey&)>& f) {
  QMutexLocker guard(&HiveMutex());
  Refresh(false);
  f(*FRoot);
}

// f returns whether it changed the tree. It must not return false after a change, or memory would
// differ from the file unnoticed. As in Read(), f must not call into a hive.
void TRegistryHive::Write(const std::function<bool(TRegKey&)>& f) {
  QMutexLocker guard(&HiveMutex());
  const QString dir = QFileInfo(FFileName).absolutePath();
  QString refused;
  // Comes first because the lock file lies in this folder.
  if (!TPrivateFile::EnsureFolder(dir, FolderMode(), refused)) WriteFailed(refused);

  // QLockFile's own waiting backs off to seconds; writers here hold the lock for milliseconds,
  // so poll briefly instead.
  QLockFile lock(FFileName + QStringLiteral(".lock"));
  QDeadlineTimer deadline(kLockTimeoutMs);
  // Cleared so that an old error is not reported as the reason.
  errno = 0;
  while (!lock.tryLock(0)) {
    // QLockFile keeps the system's reason to itself; errno still holds it (a full disk, say).
    const int cause = errno;
    if (lock.error() == QLockFile::PermissionError) WriteFailed(QStringLiteral("no rights to write in \"%1\"").arg(dir));
    if (lock.error() == QLockFile::UnknownError)
      WriteFailed(QStringLiteral("its lock file cannot be created") + (cause ? QStringLiteral(": ") + qt_error_string(cause) : QString()));
    if (deadline.hasExpired()) WriteFailed(QStringLiteral("another program keeps it locked"));
    // Sleeps 0.5 to 2.5 ms, at random, so that waiting programs do not keep trying in step.
    QThread::usleep(500 + QRandomGenerator::global()->bounded(2000));
  }

  // Repeated under the lock, so that f builds on what other processes have stored and does not
  // undo it.
  Refresh(true);
  if (FCorruptKept) {
    // A reader found the file corrupt but could not move it; the lock is ours now.
    if (SetAside(FStamp).isEmpty()) WriteFailed(QStringLiteral("it is corrupt and cannot be moved aside"));
    FCorruptKept = false;
    FStamp = Stat(FFileName);
  }

  bool changed = false;
  try {
    changed = f(*FRoot);
  } catch (...) {
    // f may have stopped halfway; the next Refresh() then loads the tree from the file again.
    FLoaded = false;
    throw;
  }
  if (!changed) return;

  // A failed write leaves the file as it was; the next access reads it back.
  const QByteArray bytes = Format(*FRoot, FRootName);
  QString error;
  // The same limit as in Refresh(), which would otherwise treat our own file as corrupt.
  if (bytes.size() > kRegMaxHiveBytes) {
    FLoaded = false;
    WriteFailed(QStringLiteral("it would grow beyond the %1 MiB a registry file may hold").arg(kRegMaxHiveBytes >> 20));
  }
  if (!TPrivateFile::Write(FFileName, FOwner, bytes, TAtomicFile::KeepMode, FolderMode(), error)) {
    FLoaded = false;
    WriteFailed(error);
  }
  // Taken while the lock is still held, so our own write does not look like a foreign change and
  // cause a new parse.
  FStamp = Stat(FFileName);
}

// The output is what ParseHive() reads: the header line, then for each key a blank line, the key
// line and its values.
QByteArray TRegistryHive::Format(const TRegKey& root, const QString& rootName) {
  QByteArray out = kHeader;
  out += '\n';
  FormatTree(out, root, rootName);
  return out;
}
