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

enum class CommandMode { Apply, Check, Restore, Help, Version };

struct CommandLine {
    CommandMode mode = CommandMode::Apply;
    std::string folder;  // as given
};

// How the program starts, decided from its arguments before any window or
// display connection exists.
enum class StartKind {
    Window,          // no arguments: the folder prompt, then the result window
    WindowOnFolder,  // one existing folder or file and nothing else (dropped
                     // onto the program): the window program on that folder
                     // (a file's own folder), without the prompt
    CommandLine,     // anything else
};
struct ProgramStart {
    StartKind kind = StartKind::Window;
    std::string folder;  // for WindowOnFolder, ending in '/'
};
[[nodiscard]] ProgramStart DecideStart(const std::vector<std::string> &args);

// Parses the options after the program name: "--folder DIR" (or
// "--folder=DIR"), "--check", "--restore", "-h"/"--help", "--version".
// nullopt for anything else, a missing folder, or "--check" with
// "--restore"; then problem, when given, receives one line saying what is
// wrong, in Japanese and English.
[[nodiscard]] std::optional<CommandLine> ParseCommandLine(const std::vector<std::string> &args,
                                                          std::string *problem = nullptr);

// The usage text with the program's own name (without its folder).
[[nodiscard]] std::string UsageText(const std::string &programName);

// Said when the window program is asked for but there is no display: the
// window needs one, the command line does not. Two lines, Japanese then
// English, with the program's name.
[[nodiscard]] std::string NoDisplayText(const std::string &programName);

// "--version": the program's name, the applier it is, and the version.
[[nodiscard]] std::string VersionText(const std::string &programName);

// Runs the command line against the package in programFolder ('/'-
// terminated) without any window, display or Qt object: one line per file on
// err ("[3/16] name.jpg"), then one line saying what happened, in Japanese
// and English; usage and help text on out. programName is the running
// program's file name, for the usage text. cancel, when set by a signal
// handler, stops an application and rolls it back. Returns the exit status.
[[nodiscard]] int RunCommandLine(const std::vector<std::string> &args, Gra &gra, const std::string &programFolder,
                                 const std::string &programName, std::FILE *out, std::FILE *err,
                                 const std::atomic<bool> *cancel = nullptr);

}  // namespace zelfin
