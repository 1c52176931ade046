#pragma once
#include <string>

#include "tests/zelforge/batch_folders.h"

namespace forge_test {

// Applies the package of distributionFile (made by the batch command from
// folders with "--reencode") with its own command line, "--folder", to a copy of the old
// pictures, and expects every picture of set to come out as its corrected
// version: each 8 x 8 tile within what one JPEG generation at the applier's
// quality (94, 4:4:4) changes, or as close as the delivered file is. Fails
// the calling test, naming the picture, otherwise.
void ExpectAppliedPackageGivesCorrectedPictures(const std::string &distributionFile, const BatchFolders &folders,
                                                const BatchSet &set);

}  // namespace forge_test
