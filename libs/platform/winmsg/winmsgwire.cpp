#include "libs/platform/winmsg/winmsgwire.h"

#include <QDir>
#include <QtGlobal>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace winmsgimpl {

bool CrossesProcesses(UINT msg) {
  return msg == WM_COPYDATA || (msg >= WM_USER && msg <= LAST_MESSAGE);
}

const char* DecodeRequest(const TFrameHeader& h, HWND target, TRequest* request) {
  if (h.Magic != FRAME_MAGIC) return "bad magic";
  if (h.Version != WIRE_VERSION) return "unknown version";
  if ((h.Flags & ~FlagsKnown) != 0 || h.Reserved != 0) return "unknown flags";
  if (h.Target != target) return "frame for another handle";
  if (!CrossesProcesses(h.Msg)) return "message number out of range";
  if (h.CbData > MAX_PAYLOAD) return "payload too large";
  const bool copyData = (h.Flags & FlagCopyData) != 0;
  const bool hasData = (h.Flags & FlagLpData) != 0;
  if (copyData && h.Msg != WM_COPYDATA) return "data on a message other than WM_COPYDATA";
  if (h.Msg == WM_COPYDATA && h.LParam != 0) return "lParam on WM_COPYDATA";
  // The receiver hands every WM_COPYDATA a COPYDATASTRUCT; without one its lParam would be null.
  if (h.Msg == WM_COPYDATA && !copyData) return "WM_COPYDATA without its data structure";
  if (!copyData && (hasData || h.CbData != 0 || h.DwData != 0)) return "data without WM_COPYDATA";
  if (!hasData && h.CbData != 0) return "length without data";
  request->WantsReply = (h.Flags & FlagReply) != 0;
  request->Msg = h.Msg;
  request->WParam = WPARAM(h.WParam);
  request->LParam = LPARAM(h.LParam);
  request->CopyData = copyData;
  request->HasData = hasData;
  request->DwData = std::intptr_t(h.DwData);
  request->CbData = h.CbData;
  return nullptr;
}

const char* DecodeReply(const TReplyFrame& r, LRESULT* result) {
  if (r.Magic != REPLY_MAGIC) return "bad magic";
  if (r.Version != WIRE_VERSION) return "unknown version";
  if (r.Reserved != 0) return "unknown flags";
  *result = LRESULT(r.Result);
  return nullptr;
}

namespace {

// The longest socket folder: "/<handle>.sock" (a handle has 10 digits at most) and the
// terminating NUL must fit into sun_path.
constexpr std::size_t MaxFolderLength = sizeof(((sockaddr_un*)nullptr)->sun_path) - 17;

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return std::string();
}

// Logs what the process does about its socket folder, once for each thing it does.
void Notice(const std::string& text) {
  static auto* m = new std::mutex;
  static auto* said = new std::string;
  std::lock_guard lock(*m);
  if (*said == text) return;
  *said = text;
  qInfo("winmsg: %s", text.c_str());
}

// Where the sockets are: in the runtime folder; without one in a folder of the user's home,
// which nobody else can make first; where the home is missing or its path too long for a
// socket, in a per-user folder in the temporary folder. Empty when there is none.
std::string FolderPath() {
  const auto fits = [](const std::string& path) {
    if (path.size() <= MaxFolderLength) return true;
    qWarning("winmsg: socket folder path too long: %s; messages to other processes are off",
             path.c_str());
    return false;
  };
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::string path = std::string(runtime) + "/corvane-winmsg";
    return fits(path) ? path : std::string();
  }
  const std::string home = HomeFolder();
  struct stat st {};
  std::string why = "there is no home folder";
  if (!home.empty() && ::stat(home.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    const std::string path = home + "/.corvane-winmsg";
    if (path.size() <= MaxFolderLength) {
      Notice("XDG_RUNTIME_DIR is not set; window sockets are in " + path);
      return path;
    }
    why = "the home folder " + home + " is too long a path for sockets";
  }
  // The temporary folder is shared by every user: the name alone proves nothing, so the
  // owner and mode checks of SocketFolder are what keep another user out.
  const std::string path =
      QDir::tempPath().toStdString() + "/corvane-winmsg-" + std::to_string(geteuid());
  if (!fits(path)) return std::string();
  Notice("XDG_RUNTIME_DIR is not set and " + why + "; window sockets are in " + path);
  return path;
}

}  // namespace

bool SocketFolder(TFolderUse use, std::string* folder) {
  const std::string path = FolderPath();
  if (path.empty()) return false;
  if (use == TFolderUse::Listen) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      qWarning("winmsg: cannot create %s: %s; messages to other processes are off", path.c_str(),
               std::strerror(errno));
      return false;
    }
  }
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    if (use == TFolderUse::Listen)
      qWarning("winmsg: cannot read %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
    qWarning("winmsg: %s is not a folder of this user; messages to other processes are off",
             path.c_str());
    return false;
  }
  if ((st.st_mode & 0777) != 0700) {
    if (use == TFolderUse::Connect || chmod(path.c_str(), 0700) != 0) {
      qWarning("winmsg: %s is open to other users; messages to other processes are off",
               path.c_str());
      return false;
    }
  }
  *folder = path;
  return true;
}

std::string SocketPath(const std::string& folder, HWND h) {
  return folder + "/" + std::to_string(h) + ".sock";
}

std::string LockPath(const std::string& folder, HWND h) {
  return folder + "/" + std::to_string(h) + ".lock";
}

// Never destroyed: a window may outlive static destruction at program exit.
std::mutex& WindowTableMutex() {
  static auto* m = new std::mutex;
  return *m;
}

std::unordered_map<HWND, TMessageWindow*>& WindowTable() {
  static auto* t = new std::unordered_map<HWND, TMessageWindow*>;
  return *t;
}

}  // namespace winmsgimpl
