#pragma once
#include "platform/win32/windows_api.h"

namespace platform::win32 {

// What a window class of the programs' windows differs in.
struct WindowClassLook {
    bool buttonFace = true;  // the dialog colour behind the controls; false: painted whole in WM_PAINT
    bool applicationIcon = false;
};

// Registers a window class with the arrow cursor and no class styles (so
// the second press of a double click arrives as a press like the first).
// Registering a name twice fails harmlessly: the first registration stands.
void RegisterWindowClass(HINSTANCE instance, const wchar_t *name, WNDPROC procedure, WindowClassLook look = {});

}  // namespace platform::win32
