// Makes the packages the page's benchmark and its cancel test apply, as
// three folders under FOLDER: default/ (re-encoding), lossless/ (the
// library's lossless patch, no lists) and spliced/ (lossless with the
// lists and splice records finishing writes). Each holds originals/ (FILES
// old photo-like JPEGs of WIDTH x HEIGHT) and package/ with the members,
// the Linux applier as "patch" and the page, both sealed as finishing
// seals them.
//
//   build/bench/bench_web_fixture FOLDER WIDTH HEIGHT FILES [default|lossless|spliced]
//
// With a route named, only its folder is made.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench/bench_package.h"
#include "bench/spliced_package.h"
#include "imagelib/gra.h"
#include "package/seal.h"
#include "tests/support/library_path.h"
#include "zelforge/core/package_page.h"

namespace fs = std::filesystem;

namespace {

void MakeOne(const std::string &folder, int width, int height, int files, bool lossless, bool spliced,
             const Gra &gra) {
    bench::MakeFixture(folder, width, height, files, 1, lossless);
    if (spliced && bench::AddResultsAndSplices(folder, files, gra) != files)
        throw std::runtime_error("a file got no splice record");
    const std::string dist = testsupport::DistDir() + "/";
    const std::string package = folder + "/package/";
    fs::copy_file(dist + "zelfin", package + "patch", fs::copy_options::overwrite_existing);
    fs::copy_file(dist + "NVIEWLIB.DLL", package + "NVIEWLIB.DLL", fs::copy_options::overwrite_existing);
    const std::optional<package::Seal> seal = package::SealOfFolder(package);
    if (!seal || package::WriteSealInto(package + "patch", *seal) != package::SealWrite::Sealed)
        throw std::runtime_error("the applier could not be sealed");
    if (zelforge::WritePackagePage(dist, package, *seal, "bench") != zelforge::PageWrite::Written)
        throw std::runtime_error("no page: run scripts/build-web.sh");
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s FOLDER WIDTH HEIGHT FILES [default|lossless|spliced]\n", argv[0]);
        return 64;
    }
    try {
        const std::string root = argv[1];
        const int width = std::atoi(argv[2]), height = std::atoi(argv[3]), files = std::atoi(argv[4]);
        Gra gra;
        if (!gra.LoadFrom(testsupport::DistDir() + "/")) throw std::runtime_error("no NVIEWLIB.DLL in the build");
        const std::string only = argc == 6 ? argv[5] : "";
        if (only.empty() || only == "default") MakeOne(root + "/default", width, height, files, false, false, gra);
        if (only.empty() || only == "lossless") MakeOne(root + "/lossless", width, height, files, true, false, gra);
        if (only.empty() || only == "spliced") MakeOne(root + "/spliced", width, height, files, true, true, gra);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_web_fixture: %s\n", e.what());
        return 1;
    }
    return 0;
}
