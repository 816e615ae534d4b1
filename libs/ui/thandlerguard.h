#pragma once
// Every slot, shortcut, timer and grid signal of the program runs through one of these, so
// no exception reaches Qt's event loop. RunHandler shows what it caught in an error box of
// the dialog service; RunSilently, for the few handlers whose failures the user is not to
// see, writes it to the log.
#include <QString>
#include <exception>
#include <functional>

// The text of a caught exception: Message() of our own errors, what() of any other.
QString ExceptionText(const std::exception& AError);

// Runs AHandler; an exception ends here, shown as an error. Answers false when one did.
bool RunHandler(const std::function<void()>& AHandler);
// Runs AHandler; an exception ends here, logged with AWhere. Answers false when one did.
bool RunSilently(const char* AWhere, const std::function<void()>& AHandler);

// A slot for connect() that runs AHandler through RunHandler (the signal's arguments are
// dropped; bind what the handler needs).
template <class F>
auto Guarded(F AHandler) {
  return [AHandler = std::move(AHandler)] { RunHandler(AHandler); };
}
