#pragma once
// The main block's work between the application object and the message loop: the program
// settings, the title, and the objects that live until the program ends.
#include <QStringList>
#include <memory>

class TAppState;
class TMainForm;

// Reads "MainFormOnTaskbar" (the main window is always a taskbar window here), sets the
// application title and creates, in this order, the main window and the data module (into
// AState.dmUniDac). AArguments: the program's arguments without the program name. The caller
// shows the window and runs the loop; the window goes before the state does.
std::unique_ptr<TMainForm> StartProgram(TAppState& AState, const QStringList& AArguments);
