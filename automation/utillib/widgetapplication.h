#pragma once
// The library's windows need a QApplication. A client that has none gets one on first need
// (kept until the process ends); a client whose application object is no QApplication, or a
// process without a display, gets an error that says what it must provide, instead of an abort.
void EnsureWidgetApplication();
