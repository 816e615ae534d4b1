#pragma once
// Long reads of a database (connecting, the server's database and schema lists,
// synchronising) run on the program's database thread while the window's thread waits in an
// event loop of its own: the windows repaint, answer the window manager and take their input,
// which is turned away until the read is done, so that no handler reaches the component or
// the data module while that thread uses them. The thread lives as long as the application,
// so the connection the component opens on it stays open, and warm, from one read to the next
// (the component keeps one connection per thread).
#include <functional>

// Runs AWork on the database thread and returns when it is done; what AWork raises is raised
// here. Without an application object there is no event loop to wait in, and the work runs on
// the caller's thread.
void ReadAside(const std::function<void()>& AWork);

// Starts the database thread ahead of the first read (a window that will read calls it as it
// is made), so that the read does not wait for the thread to start and make room for its work;
// nothing without an application object.
void PrepareReadAside();

// Whether a read runs now (a timer that would call the component waits while it does), and
// how many input events were turned away while reads ran.
bool ReadingAside();
int InputHeldAside();
