#pragma once
#include "platform/win32/windows_api.h"

#include <string>

class Gra;

namespace zelforge::win32 {

// The authoring program's window road: the authoring window is built and
// binds the image library ("NVIEWLIB.DLL?" and the end when it cannot), the
// settings dialog runs modally, and only when it was accepted is the
// authoring window shown and the message loop run until the package is
// finished or cancelled. A cancelled dialog ends the program with no file
// created. A platform failure while the windows are built is shown as the
// exception report. Returns the exit code (0).
int RunWindowProgram(HINSTANCE instance, Gra &gra, const std::string &toolFolder);

}  // namespace zelforge::win32
