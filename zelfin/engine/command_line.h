#pragma once
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "imagelib/gra.h"

namespace zelfin {

// Exit statuses of the command line.
enum class ExitStatus : int {
    Done = 0,
    VerificationFailed = 1,  // nothing changed
    ApplicationFailed = 2,   // nothing changed (see ApplyEntries)
    BadPackage = 3,          // package member or library missing or unreadable
    Usage = 64,
};

enum class CommandMode { Apply, Check, Restore, Help };

struct CommandLine {
    CommandMode mode = CommandMode::Apply;
    std::string folder;  // as given
};

// Parses the options after the program name: "--folder DIR" (or
// "--folder=DIR"), "--check", "--restore", "--help". nullopt for anything
// else, a missing folder, or "--check" with "--restore".
[[nodiscard]] std::optional<CommandLine> ParseCommandLine(const std::vector<std::string> &args);

// Runs the command line against the package in programFolder ('/'-
// terminated) without any window, display or Qt object: one line per file on
// err ("[3/16] name.jpg"), then one line saying what happened, in Japanese
// and English; usage and help text on out. cancel, when set by a signal
// handler, stops an application and rolls it back. Returns the exit status.
[[nodiscard]] int RunCommandLine(const std::vector<std::string> &args, Gra &gra, const std::string &programFolder,
                                 std::FILE *out, std::FILE *err, const std::atomic<bool> *cancel = nullptr);

}  // namespace zelfin
