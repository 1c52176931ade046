#pragma once
#include <string>
#include <vector>

namespace platform::win32 {

// The program's arguments after its name, as UTF-8, split by the system's
// own rule (CommandLineToArgvW) from the wide command line: whatever the
// machine's code page, no argument loses a character.
[[nodiscard]] std::vector<std::string> CommandLineArguments();

// Ends the process at once with the given status, standard output and error
// flushed. The ordinary exit would run the image library's detach and the
// destructors of the picture state it keeps per thread, code that was seen to
// crash now and then under Wine at thread exit (a crash there starts Wine's
// debugger, and a finished run then never ends). Call it only when
// everything of the program's is written and closed.
[[noreturn]] void EndProcess(int status);

}  // namespace platform::win32
