/*
 * Builds the scratch old/new/pkg folders for batch-command tests and fills them with a fixed mix
 * of picture pairs. AddOld writes each old JPEG and hands back the pixels the library decodes from
 * it. FillUsualSet edits those decoded pixels and saves the corrections into new/, recording only
 * the changed pairs in BatchSet.
 */
#include "tests/zelforge/batch_folders.h"

#include <sys/stat.h>

#include "imagelib/gra.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/library_path.h"
#include "tests/zelforge/detection_pictures.h"

namespace forge_test {

using testsupport::Picture;
using testsupport::Rgb;
using testsupport::Subsampling;

BatchFolders::BatchFolders()
    : oldFolder(root.File("old")), newFolder(root.File("new")), package(root.File("pkg") + "/") {
    for (const std::string &folder : {oldFolder, newFolder, package}) mkdir(folder.c_str(), 0755);
}

Picture BatchFolders::AddOld(const std::string &name, const Picture &pic) {
    const std::string path = oldFolder + "/" + name;
    testsupport::WriteFile(path, testsupport::EncodeJpeg(pic, 90, Subsampling::k420));
    // Shared by every AddOld call in the process; loading is tried again while module stays null.
    static Gra gra;
    if (gra.module == nullptr && !gra.LoadFrom(testsupport::DistDir() + "/"))
        throw std::runtime_error("NVIEWLIB.DLL does not load");
    platform::BitmapPtr decoded(gra.DecodePicture(path));
    if (!decoded) throw std::runtime_error("old picture does not decode: " + path);
    // Edits start from the decoded pixels, so untouched areas match what the library reads from
    // the old file.
    return FromBitmap(*decoded);
}

BatchSet FillUsualSet(BatchFolders &f) {
    BatchSet set;
    // Appends to all three vectors together, keeping them index-aligned: a, b, d.
    auto corrected = [&](const std::string &oldName, Picture pic, const NewFormat &format,
                         const std::string &newName) {
        const std::string path = f.newFolder + "/" + newName;
        SavePicture(pic, format, path);
        set.changedNames.push_back(oldName);
        set.corrected.push_back(std::move(pic));
        set.correctedPaths.push_back(path);
    };

    Picture a = f.AddOld("a.jpg", testsupport::MakePhotoLike(256, 192, 11));
    Paint(a, {40, 30, 50, 40}, Rgb(20, 200, 60));
    corrected("a.jpg", a, {false, 0, Subsampling::k444}, "a.bmp");

    Picture b = f.AddOld("b.jpg", MakeGraphics(240, 160));
    ShiftChannel(b, {100, 60, 20, 20}, 16, -12);
    corrected("b.jpg", b, {true, 85, Subsampling::k420}, "b.jpg");

    Picture c = f.AddOld("c.JPG", testsupport::MakePhotoLike(200, 120, 12));
    // Saved but not recorded, so the set lists only pairs with edits.
    SavePicture(c, {true, 95, Subsampling::k444}, f.newFolder + "/c.jpeg");  // unchanged

    Picture d = f.AddOld("d.jpg", testsupport::MakePhotoLike(300, 200, 13));
    Paint(d, {10, 10, 30, 30}, Rgb(250, 250, 250));
    WriteStrokes(d, {180, 140, 64, 12});
    corrected("d.jpg", d, {true, 95, Subsampling::k444}, "d.jpg");

    (void)f.AddOld("e.jpg", testsupport::MakePhotoLike(64, 48, 14));  // no new picture: skipped silently
    // Three arbitrary bytes with no old counterpart.
    testsupport::WriteFile(f.newFolder + "/orphan.png", std::vector<uint8_t>{1, 2, 3});
    (void)f.AddOld("f.jpg", testsupport::MakePhotoLike(64, 48, 15));
    // One pixel wider than f.jpg's 64, making a pair of different sizes.
    SavePicture(testsupport::MakePhotoLike(65, 48, 15), {false, 0, Subsampling::k444}, f.newFolder + "/f.bmp");
    return set;
}

}  // namespace forge_test
