#pragma once
#include <string>
#include <vector>

namespace bench {

// A program run as an author or recipient runs it, start to exit.
struct ChildRun {
    double seconds = 0;     // wall time from the start to the exit
    double cpuSeconds = 0;  // its processor time, every thread: what it adds whatever else runs
    long peakKiB = 0;       // its peak resident memory
    int status = -1;        // its exit status; -1 when it did not exit normally
};

// Runs args[0] with the rest as its words, standard output and error going to
// /dev/null (its messages are not what is measured), and waits for it.
// Throws when it cannot be started.
[[nodiscard]] ChildRun RunChild(const std::vector<std::string> &args);

}  // namespace bench
