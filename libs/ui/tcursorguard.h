#pragma once
// Shows the hourglass while it lives; the previous cursor comes back on every way out.
class TCursorGuard {
 public:
  TCursorGuard();
  ~TCursorGuard();
  // Puts the previous cursor back early (the destructor then does nothing).
  void Restore();
  TCursorGuard(const TCursorGuard&) = delete;
  TCursorGuard& operator=(const TCursorGuard&) = delete;

 private:
  bool FActive = false;
};
