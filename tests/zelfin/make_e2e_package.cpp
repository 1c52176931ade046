// Lays out a package and its target folder for the end-to-end runs:
//   make_e2e_package PACKAGE_FOLDER/ TARGET_FOLDER/ [FILES WIDTH HEIGHT]
// The block is pure red at (8, 8), 16 x 16, over a 64 x 48 picture "a.jpg";
// or, given FILES, one such block on each of FILES pictures of WIDTH x HEIGHT
// ("p1.jpg" ...), a run long enough to be watched.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <exception>

#include "tests/zelfin/package_fixture.h"

int main(int argc, char **argv) {
    if (argc != 3 && argc != 6) {
        std::fprintf(stderr, "usage: make_e2e_package PACKAGE_FOLDER/ TARGET_FOLDER/ [FILES WIDTH HEIGHT]\n");
        return 2;
    }
    try {
        using namespace zelfin_test;
        const std::string package = argv[1], target = argv[2];
        PackageBuilder builder("94", true, "Pick the folder");
        if (argc == 3) {
            WriteJpeg(target + "a.jpg", testsupport::MakePhotoLike(64, 48, 3));
            builder.AddEntry("a.jpg", target + "a.jpg", 8, 8, testsupport::MakeSolid(16, 16, 0xFF0000));
        } else {
            const int files = std::atoi(argv[3]), width = std::atoi(argv[4]), height = std::atoi(argv[5]);
            for (int i = 1; i <= files; ++i) {
                const std::string name = "p" + std::to_string(i) + ".jpg";
                WriteJpeg(target + name, testsupport::MakePhotoLike(width, height, static_cast<uint32_t>(i)));
                builder.AddEntry(name, target + name, 8, 8, testsupport::MakeSolid(16, 16, 0xFF0000));
            }
        }
        builder.Write(package);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "make_e2e_package: %s\n", e.what());
        return 1;
    }
    return 0;
}
