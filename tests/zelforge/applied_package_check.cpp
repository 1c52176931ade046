#include "tests/zelforge/applied_package_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/no_display_run.h"
#include "tests/zelfin/package_fixture.h"

namespace forge_test {

namespace {

// Mean channel difference per 8 x 8 tile beyond the delivered file's own
// noise and one JPEG generation; a missed faint edit (12 levels in one
// channel) adds 4.
constexpr double kApplierGenerationTolerance = 2.0;

}  // namespace

void ExpectAppliedPackageGivesCorrectedPictures(const std::string &distributionFile, const BatchFolders &folders,
                                                const BatchSet &set) {
    testsupport::TempDir target;
    for (const std::string &name : zelfin_test::Names(folders.oldFolder))
        testsupport::WriteFile(target.File(name), testsupport::ReadFile(folders.oldFolder + "/" + name));
    const std::string errPath = folders.root.File("applier.txt");
    ASSERT_EQ(testsupport::RunWithoutDisplay(distributionFile, {"--folder", target.path()}, errPath), 0)
        << testsupport::ReadFileString(errPath);

    for (size_t i = 0; i < set.changedNames.size(); ++i) {
        const testsupport::Picture applied = zelfin_test::Decode(target.File(set.changedNames[i]));
        const testsupport::Picture delivered = zelfin_test::Decode(set.correctedPaths[i]);
        const testsupport::Picture &wanted = set.corrected[i];
        // What one JPEG generation at the applier's quality does to it.
        const testsupport::Picture generation =
            testsupport::DecodeJpeg(testsupport::EncodeJpeg(wanted, 94, testsupport::Subsampling::k444));
        ASSERT_EQ(applied.width, wanted.width) << set.changedNames[i];
        // Tile by tile: a missed edit shows as one tile far off, which a mean
        // over the whole picture would hide. Each tile of the result is as
        // close to the intended picture as the delivered file, or one JPEG
        // generation of it, is.
        double worstExcess = 0;
        for (int y = 0; y < wanted.height; y += 8)
            for (int x = 0; x < wanted.width; x += 8) {
                const double allowed = std::max(zelfin_test::RegionDiff(delivered, wanted, x, y, 8, 8),
                                                zelfin_test::RegionDiff(generation, wanted, x, y, 8, 8));
                worstExcess = std::max(worstExcess, zelfin_test::RegionDiff(applied, wanted, x, y, 8, 8) - allowed);
            }
        EXPECT_LE(worstExcess, kApplierGenerationTolerance) << set.changedNames[i];
    }
}

}  // namespace forge_test
