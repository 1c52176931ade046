#pragma once
#include <string>
#include <vector>

#include "tests/support/picture.h"
#include "tests/support/temp_dir.h"
#include "zelforge/detection/change_rect.h"

// Folders for the batch command: old/ with published JPEGs, new/ with the
// corrected pictures, pkg/ for the package, under one scratch folder.
namespace forge_test {

struct BatchFolders {
    BatchFolders();
    testsupport::TempDir root;
    std::string oldFolder;  // root/old
    std::string newFolder;  // root/new
    std::string package;    // root/pkg/ ('/'-terminated)

    // Writes old/name as a q90 4:2:0 JPEG of pic; returns the pixels the
    // library decodes from it.
    testsupport::Picture AddOld(const std::string &name, const testsupport::Picture &pic);
};

// The usual set: photo and graphics pictures, corrected as PNG-like BMP and
// as JPEGs of other qualities, one unchanged, one without a new picture, one
// new picture without an old one and one pair of different sizes.
struct BatchSet {
    std::vector<std::string> changedNames;  // the old names that have edits
    std::vector<testsupport::Picture> corrected;  // their corrected pixels, in that order
    std::vector<std::string> correctedPaths;      // and the new files
};
[[nodiscard]] BatchSet FillUsualSet(BatchFolders &folders);

// The batch command's status on the usual set: the package is made, and the
// pictures it skipped (the pair of different sizes, the new picture without
// an old one) make the status a script can tell from a clean run.
inline constexpr int kUsualSetStatus = 3;

}  // namespace forge_test
