/*
 * Runs a program in a forked child with a small, fixed environment and its output redirected, then
 * waits for it and folds its wait status into one exit number.
 */
#include "tests/support/no_display_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace testsupport {

int RunWithoutDisplay(const std::string &program, const std::vector<std::string> &args, const std::string &errPath,
                      const std::string &outPath) {
    // The environment starts empty, so only these entries and the two kept below reach the child;
    // nothing else of the caller's environment gets through.
    std::vector<std::string> environment{"PATH=/usr/bin:/bin", "HOME=/tmp", "LANG=C.UTF-8"};
    for (const char *keep : {"TMPDIR", "XDG_RUNTIME_DIR"})
        if (const char *value = std::getenv(keep)) environment.push_back(std::string(keep) + "=" + value);
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const auto sink = [](const std::string &path) {
            return path.empty() ? open("/dev/null", O_WRONLY) : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        };
        dup2(sink(errPath), 2);
        dup2(sink(outPath), 1);
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails; _exit keeps the child from returning into the caller's
        // code, and 127 reports the failure.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A signal-ended child gives 128 plus the signal, e.g. 137 for signal 9.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testsupport
