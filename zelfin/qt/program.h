#pragma once
#include <QString>
#include <string>

#include "imagelib/gra.h"
#include "platform/ui/dialogs.h"
#include "zelfin/qt/apply_with_progress.h"

namespace zelfin {

// The window program: the result window is built (hidden, the prompt's
// owner), the run prepared through the prompt and verified, the entries
// applied off the UI thread behind the progress window, and the outcome
// shown until OK. All inside the top-level handler for platform failures,
// whose report ends the program without the result window. Needs a
// QApplication. With givenFolder (a folder dropped onto the program) the
// prompt is not shown and that folder is the target. Returns the exit code.
int RunZelfinProgram(platform::Dialogs &dialogs, Gra &gra, const std::string &programFolder,
                     const QString &applicationTitle, const ProgressOptions &progress = {},
                     const std::string &givenFolder = {});

}  // namespace zelfin
