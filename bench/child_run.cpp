/*
 * Runs a program as a child process and measures it from fork to exit: the child sends standard
 * output and error to /dev/null, then execs; the parent reads wall time from a steady clock, and
 * processor time and peak resident memory from wait4's resource usage.
 */
#include "bench/child_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace bench {

ChildRun RunChild(const std::vector<std::string> &args) {
    if (args.empty()) throw std::invalid_argument("no program to run");
    std::vector<char *> argv;
    // execv takes char pointers; the strings stay alive in args until the call returns.
    for (const std::string &word : args) argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        // Exit code 120 means the redirect failed and shows up as the run's status.
        if (quiet < 0 || dup2(quiet, STDOUT_FILENO) < 0 || dup2(quiet, STDERR_FILENO) < 0) _exit(120);
        execv(argv[0], argv.data());
        // Reached only when execv fails; 121 is turned into an exception below.
        _exit(121);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) throw std::runtime_error("wait failed");
    ChildRun run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakKiB = usage.ru_maxrss;  // KiB on Linux
    // A child killed by a signal has no exit status, so -1 stands for it.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (run.status == 121) throw std::runtime_error("cannot start " + args[0]);
    return run;
}

}  // namespace bench
