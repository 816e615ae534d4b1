#pragma once
// The progress form of the schema library: a small non-modal window with a line of text and a
// progress bar, shown while every table of a database is read. In a client that is no Qt
// program the Qt application object is made on first need; without a display the form stays
// hidden and the reading goes on. Failures of the form never reach the reading.
#include <QString>

// The form's reference (0 when it could not be made). The window the application handle
// stands for, when it is one of this process and thread, owns the form; otherwise (another
// process's handle, none) the form is a window of its own.
int ShowProgressForm(int AppHandle, const QString& Caption);
// These do nothing for a reference of 0 or below, or one that names no open form.
void SetProgressText(int Form, const QString& Text);
void SetProgressPercent(int Form, int Percent);
void CloseProgressForm(int Form);
// Lets pending window messages run (repaints, timers), never user input.
void PumpMessages();

// True when a Qt application object for widgets exists or could be made (a display is there).
bool QzWidgetsAvailable();
