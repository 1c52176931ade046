// The Debian package as a user gets it: made from this build by
// scripts/package-deb.sh (which fails unless lintian, desktop-file-validate
// and appstreamcli find it clean), installed by dpkg into a root of its own so
// that this machine is left as it was, its zelforge run from there making a
// package whose applier works, then removed by dpkg leaving no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/file_util.h"
#include "tests/support/no_display_run.h"
#include "tests/support/temp_dir.h"
#include "tests/zelfin/package_fixture.h"
#include "tests/zelforge/applied_package_check.h"
#include "tests/zelforge/batch_folders.h"

namespace {

namespace fs = std::filesystem;

// dpkg looks for ldconfig and the like in the sbin folders.
const std::vector<std::string> kDpkg{"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "dpkg", "--force-not-root",
                                     "--log=/dev/null"};

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

ToolRun RunTool(const testsupport::TempDir &scratch, const std::string &program, const std::vector<std::string> &args) {
    ToolRun r;
    const std::string outPath = scratch.File("out.txt"), errPath = scratch.File("err.txt");
    r.status = testsupport::RunWithoutDisplay(program, args, errPath, outPath);
    r.out = testsupport::ReadFileString(outPath);
    r.err = testsupport::ReadFileString(errPath);
    return r;
}

ToolRun RunDpkg(const testsupport::TempDir &scratch, const std::string &root, std::vector<std::string> args) {
    std::vector<std::string> all = kDpkg;
    all.push_back("--root=" + root);
    all.insert(all.end(), args.begin(), args.end());
    return RunTool(scratch, "/usr/bin/env", all);
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Whether every dependency of a Depends field ("name (op version)" items,
// alternatives joined by '|') is met by a package installed on this machine.
// Returns the first unmet item, empty when all are met.
std::string FirstUnmetDependency(const testsupport::TempDir &scratch, const std::string &field) {
    size_t start = 0;
    while (start < field.size()) {
        size_t end = field.find(',', start);
        if (end == std::string::npos) end = field.size();
        const std::string item = field.substr(start, end - start);
        start = end + 1;
        bool met = false;
        size_t from = 0;
        while (!met && from <= item.size()) {
            size_t bar = item.find('|', from);
            if (bar == std::string::npos) bar = item.size();
            std::istringstream words(item.substr(from, bar - from));
            from = bar + 1;
            std::string name, op, version;
            words >> name >> op >> version;
            const ToolRun installed =
                RunTool(scratch, "/usr/bin/dpkg-query", {"--show", "--showformat=${Version}", name});
            if (installed.status != 0 || installed.out.empty()) continue;
            if (op.empty()) {
                met = true;
                continue;
            }
            op = op.substr(1);                                // "(>="
            version = version.substr(0, version.size() - 1);  // "2.34)"
            met = RunTool(scratch, "/usr/bin/dpkg", {"--compare-versions", installed.out, op, version}).status == 0;
        }
        if (!met) return item;
    }
    return {};
}

bool IsExecutable(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) == 0111;
}

// Every file or link under root outside dpkg's own database, relative to root.
std::vector<std::string> FilesOutsideDpkgDatabase(const std::string &root) {
    std::vector<std::string> files;
    for (const fs::directory_entry &e : fs::recursive_directory_iterator(root)) {
        const std::string rel = fs::relative(e.path(), root).string();
        if (rel.rfind("var/lib/dpkg", 0) == 0) continue;
        if (!e.is_directory() || e.is_symlink()) files.push_back(rel);
    }
    return files;
}

const char *const kInstalledFiles[] = {
    "/usr/bin/zelforge",
    "/usr/lib/zelforge/zelfin.exx",
    "/usr/lib/zelforge/NVIEWLIB.DLL",
    "/usr/share/applications/org.zelpatch.zelforge.desktop",
    "/usr/share/metainfo/org.zelpatch.zelforge.metainfo.xml",
    "/usr/share/icons/hicolor/scalable/apps/zelforge.svg",
    "/usr/share/icons/hicolor/16x16/apps/zelforge.png",
    "/usr/share/icons/hicolor/48x48/apps/zelforge.png",
    "/usr/share/icons/hicolor/256x256/apps/zelforge.png",
    "/usr/share/man/man1/zelforge.1.gz",
    "/usr/share/doc/zelforge/copyright",
    "/usr/share/doc/zelforge/changelog.Debian.gz",
    "/usr/share/doc/zelforge/README.md",
    "/usr/share/doc/zelforge/docs/applying.md",
};

#if ZEL_IMAGE_LIBRARIES_INSIDE
const char *const kLibrariesInside[] = {"libjpeg-turbo", "libpng1.6", "giflib"};
#else
const std::vector<const char *> kLibrariesInside;
#endif

// scripts/package-deb.sh on this build, into scratch/deb/: the package's
// path. Fails the test when the script or its checks fail.
std::string MakeDebPackage(const testsupport::TempDir &scratch) {
    const ToolRun made = RunTool(scratch, ZEL_SOURCE_DIR "/scripts/package-deb.sh",
                                 {"--no-build", "--build-dir", ZEL_BUILD_DIR, "--out", scratch.File("deb")});
    EXPECT_EQ(made.status, 0) << made.err;
    const std::vector<std::string> said = Lines(made.out);
    EXPECT_EQ(said.size(), 1u) << made.out;
    if (made.status != 0 || said.size() != 1) return {};
    // Only the package is left where it was made.
    EXPECT_EQ(zelfin_test::Names(scratch.File("deb")), std::vector<std::string>{fs::path(said[0]).filename().string()});
    return said[0];
}

// The Depends field is computed from the binaries, not written by hand, and
// names packages this machine has, where the programs run.
void ExpectDependenciesOfTheBinaries(const testsupport::TempDir &scratch, const std::string &deb) {
    const ToolRun depends = RunTool(scratch, "/usr/bin/dpkg-deb", {"--field", deb, "Depends"});
    ASSERT_EQ(depends.status, 0) << depends.err;
    for (const char *library : {"libqt6widgets6", "libssl3", "libc6"})
        EXPECT_NE(depends.out.find(library), std::string::npos) << depends.out;
    EXPECT_EQ(FirstUnmetDependency(scratch, Lines(depends.out).at(0)), "") << depends.out;
}

// Installed into root by dpkg with an empty database of its own: nothing else
// is installed there, so the dependencies (met on this machine, as checked
// above) are not looked for.
void InstallInto(const testsupport::TempDir &scratch, const std::string &root, const std::string &deb) {
    fs::create_directories(root + "/var/lib/dpkg/info");
    fs::create_directories(root + "/var/lib/dpkg/updates");
    testsupport::WriteFile(root + "/var/lib/dpkg/status", std::string());
    const ToolRun installed = RunDpkg(scratch, root, {"--force-depends", "--install", deb});
    ASSERT_EQ(installed.status, 0) << installed.err;
}

void ExpectInstalledLayout(const testsupport::TempDir &scratch, const std::string &root) {
    const ToolRun listed = RunDpkg(scratch, root, {"--listfiles", "zelforge"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> lines = Lines(listed.out);
    const std::set<std::string> files(lines.begin(), lines.end());
    for (const char *file : kInstalledFiles) {
        EXPECT_TRUE(files.count(file)) << file;
        EXPECT_TRUE(fs::exists(root + file)) << file;
    }
    for (const std::string &file : files) EXPECT_EQ(file.rfind("/usr", 0), 0u) << file;
    EXPECT_TRUE(IsExecutable(root + "/usr/bin/zelforge"));
    // Packages get the template with its mode: it must run as the applier.
    EXPECT_TRUE(IsExecutable(root + "/usr/lib/zelforge/zelfin.exx"));
    // The libraries built into NVIEWLIB.DLL travel with their notices.
    const std::string copyright = testsupport::ReadFileString(root + "/usr/share/doc/zelforge/copyright");
    for (const char *library : kLibrariesInside) EXPECT_NE(copyright.find(library), std::string::npos) << library;
}

// The installed program, away from the build: the tool folder it copies into
// packages is the installed one, and the package it makes works.
void ExpectInstalledToolMakesWorkingPackages(const testsupport::TempDir &scratch, const std::string &root) {
    const std::string zelforge = root + "/usr/bin/zelforge";
    const std::string tool = root + "/usr/lib/zelforge/";
    const ToolRun version = RunTool(scratch, zelforge, {"--version"});
    EXPECT_EQ(version.status, 0) << version.err;
    EXPECT_NE(version.out.find(ZEL_VERSION), std::string::npos) << version.out;

    forge_test::BatchFolders f;
    const forge_test::BatchSet set = forge_test::FillUsualSet(f);
    const ToolRun batch =
        RunTool(scratch, zelforge, {"--auto", f.oldFolder, f.newFolder, f.package + "patch", "--reencode"});
    ASSERT_EQ(batch.status, forge_test::kUsualSetStatus) << batch.err;
    EXPECT_EQ(zelfin_test::Names(f.package),
              (std::vector<std::string>{"NVIEWLIB.DLL", "patch", "zelfin.dat", "zelfin.html", "zelfin.ini",
                                        "zelfin.result", "zelfin.sum"}));
    // The installed template, but for its filled seal block.
    EXPECT_EQ(zelfin_test::Unsealed(testsupport::ReadFile(f.package + "patch")),
              testsupport::ReadFile(tool + "zelfin.exx"));
    EXPECT_EQ(testsupport::ReadFile(f.package + "NVIEWLIB.DLL"), testsupport::ReadFile(tool + "NVIEWLIB.DLL"));
    forge_test::ExpectAppliedPackageGivesCorrectedPictures(f.package + "patch", f, set);

    // A name for Windows recipients takes the installed windows/ folder when
    // the Windows build was packaged, this system's applier otherwise.
    const std::string windowsTool = fs::exists(tool + "windows/NVIEWLIB.DLL") ? tool + "windows/" : tool;
    const std::string windowsPackage = f.root.File("win") + "/";
    fs::create_directory(windowsPackage);
    const ToolRun forWindows =
        RunTool(scratch, zelforge, {"--auto", f.oldFolder, f.newFolder, windowsPackage + "fix.exe"});
    ASSERT_EQ(forWindows.status, forge_test::kUsualSetStatus) << forWindows.err;
    EXPECT_EQ(zelfin_test::Unsealed(testsupport::ReadFile(windowsPackage + "fix.exe")),
              testsupport::ReadFile(windowsTool + "zelfin.exx"));
    EXPECT_EQ(testsupport::ReadFile(windowsPackage + "NVIEWLIB.DLL"),
              testsupport::ReadFile(windowsTool + "NVIEWLIB.DLL"));
}

void ExpectPurgeLeavesNothing(const testsupport::TempDir &scratch, const std::string &root) {
    const ToolRun removed = RunDpkg(scratch, root, {"--purge", "zelforge"});
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(FilesOutsideDpkgDatabase(root), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(root + "/usr/lib/zelforge"));
    const ToolRun gone = RunDpkg(scratch, root, {"--status", "zelforge"});
    EXPECT_NE(gone.status, 0) << gone.out;
}

// One road, each step on the one before: made, installed, run, removed.
TEST(DebPackage, InstallsRunsAndRemovesCleanly) {
    testsupport::TempDir scratch;
    const std::string deb = MakeDebPackage(scratch);
    ASSERT_FALSE(deb.empty());
    ASSERT_NO_FATAL_FAILURE(ExpectDependenciesOfTheBinaries(scratch, deb));
    const std::string root = scratch.File("root");
    ASSERT_NO_FATAL_FAILURE(InstallInto(scratch, root, deb));
    ASSERT_NO_FATAL_FAILURE(ExpectInstalledLayout(scratch, root));
    ASSERT_NO_FATAL_FAILURE(ExpectInstalledToolMakesWorkingPackages(scratch, root));
    ExpectPurgeLeavesNothing(scratch, root);
}

}  // namespace
