#pragma once
// Window messages between top-level receivers of this process and of other processes of the
// same user.
//
// A window handle (HWND) is a positive 32-bit number that a TMessageWindow registers; it is
// unique across all processes of the user while the window lives. SendMessage blocks until the
// receiver's thread has handled the message and returns its result; PostMessage queues it.
//
// Inside the process a message is delivered on the receiver's thread: a direct call when the
// sender is that thread, otherwise through that thread's Qt event loop. Across processes it
// travels over the receiver's Unix-domain socket in the per-user folder (see WinMsgFolder).
// The sending side needs neither a QCoreApplication nor a running event loop, so a plain
// client (a COM client of our libraries) can send.
//
// WM_COPYDATA: lParam is the address of a COPYDATASTRUCT; the bytes are copied to the receiver,
// which sees its own COPYDATASTRUCT (data followed by two NUL bytes) during the call. Other
// messages carry wParam and lParam as plain numbers; a pointer in lParam means nothing in
// another process.
//
// A handle that does not exist answers 0 at once. A receiver that dies while a sender waits
// answers 0 at once; one that stops handling messages answers 0 after the time-out. A thread
// waiting in SendMessage does not handle messages sent to its own windows meanwhile: two
// threads that send to each other's windows at the same time wait out the time-out.
#include <QString>
#include <cstdint>

typedef std::int32_t HWND;
typedef std::uint32_t UINT;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;

struct COPYDATASTRUCT {
  std::intptr_t dwData;  // pointer-sized, signed: the meaning is the receiver's
  std::uint32_t cbData;  // length of lpData in bytes
  void* lpData;
};
typedef COPYDATASTRUCT* PCOPYDATASTRUCT;

inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_USER = 0x0400;

// How long SendMessage waits for a receiver that neither answers nor goes away.
inline constexpr UINT SEND_TIMEOUT_MS = 30000;

// Sends and waits for the receiver's result; 0 when the handle does not exist, the receiver
// died or the time-out passed.
LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// As SendMessage with a time-out of its own. Returns false (and *result 0) when the message
// was not answered: no such handle, receiver gone, time-out.
bool SendMessageTimeout(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT timeoutMs,
                        LRESULT* result);

// Queues the message for the receiver and returns (WM_COPYDATA data is copied first); it waits
// only while a receiver in another process lags so far behind that its socket is full, and at
// most SEND_TIMEOUT_MS. False when the handle does not exist or the message was not handed over.
bool PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Console line message: WM_COPYDATA with dwData -1 for an error line and 0 otherwise, lpData
// the UTF-16 text (NUL-terminated, never null), cbData its length in bytes without the
// terminator, wParam 0. Returns the receiver's result.
LRESULT SendConsoleLine(HWND hWnd, const QString& text, bool isError);

// Reads a console line message on the receiving side (lParam of a WM_COPYDATA). False when
// there is no line (lParam or lpData null); otherwise *text is the first cbData / 2 UTF-16
// units, ending earlier at a NUL, and *isError tells whether dwData, read as a signed 32-bit
// number, is negative.
bool DecodeConsoleLine(LPARAM lParam, QString* text, bool* isError);

// The folder holding the receivers' sockets: $XDG_RUNTIME_DIR/corvane-winmsg; without
// XDG_RUNTIME_DIR, .corvane-winmsg in the home folder; where there is no home folder or its
// path is too long for a socket, corvane-winmsg-<uid> in the temporary folder. Mode 0700,
// owned by us; empty (messages stay inside the process) when it is not, and the log says why.
QString WinMsgFolder();
