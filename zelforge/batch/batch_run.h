#pragma once
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "zelforge/batch/batch_options.h"

class Gra;

namespace zelforge {

enum class BatchExit : int {
    PackageMade = 0,
    NothingChanged = 1,  // no pair had a change: no package written, nothing touched
    Failed = 2,          // nothing half-written: the data file and the lists are removed
    // Some pictures were skipped (read failures, sizes that differ, a new
    // picture without its old one: each named on the way); a script must
    // see it even when the rest made a package.
    PackageMadeWithSkips = 3,   // the others made the package
    NothingChangedSkips = 4,    // the others had no change: no package
    Usage = 64,
};

struct BatchIo {
    std::FILE *out = stdout;  // the table
    std::FILE *err = stderr;  // progress and messages
    bool progressOnTerminal = false;
    const std::atomic<bool> *cancel = nullptr;  // set by a signal: stop and clean up
    std::string programName = "zelforge";       // for the usage text: the running program's name
};

// The batch command with parsed options: pairs the folders, finds the changes
// on `workers` threads, records every rectangle as an entry in the order of
// the pairs (the same core steps as OK in the window: RecordRectangle), and
// finishes the package as the window's finishing does (FinishPackage) with
// the applier template and NVIEWLIB.DLL from toolFolder. A relative
// distribution file is taken against currentFolder. The package's bytes do
// not depend on `workers`.
[[nodiscard]] BatchExit RunBatch(const BatchOptions &options, const Gra &gra, const std::string &toolFolder,
                                 const std::string &currentFolder, int workers, const BatchIo &io);

// The whole command from its words (after the program name, starting with
// "--auto"): parses them, binds NVIEWLIB.DLL from toolFolder and runs on
// every core. Makes no display connection.
[[nodiscard]] int RunBatchCommand(const std::vector<std::string> &args, Gra &gra, const std::string &toolFolder,
                                  const BatchIo &io);

// The words of a start that is neither the windows (no words) nor the batch
// command: "-h"/"--help" print the usage on io.out and "--version" the
// version, both 0; anything else says on io.err which word is not known,
// then the usage, and returns 64. Makes no display connection.
[[nodiscard]] int RunToolOptions(const std::vector<std::string> &args, const BatchIo &io);

}  // namespace zelforge
