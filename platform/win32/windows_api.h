#pragma once
// windows.h for files that also see the image library's ABI: Windows has its
// own HBITMAP (a GDI handle), which the library's picture handle shares a name
// with. Windows' one is renamed here; the library's keeps the name.
#define HBITMAP WindowsHBITMAP
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#undef HBITMAP
#undef DeleteFile  // windows.h maps it to DeleteFileA/W; ours is platform::DeleteFile
