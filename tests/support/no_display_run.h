#pragma once
#include <string>
#include <vector>

namespace testsupport {

// Runs program with args in an environment holding no display of any kind
// (no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM; PATH, HOME, LANG=C.UTF-8,
// and TMPDIR and XDG_RUNTIME_DIR when set), as over ssh or in a service.
// Standard output goes to outPath, standard error to errPath (either may be
// empty: /dev/null). Returns the exit status, or 128 + the signal.
int RunWithoutDisplay(const std::string &program, const std::vector<std::string> &args, const std::string &errPath,
                      const std::string &outPath = {});

}  // namespace testsupport
