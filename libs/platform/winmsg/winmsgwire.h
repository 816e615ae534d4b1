#pragma once
// Internals of the window-message layer shared by the sending and the receiving side: the
// frame on a receiver's socket, the socket folder, and the table of this process's windows.
//
// Frame (both ends are on one machine, so fields are in host order):
//   TFrameHeader, then CbData payload bytes (the WM_COPYDATA data).
// A frame with FlagReply set is answered by one TReplyFrame carrying the LRESULT; a posted
// message gets no answer. A frame that fails DecodeRequest ends the connection it came on.
// Nothing on the wire is ever taken for an address: the receiver points a WM_COPYDATA's
// lParam at a COPYDATASTRUCT of its own, and other lParams are plain numbers.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "libs/platform/winmsg/winmsg.h"

class TMessageWindow;

namespace winmsgimpl {

inline constexpr std::uint32_t FRAME_MAGIC = 0x464D5743;  // "CWMF"
inline constexpr std::uint32_t REPLY_MAGIC = 0x524D5743;  // "CWMR"
inline constexpr std::uint16_t WIRE_VERSION = 1;
inline constexpr std::uint32_t MAX_PAYLOAD = 64u * 1024u * 1024u;

// What one window's receiver holds for its senders. A connection buffers at most the frame
// it is reading and a few KiB read ahead of it; past MAX_BUFFERED for all of them together
// (room for one frame of the largest size) the greediest connection is dropped, past
// MAX_CONNECTIONS the one idle longest.
inline constexpr std::size_t MAX_BUFFERED = std::size_t(MAX_PAYLOAD) + 1024 * 1024;
inline constexpr std::size_t MAX_CONNECTIONS = 128;

enum : std::uint16_t {
  FlagReply = 1,     // SendMessage: the sender waits for a TReplyFrame
  FlagCopyData = 2,  // WM_COPYDATA with a COPYDATASTRUCT (lParam not null): always with it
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
// The wire carries the full 64-bit range of WPARAM, LPARAM, dwData and LRESULT.
static_assert(sizeof(WPARAM) == 8 && sizeof(LPARAM) == 8 && sizeof(LRESULT) == 8);

// A receiver on another processor mostly answers within some tens of microseconds. Until then
// a sender asks its socket again instead of sleeping: a sleeping sender must be woken and
// scheduled again, which costs more than the answer on most machines. With one processor the
// receiver could only run in the sender's place, so the sender goes straight to sleep there.
// Tests lengthen it.
inline std::atomic<std::int64_t> AnswerSpinUs{50};

// Message numbers that may cross processes: WM_COPYDATA, and WM_USER up to the last message
// number. The system messages below WM_USER would carry addresses in the sender's memory.
inline constexpr UINT LAST_MESSAGE = 0xFFFF;
bool CrossesProcesses(UINT msg);

// A request as the receiver takes it from a sound header: numbers only.
struct TRequest {
  bool WantsReply = false;
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;      // always 0 for WM_COPYDATA
  bool CopyData = false;  // WM_COPYDATA with a COPYDATASTRUCT
  bool HasData = false;   // ... whose lpData was not null
  std::intptr_t DwData = 0;
  std::uint32_t CbData = 0;  // payload bytes following the header; 0 without HasData
};

// Checks every field of a request header for a receiver of handle `target`: nullptr and
// *request filled when it is sound, else the reason.
const char* DecodeRequest(const TFrameHeader& h, HWND target, TRequest* request);
// The same for the answer to a request: nullptr and *result, else the reason.
const char* DecodeReply(const TReplyFrame& r, LRESULT* result);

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
