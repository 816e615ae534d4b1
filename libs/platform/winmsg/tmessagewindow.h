#pragma once
// A receiver of window messages: the stand-in for a top-level window's handle and window
// procedure.
//
// The constructor registers a handle unique across the user's processes and opens the
// handle's socket, so SendMessage/PostMessage reach it from this process and from others; the
// destructor withdraws both, and senders still waiting get 0.
//
// Messages are handled on the thread the window was created in, which must run a Qt event
// loop: messages from other threads and processes arrive through it, a SendMessage from that
// thread itself is a direct call. Destroy the window in that thread (or after it has ended). Handling may process events (a nested message is then
// handled inside); a handler may delete its window with deleteLater().
//
// Handle messages by overriding WndProc, or, for an owner that cannot derive from this class
// (a form), by SetHandler before the handle is given out. With WM_COPYDATA, lParam points to a
// COPYDATASTRUCT valid only during the call (DecodeConsoleLine reads a console line from it).
// The result goes back to a SendMessage sender. Exceptions do not leave the handler: they are
// logged and the result is 0.
#include <QObject>
#include <QPointer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "libs/platform/winmsg/winmsg.h"

class QSocketNotifier;
class TMessageWindow;
namespace winmsgimpl {
LRESULT Deliver(TMessageWindow* window, UINT msg, WPARAM wParam, LPARAM lParam);
}

class TMessageWindow : public QObject {
  Q_OBJECT
 public:
  using THandler = std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)>;

  explicit TMessageWindow(QObject* parent = nullptr);
  ~TMessageWindow() override;

  HWND Handle() const { return FHandle; }
  void SetHandler(THandler handler) { FHandler = std::move(handler); }
  // The window the handle stands for (a form's own widget), so that this process can find it
  // by its handle, for example to own another window.
  void SetWindowObject(QObject* window) { FWindowObject = window; }
  // The object a handle of this process stands for; null for a handle of another process, one
  // that is gone or one that stands for no object. Use the object on its own thread only.
  static QObject* WindowObjectOf(HWND h);

 protected:
  // Default: the handler, or 0 without one.
  virtual LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  struct TConnection;
  friend LRESULT winmsgimpl::Deliver(TMessageWindow*, UINT, WPARAM, LPARAM);

  void Register();
  bool ClaimHandle(const std::string& folder, HWND h);
  void AcceptConnections();
  // Stops accepting for a while: the process is out of descriptors.
  void PauseAccepting();
  // Accepts again if it waited for a connection to end or become idle.
  void RoomMayHaveBeenMade();
  void UpdateListening();
  void ConnectionReadable(TConnection* c);
  // Handles the frame c has completely received; false when c (or the window) is gone.
  // *senderMayHaveRun tells whether the answer's sender may have written again meanwhile.
  bool HandleFrame(TConnection* c, bool* senderMayHaveRun);
  // Drops the greediest connections while the window buffers too much; false when one of
  // them was `reading`.
  bool KeepWithinBuffer(TConnection* reading);
  // Drops the connection idle longest that is neither handling a message nor has bytes
  // waiting; false when there is none.
  bool DropIdlest();
  void CloseConnection(TConnection* c);
  // Logs dropped connections, at most once in a while.
  void NoteDropped(const char* why);

  HWND FHandle = 0;
  THandler FHandler;
  QPointer<QObject> FWindowObject;
  int FLockFd = -1;
  int FListenFd = -1;
  QSocketNotifier* FListenNotifier = nullptr;
  bool FAcceptPaused = false;
  bool FWaitingForRoom = false;  // at most connections, none of them idle
  std::size_t FMaxConnections;
  std::string FSocketPath;
  std::string FLockPath;
  std::vector<std::unique_ptr<TConnection>> FConnections;
  std::uint64_t FTick = 0;  // counts connection activity, for "idle longest"
  int FDropped = 0;         // dropped connections not yet logged
  std::int64_t FDroppedLoggedMs = 0;
  // Cleared by the destructor, so code that ran a handler knows whether its window survived.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
