// The library's dynamic symbol table is its ABI: the six original names plus
// our extensions, and nothing of its insides (a stray export could clash
// with a program's own symbols).
#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/nviewlib/library_instance.h"
#include "tests/support/library_path.h"
#include "tests/support/temp_dir.h"

namespace nvtest {
namespace {

// Reads the library's defined dynamic symbols through nm. Each parsed line is an address, a type
// letter and a name, and only type 'T' counts as a function, so every other kind, weak symbols
// included, goes into others.
TEST(Exports, TheSixOriginalEntryPointsPlusTheExtensions) {
    const std::string command = "nm -D --defined-only '" + testsupport::NViewLibPath() + "' 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> functions;
    std::set<std::string> others;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char type = 0;
        char name[900] = {};
        // Lines without all three fields are skipped, and %899s keeps the name inside its 900-byte
        // buffer.
        if (std::sscanf(line, "%*s %c %899s", &type, name) != 2) continue;
        if (type == 'T')
            functions.insert(name);
        else
            others.insert(name);
    }
    // The test is skipped only when nm fails and produced no function names.
    if (pclose(pipe) != 0 && functions.empty()) GTEST_SKIP() << "nm is not available";
    const std::set<std::string> original{"Load_GIF",           "Load_JPG",           "NViewLibLoad",
                                         "NViewLibSaveAsJPG",  "NViewLibSetCustomLang", "NViewLibSetLanguage"};
    const std::set<std::string> extensions{"NViewLibDecode",        "NViewLibDecodeReusing", "NViewLibEncodeMemory",
                                           "NViewLibJpegSize",
                                           "NViewLibLastError",
                                           "NViewLibLoadMemory",    "NViewLibLoadRetained",
                                           "NViewLibPatchLossless", "NViewLibPatchReencode",
                                           "NViewLibResaveLike"};
    std::set<std::string> expected = original;
    expected.insert(extensions.begin(), extensions.end());
    // The sets must be equal, so a missing function and an extra one both fail.
    EXPECT_EQ(functions, expected);
    // The message, which reads the first element, is built only when the check fails, so an empty
    // set is never dereferenced.
    EXPECT_TRUE(others.empty()) << "also exported: " << *others.begin();
}

TEST(Exports, LanguageFunctionsAreHarmless) {
    LibraryInstance lib;
    testsupport::TempDir dir;
    lib.Raw().NViewLibSetLanguage(0);
    lib.Raw().NViewLibSetLanguage(-1);
    lib.Raw().NViewLibSetCustomLang(nullptr);
    lib.Raw().NViewLibSetCustomLang("/nonexistent/language.lng");
    // They load nothing: there is still no picture to save.
    EXPECT_EQ(lib.Save(90, dir.File("out.jpg")), 0);
    EXPECT_TRUE(dir.List().empty());
}

}  // namespace
}  // namespace nvtest
