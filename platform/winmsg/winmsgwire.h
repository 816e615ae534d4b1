#pragma once
// Internals of the window-message layer shared by the sending and the receiving side: the
// frame on a receiver's socket, the socket folder, and the table of this process's windows.
//
// Frame (both ends are on one machine, so fields are in host order):
//   TFrameHeader, then CbData payload bytes (the WM_COPYDATA data).
// A frame with FlagReply set is answered by one TReplyFrame carrying the LRESULT; a posted
// message gets no answer. A frame that fails CheckFrameHeader ends the connection it came on.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/winmsg/winmsg.h"

class TMessageWindow;

namespace winmsgimpl {

inline constexpr std::uint32_t FRAME_MAGIC = 0x464D5743;  // "CWMF"
inline constexpr std::uint32_t REPLY_MAGIC = 0x524D5743;  // "CWMR"
inline constexpr std::uint16_t WIRE_VERSION = 1;
inline constexpr std::uint32_t MAX_PAYLOAD = 64u * 1024u * 1024u;

enum : std::uint16_t {
  FlagReply = 1,     // SendMessage: the sender waits for a TReplyFrame
  FlagCopyData = 2,  // WM_COPYDATA with a COPYDATASTRUCT (lParam not null)
  FlagLpData = 4,    // the COPYDATASTRUCT's lpData was not null
  FlagsKnown = FlagReply | FlagCopyData | FlagLpData,
};

struct TFrameHeader {
  std::uint32_t Magic;
  std::uint16_t Version;
  std::uint16_t Flags;
  std::int32_t Target;  // the handle the sender meant
  std::uint32_t Msg;
  std::uint64_t WParam;
  std::int64_t LParam;  // 0 with FlagCopyData
  std::int64_t DwData;
  std::uint32_t CbData;  // payload length
  std::uint32_t Reserved;
};
static_assert(sizeof(TFrameHeader) == 48);

struct TReplyFrame {
  std::uint32_t Magic;
  std::uint16_t Version;
  std::uint16_t Reserved;
  std::int64_t Result;
};
static_assert(sizeof(TReplyFrame) == 16);

// nullptr when the header is sound for a receiver of handle `target`, else the reason.
const char* CheckFrameHeader(const TFrameHeader& h, HWND target);

// The socket folder. Listen creates it (0700) and mends its mode; Connect only checks it.
// Either refuses a folder that is not ours, is a symbolic link or not a folder (with a
// warning); false then.
enum class TFolderUse { Connect, Listen };
bool SocketFolder(TFolderUse use, std::string* folder);
std::string SocketPath(const std::string& folder, HWND h);
std::string LockPath(const std::string& folder, HWND h);

// This process's windows by handle. Guarded by WindowTableMutex(); a window enters after its
// socket listens and leaves first thing in its destructor.
std::mutex& WindowTableMutex();
std::unordered_map<HWND, TMessageWindow*>& WindowTable();

// Runs the window's message handler on the calling thread (which must be the window's),
// keeping exceptions inside.
LRESULT Deliver(TMessageWindow* window, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace winmsgimpl
