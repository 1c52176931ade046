#include "zelforge/windows/window_program.h"

#include <commctrl.h>
#include <ole2.h>

#include <exception>

#include "imagelib/gra.h"
#include "zelforge/core/authoring_vars.h"
#include "zelforge/windows/authoring_window.h"
#include "zelforge/windows/message_boxes.h"
#include "zelforge/windows/settings_dialog.h"

namespace zelforge::win32 {

int RunWindowProgram(HINSTANCE instance, Gra &gra, const std::string &toolFolder) {
    // The up-downs and the status bar are common controls; the save dialog and
    // Explorer's start are shell objects, which need COM on this thread.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    OleInitialize(nullptr);
    try {
        // Declared first so that it outlives both windows: the data file
        // closes last.
        AuthoringVars vars;
        TForm1 form1(instance, vars, gra, toolFolder);
        if (!form1.LibraryBound()) return 0;
        TForm2 form2(instance, form1.Handle(), vars, form1);
        form2.FormCreate();
        // A cancelled dialog ends the program before the authoring window is
        // ever shown; its close handler does not run.
        if (vars.TerminateRequested || !vars.SettingsAccepted) return 0;
        form1.ShowAndRun();
    } catch (const std::exception &e) {
        ShowExceptionReport(nullptr, e.what());
    } catch (...) {
        ShowExceptionReport(nullptr, "?");
    }
    return 0;
}

}  // namespace zelforge::win32
